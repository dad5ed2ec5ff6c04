/*
 * Implements the scrolling shared by drawn form pages. The vertical scroll bar's range is the
 * content height minus the view height. Every resize or scroll rebuilds the drawing through the
 * subclass's Layout and LaidOut before repainting, so painting only replays the stored list. Wheel
 * deltas are summed across events so that partial notches are not lost.
 */
#include "expense/pages/ReimbScrollPage.h"

#include "expense/forms/ReimbDrawPainter.h"
#include "shell/WindowMessages.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int kStepPixels = 10;
// One wheel notch in angleDelta units; with kStepPixels, one notch moves the view 10 pixels.
constexpr int kNotch = 120;

} // namespace

ReimbScrollPage::ReimbScrollPage(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setSingleStep(kStepPixels);
}

int ReimbScrollPage::ScrollPosition() const
{
    return verticalScrollBar()->value();
}

void ReimbScrollPage::SetContentHeight(int height)
{
    // Negative heights count as 0. Content shorter than the view gives a 0..0 range. Example:
    // content 1500 and view 600 give range 0..900 with page step 600.
    m_contentHeight = std::max(0, height);
    const int view = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(view);
    bar->setRange(0, std::max(0, m_contentHeight - view));
}

void ReimbScrollPage::Relayout()
{
    m_drawing = Layout();
    LaidOut();
    viewport()->update();
}

bool ReimbScrollPage::RouteKey(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        if (parentWidget())
            QCoreApplication::postEvent(
                parentWidget(), new AppMessageEvent(WM_FORWARD_SHORTCUT, Qt::Key_Control, Qt::Key_Return));
        // Ctrl+Enter is consumed even when there is no parent to receive the posted shortcut.
        return true;
    }
    // Enter and Esc are also consumed so they never reach the base class; every other key falls
    // through to QAbstractScrollArea.
    return enter || event->key() == Qt::Key_Escape;
}

void ReimbScrollPage::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(100, 255, 255));
    PaintReimbDrawList(painter, m_drawing);
}

void ReimbScrollPage::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new view height changes the range and page step, so both are recomputed from the stored
    // content height before the drawing is rebuilt.
    SetContentHeight(m_contentHeight);
    Relayout();
}

void ReimbScrollPage::wheelEvent(QWheelEvent* event)
{
    m_wheelRest += event->angleDelta().y();
    // Integer division keeps the leftover in m_wheelRest. Example: a delta of 30 gives 30*10/120 =
    // 2 pixels and leaves 30 - 2*12 = 6 for the next event.
    const int pixels = m_wheelRest * kStepPixels / kNotch;
    m_wheelRest -= pixels * kNotch / kStepPixels;
    if (pixels != 0) {
        QScrollBar* bar = verticalScrollBar();
        // A positive delta lowers the value; the clamp stops a step at either end instead of
        // passing it.
        bar->setValue(std::clamp(bar->value() - pixels, bar->minimum(), bar->maximum()));
    }
    event->accept();
}

void ReimbScrollPage::keyPressEvent(QKeyEvent* event)
{
    if (!RouteKey(event))
        QAbstractScrollArea::keyPressEvent(event);
}

void ReimbScrollPage::scrollContentsBy(int, int)
{
    // No pixels are moved: the drawing is rebuilt at the new ScrollPosition instead.
    Relayout();
}
