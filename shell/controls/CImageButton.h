#pragma once

#include "shell/controls/StatusIconList.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

// A check result drawn as a button: a status icon at the left and the caption after it, in
// the colour of the status (0 tick/green, 1 cross/red, 2 dash/grey, 3 dots/amber).
class CImageButton : public QAbstractButton {
    Q_OBJECT
public:
    // iconSize: the side of the square status icons, in pixels.
    explicit CImageButton(int iconSize, QWidget* parent = nullptr);

    // Sets the caption, geometry, parent and control id; nImage picks icon and caption colour;
    // the caption font is "黑体" of fontHeight; textGap is the space between icon and caption.
    virtual bool Create(const QString& caption, const QRect& rect, QWidget* parent, int id, int nImage,
                        int fontHeight, int textGap);

    void SetBkColor(const QColor& color);
    QColor GetBkColor() const { return m_clrBk; }
    int GetImage() const { return m_nImage; }

    static QColor CaptionColor(int nImage);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusIconList m_icons;
    QFont m_font;
    int m_nImage = 0;
    int m_nTextGap = 0;
    QColor m_clrBk{255, 255, 255};
};
