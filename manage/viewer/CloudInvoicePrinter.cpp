#include "manage/viewer/CloudInvoicePrinter.h"

#include "cloud/requests/CInvoiceManageRequests.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "render/pages/VirtualInvoiceImage.h"
#include "shell/print/CloudPicture.h"
#include "shell/print/PrintPlacement.h"

#include <QImageReader>
#include <QPrinter>

namespace {

QImage LoadPicture(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true); // a PNG may arrive under ".jpg"
    return reader.read();
}

} // namespace

CloudInvoicePrinter::CloudInvoicePrinter(QPrinter& printer, PdfEngine& engine, QWidget* messageParent)
    : PrintSheetJob(printer, messageParent), m_engine(engine)
{
}

bool CloudInvoicePrinter::QueryAnnexes(const InvoiceRecord& record, int annexSource, QStringList& paths,
                                       QStringList& names, QWidget* messageParent)
{
    QString msg;
    int code = 0;
    if (annexSource == 3 && record.inputType == 1)
        code = CInvoiceManageRequests::SelAnnexPur(record.annexid, paths, names, msg);
    else if ((annexSource == 3 && record.inputType == 2) || annexSource == 2)
        code = CInvoiceManageRequests::SelAnnexReimb(record.annexid, paths, names, msg);
    else
        return false;
    if (code != 0)
        ShowMessageBox(messageParent,
                       msg.isEmpty() ? QStringLiteral("查询指定附件的图片地址失败，请重试") : msg,
                       QMessageBox::Ok, QMessageBox::Critical);
    return true;
}

void CloudInvoicePrinter::PrintInvoice(const InvoiceRecord& record, const QSizeF& inches)
{
    QImage picture;
    if (HasCloudPicture(record)) {
        const ScratchFileGuard file(FetchCloudPicture(m_engine, record.imgPath));
        if (!file.Path().isEmpty())
            picture = LoadPicture(file.Path());
    }
    if (picture.isNull())
        picture =
            RenderVirtualInvoiceImage(record, VirtualGoodsLines(record),
                                      VirtualPaperPixels(record.invoiceType), VirtualImageCaller::Details);
    const QSize size =
        InchesToPrinterPixels(inches.isEmpty() ? VirtualPaperInches(record.invoiceType) : inches,
                              m_printer.resolution(), m_printer.resolution());
    DrawPrintImage(m_painter, picture,
                   PrintItemRect(PrintablePixels(m_printer), size, IsLandscapePaper(m_printer)));
}

void CloudInvoicePrinter::PrintVoucher(const InvoiceRecord& record)
{
    const ScratchFileGuard file(FetchCloudPicture(m_engine, record.voucherPath));
    const QImage picture = file.Path().isEmpty() ? QImage() : LoadPicture(file.Path());
    if (picture.isNull())
        return; // the sheet stays blank
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.drawImage(QRect(QPoint(0, 0), PrintablePixels(m_printer)), picture);
    m_painter.restore();
}

void CloudInvoicePrinter::PrintPicture(const QString& cloudName, const QSizeF& box)
{
    const ScratchFileGuard file(FetchCloudPicture(m_engine, cloudName));
    const QImage picture = file.Path().isEmpty() ? QImage() : LoadPicture(file.Path());
    if (picture.isNull())
        return;
    const int dpi = m_printer.resolution();
    const QSize size =
        box.isEmpty() ? PicturePrintSize(picture, dpi, dpi) : InchesToPrinterPixels(box, dpi, dpi);
    DrawPrintImage(m_painter, picture,
                   PrintItemRect(PrintablePixels(m_printer), size, IsLandscapePaper(m_printer)));
}

bool CloudInvoicePrinter::PrintRecord(const InvoiceRecord& record, const ItemChoice& choice, int annexSource,
                                      const QSizeF& invoiceInches, const QSizeF& attachmentBox)
{
    if (choice.invoice) {
        if (!StartSheet())
            return false;
        PrintInvoice(record, invoiceInches);
    }
    if (!record.voucherPath.isEmpty() && choice.voucher && g_SystemSetting.invoiceSetups.returnVoucher == 1) {
        if (!StartSheet())
            return false;
        PrintVoucher(record);
    }
    if (record.annexid.isEmpty())
        return true;
    QStringList paths, names;
    QueryAnnexes(record, annexSource, paths, names, m_messageParent);
    for (int i = 0; i < paths.size(); ++i) {
        if (!choice.AnnexChosen(i))
            continue;
        if (!StartSheet())
            return false;
        PrintPicture(paths[i], attachmentBox);
    }
    return true;
}
