/*
 * Sends every file dialog through ExecFileDialog, which asks the mutex-guarded hook when one is
 * set and otherwise runs the dialog modally. The three pickers each prepare a dialog and keep only
 * its first chosen path.
 */
#include "core/widgets/FileDialogs.h"

#include <QFileDialog>
#include <mutex>

namespace {

std::mutex g_hookMutex;
FileDialogHook g_hook;

// Copies the hook under the lock so it runs unlocked; a hook that calls SetFileDialogHook then
// cannot deadlock.
FileDialogHook CurrentHook()
{
    std::lock_guard lock(g_hookMutex);
    return g_hook;
}

QString FirstOf(const QStringList& paths)
{
    return paths.isEmpty() ? QString() : paths.constFirst();
}

} // namespace

void SetFileDialogHook(FileDialogHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

QStringList ExecFileDialog(QFileDialog& dialog)
{
    // An empty std::function tests false, so the real dialog runs.
    if (const FileDialogHook hook = CurrentHook())
        return hook(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString BrowseForFolder()
{
    QFileDialog dialog(nullptr, QStringLiteral("选择路径"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    QString folder = FirstOf(ExecFileDialog(dialog));
    // "/home/u/docs" becomes "/home/u/docs/"; a cancel stays empty and gets no slash.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString PickXlsxFile(const QString& baseName, const QString& extension)
{
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Excel Files (*.xlsx)"));
    // The default suffix is added when the user types a name without one; baseName "report" with
    // "xlsx" proposes "report.xlsx".
    dialog.setDefaultSuffix(extension);
    dialog.selectFile(baseName + u'.' + extension);
    return FirstOf(ExecFileDialog(dialog));
}

QString PickSaveFile(const QString& fileName, const QString& filter)
{
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.selectFile(fileName);
    return FirstOf(ExecFileDialog(dialog));
}
