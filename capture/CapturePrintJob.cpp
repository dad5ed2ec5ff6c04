#include "capture/CapturePrintJob.h"

#include "cloud/ScratchFile.h"
#include "core/FormPaper.h"
#include "core/config/SystemSettingInfo.h"
#include "core/image/PictureDecode.h"
#include "platform/pdf/PdfEngine.h"
#include "shell/controls/OffUiCall.h"
#include "shell/print/CloudPicture.h"
#include "shell/print/PrintPlacement.h"
#include "store/DatabaseManage_sqlite.h"

#include <QFileInfo>
#include <QPrinter>
#include <QWidget>
#include <optional>

namespace {

const QString kWorkStem = QStringLiteral("TempPrint");

// The picture of a record's invoice: its image, or for a PDF the JPEG of its first page beside it.
QString InvoicePicture(PdfEngine& engine, const InvoiceRecord& record)
{
    if (!HasCloudPicture(record))
        return {};
    if (!IsPdfName(record.imgPath))
        return record.imgPath;
    const QString jpg = PathWithoutExtension(record.imgPath) + QStringLiteral(".jpg");
    RenderFirstPage(engine, record.imgPath, jpg);
    return jpg;
}

QImage DecodeScratch(const ScratchFileGuard& file)
{
    return file.Path().isEmpty() ? QImage() : DecodePicture(file.Path());
}

// An attachment's picture, read through a private copy (of the first page of a PDF).
QImage AttachmentPicture(PdfEngine& engine, const QString& path)
{
    if (!IsPdfName(path))
        return DecodeScratch(ScratchFileGuard(CopyToScratch(path, kWorkStem, QStringLiteral(".jpg"))));
    const ScratchFileGuard pdf(CopyToScratch(path, kWorkStem, QStringLiteral(".pdf")));
    const ScratchFileGuard jpg(CreateScratchFile(kWorkStem, QStringLiteral(".jpg")));
    if (pdf.Path().isEmpty() || jpg.Path().isEmpty() || !RenderFirstPage(engine, pdf.Path(), jpg.Path()))
        return {};
    return DecodePicture(jpg.Path());
}

// The pictures of a voucher's pages, read through private copies; null for a page not rendered.
QList<QImage> VoucherPictures(PdfEngine& engine, const QString& path)
{
    if (!IsPdfName(path))
        return {DecodeScratch(ScratchFileGuard(CopyToScratch(path, kWorkStem, QStringLiteral(".jpg"))))};
    const ScratchFileGuard pdf(CopyToScratch(path, kWorkStem, QStringLiteral(".pdf")));
    int count = 0;
    // Page 0 only counts the pages; it writes nothing.
    if (!pdf.Path().isEmpty())
        engine.RenderPdfPageToJpeg(pdf.Path(), PathWithoutExtension(pdf.Path()) + QStringLiteral("_凭证.jpg"),
                                   0, &count);
    QList<QImage> pages;
    for (int page = 1; page <= count; ++page) {
        const ScratchFileGuard jpg(CreateScratchFile(kWorkStem, QStringLiteral(".jpg")));
        if (!jpg.Path().isEmpty())
            engine.RenderPdfPageToJpeg(pdf.Path(), jpg.Path(), page, &count);
        pages.append(DecodeScratch(jpg));
    }
    return pages;
}

} // namespace

CapturePrintJob::CapturePrintJob(QPrinter& printer, PdfEngine& engine, DatabaseManage_sqlite& store,
                                 QWidget* messageParent)
    : PrintSheetJob(printer, messageParent), m_engine(engine), m_store(store)
{
}

bool CapturePrintJob::PrintRecord(const InvoiceRecord& record, const PrintChoices& choices)
{
    if (choices.invoice && !PrintInvoiceSheet(record))
        return false;
    if (choices.annex && !record.annexid.isEmpty() && !PrintAttachmentSheets(record))
        return false;
    if (choices.voucher && !record.voucherPath.isEmpty() && g_SystemSetting.invoiceSetups.returnVoucher == 1)
        return PrintVoucherSheets(record);
    return true;
}

void CapturePrintJob::DrawInPaper(const QImage& picture, const QSizeF& inches)
{
    const QSize size = InchesToPrinterPixels(inches, m_printer.resolution(), m_printer.resolution());
    DrawPrintImage(m_painter, picture,
                   PrintItemRect(PrintablePixels(m_printer), size, IsLandscapePaper(m_printer)));
}

// Pictures are rendered and decoded off the window's thread; the sheets keep their order. A wait
// that did not end (the window went, the program quits) aborts the job.
bool CapturePrintJob::PrintInvoiceSheet(const InvoiceRecord& record)
{
    if (!StartSheet())
        return false;
    PdfEngine* engine = &m_engine;
    // Input ways without an image of their own print a blank sheet.
    const std::optional<QImage> picture = WaitOffUi(m_messageParent, [engine, record] {
        const QString path = InvoicePicture(*engine, record);
        return path.isEmpty() ? QImage() : DecodePicture(path);
    });
    if (!picture)
        return false;
    DrawInPaper(*picture, FormPaperInches(record.invoiceType));
    return true;
}

bool CapturePrintJob::PrintAttachmentSheets(const InvoiceRecord& record)
{
    QStringList names, paths;
    m_store.GetImagePathsByIDs(record.annexid, names, paths);
    PdfEngine* engine = &m_engine;
    for (const QString& path : paths) {
        if (!StartSheet())
            return false;
        const std::optional<QImage> picture =
            WaitOffUi(m_messageParent, [engine, path] { return AttachmentPicture(*engine, path); });
        if (!picture)
            return false;
        DrawInPaper(*picture, FormPaperInches(0));
    }
    return true;
}

bool CapturePrintJob::PrintVoucherSheets(const InvoiceRecord& record)
{
    if (!QFileInfo(record.voucherPath).isFile())
        return true;
    PdfEngine* engine = &m_engine;
    const std::optional<QList<QImage>> pages = WaitOffUi(
        m_messageParent, [engine, path = record.voucherPath] { return VoucherPictures(*engine, path); });
    if (!pages)
        return false;
    for (const QImage& page : *pages) {
        if (!StartSheet())
            return false;
        DrawPrintImage(m_painter, page, QRect(QPoint(0, 0), PrintablePixels(m_printer)));
    }
    return true;
}
