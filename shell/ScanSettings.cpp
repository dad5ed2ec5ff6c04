/*
 * Builds scanner parameters from the current settings snapshot and hands them to the scanner kit.
 * It also reads the scanner's serial number and maps an image-format setting to a file extension.
 */
#include "shell/ScanSettings.h"

#include "core/config/SystemSettingInfo.h"
#include "platform/scanner/IScannerKit.h"

ScanParameters ScanParametersFromSettings()
{
    const ScanSettingInfo& scan = SystemSettingSnapshot()->scanSetting;
    ScanParameters parameters;
    static constexpr int kDpi[] = {150, 200, 300};
    // Resolution is an index: 0, 1 and 2 give 150, 200 and 300 dpi. Any other value, e.g. 3 or -1,
    // gives 600.
    parameters.dpi = scan.Resolution >= 0 && scan.Resolution < 3 ? kDpi[scan.Resolution] : 600;
    parameters.duplex = scan.TwoSidedScan != 0;
    parameters.filterColor = scan.FilterColor;
    parameters.showUi = scan.ShowScanUI != 0;
    parameters.invert = scan.ImageInvert != 0;
    parameters.discardBlank = -2;
    return parameters;
}

int ApplyScanSettings()
{
    ScannerKit().SetParameters(ScanParametersFromSettings());
    // Returns 0 whatever the kit does with the parameters.
    return 0;
}

int GetScannerSerialNumber(QString& serial)
{
    serial = ScannerKit().SerialNumber();
    return 0;
}

QString ScanFileExtension(int imageFormat)
{
    // Format 1 gives .tif and 2 gives .bmp. Every other value, 0 included, gives .jpg.
    switch (imageFormat) {
    case 1:
        return QStringLiteral(".tif");
    case 2:
        return QStringLiteral(".bmp");
    default:
        return QStringLiteral(".jpg");
    }
}
