/*
 * Both overloads show the same critical message box with one OK button; the detailed one appends
 * the details after a line break.
 */
#include "shell/StoreFailureMessage.h"

#include "core/widgets/MessageBox.h"

namespace {

const QString kStoreFailure = QStringLiteral("数据库缺失或异常，请联系客服！");

} // namespace

void ShowStoreFailure(QWidget* parent)
{
    ShowMessageBox(parent, kStoreFailure, QMessageBox::Ok, QMessageBox::Critical);
}

void ShowStoreFailure(QWidget* parent, const QString& details)
{
    ShowMessageBox(parent, kStoreFailure + u'\n' + details, QMessageBox::Ok, QMessageBox::Critical);
}
