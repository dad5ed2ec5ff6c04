#include "manage/export/files/ExportFileOps.h"

#include "cloud/requests/DownloadRequests.h"
#include "core/Folders.h"
#include "core/TextUtils.h"
#include "core/image/ImageFiles.h"
#include "core/widgets/MessageBox.h"
#include "platform/pdf/PdfEngine.h"
#include "shell/FileOpener.h"
#include "shell/controls/CDlgProgress.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QThread>

namespace {

constexpr int kJpegQuality = 90;

bool IsJpegData(const QByteArray& bytes)
{
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

} // namespace

void StartExportProgress(CDlgProgress* progress, int total, const QString& title)
{
    if (!progress)
        return;
    progress->m_bCanCancel = true;
    progress->UpdateCancelButton();
    progress->m_nLower = 0;
    progress->m_nUpper = total;
    progress->ApplyRange();
    progress->SetText(title);
}

void ShowExportProgress(CDlgProgress* progress, int done, int total)
{
    if (!progress)
        return;
    progress->m_nPos = done;
    progress->m_strText2 = QStringLiteral("已处理 %1 张,共有 %2 张").arg(done).arg(total);
}

bool ExportStillRunning(const CDlgProgress* progress)
{
    return !progress || progress->m_bRunning;
}

bool HasCapturedPicture(int collectionType)
{
    return collectionType == 1 || collectionType == 5 || collectionType == 6 || collectionType == 7;
}

bool CopyReplacing(const QString& source, const QString& target)
{
    const QByteArray bytes = ReadWholeFile(source);
    return !bytes.isNull() && WriteWholeFile(target, bytes);
}

bool FetchVoucher(const QString& voucherPath, const QString& target)
{
    if (voucherPath.contains(QStringLiteral("invoiceimg")))
        return CDownloadRequests::DownloadImg(target, voucherPath, true) == 0;
    return CopyReplacing(voucherPath, target);
}

bool CopyAsJpeg(const QString& source, const QString& target)
{
    const QByteArray bytes = ReadWholeFile(source);
    if (bytes.isEmpty())
        return false;
    if (IsJpegData(bytes))
        return WriteWholeFile(target, bytes);
    QImage picture;
    if (!picture.loadFromData(bytes))
        return false;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    return picture.save(&buffer, "JPEG", kJpegQuality) && WriteWholeFile(target, jpeg);
}

QString LowerExtension(const QString& path)
{
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QString extension = name.mid(dot + 1).toLower();
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9]{1,10}$"));
    return valid.match(extension).hasMatch() ? u'.' + extension : QString();
}

QString LastThreeLower(const QString& path)
{
    QString text = path.right(3).toLower();
    SanitizeFileName(text);
    return text;
}

QString StemOf(const QString& path)
{
    return path.left(path.size() - 4);
}

void CallOnUiThread(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        work();
    else
        QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

void ShowExportError(const QString& text)
{
    CallOnUiThread([&text] { ShowMessageBox(nullptr, text, QMessageBox::Ok, QMessageBox::Critical); });
}

void OpenAfterExport(const QString& path)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [path] { OpenExportedFile(path); }, Qt::QueuedConnection);
}

ExportScratch::ExportScratch() : m_dir(GetTempWorkDir() + QStringLiteral("export-XXXXXX")) {}

QString ExportScratch::Next(const QString& suffix)
{
    return m_dir.path() + QStringLiteral("/%1").arg(++m_nCounter) + suffix;
}

QStringList RenderPdfPages(PdfEngine& engine, const QString& pdf, ExportScratch& scratch)
{
    QStringList pages;
    for (int k = 0;; ++k) {
        const QString page = scratch.Next(QStringLiteral(".jpg"));
        if (engine.SavePdfPageAsJpeg(pdf, page, k) != 1 || !QFile::exists(page))
            return pages;
        pages.append(page);
    }
}
