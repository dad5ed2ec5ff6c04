/*
 * Paints the button from images rather than a style. The normal image comes either from a file or
 * resource or from a drawer callback, and the alternate image is optional. Each is scaled to the
 * button's device-pixel size and turned into normal, pressed and hot pictures by per-pixel colour
 * transforms; the normal image also gets a grey disabled picture. The pictures are built lazily in
 * paintEvent and cached until a load, a drawer change or a resize clears m_bHaveBitmaps.
 * CurrentPicture then picks the one that matches the disabled, alternate, down and hover state.
 */
#include "shell/controls/CGdipButton.h"

#include "shell/controls/ControlResources.h"

#include <QEnterEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

int Channel(double value)
{
    // Rounds, then clamps, so brightened channels saturate instead of wrapping: 240 under Hot
    // gives 240*1.05+25.5 = 277.5, which rounds to 278 and is clamped to 255.
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

} // namespace

CGdipButton::CGdipButton(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    // clicked is emitted only after a release inside the button, so the toggle flips once per
    // completed click and not on press.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_bIsToggle) {
            m_bAltState = !m_bAltState;
            update();
        }
    });
}

QRgb CGdipButton::Transform(QRgb pixel, Look look)
{
    const double r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    switch (look) {
    case Look::Normal:
        return pixel;
    case Look::Pressed:
        // Darkens every channel by a tenth, for example 200 becomes 180.
        return qRgba(Channel(r * 0.9), Channel(g * 0.9), Channel(b * 0.9), qAlpha(pixel));
    case Look::Hot:
        // Scales by 5 % and adds a tenth of 255, for example 100 becomes 130.5 and rounds to 131.
        return qRgba(Channel(r * 1.05 + 25.5), Channel(g * 1.05 + 25.5), Channel(b * 1.05 + 25.5),
                     qAlpha(pixel));
    // Adds only half the Hot lift, for example 100 becomes 117.75 and rounds to 118.
    case Look::AltHot:
        return qRgba(Channel(r * 1.05 + 12.75), Channel(g * 1.05 + 12.75), Channel(b * 1.05 + 12.75),
                     qAlpha(pixel));
    case Look::Disabled: {
        // A weighted grey: pure red 255 gives 76.5, which rounds to 77 in all three channels.
        const int grey = Channel(0.3 * r + 0.59 * g + 0.11 * b);
        return qRgba(grey, grey, grey, qAlpha(pixel));
    }
    }
    // Reached only with a value outside the listed enumerators.
    return pixel;
}

bool CGdipButton::LoadInto(QImage& target, const QString& path)
{
    target = LoadPictureResource(path);
    // Clearing the cache makes the next paint rebuild every picture from the new image.
    m_bHaveBitmaps = false;
    update();
    return !target.isNull();
}

bool CGdipButton::LoadStdImage(int id)
{
    return LoadStdImage(PngResourcePath(id));
}

bool CGdipButton::LoadStdImage(const QString& path)
{
    // Drops any drawer, because BuildPictures prefers the drawer over m_stdImage whenever one is
    // set.
    m_drawStd = nullptr;
    return LoadInto(m_stdImage, path);
}

void CGdipButton::SetStdImageDrawer(ImageDrawer draw)
{
    m_drawStd = std::move(draw);
    // The image only has to be non-null so that BuildPictures' null test lets the drawer run.
    m_stdImage = QImage(1, 1, QImage::Format_ARGB32); // stands for the drawn image until built
    m_bHaveBitmaps = false;
    update();
}

QSize CGdipButton::PixelSize() const
{
    // For example, a 40×20 button at pixel ratio 1.5 gives 60×30.
    return size() * devicePixelRatioF();
}

bool CGdipButton::LoadAltImage(int id)
{
    return LoadAltImage(PngResourcePath(id));
}

bool CGdipButton::LoadAltImage(const QString& path)
{
    // The flag is set even when the load fails; BuildPictures also tests the image itself and
    // falls back to the normal set.
    m_bHaveAltImage = true;
    return LoadInto(m_altImage, path);
}

void CGdipButton::EnableToggle()
{
    // Without an alternate image the call does nothing; when it does enable toggling, it starts in
    // the alternate state.
    if (!m_bHaveAltImage)
        return;
    m_bIsToggle = true;
    m_bAltState = true;
    update();
}

QImage CGdipButton::MakePicture(const QImage& source, Look look) const
{
    // Scaled to exactly the pixel size, ignoring aspect. ARGB32 guarantees 32-bit pixels, so each
    // scan line can be walked as QRgb values.
    QImage picture = (source.size() == PixelSize()
                          ? source
                          : source.scaled(PixelSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                         .convertToFormat(QImage::Format_ARGB32);
    // With the ratio set, drawing at (0,0) covers the logical size and not the larger pixel size.
    picture.setDevicePixelRatio(devicePixelRatioF());
    if (look == Look::Normal)
        return picture;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = Transform(line[x], look);
    }
    return picture;
}

void CGdipButton::BuildPictures()
{
    // Skips the work when the pictures are cached, when there is no image, or when the size is
    // empty.
    if (m_bHaveBitmaps || m_stdImage.isNull() || width() <= 0 || height() <= 0)
        return;
    // The drawer is called afresh at each rebuild, with the current device-pixel size.
    const QImage source = m_drawStd ? m_drawStd(PixelSize()) : m_stdImage;
    m_std = {MakePicture(source, Look::Normal), MakePicture(source, Look::Pressed),
             MakePicture(source, Look::Hot)};
    m_disabled = MakePicture(source, Look::Disabled);
    if (m_bHaveAltImage && !m_altImage.isNull()) {
        m_alt = {MakePicture(m_altImage, Look::Normal), MakePicture(m_altImage, Look::Pressed),
                 MakePicture(m_altImage, Look::AltHot)};
    } else {
        m_alt = m_std; // a missing alternate picture shows the normal one rather than nothing
    }
    m_bHaveBitmaps = true;
}

const QImage& CGdipButton::CurrentPicture() const
{
    // The disabled picture wins over toggle, pressed and hover states.
    if (m_bDisabled)
        return m_disabled;
    const Pictures& set = m_bAltState ? m_alt : m_std;
    // Pressed takes precedence over hover within the chosen set.
    if (isDown())
        return set.pressed;
    if (m_bIsHovering)
        return set.hot;
    return set.normal;
}

void CGdipButton::paintEvent(QPaintEvent*)
{
    BuildPictures();
    const QImage& picture = CurrentPicture();
    // Null before any image is loaded or while the button has no size.
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
}

void CGdipButton::enterEvent(QEnterEvent* event)
{
    m_bIsHovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CGdipButton::leaveEvent(QEvent* event)
{
    m_bIsHovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CGdipButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A fast second click is a second click, not a double click.
    mousePressEvent(event);
}

void CGdipButton::resizeEvent(QResizeEvent* event)
{
    // The cached pictures were made for the old size; the next paint rebuilds them.
    m_bHaveBitmaps = false;
    QAbstractButton::resizeEvent(event);
}
