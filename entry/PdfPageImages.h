#pragma once

#include <QString>
#include <QStringList>

class PdfEngine;

// The page images through which the viewers show a PDF. They are written beside the PDF (named
// after it) when the PDF lies inside the image library or the per-user folder; any other PDF (a
// path that came from the cloud, say) gets them in a folder of its own in the scratch folder, so
// that nothing beside it is ever deleted or overwritten.
enum class PdfPageStyle {
    OriginalOpen,  // X.png, X_副0.png, X_副1.png ... (PNG pages)
    OriginalPaged, // X.jpg, X_副0.png, X_副1.png ... (PNG pages)
    AnnexEditor,   // X.jpg, X_副0.png, X_副1.png ... (PNG pages)
    VoucherAll,    // X1.jpg, X2.jpg ... (JPEG pages)
    VoucherFirst,  // X.jpg, the first page only (JPEG)
    Attachment,    // X.jpg, X_副1.jpg, X_副2.jpg ... (JPEG pages)
};

// True when the path's last three characters are "pdf" in any case.
bool IsPdfPath(const QString& path);

// Where the page images of pdfPath go: the path less ".pdf" ("X" above), beside the PDF or in
// the scratch folder.
QString PdfPageStem(const QString& pdfPath);

// Renders the pages of a PDF into their files and returns the files in page order. The first
// file is deleted before it is rendered; a PDF that cannot be read leaves a list whose files may
// not exist.
QStringList WritePdfPageImages(PdfEngine& engine, const QString& pdfPath, PdfPageStyle style);

// The same names, with only the first page written (the page count is read while writing it); the
// viewers write the others when they show them.
QStringList WriteFirstPdfPage(PdfEngine& engine, const QString& pdfPath, PdfPageStyle style);
// Writes the file of page index (from 0); false when the PDF could not be read.
bool WritePdfPage(PdfEngine& engine, const QString& pdfPath, PdfPageStyle style, int index);
