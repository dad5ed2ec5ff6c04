#include "shell/account/ButtonPictures.h"

#include "shell/controls/CGdipButton.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr const char* kCaptionSizingProperty = "captionSizingText";

// The caption picture at the button's own size in device pixels: a filled, rounded button with a
// white caption, or a blue link caption; the text is as large as the height allows and shrinks
// until it fits the width.
QImage CaptionPicture(const QString& caption, const QString& sizing, PictureStyle style, bool badge,
                      const QSize& pixelSize)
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
    // A link caption is text of its dialog, in the dialogs' 9-point font as far as the box holds it.
    constexpr int kNinePointPixels = 12;
    int pixels = link ? qBound(6, pixelSize.height(), kNinePointPixels)
                      : qMax(6, static_cast<int>(pixelSize.height() * 0.45));
    font.setPixelSize(pixels);
    const QString widest = sizing.isEmpty() ? caption : sizing;
    while (pixels > 6 && QFontMetrics(font).horizontalAdvance(widest) > pixelSize.width() * 0.92)
        font.setPixelSize(--pixels);
    painter.setFont(font);
    painter.setPen(link ? QColor(47, 100, 200) : QColor(Qt::white));
    painter.drawText(image.rect(), Qt::AlignCenter, caption);
    if (badge) {
        // Inside the corner with a margin, so no edge of the dot meets the button's border.
        const qreal d = pixelSize.height() * 0.25;
        const qreal margin = qMax(2.0, d / 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(230, 40, 40));
        painter.drawEllipse(QRectF(pixelSize.width() - d - margin, margin, d, d));
    }
    return image;
}

} // namespace

void ShowPicture(CGdipButton* button, int png, const QString& caption, PictureStyle style, bool badge)
{
    if (!button->LoadStdImage(png))
        button->SetStdImageDrawer([button, caption, style, badge](const QSize& pixelSize) {
            const QString sizing = button->property(kCaptionSizingProperty).toString();
            return CaptionPicture(caption, sizing, style, badge, pixelSize);
        });
}

void SetCaptionSizingText(CGdipButton* button, const QString& widest)
{
    button->setProperty(kCaptionSizingProperty, widest);
    button->update();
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
