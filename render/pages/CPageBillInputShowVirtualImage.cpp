/*
 * Shows the input side's virtual image. SetBillInfo stores the record, derives its goods lines,
 * clears the link rectangle and schedules a repaint. paintEvent draws the form that the input
 * paint table gives for the record's type over the whole widget, and receives where the link was
 * drawn. A left click strictly inside that rectangle opens the goods-list popup with the same
 * lines.
 */
#include "render/pages/CPageBillInputShowVirtualImage.h"

#include "render/forms/FormTables.h"
#include "render/pages/CDlgShowVirtualImageSalesList.h"
#include "render/pages/VatTypes.h"

#include <QMouseEvent>
#include <QPainter>

CPageBillInputShowVirtualImage::CPageBillInputShowVirtualImage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CPageBillInputShowVirtualImage"));
}

GoodsLines CPageBillInputShowVirtualImage::GoodsLinesOf(const InvoiceRecord& record)
{
    // Records with fewer than 22 items, or of types without goods lines, give no lines.
    if (!HasGoodsLines(record.invoiceType) || record.fields.size() < 22)
        return {};
    return SplitGoodsLines(record.fields.at(21).value);
}

void CPageBillInputShowVirtualImage::SetBillInfo(InvoiceRecord record)
{
    m_record = std::move(record);
    m_vecGoodsLines = GoodsLinesOf(m_record);
    // The link is cleared so that a click before the next repaint cannot hit a link from the
    // previous record.
    m_rcGoodsListLink = {};
    update();
}

void CPageBillInputShowVirtualImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const VirtualInvoice invoice{m_record, m_vecGoodsLines};
    // The link is reset before drawing, so a form that draws no link leaves it empty and clicks do
    // nothing.
    m_rcGoodsListLink = {};
    FormFor(FormTable::InputPaint, m_record.invoiceType)(
        {painter, invoice, GdiRect::fromQRect(rect()), false, FormSide::Input, &m_rcGoodsListLink});
}

void CPageBillInputShowVirtualImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A point on an edge does not count, and an empty rectangle contains no point.
    if (event->button() == Qt::LeftButton && m_rcGoodsListLink.containsStrictly(at.x(), at.y()))
        CDlgShowVirtualImageSalesList::Show(this, m_vecGoodsLines);
    // The base handler runs whether or not the popup was opened.
    QWidget::mousePressEvent(event);
}
