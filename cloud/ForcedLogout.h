#pragma once

#include <QString>
#include <atomic>

// The forced-logout notice: set by the first answer whose top-level "code" is -90016, -90017 or
// -90020 and never cleared. g_strForcedLogoutMsg is written once, before the flag is raised, so
// a reader that sees the flag set may read the text.
extern std::atomic<bool> g_bForcedLogout;
extern QString g_strForcedLogoutMsg;

// The notice text of a forced-logout code; empty for any other code.
QString ForcedLogoutText(int code);

// Raises the notice when the parsed answer's top-level "code" ends the session and no notice is
// pending yet. Safe from any thread; the first notice wins.
void CheckForcedLogout(const std::string& utf8Answer);
// True when this call raised the notice.
bool RaiseForcedLogout(int code);

// Test seam: clears the notice, as a new process starts.
void ResetForcedLogoutForTest();
