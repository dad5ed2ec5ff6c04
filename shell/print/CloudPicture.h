#pragma once

#include "core/records/InvoiceRecord.h"

#include <QImage>
#include <QString>
#include <utility>

class PdfEngine;

// Cloud pictures fetched for showing, printing or exporting. Each fetch gets a new file of the
// per-user scratch folder, so no fetch ever shows another one's picture; the caller deletes it.

// True when a cloud or file name ends in "pdf" in any case.
bool IsPdfName(const QString& name);

// Downloads the named cloud file unscrambled into a new scratch file. A PDF becomes its first
// page as a JPEG and the PDF is deleted. Returns the picture's path, or the empty text when
// nothing arrived (no file is left behind).
QString FetchCloudPicture(PdfEngine& engine, const QString& cloudName);

// A cloud picture fetched as above and decoded, on any thread (printing waits for it off the UI
// thread); null when nothing arrived or the file is no picture. arrived, when given, tells
// whether a file came at all. No file is left behind.
QImage FetchCloudImage(const QString& cloudName, bool* arrived = nullptr);

// Renders page 1 of pdfPath into jpgPath; true when the JPEG was written.
bool RenderFirstPage(PdfEngine& engine, const QString& pdfPath, const QString& jpgPath);

// Deletes a scratch file when it goes out of scope.
class ScratchFileGuard {
public:
    explicit ScratchFileGuard(QString path = {}) : m_path(std::move(path)) {}
    ~ScratchFileGuard();
    ScratchFileGuard(const ScratchFileGuard&) = delete;
    ScratchFileGuard& operator=(const ScratchFileGuard&) = delete;
    // Deletes the file held so far and holds path.
    void Reset(QString path);
    // Hands the file over without deleting it.
    QString Release() { return std::exchange(m_path, QString()); }
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};

// Whether a record's invoice picture comes from the cloud (scanner, image file, mobile, mini
// program); the other input ways have only their virtual invoice.
bool HasCloudPicture(const InvoiceRecord& record);
