#pragma once

#include <QString>

// The files of the image library that belong to one captured invoice: its image, the extra pages
// and copies named after it ("(2)", "_凭证", "_temp" ...).

// The folder of an image path (with its trailing "/") and the stem of the group: the file name
// without its extension, cut before its last "(".
void SplitImagePath(const QString& path, QString& folder, QString& stem);

// Whether a file name belongs to the group of stem: the stem itself, or the stem followed by a
// character that is not a digit (a 16-digit stem is a prefix of other invoices' 17-digit names).
// An empty stem has no group.
bool BelongsToStem(const QString& fileName, const QString& stem);

// Whether folder lies inside the image library (the configured one or the default), compared by
// canonical paths.
bool IsInsideImageLibrary(const QString& folder);
