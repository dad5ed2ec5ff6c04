#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// A small frameless popup showing one image file stretched over its whole area (aspect not
// kept): the state badge that floats over the reimbursement views. Pure white pixels are cut out
// of the window's shape, so what lies behind shows there on any display; the others show at
// opacity 150 over white. The window never relies on per-pixel alpha, which many X displays
// lack (their transparent pixels show black).
class CDlgFloatingImage : public QWidget {
    Q_OBJECT
public:
    explicit CDlgFloatingImage(QWidget* parent = nullptr);

    QString m_strImagePath; // set by the owner, then update()

    // What the popup shows for its current path and size; null without a loadable image and
    // while the image decodes (off the UI thread), until it lands.
    const QImage& Frame();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void StartLoad();
    void Rebuild();

    QString m_loadedPath; // asked for; m_image holds it once decoded
    quint64 m_nLoad = 0;
    QSize m_frameSize;
    QImage m_image;
    QImage m_frame;
};
