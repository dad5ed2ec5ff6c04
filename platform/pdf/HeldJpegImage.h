#pragma once

#include <QByteArray>
#include <hpdf.h>

// Places JPEG data held in memory as a picture of the document. The library reads only the header
// itself; the bytes stay where they are and are written as they are when the document is saved,
// instead of being copied byte by byte into the library's own buffers and out again. The document
// holds a reference to the bytes until it is freed. Null, with the document left as it was, where
// the header is not one the library reads (the caller then loads the data the library's own way).
HPDF_Image LoadHeldJpeg(HPDF_Doc doc, const QByteArray& jpeg);
