#pragma once

#include <QString>

// The folder chooser, titled "选择路径". Returns the chosen folder with a trailing "/",
// or the empty text when the user cancels.
QString BrowseForFolder();

// A save dialog for an Excel workbook that proposes baseName + "." + extension and asks before
// overwriting. Returns the chosen path, or the empty text when the user cancels.
QString PickXlsxFile(const QString& baseName, const QString& extension);
