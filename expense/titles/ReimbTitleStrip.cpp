/*
 * Base of both title strips. It paints white, then leaves the text to the subclass's PaintTitle.
 * It also keeps a floating image popup that shows the form's state picture above the strip.
 * ShowStatePicture places the popup in screen coordinates from where the strip is now and marks it
 * placed. HideStatePopup and RestoreStatePopup then hide the popup and bring it back at that same
 * geometry; before the first ShowStatePicture, RestoreStatePopup does nothing.
 */
#include "expense/titles/ReimbTitleStrip.h"

#include "core/ProgramDir.h"
#include "expense/workarea/SectionWidgets.h"
#include "render/image/CDlgFloatingImage.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

QString StatePicturePath(int state)
{
    static const char* const kNames[] = {"ReimCheckNoSubmit.png", "ReimCheckWait.png", "ReimCheckError.png",
                                         "ReimCheckSuccess.png"};
    // State 1 picks the first name and state 4 the last; 0, -1 or 5 give an empty path.
    if (state < 1 || state > 4)
        return QString();
    return ProgramDir() + QStringLiteral("Images/MyReimburse/") + QLatin1String(kNames[state - 1]);
}

QRect StatePopupGeometry(const QRect& stripOnScreen, int screenHeight)
{
    // For example, a 1000-pixel screen and a strip at (100, 200) that is 800 wide give a 120-pixel
    // square at (620, 170).
    const int side = static_cast<int>(0.12 * screenHeight);
    const int x = static_cast<int>(stripOnScreen.left() + 0.65 * stripOnScreen.width());
    const int y = static_cast<int>(stripOnScreen.top() - 0.03 * screenHeight);
    return QRect(x, y, side, side);
}

ReimbTitleStrip::ReimbTitleStrip(QWidget* parent) : QWidget(parent), m_popup(new CDlgFloatingImage(this))
{
    // The popup is shown without activation, so showing it does not take focus from the window.
    m_popup->setAttribute(Qt::WA_ShowWithoutActivating);
    m_popup->hide();
    MakeWhite(this);
}

ReimbTitleStrip::~ReimbTitleStrip() = default;

void ReimbTitleStrip::SetTitle(const QString& title)
{
    m_title = title;
    update();
}

void ReimbTitleStrip::ShowStatePicture(int state)
{
    // Without a screen for the widget, the primary screen is used; with no screen at all, the
    // height is 0 and the popup square is 0 by 0.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 0;
    const QRect strip(mapToGlobal(QPoint(0, 0)), size());
    m_popup->setGeometry(StatePopupGeometry(strip, screenHeight));
    m_popupPlaced = true;
    m_popup->m_strImagePath = StatePicturePath(state);
    // Without a picture the see-through popup would show as an empty (or, without a compositor,
    // black) square over the strip.
    m_popup->setVisible(!m_popup->m_strImagePath.isEmpty());
    m_popup->update();
}

void ReimbTitleStrip::HideStatePopup()
{
    m_popup->hide();
}

void ReimbTitleStrip::RestoreStatePopup()
{
    // The popup comes back only once placed and when the last state had a picture, so an
    // out-of-range state stays hidden.
    if (m_popupPlaced && !m_popup->m_strImagePath.isEmpty())
        m_popup->show();
}

void ReimbTitleStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The strip is cleared to white before PaintTitle, so subclasses draw over a blank strip.
    painter.fillRect(rect(), Qt::white);
    PaintTitle(painter);
}
