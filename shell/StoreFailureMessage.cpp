#include "shell/StoreFailureMessage.h"

#include "core/widgets/MessageBox.h"

void ShowStoreFailure(QWidget* parent)
{
    ShowMessageBox(parent, QStringLiteral("数据库缺失或异常，请联系客服！"), QMessageBox::Ok,
                   QMessageBox::Critical);
}
