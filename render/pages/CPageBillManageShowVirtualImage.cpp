/*
 * The management side's page, plus static draw operations that export and print callers can run on
 * any painter. Every operation goes through RunForm. The VAT form and the field list are called
 * directly; the others look up the management paint table by a fixed type number, whatever the
 * record's own invoiceType. The page itself draws the table entry for the record's type, keeps the
 * link rectangle it gets back, and opens the goods-list popup on a left click strictly inside it.
 */
#include "render/pages/CPageBillManageShowVirtualImage.h"

#include "render/forms/FieldListForm.h"
#include "render/forms/FormTables.h"
#include "render/forms/VatInvoiceForm.h"
#include "render/pages/CDlgShowVirtualImageSalesList.h"
#include "render/pages/VatTypes.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

void RunForm(FormFunction form, QPainter& painter, const VirtualInvoice& invoice, const QRect& rect,
             bool useRect, QRect* link)
{
    // The form always writes into this local rectangle, so callers may pass a null link.
    GdiRect drawnLink;
    form({painter, invoice, GdiRect::fromQRect(rect), useRect, FormSide::Manage, &drawnLink});
    if (link)
        *link = drawnLink.isEmpty() ? QRect() : drawnLink.toQRect();
}

} // namespace

CPageBillManageShowVirtualImage::CPageBillManageShowVirtualImage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CPageBillManageShowVirtualImage"));
}

GoodsLines CPageBillManageShowVirtualImage::GoodsLinesOf(const InvoiceRecord& record)
{
    // last() needs a non-empty list, so the empty check has to come first.
    if (record.fields.isEmpty() || !HasGoodsLines(record.invoiceType))
        return {};
    // Unlike the input side, the goods text is taken from the last item, whatever the item count.
    return SplitGoodsLines(record.fields.last().value);
}

void CPageBillManageShowVirtualImage::SetBillInfo(InvoiceRecord record)
{
    m_billInfo = std::move(record);
    m_vecSalesList = GoodsLinesOf(m_billInfo);
    m_rcSalesList = {};
    update();
}

// The forms of the types that come next are drawn as the field list meanwhile.
void CPageBillManageShowVirtualImage::DrawVatInvoice(QPainter& p, const VirtualInvoice& i, const QRect& r,
                                                     bool u, QRect* l)
{
    // This calls the form function itself instead of looking it up in the table.
    RunForm(DrawVatInvoiceForm, p, i, r, u, l);
}

void CPageBillManageShowVirtualImage::DrawQuotaInvoice(QPainter& p, const VirtualInvoice& i, const QRect& r,
                                                       bool u, QRect* l)
{
    // The form is chosen by this fixed number, not by the invoice's invoiceType.
    RunForm(FormFor(FormTable::ManagePaint, 23), p, i, r, u, l);
}

void CPageBillManageShowVirtualImage::DrawTrainTicket(QPainter& p, const VirtualInvoice& i, const QRect& r,
                                                      bool u, QRect* l)
{
    RunForm(FormFor(FormTable::ManagePaint, 20), p, i, r, u, l);
}

void CPageBillManageShowVirtualImage::DrawVatRollInvoice(QPainter& p, const VirtualInvoice& i, const QRect& r,
                                                         bool u, QRect* l)
{
    RunForm(FormFor(FormTable::ManagePaint, 11), p, i, r, u, l);
}

void CPageBillManageShowVirtualImage::DrawTaxiInvoice(QPainter& p, const VirtualInvoice& i, const QRect& r,
                                                      bool u, QRect* l)
{
    RunForm(FormFor(FormTable::ManagePaint, 25), p, i, r, u, l);
}

void CPageBillManageShowVirtualImage::DrawMotorVehicleInvoice(QPainter& p, const VirtualInvoice& i,
                                                              const QRect& r, bool u, QRect* l)
{
    RunForm(FormFor(FormTable::ManagePaint, 3), p, i, r, u, l);
}

void CPageBillManageShowVirtualImage::DrawAirItinerary(QPainter& p, const VirtualInvoice& i, const QRect& r,
                                                       bool u, QRect* l)
{
    RunForm(FormFor(FormTable::ManagePaint, 27), p, i, r, u, l);
}

void CPageBillManageShowVirtualImage::DrawUsedCarInvoice(QPainter& p, const VirtualInvoice& i, const QRect& r,
                                                         bool u, QRect* l)
{
    RunForm(FormFor(FormTable::ManagePaint, 15), p, i, r, u, l);
}

void CPageBillManageShowVirtualImage::DrawFieldList(QPainter& p, const VirtualInvoice& i, const QRect& r,
                                                    bool u, QRect* l)
{
    // The field list form is also called directly, with no table lookup.
    RunForm(DrawFieldListForm, p, i, r, u, l);
}

void CPageBillManageShowVirtualImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const VirtualInvoice invoice{m_billInfo, m_vecSalesList};
    // The link is reset before each drawing, so a form without a link leaves clicks with no
    // effect.
    m_rcSalesList = {};
    // The page always draws in paint mode (useRect false) over its whole client area.
    FormFor(FormTable::ManagePaint, m_billInfo.invoiceType)(
        {painter, invoice, GdiRect::fromQRect(rect()), false, FormSide::Manage, &m_rcSalesList});
}

void CPageBillManageShowVirtualImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Edges and an empty rectangle never match; the base handler runs either way.
    if (event->button() == Qt::LeftButton && m_rcSalesList.containsStrictly(at.x(), at.y()))
        CDlgShowVirtualImageSalesList::Show(this, m_vecSalesList);
    QWidget::mousePressEvent(event);
}
