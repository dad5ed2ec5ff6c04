#pragma once

#include "render/image/ImageViewCore.h"
#include "render/image/PictureLoader.h"

#include <QWidget>

// The management side's original image: one file, zoom, wheel zoom about the cursor, pan and
// quarter turns; the host refits after each load.
class CPageBillManageShowImage : public QWidget {
    Q_OBJECT
public:
    explicit CPageBillManageShowImage(QWidget* parent = nullptr);

    // Loads a file (an empty path does nothing) and undoes its stored angle: 90 and 270 refit at
    // once, 180 turns without refitting, 0 keeps the old fit until FitToClient. The file decodes
    // off the UI thread: the page is empty until it lands, and the operations below asked for
    // meanwhile run then.
    void LoadImage(const QString& path, int angle = 0);

    void FitToClient();
    void ZoomIn();
    void ZoomOut();
    void ResetZoom();
    void RotateRight();
    void RotateLeft();

    ImageViewCore& View() { return m_view; }
    const QString& ImagePath() const { return m_strImagePath; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Turn(int mode);

    ImageViewCore m_view;
    PictureLoader m_loader{this};
    QString m_strImagePath;
};
