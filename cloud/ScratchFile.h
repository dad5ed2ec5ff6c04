#pragma once

#include <QString>

// A new, empty file in folder named stem + suffix (or stem_N + suffix when that name is taken),
// created exclusively: two writers, in this process or another, never get the same name. Returns
// its path, or the empty text when none could be created.
QString CreateNewFile(const QString& folder, const QString& stem, const QString& suffix);

// A new, empty file in the per-user scratch folder named stem + suffix (or stem_N + suffix when
// that name is taken), created exclusively so that no other writer's file is ever reused. Returns
// its path, or the empty text when none could be created.
QString CreateScratchFile(const QString& stem, const QString& suffix);

// A private copy of source in the scratch folder (see CreateScratchFile); empty when source
// cannot be read or the copy cannot be written.
QString CopyToScratch(const QString& source, const QString& stem, const QString& suffix);

// The extension of a file name, from its last "." on (empty when the name has none).
QString FileExtension(const QString& path);

// path without its extension (the part before the last "." of the file name).
QString PathWithoutExtension(const QString& path);
