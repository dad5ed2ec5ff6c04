/*
 * Draws an invoice's management-side form onto a white image and reports where the form drew its
 * goods-list link.
 */
#include "render/pages/VirtualInvoiceExport.h"

#include "render/forms/FormTables.h"

#include <QPainter>

QImage RenderVirtualInvoiceImage(const InvoiceRecord& record, const GoodsLines& goodsLines, const QSize& size,
                                 VirtualImageCaller caller, QRect* link)
{
    // expandedTo keeps each side at least 1, so QSize(0, 500) gives a 1x500 image rather than a
    // null one.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white); // a fresh bitmap would be undefined
    const VirtualInvoice invoice{record, goodsLines};
    const FormTable table = caller == VirtualImageCaller::Details ? FormTable::ManageExportDetails
                                                                  : FormTable::ManageExportExpense;
    GdiRect drawnLink;
    {
        // The painter has its own block so that it ends before the image is read and returned.
        QPainter painter(&image);
        FormFor(table, record.invoiceType)(
            {painter, invoice, {0, 0, size.width(), size.height()}, true, FormSide::Manage, &drawnLink});
    }
    if (link)
        *link = drawnLink.isEmpty() ? QRect() : drawnLink.toQRect();
    return image;
}
