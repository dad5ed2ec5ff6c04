/*
 * Names and renders the page image files of a PDF. PdfPageStem chooses the folder and the base
 * name, PageFile names page i for a style, and RenderPage picks the PNG or JPEG renderer.
 * WriteFirstPdfPage renders page 0 and takes the page count from that render. WritePdfPage and
 * WritePdfPageImages then render the other pages one index at a time.
 */
#include "entry/PdfPageImages.h"

#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "platform/pdf/PdfEngine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// True when path lies in folder or below it (both resolved, links followed).
bool IsInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString dir = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, so a missing folder never
    // matches; the added '/' keeps /lib2 from counting as inside /lib.
    return !dir.isEmpty() && !root.isEmpty() && (dir == root || dir.startsWith(root + u'/'));
}

bool MayWriteBeside(const QString& pdfPath)
{
    // Read from the published settings: the viewers render off the user-interface thread.
    const QString configured = SystemSettingSnapshot()->scanSetting.ImagePath;
    // An empty image path setting falls back to the default image folder.
    const QString library = configured.isEmpty() ? GetImageDataDir() : configured;
    return IsInside(pdfPath, library) || IsInside(pdfPath, GetAppDataDir());
}

bool RendersPng(PdfPageStyle style)
{
    // The other three styles (VoucherAll, VoucherFirst and Attachment) go through the JPEG
    // renderer.
    return style == PdfPageStyle::OriginalOpen || style == PdfPageStyle::OriginalPaged ||
           style == PdfPageStyle::AnnexEditor;
}

// The file of page index i (from 0).
QString PageFile(const QString& stem, PdfPageStyle style, int i)
{
    // With stem X: OriginalOpen page 0 is X.png and page 2 is X_副1.png; VoucherAll page 0 is
    // X1.jpg; Attachment page 2 is X_副2.jpg.
    switch (style) {
    case PdfPageStyle::VoucherAll:
        return stem + QString::number(i + 1) + QStringLiteral(".jpg");
    case PdfPageStyle::Attachment:
        return i == 0 ? stem + QStringLiteral(".jpg") : stem + QStringLiteral("_副%1.jpg").arg(i);
    default:
        if (i > 0)
            return stem + QStringLiteral("_副%1.png").arg(i - 1);
        return stem + (style == PdfPageStyle::OriginalOpen ? QStringLiteral(".png") : QStringLiteral(".jpg"));
    }
}

// Renders page index i; false when nothing could be read. pageCount is updated when the
// document was read.
bool RenderPage(PdfEngine& engine, const QString& pdfPath, const QString& file, PdfPageStyle style, int i,
                int& pageCount)
{
    if (RendersPng(style))
        return ConvertPdfToPng(engine, pdfPath, file, i, &pageCount) == 1;
    // The JPEG renderer is given i + 1, the PNG one i as it is; either counts as success only when
    // it returns 1.
    return engine.RenderPdfPageToJpeg(pdfPath, file, i + 1, &pageCount) == 1;
}

} // namespace

bool IsPdfPath(const QString& path)
{
    // A path shorter than three characters is compared as a whole.
    return path.right(3).toLower() == QLatin1String("pdf");
}

QString PdfPageStem(const QString& pdfPath)
{
    // Drops the last four characters, so D:/lib/a.pdf gives D:/lib/a.
    const QString stem = pdfPath.left(pdfPath.size() - 4);
    if (MayWriteBeside(pdfPath))
        return stem;
    // Otherwise the scratch folder is named from the first 16 hex digits of the SHA-1 of the
    // absolute path, so the same PDF always maps to the same folder.
    const QByteArray key =
        QCryptographicHash::hash(QFileInfo(pdfPath).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    const QString folder = GetTempWorkDir() + QStringLiteral("pdfpages-") + QString::fromLatin1(key);
    QDir().mkpath(folder);
    // Only the file name part of the stem is kept, cut to at most 120 characters.
    return folder + u'/' + QFileInfo(stem).fileName().left(120);
}

QStringList WritePdfPageImages(PdfEngine& engine, const QString& pdfPath, PdfPageStyle style)
{
    const QStringList files = WriteFirstPdfPage(engine, pdfPath, style);
    for (int i = 1; i < files.size(); ++i)
        WritePdfPage(engine, pdfPath, style, i);
    return files;
}

QStringList WriteFirstPdfPage(PdfEngine& engine, const QString& pdfPath, PdfPageStyle style)
{
    const QString stem = PdfPageStem(pdfPath);
    QStringList files{PageFile(stem, style, 0)};
    // Removed first, so a failed render leaves no older image under this name.
    QFile::remove(files[0]);
    int pageCount = 0;
    // The result is ignored: an unreadable PDF leaves pageCount at 0, so the list holds only page
    // 0's name.
    RenderPage(engine, pdfPath, files[0], style, 0, pageCount);
    // VoucherFirst lists only the first page, whatever the count.
    if (style == PdfPageStyle::VoucherFirst)
        return files;
    for (int i = 1; i < pageCount; ++i)
        files.append(PageFile(stem, style, i));
    return files;
}

bool WritePdfPage(PdfEngine& engine, const QString& pdfPath, PdfPageStyle style, int index)
{
    int pageCount = 0;
    // Each call works out the stem again and reads the PDF again; the page count it fills in is
    // not used.
    return RenderPage(engine, pdfPath, PageFile(PdfPageStem(pdfPath), style, index), style, index, pageCount);
}
