#pragma once

#include "shell/controls/StatusIconList.h"

#include <QAbstractButton>
#include <QColor>
#include <QRect>
#include <vector>

struct ImageButtonTextFont {
    int nHeight = 0; // Windows font height
    int nWeight = 400;
    QString strFaceName;
};

struct ImageButtonTextLine {
    QString strText;
    QColor clrText; // invalid: black
    ImageButtonTextFont font;
    QRect rect; // in the button's client coordinates
};

// A large choice button: rounded frame, a status icon at the left and several text lines.
// The frame lights up while the mouse is over it.
class CImageButtonOneEx : public QAbstractButton {
    Q_OBJECT
public:
    explicit CImageButtonOneEx(QWidget* parent = nullptr);

    void AddText(const QString& text, const QColor& color, const ImageButtonTextFont& font,
                 const QRect& rect);
    void RemoveAllText();
    const std::vector<ImageButtonTextLine>& Lines() const { return m_vecLines; }

    int m_nImage = 0; // 0 tick, 1 cross, 2 dots, 3 dash
    bool IsHovering() const { return m_bHover; }

    static constexpr int kHoverTimerMs = 100;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    StatusIconList m_icons;
    bool m_bHover = false;
    int m_nTimer = 0;
    QPoint m_lastCursor{-1, -1};
    std::vector<ImageButtonTextLine> m_vecLines;
};
