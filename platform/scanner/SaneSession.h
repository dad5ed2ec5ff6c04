#pragma once

#include "platform/scanner/ScannerDevice.h"

#include <QList>

// The process's hold on the scanner library. The library starts on first use and stays
// started until WT_TwainScanEnd; every call here belongs to the user-interface thread (the scan
// worker takes the session over while it runs).
class SaneSession {
public:
    static SaneSession& Instance();

    // Starts the library when it is not started; false when it refuses.
    bool Start();
    bool IsStarted() const { return m_started; }
    // Ends the library and everything opened through it.
    void End();

    // The devices connected now (network backends included); empty when the library refuses.
    QList<ScannerDevice> Devices();

private:
    SaneSession() = default;
    bool m_started = false;
};

// Ends the scanning kit's hold on any scanner.
void WT_TwainScanEnd();
