#pragma once

#include "core/image/CRawImage.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <functional>

class QPainter;

// What differs between the pages that show an invoice image.
struct ImageViewOptions {
    bool singlePrecisionFit = false; // the fit's two ratios held as floats
    bool clampOffset = false;        // paint keeps the image over or inside the client area
    QColor outerDark;                // dark colour of the outermost bevel ring
};

// The zoom, pan and turn state of one shown image, and its drawing: the image at the offset in
// trunc(size x fit x zoom), framed by three bevel rings. The pages own one each.
class ImageViewCore {
public:
    explicit ImageViewCore(const ImageViewOptions& options);

    CRawImage& Image() { return m_image; }
    const CRawImage& Image() const { return m_image; }
    bool HasImage() const { return !m_image.IsEmpty(); }

    // Shows a decoded picture (its pixels are taken, leaving it empty; an empty one empties the
    // image); the size is taken, zoom, drag and offset are reset. The pixels may be fewer than the
    // picture's: whole is its size, which the geometry uses; turn is the RotateDib mode the
    // picture was turned by from its file.
    void Take(CRawImage& picture, const QSize& whole, int turn, double zoom = 1.0);
    void Clear();
    // Whether the pixels held are fewer than the image drawn now needs.
    bool NeedsWholePicture() const;
    // The whole picture in place of fewer pixels; turn is the mode it was turned by from its file
    // (the image may have turned since it was asked for). An empty picture changes nothing.
    void TakeWhole(CRawImage& picture, int turn);
    // The RotateDib mode the image is turned by from its file.
    int TurnFromFile() const { return m_nTurn; }
    // The size at which a picture of a given size (turned as shown) is drawn once it is taken and
    // fitted into client at zoom; nothing for an empty client. Callable on any thread.
    std::function<QSize(const QSize& picture)> FittedSizeIn(const QSize& client, double zoom) const;

    // The fit of the whole image into a client area, centred on the axis with room to spare.
    // Does nothing for an empty image or an empty client.
    void Fit(const QSize& client);
    // +-0.1 with the bound tested before the step; false when nothing changed.
    bool ZoomIn();
    bool ZoomOut();
    // Exactly +-120 zooms by 0.05 about the cursor (down only above 0.5, up to kMaxWheelZoom);
    // anything else, or no drawn image yet, does nothing.
    bool Wheel(int delta, const QPoint& cursor);
    // The wheel zooms in no further than 8 times the fitted scale.
    static constexpr double kMaxWheelZoom = 8.0;
    // Zoom 1, no drag, offset 0.
    void ResetView();
    // ResetView, then Fit.
    void Refit(const QSize& client);
    // Turns the image in memory (RotateDib modes: 1 right, 2 half, 3 left).
    void Turn(int mode);
    // A turn as the turn buttons make it: ResetView, Turn, Fit.
    void TurnAndRefit(int mode, const QSize& client);
    // The turn that undoes a stored angle: 90 one left, 180 a half, 270 one right, else none (0).
    static int UndoingTurn(int angle);

    void StartDrag(const QPoint& at);
    bool DragTo(const QPoint& at);
    void EndDrag() { m_bDragging = false; }

    QSize DrawnSize() const;
    // Draws the image and its bevel into painter over a client area; returns the image rectangle.
    QRect Paint(QPainter& painter, const QSize& client);
    const QRect& ImageRect() const { return m_rcImage; }
    // The scaled pixels held for painting: the whole drawn image while it lies inside the client
    // area, else only its visible part.
    const QImage& ScaledPixels() const { return m_scaled; }

    double m_dFitScale = 1.0;
    double m_dZoom = 1.0;
    bool m_bDragging = false;
    QPoint m_ptDragStart;
    QPoint m_ptOffset;
    QPoint m_ptOffsetAtDrag;
    QSize m_sizeImage;

private:
    // The two ratios of the fit, width and height.
    static QPointF FitRatios(const QSize& image, const QSize& client, bool singlePrecision);
    static QSize Drawn(const QSize& image, double fit, double zoom);
    // Drops what was made of the pixels before they change.
    void PixelsChanged();
    void ClampOffset(const QSize& client, const QSize& drawn);
    // The pixels of part (in drawn-image coordinates) of the image drawn in drawn, scaled; they
    // start at m_scaledAt in the drawn image.
    const QImage& Scaled(const QSize& drawn, const QRect& part);
    // Moves the scaled pixels held to cover part, scaling only what they did not cover yet.
    void ShiftScaled(const QImage& source, const QSize& drawn, const QRect& part);
    void DrawBevel(QPainter& painter) const;

    ImageViewOptions m_options;
    CRawImage m_image;
    QSize m_sizeWhole; // of the picture the pixels show, turned as they are
    bool m_bWhole = true;
    int m_nTurn = 0;
    QRect m_rcImage;
    // The scan scaled to the drawn size, so a drag step does not rescale it; zoomed past the
    // client, only the part shown is scaled, so memory stays at the client's size, and a drag
    // step scales only what it uncovers.
    QImage m_scaled;
    QSize m_scaledDrawn;
    QRect m_scaledPart; // in drawn-image coordinates
    QPoint m_scaledAt;
    int m_generation = 0;
    int m_scaledGeneration = -1;
};
