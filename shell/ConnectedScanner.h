#pragma once

#include <QString>
#include <memory>
#include <optional>

class QObject;
class QWidget;
class ScannerSource;

// Looks for the connected supported scanner (FindConnectedScanner, which starts the library's
// session) off the UI thread, with the waiting sign: the library asks every USB and network
// backend and may take seconds, or wait for a scan running on another thread. When there is none
// the scanning kit's hold on any scanner ends (WT_TwainScanEnd) on that thread as well, before the
// answer comes back.
// The model name, empty when there is none; nothing when the wait was abandoned (the caller
// returns at once, see WaitOffUi).
std::optional<QString> WaitForConnectedScanner(QObject* owner);

// The same, and the scanner found is opened there too (WT_SelectSourceEx); one that does not open
// counts as none. The device held, nullptr when there is none; nothing when the wait was abandoned:
// a device the abandoned lookup opened is closed again. A scan that ends after the lookup closes the
// device under its holder, who then finds it closed (ScannerSource::IsOpen), never freed.
std::optional<std::shared_ptr<ScannerSource>> WaitForOpenedScanner(QObject* owner);

// "扫描仪不在线，请正确连接扫描仪！" over parent.
void ShowScannerOffline(QWidget* parent);
