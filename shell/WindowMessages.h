#pragma once

#include <QEvent>

// The program's own window messages, as events of these types (the numbers keep their old
// offsets). A "sent" message goes through QCoreApplication::sendEvent, a posted one through
// postEvent.
inline constexpr int kWmUser = QEvent::User;
inline constexpr QEvent::Type WM_SAVE_COLUMN_ORDER = static_cast<QEvent::Type>(kWmUser + 201);
inline constexpr QEvent::Type WM_START_CHECK_TIMER = static_cast<QEvent::Type>(kWmUser + 202);
inline constexpr QEvent::Type WM_RESTART_APP = static_cast<QEvent::Type>(kWmUser + 207);
inline constexpr QEvent::Type WM_CLOSE_APP = static_cast<QEvent::Type>(kWmUser + 208);
inline constexpr QEvent::Type WM_SHOW_PROGRESS = static_cast<QEvent::Type>(kWmUser + 213);
inline constexpr QEvent::Type WM_FORWARD_SHORTCUT = static_cast<QEvent::Type>(kWmUser + 219);

// The key codes that travel in WM_FORWARD_SHORTCUT (wParam the modifier, lParam the key).
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_PRIOR = 0x21; // PageUp
inline constexpr int VK_NEXT = 0x22;  // PageDown
inline constexpr int VK_KEY_S = 'S';

// A window message with its two parameters.
class AppMessageEvent : public QEvent {
public:
    AppMessageEvent(QEvent::Type type, qintptr wParam = 0, qintptr lParam = 0)
        : QEvent(type), m_wParam(wParam), m_lParam(lParam)
    {
    }
    qintptr WParam() const { return m_wParam; }
    qintptr LParam() const { return m_lParam; }

private:
    qintptr m_wParam;
    qintptr m_lParam;
};
