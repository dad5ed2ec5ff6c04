#pragma once

#include "core/image/CRawImage.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

// Reading the picture files of invoices to show or print. A scanned or photographed invoice takes
// tens to hundreds of milliseconds to decode, so these run off the UI thread only.

// The picture at path as the image classes read it, turned by a RotateDib mode (0: as it is);
// empty when the file cannot be read.
std::shared_ptr<CRawImage> DecodeInvoicePicture(const QString& path, int turn);
// The picture at path as Qt reads it, its format taken from the content (a PNG may arrive under
// ".jpg"), alpha kept; null when it cannot be read.
QImage DecodePicture(const QString& path);

// Tests: called on the decoding thread with the path before each decode, so that a test can hold
// one. An empty function removes it.
void SetPictureDecodeGate(std::function<void(const QString& path)> gate);
