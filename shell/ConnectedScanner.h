#pragma once

#include <QString>
#include <optional>

class QObject;

// Looks for the connected supported scanner (FindConnectedScanner, which starts the library's
// session) off the UI thread, with the waiting sign: the library asks every USB and network
// backend and may take seconds, or wait for a scan running on another thread. With `open`, the
// scanner found is opened there too (WT_SelectSourceEx); one that does not open counts as none.
// When there is none the scanning kit's hold on any scanner ends (WT_TwainScanEnd) on that
// thread as well, before the answer comes back.
// The model name, empty when there is none; nothing when the wait was abandoned (the caller
// returns at once, see WaitOffUi): a device the abandoned lookup opened is closed again.
std::optional<QString> WaitForConnectedScanner(QObject* owner, bool open = false);
