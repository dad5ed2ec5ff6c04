#pragma once

#include <QByteArray>

class CDib;

// TIFF decoding and encoding on libtiff (Qt has no TIFF writer, and none for CCITT fax data).

enum class TiffCompression { None, Lzw, CcittGroup3, CcittGroup4 };

// True when the bytes start with a TIFF header of either byte order.
bool HasTiffSignature(const QByteArray& head);

// Decodes the first page. 1-bit pages stay 1-bit with black taken from the photometric
// interpretation or palette; grey pages become 8-bit, everything else 24-bit. The resolution is
// rounded to whole dots per inch and counts as known only when the file states it in inches or
// centimetres. False when the data is not a readable TIFF.
bool DecodeTiff(const QByteArray& data, CDib& dib);

// Encodes the image (1-bit as WhiteIsZero, 8-bit grey, 24-bit RGB) with its resolution in inches.
// CCITT compression applies to 1-bit images only, LZW to 8- and 24-bit ones; empty on failure.
QByteArray EncodeTiff(const CDib& dib, TiffCompression compression);
