/*
 * Shows a list of page files one at a time in a see-through widget. ShowPage clears the view,
 * emits pageShown and asks the PictureLoader for the file, already turned. The landing callback
 * hands the picture to the ImageViewCore and fits it. Zoom, fit and turn requests go through
 * m_loader.Run rather than touching the view directly. Painting records the arrow rectangles that
 * the next mouse press hit-tests, so clicks follow the last paint.
 */
#include "render/image/CPageBillInputShowImage.h"

#include "render/image/LayeredLook.h"
#include "render/kit/FormArt.h"
#include "render/kit/FormCanvas.h"
#include "render/kit/FormGeometry.h"
#include "render/kit/StampKind.h"
#include "render/kit/TextAlign.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <utility>

namespace {

ImageViewOptions InputOptions()
{
    ImageViewOptions options;
    options.clampOffset = true;
    options.outerDark = QColor(90, 90, 90);
    return options;
}

// This is a null rectangle (width and height 0), so contains() is false for every point while an
// arrow is hidden.
const QRect kHidden(QPoint(-1, -1), QPoint(-2, -2));

} // namespace

CPageBillInputShowImage::CPageBillInputShowImage(QWidget* parent) : QWidget(parent), m_view(InputOptions())
{
    setObjectName(QStringLiteral("CPageBillInputShowImage"));
    setFocusPolicy(Qt::StrongFocus);
    MakeSeeThrough(*this);
    // The arrows stay unclickable until the first paint places them.
    m_rcPageUp = m_rcPageDown = kHidden;
}

void CPageBillInputShowImage::LoadImage(const QString& path, int angle, double zoom)
{
    LoadImagePages(QStringList{path}, angle, zoom);
}

void CPageBillInputShowImage::LoadImagePages(const QStringList& pages, int angle, double zoom)
{
    m_vecPages = pages;
    m_nAngle = angle;
    m_dInitZoom = zoom;
    // Any new list starts on its first page; value() gives an empty path for an out-of-range
    // index, as with an empty list.
    ShowPage(0);
}

void CPageBillInputShowImage::ShowPage(int index)
{
    m_nCurPage = index;
    m_view.Clear(); // never the picture before while this one decodes
    update();
    const int turn = ImageViewCore::UndoingTurn(m_nAngle);
    // The picture comes turned: the view ends as a load, fit and turn leave it (a quarter turn
    // resets the zoom).
    const double zoom = turn == 1 || turn == 3 ? 1.0 : m_dInitZoom;
    // The callback captures turn and zoom by value, so the view takes the picture with the
    // settings this call chose even if m_nAngle or m_dInitZoom change before it lands.
    m_loader.Load(m_vecPages.value(index), turn, m_view.FittedSizeIn(size(), zoom),
                  [this, turn, zoom](CRawImage& picture, const QSize& whole) {
                      m_view.Take(picture, whole, turn, zoom);
                      m_view.Fit(size());
                      update();
                  });
    // This is emitted at once, not when the picture lands.
    emit pageShown(index);
}

void CPageBillInputShowImage::FitToClient()
{
    m_loader.Run([this] { m_view.Fit(size()); });
}

void CPageBillInputShowImage::ZoomIn()
{
    m_loader.Run([this] {
        // Repaints only when a picture is present and the view reports that the zoom changed.
        if (m_view.HasImage() && m_view.ZoomIn())
            update();
    });
}

void CPageBillInputShowImage::ZoomOut()
{
    m_loader.Run([this] {
        if (m_view.HasImage() && m_view.ZoomOut())
            update();
    });
}

void CPageBillInputShowImage::ResetZoom()
{
    m_loader.Run([this] {
        m_view.Refit(size());
        update();
    });
}

// Quarter turns (1 right, 3 left) refit because width and height swap; Rotate180 turns by 2 and
// keeps the current fit.
void CPageBillInputShowImage::Turn(int mode)
{
    m_loader.Run([this, mode] {
        m_view.TurnAndRefit(mode, size());
        update();
    });
}

void CPageBillInputShowImage::RotateLeft()
{
    Turn(3);
}

void CPageBillInputShowImage::RotateRight()
{
    Turn(1);
}

void CPageBillInputShowImage::Rotate180()
{
    m_loader.Run([this] {
        m_view.Turn(2);
        update();
    });
}

QString CPageBillInputShowImage::CounterText() const
{
    // Page numbers show one-based: index 0 of 3 pages reads as page 1 of 3.
    return QString::asprintf("当前第%d页 / 总共%d页", m_nCurPage + 1, PageCount());
}

void CPageBillInputShowImage::paintEvent(QPaintEvent*)
{
    // Painted opaque, in the format the see-through look turns it to in place.
    QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::white);
    {
        QPainter painter(&buffer);
        // The drawn size is read before Paint; the stamp needs a drawn width above 0, a picture
        // and a stamp kind with a file name, and it stretches over the rectangle Paint returns.
        const QSize drawn = m_view.HasImage() ? m_view.DrawnSize() : QSize();
        // The stamp lies over the image, under the bevel.
        const QRect image = m_view.Paint(painter, size());
        const QString stamp = StampFileName(m_nStampKind);
        if (drawn.width() > 0 && m_view.HasImage() && !stamp.isEmpty()) {
            FormCanvas canvas(painter);
            const QImage art = LoadFormArt(stamp);
            canvas.Image(art, GdiRect::fromQRect(image), art.rect(), stamp);
        }
        PaintArrowsAndCounter(painter);
    }
    QPainter(this).drawImage(0, 0, LayeredImage(std::move(buffer)));
    m_loader.DecodeWholeWhenNeeded(m_view);
}

// Sizes follow the height: with ch = 500 the margin is 10 and the arrows are 40 square with their
// tops at (500 - 40) / 2 = 230; the left arrow starts at x 10 and the right one ends 10 from the
// right edge.
void CPageBillInputShowImage::PaintArrowsAndCounter(QPainter& painter)
{
    const int ch = height();
    const int margin = Trunc(0.02 * ch);
    const int s = Trunc(0.08 * ch);
    const GdiRect band{margin, 0, width() - margin, ch};
    const int top = Trunc(band.top + (band.height() - s) * 0.5);
    FormCanvas canvas(painter);
    // The up arrow shows past the first page and the down arrow before the last, so a single page
    // shows neither.
    m_bPageUpShown = m_nCurPage > 0;
    m_rcPageUp = m_bPageUpShown ? QRect(band.left, top, s, s) : kHidden;
    if (m_bPageUpShown) {
        const QImage art = LoadFormArt(QStringLiteral("ImagePageUp.png"));
        canvas.Image(art, GdiRect::fromQRect(m_rcPageUp), art.rect(), QStringLiteral("ImagePageUp.png"));
    }
    m_bPageDownShown = m_nCurPage < PageCount() - 1;
    m_rcPageDown = m_bPageDownShown ? QRect(band.right - s, top, s, s) : kHidden;
    if (m_bPageDownShown) {
        const QImage art = LoadFormArt(QStringLiteral("ImagePageDown.png"));
        canvas.Image(art, GdiRect::fromQRect(m_rcPageDown), art.rect(), QStringLiteral("ImagePageDown.png"));
    }
    canvas.SetTextColor(QColor(18, 150, 220));
    canvas.SetFont(CellFont(QStringLiteral("华文楷体"), Trunc(0.03 * ch), 600));
    canvas.TextInBox(CounterText(), band, TextAlign::SingleLine | TextAlign::Bottom | TextAlign::Right);
}

void CPageBillInputShowImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Other buttons go to the base class; a left click on a shown arrow steps the page, and a left
    // click anywhere else starts a drag.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (m_bPageUpShown && m_rcPageUp.contains(at))
        ShowPage(m_nCurPage - 1);
    else if (m_bPageDownShown && m_rcPageDown.contains(at))
        ShowPage(m_nCurPage + 1);
    else
        m_view.StartDrag(at);
}

void CPageBillInputShowImage::mouseMoveEvent(QMouseEvent* event)
{
    // Repaints only when DragTo reports a change.
    if (m_view.DragTo(event->position().toPoint()))
        update();
}

void CPageBillInputShowImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_view.EndDrag();
        update();
    }
}

void CPageBillInputShowImage::wheelEvent(QWheelEvent* event)
{
    if (m_view.HasImage() && m_view.Wheel(event->angleDelta().y(), event->position().toPoint()))
        update();
}

void CPageBillInputShowImage::keyPressEvent(QKeyEvent* event)
{
    // Escape belongs to the host dialog; the page never closes on it.
    event->ignore();
}
