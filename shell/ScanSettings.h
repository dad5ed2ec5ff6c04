#pragma once

#include <QString>

#include "platform/scanner/IScannerKit.h"

// The scan parameters of the scan settings (resolution 150/200/300/600 by index, duplex, colour
// filter, the options dialog, inversion, blank pages dropped), queued in the scanner kit.
int ApplyScanSettings();
ScanParameters ScanParametersFromSettings();

// The scanner's serial number as its driver reports it, or empty; always 0.
int GetScannerSerialNumber(QString& serial);

// The page file extension of an ImageFormat: 0 ".jpg", 1 ".tif", 2 ".bmp", anything else ".jpg".
QString ScanFileExtension(int imageFormat);
