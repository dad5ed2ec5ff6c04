#pragma once

#include <QPainter>
#include <functional>
#include <string>
#include <vector>

// A valid PDF of A4 pages (595 x 842 points), each drawn by one content stream in PDF operators;
// with helvetica, the pages may show Latin text in font /F1. Cheap enough for every answer.
std::string MinimalPdf(const std::vector<std::string>& pageStreams, bool helvetica = false);

// A PDF of A4 pages drawn with QPainter (Chinese text included, fonts embedded); paint draws page
// `index` on a canvas of `width` x `height` device pixels.
std::string PaintedPdf(int pages,
                       const std::function<void(QPainter&, int index, int width, int height)>& paint);
