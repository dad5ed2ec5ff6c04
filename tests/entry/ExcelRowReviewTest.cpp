#include "CaptureReviewFixture.h"
#include "support/ExcelSheets.h"
#include "support/ModalWatcher.h"
#include "support/RealBoxAnswer.h"
#include "support/TestResets.h"

#include "capture/BusyStoreWrite.h"
#include "capture/ExcelImportRows.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "entry/KeyedControl.h"
#include "entry/edit/CDlgBillInputModifyEdit.h"
#include "entry/modify/CDlgBillInputModify.h"
#include "shell/ICaptureSection.h"
#include "shell/controls/CGdipButton.h"

#include <QDate>
#include <QFileDialog>
#include <QLineEdit>

namespace {

const bool g_busyStoreResets = qvtest::ResetBeforeEachTest([] { BusyStoreWrite::ResetForTest(); });

// An invoice listed in an Excel import, and what the stand-in's verification makes of it: its
// type and the key of the amount the type shows.
struct ExcelInvoice {
    const char* kind;
    QString code, number, date, amount, checkCode;
    int type;
    const char* amountKey;
    QString shownAmount;
};

QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QString CodeOfThisYear(const char* eighthOnwards)
{
    return QStringLiteral("3200") + QDate::currentDate().toString(QStringLiteral("yy")) + u'1' +
           QString::fromLatin1(eighthOnwards);
}

// A special and an ordinary VAT invoice the service verifies by the elements sent, and a used-car
// invoice it knows, whose amount is the one with tax.
QList<ExcelInvoice> Invoices()
{
    return {
        {"VAT special", CodeOfThisYear("130"), "00000318", Today(), "200.00", "", 1, "totalAmount", "200.00"},
        {"VAT ordinary", CodeOfThisYear("330"), "00000427", Today(), "100.00", "123456", 4, "totalAmount",
         "100.00"},
        {"used car", "132001926620", "00120481", "2019-06-17", "56000.00", "", 15, "amountTax", "56000.00"}};
}

// The modify dialog showed the invoice's code, number, date and amount.
void ExpectShown(const QMap<QString, QString>& shown, const ExcelInvoice& invoice)
{
    EXPECT_EQ(shown.value("invoiceCode").toStdString(), invoice.code.toStdString());
    EXPECT_EQ(shown.value("invoiceNumber").toStdString(), invoice.number.toStdString());
    EXPECT_EQ(shown.value("billingDate").toStdString(), invoice.date.toStdString());
    EXPECT_EQ(shown.value(invoice.amountKey).toStdString(), invoice.shownAmount.toStdString());
}

// The capture view importing an Excel list through 导入 and reviewing its rows.
class ExcelRowReviewTest : public CaptureReviewTest {
protected:
    // 导入 → the list as an .xlsx file; its rows are verified and listed.
    void ImportList(const QList<ExcelInvoice>& invoices)
    {
        QList<qvtest::Cell> cells =
            qvtest::RowCells(0, {ExcelImportNote()}) + qvtest::RowCells(1, ExcelImportHeadings());
        int row = 2;
        for (const ExcelInvoice& invoice : invoices)
            cells += qvtest::RowCells(
                row++, {invoice.code, invoice.number, invoice.date, invoice.amount, invoice.checkCode});
        const QString list = library + QStringLiteral("/list.xlsx");
        ASSERT_TRUE(qvtest::WriteXlsx(list, cells));
        SetFileDialogHook([list](QFileDialog&) { return QStringList{list}; });
        view->SetInputMode(ICaptureSection::kInputFileImport);
        view->AddInvoiceInfo();
        Join(view->WorkerState()->importWorker);
        view->OnTimer();
        Join(view->WorkerState()->checkWorker);
        Join(view->WorkerState()->reloadWorker);
        SetFileDialogHook({});
    }
    // The stored row and its detail.
    QString Stored(const QString& number)
    {
        return raw
            ->Value(
                QStringLiteral("SELECT b.invoice_code || '|' || b.billing_date || '|' || b.total_amount || "
                               "'|' || IFNULL(b.amount_tax, '') || '|' || b.examine_state || '|' || i.val "
                               "FROM T_InvoiceBaseInfo b JOIN T_InvoiceInfo i ON i.ID = b.vid WHERE "
                               "b.invoice_number = '%1'")
                    .arg(number))
            .toString();
    }
    // The "val" of each push of the invoice, in push order.
    QList<Json::Value> PushedVals(const QString& number)
    {
        QList<Json::Value> vals;
        for (const Json::Value& pushed : Pushed(number))
            vals.append(pushed["info"]["val"]);
        return vals;
    }
};

} // namespace

// An imported row opens with its code, number, date and amount; saved unchanged it keeps them, and
// every push of it carries them in its "val".
TEST_F(ExcelRowReviewTest, ImportedRowsOpenWholeAndAnUnchangedSaveKeepsThem)
{
    const QList<ExcelInvoice> invoices = Invoices();
    ImportList(invoices);
    ASSERT_TRUE(boxes->Texts().isEmpty()) << boxes->Texts().join(',').toStdString();
    for (const ExcelInvoice& invoice : invoices) {
        SCOPED_TRACE(invoice.kind);
        const QString before = Stored(invoice.number);
        EXPECT_TRUE(before.endsWith(u'}')) << before.toStdString();

        const QMap<QString, QString> shown = Review(invoice.number, true);
        ExpectShown(shown, invoice);
        EXPECT_TRUE(boxes->Texts().isEmpty()) << boxes->Texts().join(',').toStdString();
        EXPECT_EQ(Stored(invoice.number), before);
        const auto listed = Listed(invoice.number);
        ASSERT_TRUE(listed.has_value());
        EXPECT_EQ(listed->second.examineState, 2);

        // Pushed by the import, and again by the save.
        const QList<Json::Value> vals = PushedVals(invoice.number);
        ASSERT_EQ(vals.size(), 2);
        for (const Json::Value& val : vals) {
            QMap<QString, QString> pushed;
            for (const char* key : {"invoiceCode", "invoiceNumber", "billingDate", invoice.amountKey})
                pushed.insert(key, QString::fromStdString(val[key].asString()));
            ExpectShown(pushed, invoice);
        }
    }
}

// A row an earlier build stored without its detail opens empty; a re-check stores the detail again.
TEST_F(ExcelRowReviewTest, ARowStoredWithoutItsDetailOpensFilledOnceRechecked)
{
    g_SystemSetting.upLoadSetting.SelectState = 0;
    PublishSystemSetting();
    const QList<ExcelInvoice> invoices = Invoices();
    ImportList(invoices);
    raw->Exec("UPDATE T_InvoiceInfo SET val = '' WHERE ID IN (SELECT vid FROM T_InvoiceBaseInfo)");
    view->OnBnClickedQuery();
    QList<InvoiceRecord> checked;
    for (const ExcelInvoice& invoice : invoices) {
        EXPECT_EQ(Review(invoice.number, false).value("invoiceNumber"), "");
        const auto listed = Listed(invoice.number);
        ASSERT_TRUE(listed.has_value());
        checked.append(listed->second);
    }
    view->SetCheckedRecords(checked);
    view->OnBnClickedRecheck();
    Join(view->WorkerState()->recheckWorker);

    for (const ExcelInvoice& invoice : invoices) {
        SCOPED_TRACE(invoice.kind);
        ExpectShown(Review(invoice.number, false), invoice);
    }
}

// 保存并审核 on a store that does not take the review, because it refuses writes or another program
// holds it past the bound: the dialog stays open with the typed note and says so over itself, and
// nothing is pushed. OK once the store takes writes again stores the note and pushes the invoice once.
// A store held for a while is waited for with the dialog running, and OK pressed meanwhile does
// nothing.
TEST_F(ExcelRowReviewTest, AReviewTheStoreDoesNotTakeKeepsTheDialogOpenWithItsEdits)
{
    const ExcelInvoice invoice = Invoices().constFirst();
    ImportList({invoice});
    boxes.reset(); // the store failure box is a real one
    enum class Store { Refusing, HeldPastTheBound, LetGoMeanwhile };
    for (const Store store : {Store::Refusing, Store::HeldPastTheBound, Store::LetGoMeanwhile}) {
        const QString memo = QStringLiteral("备注%1").arg(int(store));
        SCOPED_TRACE(memo.toStdString());
        const auto listed = Listed(invoice.number);
        ASSERT_TRUE(listed.has_value());
        const auto storedMemo = [&] {
            return raw
                ->Value(QStringLiteral("SELECT IFNULL(MomeInfo, '') FROM T_InvoiceBaseInfo WHERE "
                                       "invoice_number = '%1'")
                            .arg(invoice.number))
                .toString();
        };
        const QString memoBefore = storedMemo();
        const qsizetype pushes = PushedVals(invoice.number).size();
        const auto other = std::make_shared<storetest::RawDb>();
        if (store == Store::Refusing)
            raw->Exec("CREATE TRIGGER refuse BEFORE UPDATE ON T_InvoiceBaseInfo BEGIN SELECT RAISE(ABORT, "
                      "'disk full'); END");
        else
            other->Exec("BEGIN EXCLUSIVE");
        if (store == Store::HeldPastTheBound)
            BusyStoreWrite::SetBoundForTest(1);
        std::shared_ptr<const qvtest::RealBoxOutcome> box;
        bool openWithNote = false, secondPressIgnored = false, letGo = false;
        QString memoWhileOpen;
        qsizetype pushesWhileOpen = -1;
        qvtest::WhenModalShows<CDlgBillInputModify>([&](CDlgBillInputModify& dialog) {
            auto* note = qobject_cast<QLineEdit*>(
                FindKeyedControl(dialog.Editor()->CustomEdits(), QStringLiteral("memo1")));
            auto* save =
                dialog.findChild<CGdipButton*>(QString::number(CDlgBillInputModify::IDC_BUTTON_SAVE));
            if (note && save) {
                note->setText(memo);
                if (store == Store::LetGoMeanwhile) {
                    // Let go from the dialog's thread once the write met the busy store: OK pressed
                    // then starts no second save.
                    const QPointer<CDlgBillInputModify> shown(&dialog);
                    BusyStoreWrite::SetBusyHookForTest([&, shown, save] {
                        QMetaObject::invokeMethod(
                            shown.data(),
                            [&, shown, save] {
                                if (letGo || !shown)
                                    return;
                                letGo = true;
                                other->Exec("COMMIT");
                                save->click();
                                secondPressIgnored = shown->isVisible();
                            },
                            Qt::QueuedConnection);
                    });
                    save->click();
                } else {
                    box = qvtest::AnswerNextRealBox(qvtest::BoxAnswer::Click);
                    save->click();
                    openWithNote = dialog.isVisible() && note->text() == memo;
                    memoWhileOpen = storedMemo();
                    pushesWhileOpen = PushedVals(invoice.number).size();
                    if (store == Store::Refusing)
                        raw->Exec("DROP TRIGGER refuse");
                    else
                        other->Exec("COMMIT");
                    save->click();
                }
            }
            if (dialog.isVisible()) // not stored: the row is left as it was
                dialog.reject();
        });
        EXPECT_TRUE(view->OnNMDblclkList(listed->first));
        BusyStoreWrite::ResetForTest();

        if (store == Store::LetGoMeanwhile) {
            EXPECT_TRUE(letGo);
            EXPECT_TRUE(secondPressIgnored);
        } else {
            ASSERT_TRUE(box);
            EXPECT_TRUE(box->shown);
            EXPECT_EQ(box->text, QStringLiteral("数据库缺失或异常，请联系客服！"));
            EXPECT_EQ(box->standsOn, QStringLiteral("修改发票信息"));
            EXPECT_TRUE(openWithNote);
            EXPECT_EQ(memoWhileOpen, memoBefore);
            EXPECT_EQ(pushesWhileOpen, pushes);
        }
        EXPECT_TRUE(storedMemo().contains(memo)) << storedMemo().toStdString();
        EXPECT_EQ(PushedVals(invoice.number).size(), pushes + 1);
    }
}
