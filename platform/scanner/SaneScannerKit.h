#pragma once

#include "platform/scanner/IScannerKit.h"

#include <QImage>
#include <memory>
#include <optional>

class ScannerSource;

// The scanning kit on SANE. Where SANE has no counterpart of a setting the page is worked on in
// software: a colour drops out, blank pages are dropped, the page is inverted.
class SaneScannerKit : public IScannerKit {
public:
    SaneScannerKit() = default;
    ~SaneScannerKit() override;

    bool Start() override;
    bool SelectSource(const QString& name) override;
    void SetParameters(const ScanParameters& parameters) override;
    int ScanImage(const QString& path) override;
    bool IsHavePaper() override;
    void End() override;
    QString SerialNumber() override { return {}; }

    // The ink coverage below which a page counts as blank (share of dark pixels).
    static constexpr double kBlankCoverage = 0.002;
    static bool IsBlankPage(const QImage& page);
    // The page with one colour dropped out (1 red, 2 green, 3 blue): grey from the other channels.
    static QImage DropColour(const QImage& page, int filterColor);

private:
    void Close();
    // The SANE_Handle of the device this kit opened while it is open, or nullptr.
    void* Device() const;
    void ApplyOptions();
    bool IsFeeder() const { return m_feeder; }
    // Starts and reads the next page, skipping blank ones when asked; none when no page came.
    std::optional<QImage> NextPage();
    std::optional<QImage> ReadPage();

    // Not owned: another caller's opening or the library's end closes it under a scan.
    std::weak_ptr<ScannerSource> m_source;
    ScanParameters m_parameters;
    bool m_feeder = false;
    int m_dpi = 0;
    std::optional<QImage> m_pending; // a page read ahead by IsHavePaper
};
