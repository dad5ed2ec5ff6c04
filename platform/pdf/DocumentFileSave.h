#pragma once

#include <QFile>
#include <hpdf.h>

// Writes the whole document into a file open for writing, in large chunks: the library's own file
// writer hands the system one small write per few kilobytes. False when the library or a write
// failed (the library's error is then set).
bool SaveDocumentToFile(HPDF_Doc doc, QFile& file);
