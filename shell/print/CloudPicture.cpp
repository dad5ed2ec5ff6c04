/*
 * Fetches a named cloud file into a scratch file. A PDF is replaced by a JPEG of its first page,
 * and the path is handed over. ScratchFileGuard deletes each scratch file on every path except the
 * one handed over. So a failed download leaves nothing behind, and the PDF goes once its page is
 * written. FetchCloudImage decodes the picture and deletes the file itself.
 */
#include "shell/print/CloudPicture.h"

#include "cloud/ScratchFile.h"
#include "cloud/requests/DownloadRequests.h"
#include "core/image/PictureDecode.h"
#include "platform/pdf/PdfEngine.h"

#include <QFile>

namespace {
const QString kStem = QStringLiteral("DownLoadImage");
}

bool IsPdfName(const QString& name)
{
    // Only the last three characters count, with no dot required: "a.PDF" and "xpdf" both match; a
    // name shorter than three compares whole.
    return name.right(3).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

bool RenderFirstPage(PdfEngine& engine, const QString& pdfPath, const QString& jpgPath)
{
    int pages = 0;
    // Success needs a nonzero result, at least one page reported and a non-empty JPEG.
    return engine.RenderPdfPageToJpeg(pdfPath, jpgPath, 1, &pages) != 0 && pages >= 1 &&
           QFile(jpgPath).size() > 0;
}

QString FetchCloudPicture(PdfEngine& engine, const QString& cloudName)
{
    const bool pdf = IsPdfName(cloudName);
    ScratchFileGuard download(
        CreateScratchFile(kStem, pdf ? QStringLiteral(".pdf") : QStringLiteral(".jpg")));
    // DownloadImg returns 0 on success; any other value leaves the guard to delete the empty
    // scratch file.
    if (download.Path().isEmpty() || CDownloadRequests::DownloadImg(download.Path(), cloudName, true) != 0)
        return {};
    if (!pdf)
        return download.Release();
    ScratchFileGuard page(CreateScratchFile(kStem, QStringLiteral(".jpg")));
    // Returning here or below also deletes the downloaded PDF through the download guard.
    if (page.Path().isEmpty() || !RenderFirstPage(engine, download.Path(), page.Path()))
        return {};
    return page.Release();
}

QImage FetchCloudImage(const QString& cloudName, bool* arrived)
{
    PdfEngine engine;
    // The guard deletes the fetched file once the image is decoded.
    const ScratchFileGuard file(FetchCloudPicture(engine, cloudName));
    if (arrived)
        *arrived = !file.Path().isEmpty();
    return file.Path().isEmpty() ? QImage() : DecodePicture(file.Path());
}

ScratchFileGuard::~ScratchFileGuard()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

void ScratchFileGuard::Reset(QString path)
{
    // Resetting to the same path keeps the file.
    if (!m_path.isEmpty() && m_path != path)
        QFile::remove(m_path);
    m_path = std::move(path);
}

bool HasCloudPicture(const InvoiceRecord& record)
{
    // Only collection types 1, 5, 6 and 7 count; every other value is false.
    switch (record.collectionType) {
    case 1:
    case 5:
    case 6:
    case 7:
        return true;
    default:
        return false;
    }
}
