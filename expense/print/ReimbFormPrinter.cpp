#include "expense/print/ReimbFormPrinter.h"

#include "expense/print/CDlgReimbursePrint.h"

#include "cloud/ScratchFile.h"
#include "cloud/requests/CApprovalRequests.h"
#include "cloud/requests/DownloadRequests.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"
#include "platform/pdf/PdfEngine.h"
#include "render/pages/VirtualInvoiceImage.h"
#include "shell/print/CloudPicture.h"
#include "shell/print/PrintPlacement.h"
#include "shell/print/PrinterSeam.h"

#include <QFile>
#include <QImageReader>
#include <QPrinter>
#include <algorithm>

namespace {

constexpr int kAttachmentType = 101;
constexpr double kMmPerInch = 25.4;
// The VAT form's box, which every attachment takes too.
const QSizeF kVatBoxMm(240, 140);

ReimbFormPrinter::ChoiceRunner& Runner()
{
    static ReimbFormPrinter::ChoiceRunner runner;
    return runner;
}

QImage LoadPicture(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true); // a PNG may arrive under ".jpg"
    return reader.read();
}

QSize MillimetresToPixels(const QSizeF& mm, int dpiX, int dpiY)
{
    return InchesToPrinterPixels(QSizeF(mm.width() / kMmPerInch, mm.height() / kMmPerInch), dpiX, dpiY);
}

} // namespace

ReimbFormPrinter::ReimbFormPrinter(ReimbBillRecord form, QList<InvoiceRecord> items,
                                   QList<InvoiceRecord> invoices)
    : m_form(std::move(form)), m_items(std::move(items)), m_invoices(std::move(invoices))
{
}

void ReimbFormPrinter::SetChoiceRunner(ChoiceRunner runner)
{
    Runner() = std::move(runner);
}

bool ReimbFormPrinter::PrintsVouchers()
{
    return SystemSettingSnapshot()->invoiceSetups.returnVoucher == 1;
}

QSizeF ReimbFormPrinter::InvoiceBoxMillimetres(int invoiceType)
{
    // The types printed at their form's paper size; the others at their picture's own size.
    static constexpr int kBoxed[] = {1, 2, 4, 8, 10, 14, 3, 15, 20, 27, 25, 11, 23};
    if (std::find(std::begin(kBoxed), std::end(kBoxed), invoiceType) == std::end(kBoxed))
        return {};
    const QSizeF inches = VirtualPaperInches(invoiceType);
    return {inches.width() * kMmPerInch, inches.height() * kMmPerInch};
}

void ReimbFormPrinter::Run(QWidget* parent)
{
    ReimbPrintChoice choice;
    if (Runner()) {
        if (!Runner()(parent, m_items, m_invoices, choice))
            return;
    } else {
        CDlgReimbursePrint dialog(parent);
        dialog.SetPrintLists(m_items, m_invoices);
        if (dialog.exec() != QDialog::Accepted)
            return;
        choice = dialog.Choice();
    }
    const std::unique_ptr<QPrinter> printer = ChoosePrinter(parent);
    if (!printer)
        return;
    printer->setDocName(QStringLiteral("报销单表"));
    PdfEngine engine;
    PrintJob(*printer, engine, choice);
}

bool ReimbFormPrinter::StartSheet()
{
    if (m_bFailed)
        return false;
    if (!m_bStarted) {
        m_bStarted = true;
        if (!m_painter.begin(m_printer))
            m_bFailed = true;
    } else if (!m_printer->newPage()) {
        m_bFailed = true;
    }
    if (m_bFailed) {
        if (m_painter.isActive())
            m_painter.end();
        m_printer->abort();
    }
    return !m_bFailed;
}

bool ReimbFormPrinter::PrintJob(QPrinter& printer, PdfEngine& engine, const ReimbPrintChoice& choice)
{
    m_printer = &printer;
    m_engine = &engine;
    m_bStarted = false;
    m_bFailed = false;
    if (choice.formTable || choice.detailTable)
        PrintFormPages(choice);
    const bool vouchers = choice.voucher && PrintsVouchers();
    for (const InvoiceRecord& item : choice.items)
        PrintItem(item, vouchers);
    if (m_painter.isActive() && !m_painter.end())
        m_bFailed = true;
    m_printer = nullptr;
    m_engine = nullptr;
    return m_bStarted && !m_bFailed;
}

void ReimbFormPrinter::PrintFormPages(const ReimbPrintChoice& choice)
{
    QString msg, answer;
    CApprovalRequests::CreatePdf(m_form.bid, msg, answer);
    // "path#size": only the first path counts.
    const QStringList pieces = SplitString(QStringLiteral("#"), answer);
    const QString serverPath = pieces.isEmpty() ? QString() : pieces.first();
    const ScratchFileGuard pdf(CreateScratchFile(QStringLiteral("PrintMainTable"), QStringLiteral(".pdf")));
    if (pdf.Path().isEmpty() || serverPath.isEmpty() ||
        CDownloadRequests::DownloadImg(pdf.Path(), serverPath, false) != 0)
        return;
    const ScratchFileGuard jpg(CreateScratchFile(QStringLiteral("PrintMainTable"), QStringLiteral(".jpg")));
    const double dpi = m_printer->resolution();
    int pages = 0;
    const bool firstRendered = m_engine->RenderPdfPageToJpegAt(pdf.Path(), jpg.Path(), 1, dpi, &pages) != 0;
    if (choice.formTable) {
        if (!StartSheet())
            return;
        if (firstRendered)
            DrawFullSheet(LoadPicture(jpg.Path()));
    }
    if (!choice.detailTable)
        return;
    for (int page = 2; page <= pages; ++page) {
        QFile::remove(jpg.Path());
        const bool rendered = m_engine->RenderPdfPageToJpegAt(pdf.Path(), jpg.Path(), page, dpi, &pages) != 0;
        if (!StartSheet())
            return;
        if (rendered)
            DrawFullSheet(LoadPicture(jpg.Path()));
    }
}

QImage ReimbFormPrinter::FetchImage(const QString& cloudName)
{
    if (cloudName.isEmpty())
        return {};
    const ScratchFileGuard file(FetchCloudPicture(*m_engine, cloudName));
    return file.Path().isEmpty() ? QImage() : LoadPicture(file.Path());
}

void ReimbFormPrinter::PrintItem(const InvoiceRecord& item, bool voucher)
{
    if (!StartSheet())
        return;
    const int dpiX = m_printer->resolution(), dpiY = m_printer->resolution();
    if (item.invoiceType == kAttachmentType) {
        DrawBoxed(FetchImage(item.imgPath), MillimetresToPixels(kVatBoxMm, dpiX, dpiY));
        return;
    }
    QImage image;
    bool arrived = false;
    if (HasCloudPicture(item)) {
        const ScratchFileGuard file(FetchCloudPicture(*m_engine, item.imgPath));
        arrived = !file.Path().isEmpty();
        if (arrived)
            image = LoadPicture(file.Path()); // a file that is no image leaves the sheet empty
    }
    if (!arrived)
        image = RenderVirtualInvoiceImage(item, VirtualGoodsLines(item), VirtualPaperPixels(item.invoiceType),
                                          VirtualImageCaller::Expense);
    const QSizeF boxMm = InvoiceBoxMillimetres(item.invoiceType);
    const QSize box =
        boxMm.isEmpty() ? PicturePrintSize(image, dpiX, dpiY) : MillimetresToPixels(boxMm, dpiX, dpiY);
    DrawBoxed(image, box);
    if (voucher && !item.voucherPath.isEmpty() && StartSheet())
        DrawFullSheet(FetchImage(item.voucherPath));
}

void ReimbFormPrinter::DrawBoxed(const QImage& image, const QSize& box)
{
    if (image.isNull())
        return;
    DrawPrintImage(m_painter, image,
                   PrintItemRect(PrintablePixels(*m_printer), box, IsLandscapePaper(*m_printer)));
}

void ReimbFormPrinter::DrawFullSheet(const QImage& image)
{
    if (image.isNull())
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.drawImage(QRect(QPoint(0, 0), PrintablePixels(*m_printer)), image);
    m_painter.restore();
}
