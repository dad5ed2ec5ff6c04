#pragma once

#include <QByteArray>

// The resolution a JPEG (JFIF density), PNG (pHYs) or BMP header states, rounded to whole dots per
// inch. Qt fills an unstated resolution with the screen's, so the header is read directly to tell
// "none" from a real value. False when the file states none or is of another kind.
bool ReadStatedResolution(const QByteArray& bytes, int& xDpi, int& yDpi);
