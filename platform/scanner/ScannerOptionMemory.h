#pragma once

#include "platform/scanner/ScannerOption.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The option values chosen for each scanner model, kept in "ScannerOptions.json" in the per-user
// folder, so that a device opened later starts from them (as a driver keeps its own settings).
QVariantMap RememberedScannerOptions(const QString& model);
// Replaces the values kept for the model; false when the file could not be written.
bool RememberScannerOptions(const QString& model, const QList<ScannerOption>& options);
