/*
 * Stores one JSON object keyed by model name, each entry mapping option names to values. A missing
 * or unreadable file reads as empty. A write rereads the whole file, replaces one model's entry
 * and writes it back through FileReplacement.
 */
#include "platform/scanner/ScannerOptionMemory.h"

#include "core/FileReplacement.h"
#include "core/Folders.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString MemoryPath()
{
    return GetAppDataDir() + QStringLiteral("/ScannerOptions.json");
}

QJsonObject ReadMemory()
{
    QFile file(MemoryPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Content that is not a JSON object also reads as an empty object.
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

QVariantMap RememberedScannerOptions(const QString& model)
{
    // A model with no entry gives an empty map.
    return ReadMemory().value(model).toObject().toVariantMap();
}

bool RememberScannerOptions(const QString& model, const QList<ScannerOption>& options)
{
    QJsonObject values;
    for (const ScannerOption& option : options)
        values.insert(option.name, QJsonValue::fromVariant(option.value));
    QJsonObject memory = ReadMemory();
    memory.insert(model, values);
    return FileReplacement::Write(MemoryPath(), QJsonDocument(memory).toJson());
}
