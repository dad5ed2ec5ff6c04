#include "capture/CapturePrintJob.h"

#include "cloud/ScratchFile.h"
#include "core/FormPaper.h"
#include "core/config/SystemSettingInfo.h"
#include "platform/pdf/PdfEngine.h"
#include "shell/print/CloudPicture.h"
#include "shell/print/PrintPlacement.h"
#include "store/DatabaseManage_sqlite.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPrinter>
#include <memory>
#include <vector>

namespace {

const QString kWorkStem = QStringLiteral("TempPrint");

QImage LoadPicture(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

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

void CapturePrintJob::DrawInPaper(const QString& picture, const QSizeF& inches)
{
    const QSize size = InchesToPrinterPixels(inches, m_printer.resolution(), m_printer.resolution());
    DrawPrintImage(m_painter, LoadPicture(picture),
                   PrintItemRect(PrintablePixels(m_printer), size, IsLandscapePaper(m_printer)));
}

bool CapturePrintJob::PrintInvoiceSheet(const InvoiceRecord& record)
{
    if (!StartSheet())
        return false;
    // Input ways without an image of their own print a blank sheet.
    const QString picture = InvoicePicture(m_engine, record);
    if (!picture.isEmpty())
        DrawInPaper(picture, FormPaperInches(record.invoiceType));
    return true;
}

QString CapturePrintJob::AttachmentPicture(const QString& path)
{
    if (!IsPdfName(path))
        return CopyToScratch(path, kWorkStem, QStringLiteral(".jpg"));
    const ScratchFileGuard pdf(CopyToScratch(path, kWorkStem, QStringLiteral(".pdf")));
    ScratchFileGuard jpg(CreateScratchFile(kWorkStem, QStringLiteral(".jpg")));
    if (pdf.Path().isEmpty() || jpg.Path().isEmpty() || !RenderFirstPage(m_engine, pdf.Path(), jpg.Path()))
        return {};
    return jpg.Release();
}

bool CapturePrintJob::PrintAttachmentSheets(const InvoiceRecord& record)
{
    QStringList names, paths;
    m_store.GetImagePathsByIDs(record.annexid, names, paths);
    for (const QString& path : paths) {
        if (!StartSheet())
            return false;
        const ScratchFileGuard picture(AttachmentPicture(path));
        if (!picture.Path().isEmpty())
            DrawInPaper(picture.Path(), FormPaperInches(0));
    }
    return true;
}

bool CapturePrintJob::PrintVoucherSheets(const InvoiceRecord& record)
{
    if (!QFileInfo(record.voucherPath).isFile())
        return true;
    std::vector<std::unique_ptr<ScratchFileGuard>> pages;
    if (!IsPdfName(record.voucherPath)) {
        pages.push_back(std::make_unique<ScratchFileGuard>(
            CopyToScratch(record.voucherPath, kWorkStem, QStringLiteral(".jpg"))));
    } else {
        const ScratchFileGuard pdf(CopyToScratch(record.voucherPath, kWorkStem, QStringLiteral(".pdf")));
        int count = 0;
        // Page 0 only counts the pages; it writes nothing.
        if (!pdf.Path().isEmpty())
            m_engine.RenderPdfPageToJpeg(
                pdf.Path(), PathWithoutExtension(pdf.Path()) + QStringLiteral("_凭证.jpg"), 0, &count);
        for (int page = 1; page <= count; ++page) {
            auto jpg =
                std::make_unique<ScratchFileGuard>(CreateScratchFile(kWorkStem, QStringLiteral(".jpg")));
            if (!jpg->Path().isEmpty())
                m_engine.RenderPdfPageToJpeg(pdf.Path(), jpg->Path(), page, &count);
            pages.push_back(std::move(jpg));
        }
    }
    for (const auto& page : pages) {
        if (!StartSheet())
            return false;
        if (!page->Path().isEmpty())
            DrawPrintImage(m_painter, LoadPicture(page->Path()),
                           QRect(QPoint(0, 0), PrintablePixels(m_printer)));
    }
    return true;
}
