#pragma once

#include <QAbstractButton>
#include <QImage>
#include <functional>

// A button painted from PNG pictures: from the normal image (and an optional alternate image)
// it builds its state pictures once, for the button's size in device pixels, and shows the one
// that fits.
// Transparent parts of the images show the parent underneath.
class CGdipButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CGdipButton(QWidget* parent = nullptr);

    // PNG resource number (":/png/<id>.png") or a resource/file path.
    bool LoadStdImage(int id);
    bool LoadStdImage(const QString& path);
    bool LoadAltImage(int id);
    bool LoadAltImage(const QString& path);
    // The normal image drawn by draw at the button's size in device pixels (its size times the
    // screen's pixel ratio), so that captions stay sharp; it replaces any loaded normal image.
    using ImageDrawer = std::function<QImage(const QSize& pixelSize)>;
    void SetStdImageDrawer(ImageDrawer draw);

    // Toggle mode: each completed click swaps between the normal and the alternate pictures.
    // Needs an alternate image.
    void EnableToggle();

    // Owners set these directly and then repaint (update()).
    bool m_bDisabled = false; // show the grey picture, whatever the enabled state
    bool m_bAltState = false; // show the alternate image's pictures

    bool IsToggle() const { return m_bIsToggle; }
    bool IsHovering() const { return m_bIsHovering; }

    // The colour transforms of the state pictures (applied per pixel, alpha kept).
    enum class Look { Normal, Pressed, Hot, AltHot, Disabled };
    static QRgb Transform(QRgb pixel, Look look);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Pictures {
        QImage normal, pressed, hot;
    };
    bool LoadInto(QImage& target, const QString& path);
    void BuildPictures();
    QImage MakePicture(const QImage& source, Look look) const;
    const QImage& CurrentPicture() const;
    QSize PixelSize() const;

    QImage m_stdImage;
    ImageDrawer m_drawStd;
    QImage m_altImage;
    bool m_bHaveAltImage = false;
    bool m_bHaveBitmaps = false;
    bool m_bIsToggle = false;
    bool m_bIsHovering = false;
    Pictures m_std;
    Pictures m_alt;
    QImage m_disabled;
};
