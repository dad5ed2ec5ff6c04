#include "capture/SectionWaitSign.h"

#include "shell/controls/WaitingSign.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace {

// Hidden by a section switch; a window made but not placed yet counts as shown.
bool SwitchedAway(const QWidget& section)
{
    return section.isHidden() && section.testAttribute(Qt::WA_WState_ExplicitShowHide);
}

} // namespace

SectionWaitSign::SectionWaitSign(QWidget* section) : m_section(section)
{
    m_waited.start();
    section->installEventFilter(this);
    Update();
}

SectionWaitSign::~SectionWaitSign() = default;

bool SectionWaitSign::eventFilter(QObject* watched, QEvent* event)
{
    // Sent on the window's own show() and hide(), whether its main window is shown or not.
    if (watched == m_section &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        Update();
    return false;
}

void SectionWaitSign::Update()
{
    if (!m_section || SwitchedAway(*m_section)) {
        m_sign.reset();
        return;
    }
    if (!m_sign) {
        const qint64 left = WaitingSign::kAfterHalfASecond - m_waited.elapsed();
        m_sign = std::make_unique<WaitingSign>(m_section, static_cast<int>(std::max<qint64>(left, 0)));
    }
}
