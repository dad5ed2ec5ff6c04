#pragma once

#include <QString>

// Masks the values of secrets (access tokens, passwords, login keys, SMS codes and session ids)
// in text that is about to be logged. It recognises them by their key in the usual notations:
// JSON members ("accessToken":"..."), form and cookie fields (password=...; sid=...), headers
// and attributes (accessToken: ..., loginKey="..."). Everything else is left as it stands.
QString RedactSecrets(const QString& text);

// Masks the value of one more key in the same notations, for answers that carry a secret under
// a plain name (a bare "data" that is a session id).
QString RedactMember(const QString& text, const QString& key);

// What a masked value is replaced by.
inline constexpr const char* kRedactedValue = "***";
