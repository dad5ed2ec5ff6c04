#pragma once

#include "core/image/CRawImage.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

// Reading the picture files of invoices to show or print. A scanned or photographed invoice takes
// tens to hundreds of milliseconds to decode, so these run off the UI thread only.

// The picture at path as the image classes read it, turned by a RotateDib mode (0: as it is);
// empty when the file cannot be read.
std::shared_ptr<CRawImage> DecodeInvoicePicture(const QString& path, int turn);

// A picture decoded for the screen: its pixels, maybe fewer than the file holds, and the size of
// the whole picture, both turned.
struct PictureToShow {
    std::shared_ptr<CRawImage> pixels;
    QSize whole;
};
// The picture at path as DecodeInvoicePicture reads it, for a screen that draws it at
// drawnSize(its whole size, turned): a JPEG that libjpeg can decode at 1/8, 1/4 or 1/2 and still
// hold that many pixels decodes so and is scaled to that size; any other file, or no drawnSize,
// decodes whole.
PictureToShow DecodeInvoicePictureToFit(const QString& path, int turn,
                                        const std::function<QSize(const QSize&)>& drawnSize);
// The picture at path as Qt reads it, its format taken from the content (a PNG may arrive under
// ".jpg"), alpha kept; null when it cannot be read.
QImage DecodePicture(const QString& path);

// Tests: called on the decoding thread with the path before each decode, so that a test can hold
// one. An empty function removes it.
void SetPictureDecodeGate(std::function<void(const QString& path)> gate);
