/*
 * Draws a horizontal QHeaderView entirely by itself. paintEvent fills the viewport white, then
 * PaintItem paints each visible section: a row-by-row darkening gradient, a check box over column
 * 0 when enabled, and the caption and image chosen by that column's HeaderImageItem. Captions come
 * from m_arrCaptions by logical column, falling back to the model's header data. SetColumnImage
 * appends images that items refer to by 1-based number. sizeHint takes its height from m_fHeight.
 */
#include "shell/controls/CHeaderCtrlCl.h"

#include "core/FontMapping.h"
#include "shell/controls/CheckBoxPainter.h"
#include "shell/controls/ControlResources.h"

#include <QPainter>
#include <algorithm>

CHeaderCtrlCl::CHeaderCtrlCl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setStretchLastSection(false);
    // A minimum of 0 lets columns be narrowed down to nothing.
    setMinimumSectionSize(0);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool CHeaderCtrlCl::SetColumnImage(int id)
{
    return SetColumnImage(PngResourcePath(id));
}

bool CHeaderCtrlCl::SetColumnImage(const QString& path)
{
    const QImage image = LoadPictureResource(path);
    // A failed load leaves m_vecImages untouched, so the 1-based numbers already in use keep
    // pointing at the same images.
    if (image.isNull())
        return false;
    m_vecImages.push_back(image);
    viewport()->update();
    return true;
}

void CHeaderCtrlCl::SetColumnImageMode(int column, const QString& caption, int mode)
{
    // nImage is always 1 here, so each item made by this call uses the first appended image.
    const HeaderImageItem item{column, mode, 1, caption};
    auto it = std::find_if(m_vecImageItems.begin(), m_vecImageItems.end(),
                           [column](const HeaderImageItem& i) { return i.nColumn == column; });
    // Keeps one entry per column; a repeated call replaces the earlier one.
    if (it != m_vecImageItems.end())
        *it = item;
    else
        m_vecImageItems.push_back(item);
}

QRect CHeaderCtrlCl::FitImageRect(const QImage& image, const QRect& rect)
{
    // An empty rectangle tells PaintItem there is nothing to draw.
    if (image.isNull() || image.height() <= 0 || image.width() <= 0)
        return {};
    const double aspect = double(image.width()) / image.height();
    int left = rect.left(), top = rect.top(), right = rect.left() + rect.width(),
        bottom = rect.top() + rect.height();
    const int w = rect.width(), h = rect.height();
    // When the rect is wider than tall, the height limits the image. For example, rect 100×20 with
    // a 2:1 image gives newWidth 40 and left +30. The insets then give bottom −3, top +2 (from
    // 17*0.15), left +6 and right −5 (from 34*0.15), so the result spans x 36..64 and y 2..16,
    // measured from the rect's corner. Each inset uses the already shrunk extent.
    if (w > h) {
        const int newWidth = static_cast<int>(h * aspect);
        left = rect.left() + static_cast<int>((w - newWidth) * 0.5);
        right = left + newWidth;
    } else {
        const int newHeight = static_cast<int>(w / aspect);
        top = rect.top() + static_cast<int>((h - newHeight) * 0.5);
        bottom = top + newHeight;
    }
    bottom -= static_cast<int>((bottom - top) * 0.15);
    top += static_cast<int>((bottom - top) * 0.15);
    const int width = right - left;
    left += static_cast<int>(width * 0.15);
    right -= static_cast<int>((right - left) * 0.15);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QSize CHeaderCtrlCl::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    // Never less than 1 pixel, whatever m_fHeight holds.
    hint.setHeight(std::max(1, static_cast<int>(m_fHeight)));
    return hint;
}

const HeaderImageItem* CHeaderCtrlCl::ImageItem(int column) const
{
    for (const HeaderImageItem& item : m_vecImageItems) {
        if (item.nColumn == column)
            return &item;
    }
    return nullptr;
}

QString CHeaderCtrlCl::Caption(int column) const
{
    if (column >= 0 && column < m_arrCaptions.size())
        return m_arrCaptions[column];
    // Used when m_arrCaptions has no entry for the column.
    return model() ? model()->headerData(column, orientation()).toString() : QString();
}

void CHeaderCtrlCl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    for (int column = 0; column < count(); ++column) {
        if (isSectionHidden(column))
            continue;
        // Each section's viewport rectangle, spanning the full header height.
        PaintItem(painter,
                  QRect(sectionViewportPosition(column), 0, sectionSize(column), viewport()->height()),
                  column);
    }
}

void CHeaderCtrlCl::PaintGradient(QPainter& painter, const QRect& rect) const
{
    // A disabled header switches to the grey start colour and step.
    int r = m_bEnabled ? m_nRed : m_nGrayRed;
    int g = m_bEnabled ? m_nGreen : m_nGrayGreen;
    int b = m_bEnabled ? m_nBlue : m_nGrayBlue;
    const int step = m_bEnabled ? m_nGradient : m_nGrayGradient;
    // One line per pixel row, from the item's left edge + 1 (a white seam between columns).
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        painter.setPen(QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)));
        painter.drawLine(rect.left() + 1, y, rect.right(), y);
        // Each row darkens by step, floored at 0. With the defaults (18,150,220) and step 3, row 6
        // is (0,132,202).
        r = std::max(0, r - step);
        g = std::max(0, g - step);
        b = std::max(0, b - step);
    }
}

void CHeaderCtrlCl::PaintItem(QPainter& painter, QRect rect, int column) const
{
    PaintGradient(painter, rect);
    if (column == 0 && m_bHasCheckBox) {
        // The rect stays shrunk by a fifth top and bottom, so the caption and image in column 0
        // are placed inside the smaller area as well. For example, a height of 20 leaves 12.
        const int inset = rect.height() / 5;
        rect.adjust(0, inset, 0, -inset);
        DrawCheckBox(painter, rect, m_bChecked);
    }

    const QFont font = MakeWindowsFont(QStringLiteral("宋体"), m_nTextHeight);
    painter.setFont(font);
    painter.setPen(m_clrCaption);
    // A column with no alignment code is centred.
    const int code = column < m_strAlign.size() ? m_strAlign[column].unicode() : '1';
    const Qt::Alignment align = code == '0' ? Qt::AlignLeft : Qt::AlignHCenter;
    // Vertical centring is done by hand from the font height, then the text is drawn top-aligned,
    // one pixel to the right.
    const QRect textRect = rect.translated(1, (rect.height() - painter.fontMetrics().height()) / 2);
    const QString caption = Caption(column);

    const HeaderImageItem* item = ImageItem(column);
    const int mode = item ? item->nMode : 0;
    // No image item, or a mode outside 1..3, means a plain caption.
    if (mode < 1 || mode > 3) {
        // Captions are drawn literally: an "&" shows as itself.
        painter.drawText(textRect, align | Qt::AlignTop, caption);
        return;
    }
    // Mode 1 draws no caption, only the image.
    if (mode == 2)
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, caption);
    else if (mode == 3)
        painter.drawText(textRect, Qt::AlignRight | Qt::AlignTop, caption);

    // nImage is 1-based; a number out of range draws the caption alone.
    if (item->nImage < 1 || item->nImage > static_cast<int>(m_vecImages.size()))
        return;
    const QImage& image = m_vecImages[item->nImage - 1];
    const QRect fitted = FitImageRect(image, rect);
    if (fitted.width() <= 0)
        return;
    QRect target = fitted;
    // Mode 2 puts the image 2 pixels from the right edge and mode 3 2 pixels from the left; mode 1
    // keeps the centred position FitImageRect gave.
    if (mode == 2)
        target.moveLeft(rect.left() + rect.width() - 2 - fitted.width());
    else if (mode == 3)
        target.moveLeft(rect.left() + 2);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}
