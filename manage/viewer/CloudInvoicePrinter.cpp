/*
 * Prints a cloud invoice's chosen items through a PrintSheetJob, one sheet per item, and also
 * serves the attachment-list query and its error message to the save-as path. PrintRecord sets the
 * order: the invoice, then the voucher, then each chosen attachment. Each item is started with
 * StartSheet and drawn by a Print helper, and the first failure returns false. Pictures come from
 * FetchPicture, which downloads and decodes inside WaitOffUi and lets the scratch file's guard go
 * out of scope once the image is decoded. A picture that never arrives becomes a null image, while
 * a wait that did not end becomes nullopt and stops the job.
 */
#include "manage/viewer/CloudInvoicePrinter.h"

#include "cloud/requests/CInvoiceManageRequests.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "platform/pdf/PdfEngine.h"
#include "render/pages/VirtualInvoiceImage.h"
#include "shell/controls/OffUiCall.h"
#include "shell/print/CloudPicture.h"
#include "shell/print/PrintPlacement.h"

#include <QImageReader>
#include <QPrinter>

namespace {

// read() gives a null QImage when the file is missing or cannot be decoded; callers treat null as
// "no picture".
QImage LoadPicture(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true); // a PNG may arrive under ".jpg"
    return reader.read();
}

} // namespace

CloudInvoicePrinter::CloudInvoicePrinter(QPrinter& printer, QWidget* messageParent)
    : PrintSheetJob(printer, messageParent)
{
}

CloudInvoicePrinter::AnnexList CloudInvoicePrinter::FetchAnnexList(const InvoiceRecord& record,
                                                                   int annexSource)
{
    // asked is set first and cleared only in the last branch, so any source with a query reports
    // its code.
    AnnexList list;
    list.asked = true;
    // Source 3 picks the query by input type: 1 is purchase and 2 is reimbursement. Source 2
    // always uses the reimbursement query. With any other pair, asked is false and code stays 0,
    // so ReportAnnexFailure stays silent.
    if (annexSource == 3 && record.inputType == 1)
        list.code = CInvoiceManageRequests::SelAnnexPur(record.annexid, list.paths, list.names, list.msg);
    else if ((annexSource == 3 && record.inputType == 2) || annexSource == 2)
        list.code = CInvoiceManageRequests::SelAnnexReimb(record.annexid, list.paths, list.names, list.msg);
    else
        list.asked = false;
    return list;
}

void CloudInvoicePrinter::ReportAnnexFailure(const AnnexList& list, QWidget* messageParent)
{
    // Only a query that actually ran and returned a nonzero code raises a box.
    if (list.asked && list.code != 0)
        ShowMessageBox(messageParent,
                       list.msg.isEmpty() ? QStringLiteral("查询指定附件的图片地址失败，请重试") : list.msg,
                       QMessageBox::Ok, QMessageBox::Critical);
}

std::optional<QImage> CloudInvoicePrinter::FetchPicture(const QString& cloudName)
{
    // Everything happens on the worker: the engine, the download and the decode. Only the QImage
    // comes back.
    return WaitOffUi(m_messageParent, [cloudName] {
        PdfEngine engine;
        const ScratchFileGuard file(FetchCloudPicture(engine, cloudName));
        return file.Path().isEmpty() ? QImage() : LoadPicture(file.Path());
    });
}

bool CloudInvoicePrinter::PrintInvoice(const InvoiceRecord& record, const QSizeF& inches)
{
    QImage picture;
    // A record without a cloud picture, or one whose picture decoded to null, is printed as its
    // rendered virtual invoice instead.
    if (HasCloudPicture(record)) {
        const std::optional<QImage> fetched = FetchPicture(record.imgPath);
        if (!fetched)
            return false;
        picture = *fetched;
    }
    if (picture.isNull())
        picture =
            RenderVirtualInvoiceImage(record, VirtualGoodsLines(record),
                                      VirtualPaperPixels(record.invoiceType), VirtualImageCaller::Details);
    // An empty size (the default QSizeF is invalid and so empty) falls back to the paper size of
    // the form's invoice type.
    const QSize size =
        InchesToPrinterPixels(inches.isEmpty() ? VirtualPaperInches(record.invoiceType) : inches,
                              m_printer.resolution(), m_printer.resolution());
    DrawPrintImage(m_painter, picture,
                   PrintItemRect(PrintablePixels(m_printer), size, IsLandscapePaper(m_printer)));
    return true;
}

bool CloudInvoicePrinter::PrintVoucher(const InvoiceRecord& record)
{
    const std::optional<QImage> picture = FetchPicture(record.voucherPath);
    if (!picture)
        return false;
    // The sheet was already started, so an undecodable voucher still uses up its page.
    if (picture->isNull())
        return true; // the sheet stays blank
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The voucher is scaled to fill the whole printable area, without the placement used for the
    // invoice.
    m_painter.drawImage(QRect(QPoint(0, 0), PrintablePixels(m_printer)), *picture);
    m_painter.restore();
    return true;
}

bool CloudInvoicePrinter::PrintPicture(const QString& cloudName, const QSizeF& box)
{
    const std::optional<QImage> picture = FetchPicture(cloudName);
    if (!picture)
        return false;
    if (picture->isNull())
        return true;
    const int dpi = m_printer.resolution();
    // Without a box, the attachment prints at the size PicturePrintSize derives from its pixels
    // and the printer's resolution.
    const QSize size =
        box.isEmpty() ? PicturePrintSize(*picture, dpi, dpi) : InchesToPrinterPixels(box, dpi, dpi);
    DrawPrintImage(m_painter, *picture,
                   PrintItemRect(PrintablePixels(m_printer), size, IsLandscapePaper(m_printer)));
    return true;
}

bool CloudInvoicePrinter::PrintRecord(const InvoiceRecord& record, const ItemChoice& choice, int annexSource,
                                      const QSizeF& invoiceInches, const QSizeF& attachmentBox)
{
    // The invoice is printed only when chosen. StartSheet runs before each item, so every item
    // gets its own sheet.
    if (choice.invoice && !(StartSheet() && PrintInvoice(record, invoiceInches)))
        return false;
    // These are the same three conditions SaveItems uses for its voucher: the record has one, the
    // user chose it, and the setting returnVoucher is 1.
    if (!record.voucherPath.isEmpty() && choice.voucher && g_SystemSetting.invoiceSetups.returnVoucher == 1 &&
        !(StartSheet() && PrintVoucher(record)))
        return false;
    if (record.annexid.isEmpty())
        return true;
    const std::optional<AnnexList> annexes =
        WaitOffUi(m_messageParent, [record, annexSource] { return FetchAnnexList(record, annexSource); });
    if (!annexes)
        return false;
    // A failed list is reported, but it leaves paths empty, so the loop prints nothing and the job
    // still counts as done.
    ReportAnnexFailure(*annexes, m_messageParent);
    for (int i = 0; i < annexes->paths.size(); ++i) {
        if (!choice.AnnexChosen(i))
            continue;
        if (!StartSheet() || !PrintPicture(annexes->paths[i], attachmentBox))
            return false;
    }
    return true;
}
