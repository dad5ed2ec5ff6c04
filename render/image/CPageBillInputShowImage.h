#pragma once

#include "render/image/ImageViewCore.h"
#include "render/image/PictureLoader.h"

#include <QRect>
#include <QStringList>
#include <QWidget>

// The input side's original image: one image or the pages of a multi-page file, zoom (buttons of
// the host, wheel about the cursor), pan by dragging, turns, page arrows, the tax-status stamp and
// the page counter, shown see-through over the host.
class CPageBillInputShowImage : public QWidget {
    Q_OBJECT
public:
    explicit CPageBillInputShowImage(QWidget* parent = nullptr);

    // Shows one file; the stored angle (90, 180, 270) is undone after the fit. The file decodes
    // off the UI thread: the page is empty until it lands, and the operations below asked for
    // meanwhile run then.
    void LoadImage(const QString& path, int angle = 0, double zoom = 1.0);
    // Shows the first of several page files; the arrows step through them.
    void LoadImagePages(const QStringList& pages, int angle = 0, double zoom = 1.0);

    void FitToClient();
    void ZoomIn();
    void ZoomOut();
    void ResetZoom();
    void RotateLeft();
    void RotateRight();
    void Rotate180();

    // Shows the current page's file again (once it was written after the page was shown).
    void ReloadCurrentPage() { ShowPage(m_nCurPage); }

    // What hosts read or set directly. No picture is loaded while one is on its way.
    bool IsImageLoaded() const { return m_view.HasImage(); }
    ImageViewCore& View() { return m_view; }
    int m_nStampKind = 0; // 0 none, 1 red dash, 2 partial, 3 full, 4 void

    int CurrentPage() const { return m_nCurPage; }
    int PageCount() const { return static_cast<int>(m_vecPages.size()); }
    const QRect& PageUpRect() const { return m_rcPageUp; }
    const QRect& PageDownRect() const { return m_rcPageDown; }
    // The counter text as painted.
    QString CounterText() const;

signals:
    // A page was shown (on loading and at each page step); hosts that write page files on
    // demand write its file then.
    void pageShown(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowPage(int index);
    void Turn(int mode);
    void PaintArrowsAndCounter(QPainter& painter);

    ImageViewCore m_view;
    PictureLoader m_loader{this};
    QStringList m_vecPages;
    int m_nCurPage = 0;
    int m_nAngle = 0;
    double m_dInitZoom = 1.0;
    QRect m_rcPageUp;
    QRect m_rcPageDown;
    bool m_bPageUpShown = false;
    bool m_bPageDownShown = false;
};
