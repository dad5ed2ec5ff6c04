#pragma once

#include <QString>
#include <QStringView>

namespace xmlent {

inline constexpr int kEscapeQuotes = 0x100;
inline constexpr int kKeepReferences = 0x08;

// Replaces "<&>" (and with kEscapeQuotes also ' and ") by their references; with
// kKeepReferences an "&" that starts a well-formed reference is kept as it is.
QString Escape(QStringView text, int flags);

// Resolves character references and the HTML 4.01 entity names (plus "apos"); anything that is
// not a reference stays as written.
QString Unescape(QStringView text);

} // namespace xmlent
