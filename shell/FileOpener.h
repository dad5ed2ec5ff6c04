#pragma once

#include <QString>
#include <functional>

// Opens a written file in the desktop's program for it. Called on the user-interface thread.
void OpenExportedFile(const QString& path);

// A hook that takes the request in place of the desktop; empty restores the desktop.
void SetFileOpenerHook(std::function<void(const QString& path)> hook);
