/*
 * Paints a group box by itself instead of using the style's frame. Each setter stores its value
 * and goes through Repaint, which redraws the box and the part of the parent under it, and returns
 * the box so calls chain. paintEvent draws one of two layouts from these fields. Layout 0 is a
 * rounded border with the caption cut into its top line. Any other layout is a filled caption band
 * above a client area in a second colour.
 */
#include "shell/controls/CXPGroupBox.h"

#include "core/FontMapping.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

CXPGroupBox::CXPGroupBox(QWidget* parent) : CXPGroupBox(QString(), parent) {}

// The colours are copied from the palette once, here, so later palette changes do not reach them.
CXPGroupBox::CXPGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent)
{
    const QPalette pal = palette();
    m_clrBorder = pal.color(QPalette::Dark);
    m_clrCaptionBk = pal.color(QPalette::Button);
    m_clrClientBk = pal.color(QPalette::Button);
    m_clrCaptionText = pal.color(QPalette::WindowText);
    m_font = font();
}

CXPGroupBox& CXPGroupBox::Repaint()
{
    update();
    // geometry() is in the parent's coordinates, so this also repaints the parent where the box
    // covers it, including outside the rounded corners.
    if (QWidget* parent = parentWidget())
        parent->update(geometry());
    return *this;
}

CXPGroupBox& CXPGroupBox::SetBorderColor(const QColor& color)
{
    m_clrBorder = color;
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetFrameStyle(int borderWidth)
{
    m_nBorderWidth = borderWidth;
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetCaptionTextColor(const QColor& color)
{
    m_clrCaptionText = color;
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetBackgroundColors(const QColor& caption, const QColor& client)
{
    m_clrCaptionBk = caption;
    m_clrClientBk = client;
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetBackgroundColor(const QColor& color)
{
    return SetBackgroundColors(color, color);
}

CXPGroupBox& CXPGroupBox::SetCaptionLayout(int layout)
{
    m_nCaptionLayout = layout;
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetText(const QString& text)
{
    // The blanks keep the border line clear of the text. Even an empty text becomes two blanks, so
    // paintEvent no longer falls back to the title.
    m_strText = QLatin1Char(' ') + text + QLatin1Char(' ');
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetFontBold(bool bold)
{
    m_font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetFontName(const QString& face)
{
    m_font.setFamily(MapWindowsFontFace(face));
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetFontUnderline(bool underline)
{
    m_font.setUnderline(underline);
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetFontItalic(bool italic)
{
    m_font.setItalic(italic);
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetFontSize(int points)
{
    m_font.setPointSize(std::max(1, points));
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetFont(const QFont& font)
{
    m_font = font;
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetAlignment(int alignment)
{
    m_nAlignment = (alignment == 1 || alignment == 2) ? alignment : 0;
    return Repaint();
}

// For rc width 200 and text width 60: alignment 1 gives left = rc.left() + 70, and alignment 2
// with margin 10 gives rc.left() + 130. Otherwise the text starts margin pixels in.
QRect CXPGroupBox::CaptionRect(const QRect& rc, int top, int margin, QSize text) const
{
    int left = rc.left() + margin;
    if (m_nAlignment == 1)
        left = rc.left() + (rc.width() - text.width()) / 2;
    else if (m_nAlignment == 2)
        left = rc.left() + rc.width() - margin - text.width();
    return QRect(left, top, text.width(), text.height());
}

void CXPGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect rc = rect().adjusted(1, 1, -1, -1);
    // The title is used only while no text has been set, and it is padded the same way.
    if (m_strText.isEmpty() && !title().isEmpty())
        m_strText = QLatin1Char(' ') + title() + QLatin1Char(' ');
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    const QSize text =
        m_strText.isEmpty() ? QSize(0, 0) : QSize(metrics.horizontalAdvance(m_strText), metrics.height());
    QPen pen(m_clrBorder, m_nBorderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);

    QRect caption;
    if (m_nCaptionLayout == 0) {
        caption = CaptionRect(rc, rc.top(), 10, text);
        painter.setBrush(Qt::NoBrush);
        // The border starts half a text height down, so its top line runs through the middle of
        // the caption.
        painter.drawRoundedRect(QRect(QPoint(rc.left(), rc.top() + text.height() / 2), rc.bottomRight()), 5,
                                5);
        // Filled after the border, so the caption's background hides the line behind the text.
        painter.fillRect(caption, m_clrCaptionBk);
    } else {
        painter.setBrush(m_clrCaptionBk);
        painter.drawRoundedRect(rc, 5, 5);
        painter.setBrush(m_clrClientBk);
        // The client area is drawn with the border pen over the band, starting 4 pixels below the
        // text height. With no text it starts 4 pixels below the top.
        painter.drawRect(QRect(QPoint(rc.left(), rc.top() + text.height() + 4), rc.bottomRight()));
        caption = CaptionRect(rc, rc.top() + 2, 2, text);
    }
    painter.setPen(m_clrCaptionText);
    // Captions are drawn literally: an "&" shows as itself.
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                     m_strText);
}
