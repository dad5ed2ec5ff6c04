#include "core/widgets/FileDialogs.h"

#include <QFileDialog>

namespace {

QString ChosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString BrowseForFolder()
{
    QFileDialog dialog(nullptr, QStringLiteral("选择路径"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    QString folder = ChosenFile(dialog);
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
    dialog.setDefaultSuffix(extension);
    dialog.selectFile(baseName + u'.' + extension);
    return ChosenFile(dialog);
}
