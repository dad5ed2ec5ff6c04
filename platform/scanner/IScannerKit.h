#pragma once

#include <QString>

// What a scan asks of the scanner for its next pages.
struct ScanParameters {
    int dpi = 150;
    bool duplex = false;  // both sides, where the device offers it
    int filterColor = 0;  // 0 none, 1 red, 2 green, 3 blue: that colour drops out of the page
    bool showUi = false;  // the scanner options dialog before the run
    bool invert = false;  // the page written inverted
    int discardBlank = 0; // -2: blank pages are dropped
};

// The scanning kit: one device selected at a time, one page per call. A scan's calls come from
// the thread that runs it; the scanner library's kit takes its lock in each (ScannerLibraryLock).
class IScannerKit {
public:
    virtual ~IScannerKit() = default;

    enum ScanResult { kScanDone = 0, kScanFailed = 1, kScanNoPage = 2 };

    // Starts the kit's session; false when the scanner library refuses.
    virtual bool Start() = 0;
    // Opens the first device whose model contains name, closing one that is open.
    virtual bool SelectSource(const QString& name) = 0;
    // Takes effect for the following pages.
    virtual void SetParameters(const ScanParameters& parameters) = 0;
    // Scans one page into path (format by its extension): kScanDone when the file was written.
    virtual int ScanImage(const QString& path) = 0;
    // True while the feeder holds a further page.
    virtual bool IsHavePaper() = 0;
    // Ends the session and closes the device.
    virtual void End() = 0;
    // The device's serial number; empty when the device reports none.
    virtual QString SerialNumber() = 0;
};

// The process's kit: the scanner library's unless a test installed another.
IScannerKit& ScannerKit();
// Installs a kit (not owned); nullptr restores the scanner library's.
void SetScannerKit(IScannerKit* kit);
