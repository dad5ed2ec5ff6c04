#pragma once

#include <QImage>
#include <QString>

// Picture resources of the program: a PNG resource number n lives at ":/png/n.png" (screens add
// their own .qrc under that prefix); the four status icons ship with the controls.

// The path of PNG resource `id`.
QString PngResourcePath(int id);

// Loads a picture from a resource path (or any file path); a null image when it is missing.
QImage LoadPictureResource(const QString& path);

// Status icons: 406 green tick, 341 red cross, 347 dark grey dash, 340 light grey dots.
QImage StatusIcon(int id);
