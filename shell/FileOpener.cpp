/*
 * Sends an open request to a replaceable hook when one is set, otherwise to the desktop through a
 * file URL.
 */
#include "shell/FileOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

std::function<void(const QString&)>& Hook()
{
    // A function-local static, built on first call, holds the single process-wide hook.
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

void OpenExportedFile(const QString& path)
{
    if (Hook())
        Hook()(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetFileOpenerHook(std::function<void(const QString& path)> hook)
{
    Hook() = std::move(hook);
}
