#pragma once

#include <QString>

// One value of a private-profile (INI) file with the Windows rules the program relies on:
// section and key names compare without case, blanks around names and values are dropped, a
// value in matching quotes loses them, and at most 259 characters are kept. `defaultValue` when
// the file, the section or the key is missing.
QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue);
