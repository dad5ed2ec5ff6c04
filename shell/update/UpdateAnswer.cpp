/*
 * Parses the version query's answer and builds and checks installer file names, all by fixed
 * patterns.
 */
#include "shell/update/UpdateAnswer.h"

#include <QRegularExpression>

std::optional<UpdateAnswer> ParseUpdateAnswer(const QString& answer)
{
    static const QRegularExpression shape(QStringLiteral(
        R"(^([A-Za-z])((?:0|[1-9][0-9]{0,8})(?:\.(?:0|[1-9][0-9]{0,8}))*)_([0-9])#([0-9]{1,15})$)"));
    const QRegularExpressionMatch m = shape.match(answer.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    UpdateAnswer parsed;
    parsed.stem = m.captured(1) + m.captured(2) + u'_' + m.captured(3);
    parsed.version = m.captured(2);
    parsed.forced = m.captured(3) == u'1';
    parsed.sizeMb = m.captured(4).toLongLong();
    return parsed;
}

QString InstallerFileName(const QString& stem)
{
    return QStringLiteral("setup") + stem + QStringLiteral(".exe");
}

bool IsSafeInstallerName(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[0-9A-Za-z._-]+$"));
    return name.size() <= 255 && allowed.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}
