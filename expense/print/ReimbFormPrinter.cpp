/*
 * Runs the print flow. Run gets the choice from the test runner or the selection dialog, then asks
 * for a printer, and PrintJob prints the form pages followed by each chosen row. Each piece of
 * content is made ready by WaitOffUi with m_owner; a nullopt means the wait ended early and the
 * job is aborted. StartSheet begins the painter on the first sheet and calls newPage after that. A
 * failure there is recorded in m_bFailed and aborts the job, so later sheets are skipped without
 * stopping the loop. m_printer and m_owner are set only while PrintJob runs.
 */
#include "expense/print/ReimbFormPrinter.h"

#include "expense/print/CDlgReimbursePrint.h"

#include "expense/print/ReimbSheetPictures.h"

#include "cloud/ScratchFile.h"
#include "core/ScopeExit.h"
#include "core/config/SystemSettingInfo.h"
#include "render/pages/VirtualInvoiceImage.h"
#include "shell/controls/OffUiCall.h"
#include "shell/print/CloudPicture.h"
#include "shell/print/PrintPlacement.h"
#include "shell/print/PrinterSeam.h"

#include <QPrinter>
#include <algorithm>

namespace {

constexpr int kAttachmentType = 101;
constexpr double kMmPerInch = 25.4;
// The VAT form's box, which every attachment takes too.
const QSizeF kVatBoxMm(240, 140);

ReimbFormPrinter::ChoiceRunner& Runner()
{
    // One runner per process; while it is empty, Run shows the real dialog.
    static ReimbFormPrinter::ChoiceRunner runner;
    return runner;
}

QSize MillimetresToPixels(const QSizeF& mm, int dpiX, int dpiY)
{
    // Converts millimetres to inches, then to printer pixels. Example: 240x140 mm at 600 dpi is
    // about 9.45x5.51 inches, or roughly 5669x3307 pixels.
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
    // Read from the current settings snapshot on each call; only the value 1 enables vouchers.
    return SystemSettingSnapshot()->invoiceSetups.returnVoucher == 1;
}

QSizeF ReimbFormPrinter::InvoiceBoxMillimetres(int invoiceType)
{
    // The types printed at their form's paper size; the others at their picture's own size.
    static constexpr int kBoxed[] = {1, 2, 4, 8, 10, 14, 3, 15, 20, 27, 25, 11, 23};
    // Any type not in the table gets an empty size, which PrintItem takes to mean the picture's
    // own size.
    if (std::find(std::begin(kBoxed), std::end(kBoxed), invoiceType) == std::end(kBoxed))
        return {};
    const QSizeF inches = VirtualPaperInches(invoiceType);
    return {inches.width() * kMmPerInch, inches.height() * kMmPerInch};
}

void ReimbFormPrinter::Run(QWidget* parent)
{
    // A posted event can run while the job waits: one job at a time.
    static bool running = false;
    // The ScopeExit clears the flag on every return path, cancelled or printed.
    if (running)
        return;
    running = true;
    const ScopeExit done{[] { running = false; }};
    ReimbPrintChoice choice;
    if (Runner()) {
        // A false return from the runner means the user cancelled, so nothing prints.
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
    // A null printer means no printer was chosen.
    if (!printer)
        return;
    printer->setDocName(QStringLiteral("报销单表"));
    PrintJob(*printer, parent, choice);
}

bool ReimbFormPrinter::StartSheet()
{
    if (m_bFailed)
        return false;
    if (!m_bStarted) {
        // The first sheet begins the painter on the printer; every later sheet asks the printer
        // for a new page.
        m_bStarted = true;
        if (!m_painter.begin(m_printer))
            m_bFailed = true;
    } else if (!m_printer->newPage()) {
        m_bFailed = true;
    }
    // m_bFailed stays set after the abort, so every later call returns false at once.
    if (m_bFailed)
        Abort();
    return !m_bFailed;
}

void ReimbFormPrinter::Abort()
{
    m_bFailed = true;
    if (m_painter.isActive())
        m_painter.end();
    m_printer->abort();
}

bool ReimbFormPrinter::PrintJob(QPrinter& printer, QObject* owner, const ReimbPrintChoice& choice)
{
    m_printer = &printer;
    m_owner = owner;
    m_bStarted = false;
    m_bFailed = false;
    // This is false only when a wait was interrupted; sheet failures are kept in m_bFailed
    // instead.
    bool waited = !(choice.formTable || choice.detailTable) || PrintFormPages(choice);
    const bool vouchers = choice.voucher && PrintsVouchers();
    // The rows stop at the first interrupted wait.
    for (int i = 0; waited && i < choice.items.size(); ++i)
        waited = PrintItem(choice.items[i], vouchers);
    if (!waited)
        Abort();
    else if (m_painter.isActive() && !m_painter.end())
        m_bFailed = true;
    m_printer = nullptr;
    m_owner = nullptr;
    // False when no sheet was ever started, for example when nothing was chosen or the PDF was not
    // downloaded.
    return m_bStarted && !m_bFailed;
}

bool ReimbFormPrinter::PrintFormPages(const ReimbPrintChoice& choice)
{
    // The PDF outlives the waits for its pages and goes with the job, however the job ends.
    const ScratchFileGuard pdf(CreateScratchFile(QStringLiteral("PrintMainTable"), QStringLiteral(".pdf")));
    const double dpi = m_printer->resolution();
    const std::optional<ReimbFormPdfPage> first =
        WaitOffUi(m_owner, [bid = m_form.bid, path = pdf.Path(), dpi, wanted = choice.formTable] {
            return FetchReimbFormPdf(bid, path, dpi, wanted);
        });
    if (!first)
        return false;
    // No PDF means no table pages; the rows still print.
    if (!first->downloaded)
        return true;
    if (choice.formTable) {
        // A StartSheet failure returns true because the job is already aborted; false is reserved
        // for interrupted waits.
        if (!StartSheet())
            return true;
        DrawFullSheet(first->image);
    }
    if (!choice.detailTable)
        return true;
    // Page 1 is the form table, so the detail pages start at 2. Each render updates the count.
    // Example: a first count of 3 renders pages 2 and 3.
    int pages = first->pages;
    for (int page = 2; page <= pages; ++page) {
        const std::optional<ReimbFormPdfPage> rendered = WaitOffUi(
            m_owner, [path = pdf.Path(), page, dpi] { return RenderReimbFormPage(path, page, dpi); });
        if (!rendered)
            return false;
        pages = rendered->pages;
        if (!StartSheet())
            return true;
        DrawFullSheet(rendered->image);
    }
    return true;
}

bool ReimbFormPrinter::PrintItem(const InvoiceRecord& item, bool voucher)
{
    if (!StartSheet())
        return true;
    const int dpiX = m_printer->resolution(), dpiY = m_printer->resolution();
    // An attachment is fetched by name, and an empty name gives a null image. Its sheet is already
    // started, so it stays blank. Attachments take the VAT form's box.
    if (item.invoiceType == kAttachmentType) {
        const std::optional<QImage> attachment = WaitOffUi(
            m_owner, [name = item.imgPath] { return name.isEmpty() ? QImage() : FetchCloudImage(name); });
        if (!attachment)
            return false;
        DrawBoxed(*attachment, MillimetresToPixels(kVatBoxMm, dpiX, dpiY));
        return true;
    }
    const std::optional<QImage> image = WaitOffUi(m_owner, [item] { return InvoicePrintPicture(item); });
    if (!image)
        return false;
    const QSizeF boxMm = InvoiceBoxMillimetres(item.invoiceType);
    const QSize box =
        boxMm.isEmpty() ? PicturePrintSize(*image, dpiX, dpiY) : MillimetresToPixels(boxMm, dpiX, dpiY);
    DrawBoxed(*image, box);
    // A voucher sheet follows only when vouchers are wanted, the row has a voucher path and a new
    // sheet starts.
    if (!voucher || item.voucherPath.isEmpty() || !StartSheet())
        return true;
    const std::optional<QImage> page =
        WaitOffUi(m_owner, [name = item.voucherPath] { return FetchCloudImage(name); });
    if (!page)
        return false;
    DrawFullSheet(*page);
    return true;
}

void ReimbFormPrinter::DrawBoxed(const QImage& image, const QSize& box)
{
    // A null image leaves the started sheet blank.
    if (image.isNull())
        return;
    DrawPrintImage(m_painter, image,
                   PrintItemRect(PrintablePixels(*m_printer), box, IsLandscapePaper(*m_printer)));
}

void ReimbFormPrinter::DrawFullSheet(const QImage& image)
{
    if (image.isNull())
        return;
    // The smoothing hint is saved and restored so it doesn't carry over to boxed drawings.
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is scaled to fill the whole printable area, whatever its aspect ratio.
    m_painter.drawImage(QRect(QPoint(0, 0), PrintablePixels(*m_printer)), image);
    m_painter.restore();
}
