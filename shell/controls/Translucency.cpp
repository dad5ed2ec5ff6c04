/*
 * Checks whether the platform can show translucent windows. Wayland counts as yes, and any
 * platform other than xcb as no. On X11 it asks the server whether the compositing-manager
 * selection for screen 0 has an owner.
 */
#include "shell/controls/Translucency.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// A compositing manager owns the selection "_NET_WM_CM_S<screen>".
bool X11CompositorRuns(xcb_connection_t* connection)
{
    static const char name[] = "_NET_WM_CM_S0"; // the program's windows live on the default screen
    // Length leaves out the terminating zero; only_if_exists 0 creates the atom when absent, so a
    // reply still comes.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, sizeof name - 1, name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    if (!atom)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    // XCB_NONE means no client owns the selection, so no compositor runs.
    return owner && owner->owner != XCB_NONE;
}

} // namespace

bool WindowTranslucencyAvailable()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The native interface or its connection can be missing; that counts as no translucency.
    return x11 && x11->connection() && X11CompositorRuns(x11->connection());
}
