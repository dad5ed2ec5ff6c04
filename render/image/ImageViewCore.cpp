/*
 * Holds one image's pixels with the fit, zoom, pan and turn that place it in a client area, and
 * paints it inside a three-ring bevel. Take and TakeWhole swap pixels in, and every pixel change
 * goes through PixelsChanged, whose generation count makes the cached scaled pixels stale. Fit
 * sets m_dFitScale and a centring offset from m_sizeWhole; zoom, wheel and drag then move m_dZoom
 * and m_ptOffset. Paint works out the drawn size trunc(size x fit x zoom) and asks Scaled for only
 * the visible part, reusing or shifting earlier scaled pixels when it can. The geometry reads the
 * picture's whole size, not the pixel count, so a reduced decode is drawn at the same size as the
 * full picture.
 */
#include "render/image/ImageViewCore.h"

#include "core/image/DibQImage.h"
#include "core/image/ImageProcessors.h"

#include <QPainter>
#include <QPointF>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace {

// Truncates toward zero, so negative values move up: -2.7 gives -2 and 2.7 gives 2.
int TruncInt(double value)
{
    return static_cast<int>(std::trunc(value));
}

// Keeps [x, x + drawn) over the client when larger, inside it when smaller.
int ClampAxis(int x, int drawn, int client)
{
    // Example with a client of 500: drawn 800 at x 50 gives 0, and at x -400 its end 400 < 500
    // gives -300; drawn 300 at x 250 ends at 550 > 500 and gives 200.
    if (drawn > client) {
        if (x > 0)
            x = 0;
        if (x + drawn < client)
            x = client - drawn;
    } else {
        if (x < 0)
            x = 0;
        if (x + drawn > client)
            x = client - drawn;
    }
    return x;
}

// Qt scales 32-bit pixels smoothly far faster than packed 24-bit ones.
QImage SmoothScaled(const QImage& source, const QSize& size)
{
    // Only RGB32 and ARGB32 skip the conversion; any other format, premultiplied ARGB included,
    // goes to RGB32 first, which drops alpha.
    const bool wide = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32;
    return (wide ? source : source.convertToFormat(QImage::Format_RGB32))
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The part's pixels are widened to whole source pixels, so at can lie before the part's own
// top-left corner.
struct ScaledPart {
    QImage pixels;
    QPoint at; // in the drawn image
};

// The whole source pixels under part (in drawn-image coordinates) of source drawn in drawn,
// scaled as they lie in the drawn image, so the picture does not shift as the part moves.
ScaledPart ScalePart(const QImage& source, const QSize& drawn, const QRect& part)
{
    // kx and ky are source pixels per drawn pixel.
    const double kx = double(source.width()) / drawn.width();
    const double ky = double(source.height()) / drawn.height();
    // Example: source 1000 wide drawn 2500 gives kx 0.4; part columns 101..200 give from columns
    // floor(40.4) = 40 to ceil(201 x 0.4) - 1 = 80.
    const QRect from = QRect(QPoint(int(std::floor(part.left() * kx)), int(std::floor(part.top() * ky))),
                             QPoint(int(std::ceil((part.right() + 1) * kx)) - 1,
                                    int(std::ceil((part.bottom() + 1) * ky)) - 1))
                           .intersected(source.rect());
    // Continuing the example: at = trunc(40 / 0.4) = 100 and end = trunc(81 / 0.4) = 202, so 102
    // scaled columns at 100 cover the part's 101..200.
    const QPoint at(TruncInt(from.left() / kx), TruncInt(from.top() / ky));
    const QPoint end(TruncInt((from.right() + 1) / kx), TruncInt((from.bottom() + 1) / ky));
    // Each source pixel is mapped to the same drawn span it would have when the whole image is
    // scaled, so parts scaled at different times meet without a seam.
    return {SmoothScaled(source.copy(from), QSize(end.x() - at.x(), end.y() - at.y())), at};
}

} // namespace

ImageViewCore::ImageViewCore(const ImageViewOptions& options) : m_options(options) {}

// PixelsChanged runs before the old pixels are freed because the cached scaled pixels may share
// them. m_dFitScale is left as it was, so a Fit is still needed before the new image is drawn at
// its fitted size.
void ImageViewCore::Take(CRawImage& picture, const QSize& whole, int turn, double zoom)
{
    PixelsChanged();
    m_image.Free();
    m_image.SwapPixels(picture);
    m_sizeWhole = HasImage() ? whole : QSize();
    m_bWhole = m_sizeWhole == QSize(m_image.GetWidth(), m_image.GetHeight());
    m_nTurn = turn;
    m_sizeImage = m_sizeWhole;
    m_dZoom = zoom;
    m_bDragging = false;
    m_ptDragStart = {};
    m_ptOffset = {};
}

void ImageViewCore::Clear()
{
    PixelsChanged();
    m_image.Free();
    m_sizeWhole = {};
    m_bWhole = true;
    m_sizeImage = {};
    m_rcImage = {};
}

// Example: 800x600 pixels drawn at 1000x750 need the whole picture; nothing is needed once the
// whole is held or when there is no image.
bool ImageViewCore::NeedsWholePicture() const
{
    if (m_bWhole || !HasImage())
        return false;
    const QSize drawn = DrawnSize();
    return drawn.width() > m_image.GetWidth() || drawn.height() > m_image.GetHeight();
}

void ImageViewCore::TakeWhole(CRawImage& picture, int turn)
{
    // A late arrival after the whole is already held, or after Take has received a picture at full
    // size, is ignored.
    if (picture.IsEmpty() || m_bWhole)
        return;
    // more is the turn still missing, assuming modes add modulo 4 as Turn counts them: the image
    // at 3 and a picture at 1 give (3 - 1 + 4) % 4 = 2, a half turn.
    if (const int more = (m_nTurn - turn + 4) % 4; more != 0)
        RotateDib(&picture, &picture, more, 0.0);
    PixelsChanged();
    m_image.Free();
    m_image.SwapPixels(picture);
    m_bWhole = true;
}

// Called before any change to m_image, so Scaled misses its cache on the next paint.
void ImageViewCore::PixelsChanged()
{
    // The scaled pixels may be a view of the image's own.
    m_scaled = QImage();
    ++m_generation;
}

// Neither size is checked here; Fit and FittedSizeIn reject empty sizes first. In single precision
// each ratio is divided and rounded as a float and only then widened.
QPointF ImageViewCore::FitRatios(const QSize& image, const QSize& client, bool singlePrecision)
{
    const int iw = image.width();
    const int ih = image.height();
    const int cw = client.width();
    const int ch = client.height();
    if (singlePrecision)
        return QPointF(static_cast<float>(static_cast<float>(cw) / static_cast<float>(iw)),
                       static_cast<float>(static_cast<float>(ch) / static_cast<float>(ih)));
    return QPointF(double(cw) / iw, double(ch) / ih);
}

QSize ImageViewCore::Drawn(const QSize& image, double fit, double zoom)
{
    return QSize(TruncInt(image.width() * fit * zoom), TruncInt(image.height() * fit * zoom));
}

// The lambda copies client, zoom and the option and holds no this, which is what lets it run on
// another thread. The smaller of the two ratios keeps the whole image inside the client.
std::function<QSize(const QSize&)> ImageViewCore::FittedSizeIn(const QSize& client, double zoom) const
{
    if (client.width() <= 0 || client.height() <= 0)
        return {};
    return [client, zoom, single = m_options.singlePrecisionFit](const QSize& image) {
        if (image.isEmpty())
            return QSize();
        const QPointF ratios = FitRatios(image, client, single);
        return Drawn(image, ratios.x() < ratios.y() ? ratios.x() : ratios.y(), zoom);
    };
}

// Example: whole 1000x800 in client 500x500 gives ratios 0.5 and 0.625, so the scale is 0.5 and
// the offset is (0, trunc((500 - 400) x 0.5)) = (0, 50). The centring ignores zoom.
void ImageViewCore::Fit(const QSize& client)
{
    const int iw = m_sizeWhole.width();
    const int ih = m_sizeWhole.height();
    if (!HasImage() || iw <= 0 || ih <= 0 || client.width() <= 0 || client.height() <= 0)
        return;
    m_sizeImage = m_sizeWhole;
    const int cw = client.width();
    const int ch = client.height();
    const QPointF ratios = FitRatios(m_sizeWhole, client, m_options.singlePrecisionFit);
    const double sx = ratios.x();
    const double sy = ratios.y();
    m_dFitScale = sx < sy ? sx : sy;
    if (sx < sy)
        m_ptOffset = QPoint(0, TruncInt((ch - ih * m_dFitScale) * 0.5));
    else
        m_ptOffset = QPoint(TruncInt((cw - iw * m_dFitScale) * 0.5), 0);
}

// The bound is tested before the step, so 2.95 still steps to 3.05; repeated 0.1 steps also gather
// floating-point error.
bool ImageViewCore::ZoomIn()
{
    if (m_dZoom >= 3.0)
        return false;
    m_dZoom += 0.1;
    return true;
}

bool ImageViewCore::ZoomOut()
{
    if (m_dZoom <= 0.5)
        return false;
    m_dZoom -= 0.1;
    return true;
}

// m_rcImage comes from the last Paint, so nothing happens before the first paint. fx is the
// cursor's fraction across the drawn image, and the offset moves against that fraction of the size
// change so the point under the cursor stays put. Example: drawn 1000 wide at left 0, cursor at
// 500, image 1000 at fit 1 and step 0.05: shiftX is 25, and zooming in moves the offset 25 left.
bool ImageViewCore::Wheel(int delta, const QPoint& cursor)
{
    if (m_rcImage.width() <= 0 || m_rcImage.height() <= 0 || (delta != 120 && delta != -120))
        return false;
    if (delta == -120 && m_dZoom <= 0.5)
        return false;
    if (delta == 120 && m_dZoom >= kMaxWheelZoom)
        return false;
    // The last step up stops at the bound.
    const double step = delta < 0 ? 0.05 : std::min(0.05, kMaxWheelZoom - m_dZoom);
    const double fx = double(cursor.x() - m_rcImage.left()) / m_rcImage.width();
    const double fy = double(cursor.y() - m_rcImage.top()) / m_rcImage.height();
    const double shiftX = fx * m_sizeImage.width() * m_dFitScale * step;
    const double shiftY = fy * m_sizeImage.height() * m_dFitScale * step;
    const int sign = delta < 0 ? 1 : -1;
    m_ptOffset = QPoint(TruncInt(m_ptOffset.x() + sign * shiftX), TruncInt(m_ptOffset.y() + sign * shiftY));
    m_dZoom += delta < 0 ? -step : step;
    return true;
}

void ImageViewCore::ResetView()
{
    m_dZoom = 1.0;
    m_bDragging = false;
    m_ptDragStart = {};
    m_ptOffset = {};
}

void ImageViewCore::Refit(const QSize& client)
{
    ResetView();
    Fit(client);
}

void ImageViewCore::TurnAndRefit(int mode, const QSize& client)
{
    ResetView();
    Turn(mode);
    Fit(client);
}

// Modes 1 and 3 swap width and height. m_sizeImage changes only in Fit, so a Turn is followed by
// Fit, as TurnAndRefit does.
void ImageViewCore::Turn(int mode)
{
    if (!HasImage())
        return;
    PixelsChanged();
    RotateDib(&m_image, &m_image, mode, 0.0);
    if (mode == 1 || mode == 3)
        m_sizeWhole.transpose();
    m_nTurn = (m_nTurn + mode) % 4;
}

// Example: an image stored at 90 degrees is undone by mode 3, one turn left.
int ImageViewCore::UndoingTurn(int angle)
{
    switch (angle) {
    case 90:
        return 3;
    case 180:
        return 2;
    case 270:
        return 1;
    default:
        return 0;
    }
}

// The offset at the start is kept so DragTo sets the whole displacement from that point, which
// adds no rounding drift step by step.
void ImageViewCore::StartDrag(const QPoint& at)
{
    m_ptDragStart = at;
    m_ptOffsetAtDrag = m_ptOffset;
    m_bDragging = true;
}

bool ImageViewCore::DragTo(const QPoint& at)
{
    if (!m_bDragging)
        return false;
    m_ptOffset = m_ptOffsetAtDrag + (at - m_ptDragStart);
    return true;
}

QSize ImageViewCore::DrawnSize() const
{
    return Drawn(m_sizeImage, m_dFitScale, m_dZoom);
}

void ImageViewCore::ClampOffset(const QSize& client, const QSize& drawn)
{
    m_ptOffset = QPoint(ClampAxis(m_ptOffset.x(), drawn.width(), client.width()),
                        ClampAxis(m_ptOffset.y(), drawn.height(), client.height()));
}

// Three cases follow: the whole drawn image, a part overlapping what is held at the same
// generation and drawn size (moved and topped up), or a part scaled afresh.
const QImage& ImageViewCore::Scaled(const QSize& drawn, const QRect& part)
{
    const bool sameImage = m_scaledGeneration == m_generation && m_scaledDrawn == drawn;
    if (sameImage && m_scaledPart == part)
        return m_scaled;
    const QImage source = DibToQImageView(m_image);
    const QRect whole(QPoint(0, 0), drawn);
    if (part == whole) {
        // Pixels decoded at the drawn size are drawn as they are.
        m_scaled = source.size() == drawn ? source : SmoothScaled(source, drawn);
        m_scaledAt = {};
    } else if (sameImage && QRect(m_scaledAt, m_scaled.size()).intersects(part)) {
        ShiftScaled(source, drawn, part);
    } else {
        ScaledPart scaled = ScalePart(source, drawn, part);
        m_scaled = std::move(scaled.pixels);
        m_scaledAt = scaled.at;
    }
    m_scaledGeneration = m_generation;
    m_scaledDrawn = drawn;
    m_scaledPart = part;
    return m_scaled;
}

void ImageViewCore::ShiftScaled(const QImage& source, const QSize& drawn, const QRect& part)
{
    // CompositionMode_Source overwrites the uninitialised buffer outright instead of blending over
    // it.
    QImage moved(part.size(), QImage::Format_RGB32);
    QPainter painter(&moved);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(m_scaledAt - part.topLeft(), m_scaled);
    const QRegion uncovered = QRegion(part).subtracted(QRect(m_scaledAt, m_scaled.size()));
    for (const QRect& band : uncovered) {
        // A band's scaled pixels can start before the band, so the clip keeps them off the pixels
        // already moved into place.
        const ScaledPart scaled = ScalePart(source, drawn, band);
        painter.setClipRect(band.translated(-part.topLeft()));
        painter.drawImage(scaled.at - part.topLeft(), scaled.pixels);
    }
    painter.end();
    m_scaled = std::move(moved);
    m_scaledAt = part.topLeft();
}

// The offset is clamped before m_rcImage is set, so Wheel and ImageRect see the rectangle that was
// actually drawn.
QRect ImageViewCore::Paint(QPainter& painter, const QSize& client)
{
    const QSize drawn = HasImage() ? DrawnSize() : QSize();
    if (m_options.clampOffset)
        ClampOffset(client, drawn);
    m_rcImage = QRect(m_ptOffset, drawn);
    const QRect area(QPoint(0, 0), client);
    const QRect shown = area.contains(m_rcImage) ? m_rcImage : m_rcImage.intersected(area);
    if (HasImage() && !shown.isEmpty()) {
        // The part is in drawn-image coordinates, and the pixels returned start at m_scaledAt,
        // which is why they are drawn at the offset plus m_scaledAt.
        const QImage& pixels = Scaled(drawn, shown.translated(-m_ptOffset));
        painter.save();
        // The scaled pixels can run past the shown area by part of a source pixel, so the clip
        // stops them there.
        painter.setClipRect(shown, Qt::IntersectClip);
        painter.drawImage(m_ptOffset + m_scaledAt, pixels);
        painter.restore();
    }
    DrawBevel(painter);
    return m_rcImage;
}

// r and b are exclusive edges, so br is the last pixel inside the image; ring k sits k pixels
// inside it. Top and left are light, right and bottom dark, and only the outermost dark comes from
// the options.
void ImageViewCore::DrawBevel(QPainter& painter) const
{
    static const QColor kLight[] = {QColor(255, 255, 255), QColor(250, 250, 250), QColor(227, 227, 227)};
    const QColor dark[] = {m_options.outerDark, QColor(130, 130, 130), QColor(160, 160, 160)};
    const int l = m_rcImage.left();
    const int t = m_rcImage.top();
    const int r = m_rcImage.left() + m_rcImage.width();
    const int b = m_rcImage.top() + m_rcImage.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int k = 0; k < 3; ++k) {
        const QPoint tl(l + k, t + k);
        const QPoint br(r - 1 - k, b - 1 - k);
        // One path: top (light), right and bottom (dark), left (light); each edge owns its end.
        painter.setPen(kLight[k]);
        painter.drawLine(tl, QPoint(br.x(), tl.y()));
        painter.setPen(dark[k]);
        painter.drawLine(QPoint(br.x(), tl.y()), br);
        painter.drawLine(br, QPoint(tl.x(), br.y()));
        painter.setPen(kLight[k]);
        painter.drawLine(QPoint(tl.x(), br.y()), tl);
    }
    painter.restore();
}
