#pragma once

#include <QString>
#include <QStringList>

// The model names of the scanners the program works with, compared whole and case-sensitively
// with the model each connected device reports. Starts from DefaultSupportedScannerModels().
QStringList SupportedScannerModels();
void SetSupportedScannerModels(const QStringList& models);
QStringList DefaultSupportedScannerModels();

// 1 with the matching model name in `name` when a connected device is one of the supported
// models (devices in the library's order, models in list order); 0 and `name` unchanged otherwise.
int FindConnectedScanner(QString& name);

// The device name of the first connected device of that model; empty when none is connected.
QString FindScannerDeviceName(const QString& model);
