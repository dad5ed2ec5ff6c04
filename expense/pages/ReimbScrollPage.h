#pragma once

#include "expense/forms/ReimbDrawList.h"

#include <QAbstractScrollArea>

// The scrolling of a drawn form page, shared by the form page and the detail table: a vertical
// scroll bar in pixels, the wheel summed to 10 pixels per notch (a step that would pass an end
// stops there), Enter and Esc swallowed, and Ctrl+Enter handed to the host. The page lays its
// drawing out whenever its form, size or position changes, and painting only replays it.
class ReimbScrollPage : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReimbScrollPage(QWidget* parent = nullptr);

    int ScrollPosition() const;
    const ReimbDrawList& Drawing() const { return m_drawing; }

protected:
    // Sets the height of the drawn content; the view's own height is the page step.
    void SetContentHeight(int height);
    // Lays the drawing out again for the current form, size and scroll position.
    virtual ReimbDrawList Layout() = 0;
    void Relayout();
    // Called after every layout (the form page moves its cell editor).
    virtual void LaidOut() {}
    // Whether a key bound for the page or a child is handled (Ctrl+Enter, Enter, Esc).
    bool RouteKey(QKeyEvent* event);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    ReimbDrawList m_drawing;
    int m_contentHeight = 0;
    int m_wheelRest = 0;
};
