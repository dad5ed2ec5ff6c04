#pragma once

#include <QString>

// Scanner drivers sometimes write TIFF data whatever extension was asked for. When the file starts
// with a TIFF header (either byte order, or "IIN1"), it is decoded and written over itself in the
// format its extension names; any other file is left alone, and so is one that fails to convert.
// Answers 0 only when the file cannot be opened, else 1.
int RewriteTiffFile(const QString& path);
