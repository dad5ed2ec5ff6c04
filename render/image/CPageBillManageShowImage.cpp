/*
 * Shows one image file in an opaque widget with the same load-then-view pattern as the input side.
 * LoadImage clears the view and asks the PictureLoader for the turned picture, and the callback
 * hands it to the ImageViewCore. Fit, zoom and turn requests go through m_loader.Run. Mouse press,
 * move and release reach the base class after the view handles them.
 */
#include "render/image/CPageBillManageShowImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// Turns on singlePrecisionFit and uses gray 80 for the outside.
ImageViewOptions ManageOptions()
{
    ImageViewOptions options;
    options.singlePrecisionFit = true;
    options.outerDark = QColor(80, 80, 80);
    return options;
}

} // namespace

CPageBillManageShowImage::CPageBillManageShowImage(QWidget* parent) : QWidget(parent), m_view(ManageOptions())
{
    setObjectName(QStringLiteral("CPageBillManageShowImage"));
}

void CPageBillManageShowImage::LoadImage(const QString& path, int angle)
{
    // An empty path leaves the current picture and path untouched.
    if (path.isEmpty())
        return;
    m_strImagePath = path;
    m_view.Clear(); // never the picture before while this one decodes
    update();
    const int turn = ImageViewCore::UndoingTurn(angle);
    // The decode size is asked for at zoom 1.0, whatever the current zoom.
    m_loader.Load(path, turn, m_view.FittedSizeIn(size(), 1.0),
                  [this, turn](CRawImage& picture, const QSize& whole) {
                      // The picture comes turned; a quarter turn refits, as the turn buttons do.
                      m_view.Take(picture, whole, turn);
                      if (turn == 1 || turn == 3)
                          m_view.Fit(size());
                      update();
                  });
}

void CPageBillManageShowImage::FitToClient()
{
    m_loader.Run([this] { m_view.Fit(size()); });
}

void CPageBillManageShowImage::ZoomIn()
{
    m_loader.Run([this] {
        // Unlike the input side, there is no picture check here; only a reported change triggers
        // the repaint.
        if (m_view.ZoomIn())
            update();
    });
}

void CPageBillManageShowImage::ZoomOut()
{
    m_loader.Run([this] {
        if (m_view.ZoomOut())
            update();
    });
}

void CPageBillManageShowImage::ResetZoom()
{
    m_loader.Run([this] {
        m_view.Refit(size());
        update();
    });
}

void CPageBillManageShowImage::Turn(int mode)
{
    m_loader.Run([this, mode] {
        m_view.TurnAndRefit(mode, size());
        update();
    });
}

void CPageBillManageShowImage::RotateRight()
{
    Turn(1);
}

void CPageBillManageShowImage::RotateLeft()
{
    Turn(3);
}

void CPageBillManageShowImage::paintEvent(QPaintEvent*)
{
    // Painted into an opaque buffer and drawn as is, with no see-through conversion and no stamp.
    QImage buffer(size(), QImage::Format_RGB32);
    buffer.fill(Qt::white);
    {
        QPainter painter(&buffer);
        m_view.Paint(painter, size());
    }
    QPainter(this).drawImage(0, 0, buffer);
    m_loader.DecodeWholeWhenNeeded(m_view);
}

void CPageBillManageShowImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_view.StartDrag(event->position().toPoint());
    // The base class still receives every press.
    QWidget::mousePressEvent(event);
}

void CPageBillManageShowImage::mouseMoveEvent(QMouseEvent* event)
{
    if (m_view.DragTo(event->position().toPoint()))
        update();
    QWidget::mouseMoveEvent(event);
}

void CPageBillManageShowImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_view.EndDrag();
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

void CPageBillManageShowImage::wheelEvent(QWheelEvent* event)
{
    if (m_view.Wheel(event->angleDelta().y(), event->position().toPoint()))
        update();
}
