/*
 * Draws the approver's title strip and turns a left click on its "打印" link into PrintRequested.
 * PaintTitle centres the title in the text area minus the link's width and puts the red review
 * count at that area's right. It also records the link's rectangle in m_printLink. mousePressEvent
 * tests clicks against that rectangle, so the link responds only after a paint has drawn it.
 * SetBill only stores the form, invoices and rows for whoever handles the signal.
 */
#include "expense/titles/CViewExpenseManageTitle.h"

#include "core/FontMapping.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QString kPrint = QStringLiteral("打印");

} // namespace

CViewExpenseManageTitle::CViewExpenseManageTitle(QWidget* parent) : ReimbTitleStrip(parent)
{
    setObjectName(QStringLiteral("CViewExpenseManageTitle"));
}

void CViewExpenseManageTitle::SetExamineCount(int count)
{
    m_examineCount = count;
    // Repainting is what adds or removes the link, since a count of zero draws none.
    update();
}

void CViewExpenseManageTitle::SetBill(const ReimbBillRecord& form, const QList<InvoiceRecord>& invoices,
                                      const QList<InvoiceRecord>& rows)
{
    m_form = form;
    m_invoices = invoices;
    m_rows = rows;
}

void CViewExpenseManageTitle::PaintTitle(QPainter& painter)
{
    // Cleared first, so an empty title or a zero count leaves no stale rectangle for a click to
    // hit.
    m_printLink = QRect();
    if (Title().isEmpty())
        return;
    const QRect box = TextRect();
    const int h = box.height();
    // The font follows the text box height, clamped to 1..100 pixels.
    const QFont titleFont = MakeWindowsFont(QStringLiteral("宋体"), qMax(1, qMin(h, 100)));
    const QSize printSize = QFontMetrics(titleFont).size(Qt::TextSingleLine, kPrint);
    // The title box leaves room for the link plus a 10-pixel gap. For example, a 500-pixel box and
    // a 40-pixel link give a 450-pixel title box.
    const QRect titleBox(box.left(), box.top(), box.width() - printSize.width() - 10, h);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(titleBox, Qt::AlignCenter | Qt::TextSingleLine, Title());
    if (m_examineCount == 0)
        return;
    // The small font is 40 pixels above a height of 60, else two thirds of the height. For
    // example, h 45 gives 29 (29.7 truncated), and it is never below 1.
    const int small = qMax(1, h > 60 ? 40 : static_cast<int>(0.66 * h));
    painter.setFont(MakeWindowsFont(QStringLiteral("宋体"), small));
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(titleBox, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     CountText(m_examineCount));
    // The link is centred vertically in the box, with its right edge on the box's right edge.
    const int top = static_cast<int>(box.top() + 0.5 * (h - printSize.height()));
    m_printLink = QRect(box.right() + 1 - printSize.width(), top, printSize.width(), printSize.height());
    painter.setFont(MakeWindowsFont(QStringLiteral("宋体"), small, 700, false, true));
    painter.setPen(QColor(0, 0, 250));
    painter.drawText(m_printLink, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, kPrint);
}

void CViewExpenseManageTitle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_printLink.contains(event->position().toPoint()))
        emit PrintRequested();
    // The base handler still runs, so the click also reaches ReimbTitleStrip.
    ReimbTitleStrip::mousePressEvent(event);
}
