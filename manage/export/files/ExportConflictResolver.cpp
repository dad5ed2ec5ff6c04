/*
 * Settles conflicts at existing export targets, either by asking through the injected Asker or by
 * a choice remembered from an earlier "apply to all". AskWithDialog fills CDlgCopyFile with the
 * file name, folder and proposed keep-both path; DialogAsker wraps it so that a worker thread
 * waits for the answer given on the UI thread.
 */
#include "manage/export/files/ExportConflictResolver.h"

#include "manage/export/files/ExportFileOps.h"
#include "shell/controls/CDlgCopyFile.h"

#include <QFileInfo>

namespace {

int AskWithDialog(const QString& target, const QString& alternative, bool& applyToAll)
{
    CDlgCopyFile dialog;
    const QFileInfo info(target);
    dialog.m_strFileName = info.fileName();
    dialog.m_strFolder = info.path() + u'/';
    dialog.m_strNewPath = alternative;
    // Closing the dialog without accepting counts as abandoning the export.
    if (dialog.DoModal() != QDialog::Accepted)
        return -1;
    applyToAll = dialog.m_bApplyToAll;
    return dialog.m_nChoice;
}

} // namespace

ExportConflictResolver::ExportConflictResolver(Asker asker) : m_asker(std::move(asker)) {}

ExportConflictResolver::Asker ExportConflictResolver::DialogAsker()
{
    return [](const QString& target, const QString& alternative, bool& applyToAll) {
        int choice = -1;
        // choice and applyToAll are set on the UI thread; the blocking call makes them valid by
        // the time the lambda returns.
        CallOnUiThread([&] { choice = AskWithDialog(target, alternative, applyToAll); });
        return choice;
    };
}

ExportConflictResolver::Outcome ExportConflictResolver::Resolve(QString& target)
{
    if (!QFileInfo::exists(target))
        return Outcome::Write;
    const QString alternative = CDlgCopyFile::ProposeFreePath(target);
    int choice = m_nRemembered;
    if (choice < 0) {
        bool applyToAll = false;
        // Without an asker an existing target aborts the run.
        choice = m_asker ? m_asker(target, alternative, applyToAll) : -1;
        if (choice < 0)
            return Outcome::Abort;
        // A choice is remembered only when the box was ticked; an abandon is never remembered
        // because it returned above.
        if (applyToAll)
            m_nRemembered = choice;
    }
    switch (choice) {
    case CDlgCopyFile::kReplace:
        return Outcome::Replace;
    case CDlgCopyFile::kKeepBoth:
        target = alternative;
        return Outcome::Write;
    // Every other choice value, remembered or fresh, skips the invoice and keeps the existing
    // file.
    default:
        return Outcome::Skip;
    }
}
