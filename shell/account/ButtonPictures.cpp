#include "shell/account/ButtonPictures.h"

#include "shell/controls/CGdipButton.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// The caption picture at the button's own size in device pixels: a filled, rounded button with a
// white caption, or a blue link caption; the text is as large as the height allows and shrinks
// until it fits the width.
QImage CaptionPicture(const QString& caption, PictureStyle style, bool badge, const QSize& pixelSize)
{
    const bool link = style == PictureStyle::Link;
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!link) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0.5, 0.5, pixelSize.width() - 1, pixelSize.height() - 1),
                             pixelSize.height() / 8.0, pixelSize.height() / 8.0);
        painter.fillPath(shape, QColor(47, 128, 237));
    }
    QFont font(QStringLiteral("宋体"));
    int pixels = qMax(6, static_cast<int>(pixelSize.height() * (link ? 0.7 : 0.45)));
    font.setPixelSize(pixels);
    while (pixels > 6 && QFontMetrics(font).horizontalAdvance(caption) > pixelSize.width() * 0.92)
        font.setPixelSize(--pixels);
    painter.setFont(font);
    painter.setPen(link ? QColor(47, 100, 200) : QColor(Qt::white));
    painter.drawText(image.rect(), Qt::AlignCenter, caption);
    if (badge) {
        const qreal d = pixelSize.height() * 0.3;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(230, 40, 40));
        painter.drawEllipse(QRectF(pixelSize.width() - d - 1, 1, d, d));
    }
    return image;
}

} // namespace

void ShowPicture(CGdipButton* button, int png, const QString& caption, PictureStyle style, bool badge)
{
    if (!button->LoadStdImage(png))
        button->SetStdImageDrawer([caption, style, badge](const QSize& pixelSize) {
            return CaptionPicture(caption, style, badge, pixelSize);
        });
}

CGdipButton* MakePictureButton(QWidget* parent, int id, int png, const QString& caption, PictureStyle style)
{
    auto* button = new CGdipButton(parent);
    button->setObjectName(QString::number(id));
    button->setText(caption);
    button->setToolTip(caption);
    ShowPicture(button, png, caption, style);
    return button;
}
