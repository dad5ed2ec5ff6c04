/*
 * Paints a status button by hand: a background fill in m_clrBk, the status icon picked by m_nImage
 * at the left and vertically centred, and the caption after the icon and the gap, in the colour
 * CaptionColor gives for that status. Create fills in the state, places the button under its
 * parent and shows it.
 */
#include "shell/controls/CImageButton.h"

#include "core/FontMapping.h"

#include <QPainter>

CImageButton::CImageButton(int iconSize, QWidget* parent)
    : QAbstractButton(parent), m_icons(iconSize, {406, 341, 347, 340})
{
}

bool CImageButton::Create(const QString& caption, const QRect& rect, QWidget* parent, int id, int nImage,
                          int fontHeight, int textGap)
{
    m_nImage = nImage;
    m_nTextGap = textGap;
    m_font = MakeWindowsFont(QStringLiteral("黑体"), fontHeight);
    setParent(parent);
    setProperty("controlId", id);
    setText(caption);
    setGeometry(rect);
    // The button is shown at once, and Create always reports success.
    show();
    return true;
}

void CImageButton::SetBkColor(const QColor& color)
{
    m_clrBk = color;
    update();
}

QColor CImageButton::CaptionColor(int nImage)
{
    switch (nImage) {
    case 0:
        return QColor(10, 200, 10);
    case 1:
        return QColor(200, 10, 10);
    case 3:
        return QColor(255, 185, 15);
    default:
        // Every other number, 2 included, gets grey.
        return QColor(150, 150, 150);
    }
}

void CImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_clrBk);
    const QPixmap icon = m_icons.Icon(m_nImage);
    if (!icon.isNull())
        painter.drawPixmap(0, (height() - m_icons.Size()) / 2, icon);
    QRect textRect = rect();
    textRect.setLeft(textRect.left() + m_nTextGap + m_icons.Size());
    painter.setFont(m_font);
    painter.setPen(CaptionColor(m_nImage));
    // Captions are drawn literally: an "&" shows as itself.
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
