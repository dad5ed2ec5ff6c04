#include "capture/FailedRowsTarget.h"

#include "core/ServerClock.h"
#include "core/widgets/FileDialogs.h"
#include "core/widgets/MessageBox.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QFile>

QString PickFailedRowsTarget(QWidget* parent, const QString& filter)
{
    const QString chosen = PickSaveFile(FormatServerTime(3).remove(u':'), filter);
    if (chosen.isEmpty())
        return {};
    // The dialog asked about the chosen name only; the book goes under its .xlsx name.
    const QString target = XlsxNameFor(chosen);
    if (target != chosen && QFile::exists(target) &&
        ShowMessageBox(parent, target + QStringLiteral(" 已存在。\n要替换它吗？"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning) != QMessageBox::Yes)
        return {};
    return target;
}
