#pragma once

#include <QString>

// The scan settings.
struct ScanSettingInfo {
    int ShowScanUI = 0;
    int ImageFormat = 0; // 0 ".jpg", 1 ".tif", 2 ".bmp", else ".jpg"
    int ScannerFileType = 0;
    int Bright = 0;
    int Contrast = 0;
    int Resolution = 0; // 0 = 150 dpi, 1 = 200, 2 = 300, else 600
    int FilterColor = 0;
    int Rotate = 0;
    int ImageInvert = 0;
    int TwoSidedScan = 0;
    int ManuscriptSize = 0;
    int AutoRotate = 0;
    int AutoScanImageRec = 0;
    int FilterBlankPage = 0;
    QString ImagePath; // image library folder

    bool operator==(const ScanSettingInfo&) const = default;
};
