#include "render/image/CDlgFloatingImage.h"

#include "render/image/LayeredLook.h"
#include "core/image/PictureDecode.h"
#include "shell/controls/OffUiCall.h"

#include <QBitmap>
#include <QPainter>

CDlgFloatingImage::CDlgFloatingImage(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CDlgFloatingImage"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    Rebuild();
}

const QImage& CDlgFloatingImage::Frame()
{
    if (m_loadedPath != m_strImagePath)
        StartLoad();
    else if (m_frameSize != size())
        Rebuild();
    return m_frame;
}

// Nothing shows until the new image lands; an image asked for earlier never does.
void CDlgFloatingImage::StartLoad()
{
    m_loadedPath = m_strImagePath;
    m_image = QImage();
    const quint64 load = ++m_nLoad;
    if (!m_loadedPath.isEmpty())
        RunOffUi(
            this, [path = m_loadedPath] { return DecodePicture(path); },
            [this, load](QImage image) {
                if (load != m_nLoad)
                    return;
                m_image = std::move(image);
                Rebuild();
                update();
            });
    Rebuild();
}

// The frame and the window's shape follow the image and the size.
void CDlgFloatingImage::Rebuild()
{
    if (m_loadedPath != m_strImagePath) {
        StartLoad();
        return;
    }
    m_frameSize = size();
    m_frame = QImage();
    if (m_image.isNull() || size().isEmpty()) {
        // Nothing to show: a shape outside the window leaves no pixel of it on screen (an empty
        // region would remove the shape instead).
        setMask(QRegion(-1, -1, 1, 1));
        return;
    }
    QImage page(size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter stretch(&page);
        stretch.setRenderHint(QPainter::SmoothPixmapTransform);
        stretch.drawImage(page.rect(), m_image);
    }
    m_frame = OverWhiteImage(page);
    setMask(QBitmap::fromImage(page.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskInColor)));
}

void CDlgFloatingImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Rebuild();
}

void CDlgFloatingImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& frame = Frame();
    if (frame.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawImage(0, 0, frame);
}
