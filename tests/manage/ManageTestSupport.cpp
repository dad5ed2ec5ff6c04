/*
 * Helpers shared by the manage tests: they pin the server clock, reset the global settings and
 * signed-in user, build field, type and template records, and answer the export dialog from a
 * timer. FixServerDate installs a fetcher that always answers kExportDayMs. ResetExportSettings
 * removes that fetcher and clears g_SystemSetting and g_CurUser, so a test that fixes the date
 * resets these in teardown.
 */
#include "ManageTestSupport.h"

#include "cloud/ExportTemplateForms.h"
#include "cloud/UserInfo.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "manage/export/CCDlgBillManageExportDoc.h"
#include "support/OffTheUiThread.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace qvtest {

void FixServerDate()
{
    ResetServerClockForTest();
    // Pairs the fixed time with the counter reading taken at the moment of the fetch, and returns
    // 0 without any request.
    SetServerTimeFetcher([](QString& timeText, qint64& clockMark) {
        timeText = QString::number(kExportDayMs);
        clockMark = ServerClockCounterMs();
        return 0;
    });
    // Fetches at once, so the clock already holds the fixed time before any export names a file.
    qvtest::FetchServerClock();
}

void ResetExportSettings()
{
    SetServerTimeFetcher(nullptr);
    ResetServerClockForTest();
    g_SystemSetting = SystemSettingInfo();
    // Publishes the default settings too, so readers of the published snapshot see the reset and
    // not the last test's values.
    PublishSystemSetting();
    g_CurUser = UserInfo();
}

InvoiceFieldItem Field(const QString& key, const QString& label, const QString& value)
{
    // The label goes into both FieldName and auxText. The value is empty unless given.
    InvoiceFieldItem f;
    f.CloudName = key;
    f.FieldName = label;
    f.auxText = label;
    f.value = value;
    return f;
}

InvoiceFieldItem GoodsList(const QList<std::pair<QString, QString>>& subFields)
{
    // Sub-fields keep only their key and label, in the order given, and duplicates are kept, which
    // the chooser test relies on.
    InvoiceFieldItem list = Field(QStringLiteral("invoiceLists"), QStringLiteral("明细列表"));
    for (const auto& [key, label] : subFields) {
        InvoiceFieldDetail detail;
        detail.CloudName = key;
        detail.FieldName = label;
        list.details.append(detail);
    }
    return list;
}

InvoiceTypeFields InvoiceType(const QString& name, int code, const QList<InvoiceFieldItem>& fields)
{
    InvoiceTypeFields type;
    type.InvoiceTypeName = name;
    type.InvoiceTypeIndex = code;
    type.vecFields = fields;
    return type;
}

ExportTemplateInfo ColumnTemplate(const QString& name, const QList<InvoiceFieldItem>& columns)
{
    ExportTemplateInfo t;
    t.isWhat = kColumnTemplate;
    t.name = name;
    t.columns = columns;
    return t;
}

ExportTemplateInfo NamingTemplate(const QList<std::pair<int, QList<InvoiceFieldItem>>>& items)
{
    ExportTemplateInfo t;
    t.isWhat = kNamingTemplate;
    t.id = 7;
    t.name = QStringLiteral("文件命名");
    // Makes one item per pair: its invoiceType is the code as text and its name is 类型 plus the
    // code. For example, code 1 gives "1" and "类型1".
    for (const auto& [code, fields] : items) {
        ExportTemplateItem item;
        item.invoiceType = QString::number(code);
        item.name = QStringLiteral("类型%1").arg(code);
        item.fields = fields;
        t.items.append(item);
    }
    return t;
}

void AnswerExportDialog(int type, const QString& folder, bool accept, QList<bool> contents)
{
    // Waits for the dialog: a progress dialog may run first.
    auto* timer = new QTimer;
    // The timer fires every 5 ms until the active modal widget is an export dialog. Any other
    // modal window before it is passed over, and the timer then stops and deletes itself.
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<CCDlgBillManageExportDoc*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        combo->setCurrentIndex(type - 1);
        // setCurrentIndex alone does not emit the activated signals, which Qt sends only on user
        // choice, so both are emitted by hand. The types count from 1 and the combo rows from 0.
        emit combo->activated(type - 1);
        emit combo->textActivated(combo->currentText());
        dialog->setDirectory(folder);
        // Clears a row the folder view may still hold selected, which would win over the typed name.
        dialog->selectFile(QStringLiteral("book"));
        dialog->m_pFileNameEdit->setText(QStringLiteral("book"));
        const int boxes[] = {CCDlgBillManageExportDoc::kIdInvoice, CCDlgBillManageExportDoc::kIdAnnex,
                             CCDlgBillManageExportDoc::kIdVoucher};
        // Ticks the first boxes in the order invoice, annex, voucher. A shorter list leaves the
        // remaining boxes as the dialog has them.
        for (int i = 0; i < contents.size() && i < 3; ++i)
            dialog->findChild<QCheckBox*>(QString::number(boxes[i]))->setChecked(contents[i]);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    timer->start(5);
}

} // namespace qvtest
