#include "render/image/CDlgFloatingImage.h"

#include "render/image/LayeredLook.h"

#include <QPainter>

CDlgFloatingImage::CDlgFloatingImage(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CDlgFloatingImage"));
    setAttribute(Qt::WA_TranslucentBackground);
    MakeSeeThrough(*this);
}

void CDlgFloatingImage::paintEvent(QPaintEvent*)
{
    if (m_loadedPath != m_strImagePath) {
        m_loadedPath = m_strImagePath;
        m_image = m_strImagePath.isEmpty() ? QImage() : QImage(m_strImagePath);
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    if (m_image.isNull())
        return;
    QImage page(size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter stretch(&page);
        stretch.setRenderHint(QPainter::SmoothPixmapTransform);
        stretch.drawImage(page.rect(), m_image);
    }
    painter.drawImage(0, 0, LayeredImage(page));
}
