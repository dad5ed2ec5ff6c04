#include "render/image/CPageBillManageShowImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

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
    if (path.isEmpty())
        return;
    m_strImagePath = path;
    m_view.Load(path);
    if (angle == 90) {
        RotateLeft();
    } else if (angle == 180) {
        m_view.Turn(2);
        update();
    } else if (angle == 270) {
        RotateRight();
    } else {
        update();
    }
}

void CPageBillManageShowImage::FitToClient()
{
    m_view.Fit(size());
}

void CPageBillManageShowImage::ZoomIn()
{
    if (m_view.ZoomIn())
        update();
}

void CPageBillManageShowImage::ZoomOut()
{
    if (m_view.ZoomOut())
        update();
}

void CPageBillManageShowImage::ResetZoom()
{
    m_view.ResetView();
    FitToClient();
    update();
}

void CPageBillManageShowImage::Turn(int mode)
{
    m_view.ResetView();
    m_view.Turn(mode);
    FitToClient();
    update();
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
    QImage buffer(size(), QImage::Format_RGB32);
    buffer.fill(Qt::white);
    {
        QPainter painter(&buffer);
        m_view.Paint(painter, size());
    }
    QPainter(this).drawImage(0, 0, buffer);
}

void CPageBillManageShowImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_view.StartDrag(event->position().toPoint());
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
