#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;

// The folder chooser, titled "选择路径". Returns the chosen folder with a trailing "/",
// or the empty text when the user cancels.
QString BrowseForFolder();

// A save dialog for an Excel workbook that proposes baseName + "." + extension and asks before
// overwriting. Returns the chosen path, or the empty text when the user cancels.
QString PickXlsxFile(const QString& baseName, const QString& extension);

// A save dialog that proposes fileName, shows the filter (Qt's form, "zip Files (*.zip)"), adds no
// extension and asks before overwriting. Returns the chosen path, or the empty text.
QString PickSaveFile(const QString& fileName, const QString& filter);

// Runs a prepared open, save or folder dialog modally: the chosen paths, or none when the user
// cancels. Every file dialog of the program goes through here, so tests can answer them.
QStringList ExecFileDialog(QFileDialog& dialog);

// A hook that answers in place of the real dialog: it gets the prepared dialog (to read its
// filters or press its extra buttons) and returns the chosen paths, none for cancel. Empty
// restores the real dialog.
using FileDialogHook = std::function<QStringList(QFileDialog& dialog)>;
void SetFileDialogHook(FileDialogHook hook);
