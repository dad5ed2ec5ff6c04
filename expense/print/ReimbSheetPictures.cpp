/*
 * Produces the pictures of a reimbursement form's printed sheets. FetchReimbFormPdf asks the
 * approval service for the form's PDF, downloads it to the caller's path and renders page 1
 * through the shared RenderPage. RenderReimbFormPage renders later pages from that same file, so
 * it runs only after the download succeeded. InvoicePrintPicture takes the invoice's cloud picture
 * when one arrives and otherwise renders a virtual invoice.
 */
#include "expense/print/ReimbSheetPictures.h"

#include "cloud/ScratchFile.h"
#include "cloud/requests/CApprovalRequests.h"
#include "cloud/requests/DownloadRequests.h"
#include "core/TextUtils.h"
#include "core/image/PictureDecode.h"
#include "platform/pdf/PdfEngine.h"
#include "render/pages/VirtualInvoiceImage.h"
#include "shell/print/CloudPicture.h"

#include <QStringList>

namespace {

// downloaded is set at once because the PDF is already on disk here. The scratch guard is held for
// the whole call, so the decode below still finds the JPEG.
ReimbFormPdfPage RenderPage(const QString& pdfPath, int page, double dpi, bool wanted)
{
    ReimbFormPdfPage result;
    result.downloaded = true;
    const ScratchFileGuard jpg(CreateScratchFile(QStringLiteral("PrintMainTable"), QStringLiteral(".jpg")));
    PdfEngine engine;
    // The engine reports success as nonzero. It fills the page count even when the picture is not
    // wanted, so pages can be known while image stays null.
    const bool rendered = !jpg.Path().isEmpty() &&
                          engine.RenderPdfPageToJpegAt(pdfPath, jpg.Path(), page, dpi, &result.pages) != 0;
    if (rendered && wanted)
        result.image = DecodePicture(jpg.Path());
    return result;
}

} // namespace

ReimbFormPdfPage FetchReimbFormPdf(int bid, const QString& pdfPath, double dpi, bool wanted)
{
    QString msg, answer;
    CApprovalRequests::CreatePdf(bid, msg, answer);
    // Only the first "#" piece is the server path. For example, "forms/12.pdf#5120" gives
    // "forms/12.pdf", and an empty answer gives no path.
    const QStringList pieces = SplitString(QStringLiteral("#"), answer);
    const QString serverPath = pieces.isEmpty() ? QString() : pieces.first();
    // An empty target, an empty server path or a nonzero download result each return the default
    // page: downloaded false, pages 0 and a null image.
    if (pdfPath.isEmpty() || serverPath.isEmpty() ||
        CDownloadRequests::DownloadImg(pdfPath, serverPath, false) != 0)
        return {};
    return RenderPage(pdfPath, 1, dpi, wanted);
}

ReimbFormPdfPage RenderReimbFormPage(const QString& pdfPath, int page, double dpi)
{
    return RenderPage(pdfPath, page, dpi, true);
}

QImage InvoicePrintPicture(const InvoiceRecord& invoice)
{
    if (HasCloudPicture(invoice)) {
        bool arrived = false;
        // If the fetch does not arrive, control falls through to the virtual invoice. A picture
        // that arrived is returned as it is, even when it is null.
        QImage picture = FetchCloudImage(invoice.imgPath, &arrived);
        if (arrived)
            return picture;
    }
    return RenderVirtualInvoiceImage(invoice, VirtualGoodsLines(invoice),
                                     VirtualPaperPixels(invoice.invoiceType), VirtualImageCaller::Expense);
}
