/*
 * Keeps the supported model list in a function-local static that is seeded with the defaults on
 * first use. The lookup functions match that list whole against the models the session lists now.
 * Each lookup asks the library for devices afresh and starts it if needed.
 */
#include "platform/scanner/ScannerDiscovery.h"

#include "platform/scanner/SaneSession.h"

namespace {

QStringList& Models()
{
    // Created on the first call of any accessor, so a Set made before any read still replaces the
    // defaults.
    static QStringList models = DefaultSupportedScannerModels();
    return models;
}

} // namespace

QStringList DefaultSupportedScannerModels()
{
    // The library's test device stands in for a supported scanner on machines without one.
    return {QStringLiteral("frontend-tester")};
}

QStringList SupportedScannerModels()
{
    return Models();
}

void SetSupportedScannerModels(const QStringList& models)
{
    Models() = models;
}

int FindConnectedScanner(QString& name)
{
    const QStringList models = SupportedScannerModels();
    // Devices form the outer loop, so the first connected device decides the result, not the order
    // of the list.
    for (const ScannerDevice& device : SaneSession::Instance().Devices())
        for (const QString& model : models)
            if (device.model == model) {
                name = model;
                return 1;
            }
    return 0;
}

QString FindScannerDeviceName(const QString& model)
{
    for (const ScannerDevice& device : SaneSession::Instance().Devices())
        if (device.model == model)
            return device.name;
    return {};
}
