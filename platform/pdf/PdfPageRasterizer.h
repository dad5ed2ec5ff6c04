#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>

class PDFDoc;
class SplashOutputDev;

// Draws the pages of one PDF with a single drawing device kept from page to page, so that the
// fonts it loads and the glyphs it rasterises serve every later page, and the page bitmap is
// reused while pages keep their size. Draws as the Qt binding does with the program's settings:
// white paper, antialiased text and vectors, annotations other than form fields left out.
//
// Needs Poppler's process-wide set-up, which an open Qt document holds: the caller keeps one open
// for as long as the rasteriser lives, and opens and closes it under the same lock as documents.
class PdfPageRasterizer {
public:
    // Null when the file does not open as a PDF without a password.
    static std::unique_ptr<PdfPageRasterizer> Open(const QString& path);
    ~PdfPageRasterizer();
    PdfPageRasterizer(const PdfPageRasterizer&) = delete;
    PdfPageRasterizer& operator=(const PdfPageRasterizer&) = delete;

    int PageCount() const;
    // The page's size in points, its own rotation applied; empty when there is no such page.
    QSizeF PageSize(int index) const;
    // The top-left width x height pixels of page index (from 0) at dpi, 32 bits a pixel. The image
    // shows the rasteriser's own bitmap: it holds until the next Render or the rasteriser's end.
    QImage Render(int index, double dpi, int width, int height);

private:
    explicit PdfPageRasterizer(std::unique_ptr<PDFDoc> document);

    std::unique_ptr<PDFDoc> m_document;
    std::unique_ptr<SplashOutputDev> m_device;
};
