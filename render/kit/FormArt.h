#pragma once

#include <QImage>
#include <QString>

// The artwork beside the program in "Images/MainFrame" (watermark, stamps, page arrows): loaded
// once per file, its colours premultiplied by its alpha (v x a / 255, truncated). Returns a null
// image when the file is missing or unreadable.
QImage LoadFormArt(const QString& fileName);

// The full path the art is read from.
QString FormArtPath(const QString& fileName);

// Forgets what was loaded (tests that change the program folder).
void ClearFormArtCache();
