#pragma once

#include <QString>

// The session values of the settings object as the cloud client uses them. Readers take the
// published snapshot, so any thread may call them; the writers run on the user-interface thread
// (sign-in) and publish what they changed.

// The access token of the last sign-in.
QString CloudAccessToken();
void SetCloudAccessToken(const QString& token);
// The request trace switch ("IsWriteLog" non-zero).
bool IsCloudTraceOn();

// The remembered login key of a mobile number (the key of its last entry), or the empty text.
QString FindLoginKey(const QString& mobile);
// Writes key into every entry of the mobile number, or appends an entry when it has none.
void StoreLoginKey(const QString& mobile, const QString& key);
