#pragma once

#include "platform/scanner/IScannerKit.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <utility>

// A scanner with a stack of sheets: each call writes the next one, or nothing.
class FakeScannerKit : public IScannerKit {
public:
    int sheets = 3;
    bool writeFiles = true;
    int starts = 0;
    bool Start() override { return ++starts > 0; }
    bool SelectSource(const QString&) override { return true; }
    void SetParameters(const ScanParameters&) override {}
    std::function<void()> onScan; // runs once, at the next page
    int ScanImage(const QString& path) override
    {
        if (onScan)
            std::exchange(onScan, {})();
        if (sheets <= 0 || !writeFiles)
            return kScanNoPage;
        --sheets;
        QImage page(60, 40, QImage::Format_RGB888);
        page.fill(QColor(255, 255, 200 + sheets)); // each sheet its own picture
        return page.save(path) ? kScanDone : kScanFailed;
    }
    bool IsHavePaper() override { return sheets > 0; }
    void End() override {}
    QString SerialNumber() override { return {}; }
};
