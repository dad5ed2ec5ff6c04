#include "core/widgets/MessageBox.h"

#include <mutex>

namespace {
std::mutex g_hookMutex;
MessageBoxHook g_hook;
} // namespace

int ShowMessageBox(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                   QMessageBox::Icon icon)
{
    MessageBoxHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook)
        return hook(text, buttons, icon);
    QMessageBox box(icon, QString::fromUtf8(kProductTitle), text, buttons, parent);
    return box.exec();
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}
