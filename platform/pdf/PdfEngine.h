#pragma once

#include <QString>
#include <mutex>

// The PDF state the document holds: counts pages, tests for a text layer and renders pages to
// images. Every operation takes a reference on the engine for its duration; the renderer is
// "loaded" by the first of overlapping operations and released by the last.
//
// Pages render at 300 dpi (pixels = points x 300 / 72, truncated) on white, without annotations,
// as 24-bit images saved as JPEG quality 60.
class PdfEngine {
public:
    PdfEngine() = default;
    ~PdfEngine();
    PdfEngine(const PdfEngine&) = delete;
    PdfEngine& operator=(const PdfEngine&) = delete;

    // 1 when the renderer is ready (a reference was taken), 0 when it is not.
    int AcquirePdfEngine();
    void ReleasePdfEngine();

    // Page number counted from 1. Reports the page count; a page number outside 1..count writes
    // nothing and answers 1 (callers pass 0 to learn the count). 0 when the PDF cannot be opened,
    // the page cannot be rendered or the JPEG cannot be written.
    int RenderPdfPageToJpeg(const QString& pdfPath, const QString& jpgPath, int pageNumber, int* pageCount);
    // The same at the given resolution (a printer's), for this call only.
    int RenderPdfPageToJpegAt(const QString& pdfPath, const QString& jpgPath, int pageNumber, double dpi,
                              int* pageCount);
    // Page index counted from 0, the page size first truncated to whole points. 1 written, else 0.
    int SavePdfPageAsJpeg(const QString& pdfPath, const QString& jpgPath, int pageIndex);
    // 1 when the file opens as a PDF without a password.
    int CanOpenPdf(const QString& pdfPath);
    // 1 when one of the first three pages carries text.
    int PdfHasText(const QString& pdfPath);

    int GetRefCount() const;
    // How many times the renderer was loaded (once per run of overlapping operations).
    int GetLoadCount() const;
    bool IsLoaded() const;

private:
    mutable std::mutex m_lock;
    int m_nRefCount = 0;
    bool m_bLoaded = false;
    int m_nLoads = 0;
};

// Writes page pageIndex (from 0) of the PDF as a 300-dpi PNG and reports the page count. An index
// outside the document writes nothing. 1 when the PDF was read and nothing failed, else 0.
int ConvertPdfToPng(PdfEngine& engine, const QString& pdfPath, const QString& pngPath, int pageIndex,
                    int* pageCount);

// 1 when the path names an existing file that is not a folder.
int IsExistingFile(const QString& path);
