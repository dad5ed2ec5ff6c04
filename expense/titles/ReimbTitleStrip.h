#pragma once

#include <QRect>
#include <QWidget>

class CDlgFloatingImage;

// The picture file beside the program of a form state (1 to 4); empty for any other value.
QString StatePicturePath(int state);
// Where the state popup goes: a square of 0.12 of the screen height, at 0.65 of the strip's width
// and 0.03 of the screen height above the strip's top (strip in screen coordinates).
QRect StatePopupGeometry(const QRect& stripOnScreen, int screenHeight);

// What both title strips share: the title and the floating state picture over the strip.
class ReimbTitleStrip : public QWidget {
    Q_OBJECT
public:
    explicit ReimbTitleStrip(QWidget* parent = nullptr);
    ~ReimbTitleStrip() override;

    void SetTitle(const QString& title);
    QString Title() const { return m_title; }
    // Shows the picture of the state over the strip; a state without a picture (-1) hides it.
    void ShowStatePicture(int state);
    void HideStatePopup();
    // Shows the popup again where it was, when it was ever shown.
    void RestoreStatePopup();
    CDlgFloatingImage* StatePopup() const { return m_popup; }

protected:
    // The client rectangle shrunk by 10 pixels on each side, where the texts go.
    QRect TextRect() const { return rect().adjusted(10, 10, -10, -10); }
    void paintEvent(QPaintEvent* event) override;
    virtual void PaintTitle(class QPainter& painter) = 0;

private:
    QString m_title;
    CDlgFloatingImage* m_popup;
    bool m_popupPlaced = false;
};
