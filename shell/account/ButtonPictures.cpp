#include "shell/account/ButtonPictures.h"

#include "core/Folders.h"
#include "shell/controls/CGdipButton.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// Draws the caption picture once per caption and size into the scratch folder.
QString CaptionPicture(const QString& caption, PictureStyle style)
{
    const bool link = style == PictureStyle::Link;
    const QSize size(link ? 24 * qMax<qsizetype>(caption.size(), 2) : 96, link ? 24 : 32);
    const QByteArray key =
        QCryptographicHash::hash((caption + (link ? "|link" : "|button")).toUtf8(), QCryptographicHash::Sha1);
    const QString path =
        GetTempWorkDir() + QStringLiteral("button-") + QString::fromLatin1(key.toHex()) + ".png";
    if (QFileInfo::exists(path))
        return path;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    if (!link)
        painter.fillPath(shape, QColor(47, 128, 237));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(link ? 18 : 14);
    painter.setFont(font);
    painter.setPen(link ? QColor(47, 100, 200) : QColor(Qt::white));
    painter.drawText(image.rect(), Qt::AlignCenter, caption);
    painter.end();
    image.save(path, "PNG");
    return path;
}

} // namespace

CGdipButton* MakePictureButton(QWidget* parent, int id, int png, const QString& caption, PictureStyle style)
{
    auto* button = new CGdipButton(parent);
    button->setObjectName(QString::number(id));
    button->setText(caption);
    button->setToolTip(caption);
    if (!button->LoadStdImage(png))
        button->LoadStdImage(CaptionPicture(caption, style));
    return button;
}
