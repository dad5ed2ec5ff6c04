#pragma once

#include "platform/scanner/ScannerDevice.h"
#include "platform/scanner/ScannerSource.h"

#include <QList>
#include <memory>

// The process's hold on the scanner library. The library starts on first use and stays
// started until WT_TwainScanEnd. Any thread may call in: each call holds ScannerLibraryLock.
class SaneSession {
public:
    static SaneSession& Instance();

    // Starts the library when it is not started; false when it refuses.
    bool Start();
    bool IsStarted() const;
    // Ends the library and everything opened through it.
    void End();

    // The devices connected now (network backends included); empty when the library refuses.
    QList<ScannerDevice> Devices();

    // Opens the first connected device whose model contains `model`, closing an open one, and
    // sets the option values remembered for its model. False when none opens.
    bool OpenSource(const QString& model);
    // The open device, or nullptr. The caller holds it: a device the session closes meanwhile
    // (another opening, the library's end) stays a closed object for its holder.
    std::shared_ptr<ScannerSource> Source() const;
    void CloseSource();
    // Closes the open device only when it is still `source` (another caller may have opened its own).
    void CloseSource(const ScannerSource* source);

private:
    SaneSession() = default;
    bool m_started = false;
    std::shared_ptr<ScannerSource> m_source;
};

// The scanning kit's entry points.
// Starts the kit's session (the library); false when it refuses.
bool WT_TwainScanStart();
// Selects and opens the scanner by its model name (SaneSession::OpenSource).
bool WT_SelectSourceEx(const QString& model);
// Ends the scanning kit's hold on any scanner.
void WT_TwainScanEnd();
