/*
 * Paints a large choice button: a rounded frame that changes colour on hover or focus, a status
 * icon sized to 8 % of the width, and text lines drawn each in its own rectangle and font. Hover
 * starts on the first mouse move and starts a 100 ms timer. The timer clears hover once the last
 * recorded cursor position lies outside the button. leaveEvent only moves that position off the
 * button and leaves clearing to the timer.
 */
#include "shell/controls/CImageButtonOneEx.h"

#include "core/FontMapping.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

CImageButtonOneEx::CImageButtonOneEx(QWidget* parent)
    : QAbstractButton(parent), m_icons(32, {406, 341, 340, 347})
{
    // Mouse tracking delivers move events without a pressed button, which is what starts hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CImageButtonOneEx::AddText(const QString& text, const QColor& color, const ImageButtonTextFont& font,
                                const QRect& rect)
{
    m_vecLines.push_back({text, color, font, rect});
    update();
}

void CImageButtonOneEx::RemoveAllText()
{
    m_vecLines.clear();
    update();
}

void CImageButtonOneEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();

    QColor pen(192, 192, 192);
    QColor brush(Qt::white);
    // Hover takes precedence over the focus colour.
    if (m_bHover) {
        pen = QColor(0, 0, 200);
        brush = QColor(240, 240, 200);
    } else if (hasFocus()) {
        pen = QColor(0, 0, 192);
    }
    painter.setPen(QPen(pen, 2));
    painter.setBrush(brush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);

    // For example, a width of 400 gives a 32-pixel icon at x 5, and text starts at 42.
    const int side = static_cast<int>(w * 0.08);
    const QPixmap icon = m_icons.Icon(m_nImage);
    if (!icon.isNull() && side > 0) {
        painter.drawPixmap(QRect(5, static_cast<int>((h - w * 0.08) * 0.5), side, side), icon);
    }

    const int textStart = static_cast<int>(w * 0.08 + 10);
    for (const ImageButtonTextLine& line : m_vecLines) {
        const QFont font = MakeWindowsFont(line.font.strFaceName, line.font.nHeight, line.font.nWeight);
        painter.setFont(font);
        painter.setPen(line.clrText.isValid() ? line.clrText : QColor(Qt::black));
        // Each line's rect is narrowed by textStart on the left and textStart+10 on the right;
        // with a width of 400 that is 42 and 52.
        const QRect r = line.rect.adjusted(textStart, 0, -(textStart + 10), 0);
        // Wrapping is switched on only when the text does not fit on one line.
        const bool wide = QFontMetrics(font).horizontalAdvance(line.strText) > r.width();
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | (wide ? Qt::TextWordWrap : Qt::TextSingleLine);
        painter.drawText(r, flags, line.strText);
    }
}

void CImageButtonOneEx::mouseMoveEvent(QMouseEvent* event)
{
    m_lastCursor = event->position().toPoint();
    // The timer starts only on the transition into hover, so only one runs at a time.
    if (!m_bHover) {
        m_bHover = true;
        update();
        m_nTimer = startTimer(kHoverTimerMs);
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CImageButtonOneEx::leaveEvent(QEvent* event)
{
    // (-1,-1) is never inside the button, so the next tick clears hover.
    m_lastCursor = QPoint(-1, -1);
    QAbstractButton::leaveEvent(event);
}

void CImageButtonOneEx::timerEvent(QTimerEvent* event)
{
    // Timers other than the hover timer are passed to the base class.
    if (event->timerId() != m_nTimer) {
        QAbstractButton::timerEvent(event);
        return;
    }
    // While the cursor is still inside, the timer keeps running and hover stays on.
    if (!rect().contains(m_lastCursor)) {
        m_bHover = false;
        killTimer(m_nTimer);
        m_nTimer = 0;
        update();
    }
}
