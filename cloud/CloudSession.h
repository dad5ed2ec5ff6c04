#pragma once

#include <QString>

// The session values the senders read on any thread: the access token of the last sign-in and
// the request-trace switch ("IsWriteLog").
QString CloudAccessToken();
void SetCloudAccessToken(const QString& token);
bool IsCloudTraceOn();

// The remembered login key of a mobile number (the key of its last entry), or the empty text.
QString FindLoginKey(const QString& mobile);
// Writes key into every entry of the mobile number, or appends an entry when it has none.
void StoreLoginKey(const QString& mobile, const QString& key);
