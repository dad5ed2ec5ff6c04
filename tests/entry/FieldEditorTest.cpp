/*
 * Drives CDlgBillInputModifyEdit, the field pane of the invoice modify dialog, through layout,
 * locking, dates, fee types, the reimbursed amount, custom fields, detail rows, travel legs,
 * shortcuts and scrolling. Each test installs a fixed type table in SetUp and reaches the pane
 * through Editor(), which creates it on first use inside a Host dialog and waits until the
 * fee-type request is done. The Host records the shortcuts the pane forwards to its owner. Records
 * go in through LoadRecord, and the tests read the pane back through its keyed control lists and
 * through children named by control id or by "detail:row:key" and "leg:row:key".
 */
#include "EntryTestSupport.h"
#include "HeldRoute.h"
#include "support/Sandbox.h"

#include "cloud/CHttpsCommon.h"
#include "core/Folders.h"
#include "core/config/FieldDefinitionFiles.h"
#include "core/config/SystemSettingInfo.h"
#include "entry/edit/CDlgBillInputModifyEdit.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/WindowMessages.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/Restrict_Edit.h"

#include "QvTreePaths.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace entrytest;

namespace {

// Type code 1: three fields with sort 1 to 3, one not shown (show 0), and the "invoiceLists" list
// with eight cells. Only the five keys checked in the first test get field edits.
InvoiceTypeFields VatType()
{
    const InvoiceFieldItem goods = ListDef(
        "明细", "invoiceLists",
        {"commodityName", "specificationModel", "unit", "quantity", "unitPrice", "amount", "taxRate", "tax"});
    // The first three fields are the ones with a sort value, and they are the three the first test
    // finds red marks for.
    return Type("增值税专用发票", 1,
                {Def("发票代码", "invoiceCode", 1), Def("发票号码", "invoiceNumber", 2),
                 Def("开票日期", "billingDate", 3), Def("价税合计", "amountTax"),
                 Def("隐藏字段", "hiddenKey", 0, 0), Def("发票类型", "invoiceType"),
                 Def("公司印章", "companySeal"), goods});
}

// Five types: 1 (VAT), 20 (no list, used to drop the detail rows), 21 (the type whose remarks stay
// editable when locked), 27 (a "flights" list) and 101 (no reimbursed amount).
void UseStandardTypes()
{
    UseTypes({VatType(), Type("火车票", 20, {Def("日期", "date"), Def("金额", "totalAmount")}),
              Type("区块链发票", 21,
                   {Def("发票代码", "invoiceCode"), Def("备注", "remarks"), Def("价税合计", "amountTax")}),
              Type("航空运输电子客票行程单", 27,
                   {Def("姓名", "name"), ListDef("航班", "flights", {"time", "from", "name", "remark"})}),
              Type("附件", 101, {Def("价税合计", "amountTax")})});
}

// Each record field carries only a cloud name and a value; keys that are not given are absent from
// the record.
InvoiceRecord Record(int type, std::initializer_list<std::pair<const char*, QString>> values)
{
    InvoiceRecord record;
    record.invoiceType = type;
    for (const auto& [key, value] : values) {
        InvoiceFieldItem item;
        item.CloudName = QString::fromLatin1(key);
        item.value = value;
        record.fields.append(item);
    }
    return record;
}

// The owner of the pane: records the shortcuts the pane forwards.
class Host : public QDialog {
public:
    // WParam and LParam of each forwarded shortcut, in arrival order.
    QList<QPair<qintptr, qintptr>> shortcuts;

protected:
    // Takes WM_FORWARD_SHORTCUT and returns true so QDialog never sees it; every other event goes
    // to QDialog as usual.
    bool event(QEvent* e) override
    {
        if (e->type() == WM_FORWARD_SHORTCUT) {
            const auto* message = static_cast<AppMessageEvent*>(e);
            shortcuts.append({message->WParam(), message->LParam()});
            return true;
        }
        return QDialog::event(e);
    }
};

class FieldEditorTest : public EntryTest {
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        UseStandardTypes();
    }

    // Created on first use, so a test can script the service first (AFailedFeeTypeRequestSaysSo
    // does). Combo() and Button() also go through here, so any of them can be the first call.
    CDlgBillInputModifyEdit& Editor()
    {
        // The host is made 20 px larger than the pane in each direction; the pane is a child of
        // the host, so the host deletes it.
        if (!editor) {
            host.resize(820, 520);
            editor = new CDlgBillInputModifyEdit(&host);
            editor->setGeometry(0, 0, 800, 500);
            host.show();
            WaitForOffUiCalls(); // the fee types
        }
        return *editor;
    }

    // qobject_cast gives null both for a missing key and for a control of another type, which lets
    // tests assert that there is no label.
    template <typename T = QWidget> T* Field(const QString& key)
    {
        return qobject_cast<T*>(FindKeyedControl(Editor().FieldEdits(), key));
    }
    QLabel* Label(const QString& key)
    {
        return qobject_cast<QLabel*>(FindKeyedControl(Editor().FieldLabels(), key));
    }
    // Children are found by the decimal text of their control id.
    QComboBox* Combo(int id) { return Editor().Content()->findChild<QComboBox*>(QString::number(id)); }
    QPushButton* Button(int id) { return Editor().Content()->findChild<QPushButton*>(QString::number(id)); }
    QStringList Keys(const QList<KeyedControl>& list)
    {
        QStringList keys;
        for (const KeyedControl& entry : list)
            keys.append(entry.key);
        return keys;
    }
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to reach the
    // pane's handler as a user choice would.
    void ChooseType(const char* name)
    {
        QComboBox* combo = Combo(CDlgBillInputModifyEdit::IDC_COMBO_INVOICE_TYPE);
        combo->setCurrentIndex(combo->findText(QString::fromUtf8(name)));
        emit combo->activated(combo->currentIndex());
    }
    // The left and right column lines and the input width of the current pane.
    struct Lines {
        int left, right, C;
    };
    // W is the viewport width minus 20. With a 780 px viewport, W = 760: left = 10 + 114 = 124,
    // right = 10 + 494 = 504, C = int(212.8) = 212.
    Lines ColumnLines()
    {
        const int W = Editor().maximumViewportSize().width() - 20;
        return {10 + static_cast<int>(0.15 * W), 10 + static_cast<int>(0.65 * W), static_cast<int>(0.28 * W)};
    }
    // Runs pending events after the click so the rebuild the click queues is done before the test
    // looks.
    void ClickDelete(const QString& name)
    {
        auto* button = Editor().Content()->findChild<QPushButton*>(name);
        ASSERT_TRUE(button);
        button->click();
        QCoreApplication::processEvents();
    }

    Host host;
    CDlgBillInputModifyEdit* editor = nullptr;
};

// Three detail rows joined by "&&", each holding one "commodityName:x" cell. The date is unpadded
// so the picker's parsing is exercised.
InvoiceRecord VatRecord()
{
    return Record(1, {{"invoiceCode", "1100182130"},
                      {"invoiceNumber", "12345678"},
                      {"billingDate", "2023-5-7"},
                      {"amountTax", "113.00"},
                      {"companySeal", "1"},
                      {"invoiceLists", "commodityName:a&&commodityName:b&&commodityName:c"}});
}

} // namespace

// companySeal has an edit that holds its value but stays hidden and has no label; only amountTax
// is number-only and carries kAmountTaxId.
TEST_F(FieldEditorTest, LaysOutShownFieldsInDefinitionOrderTwoPerLine)
{
    Editor().LoadRecord(0, true, 1, VatRecord());
    EXPECT_EQ(Keys(Editor().FieldEdits()),
              (QStringList{"invoiceCode", "invoiceNumber", "billingDate", "amountTax", "companySeal"}));
    EXPECT_TRUE(Field("companySeal")->isHidden());
    EXPECT_EQ(Field<QLineEdit>("companySeal")->text(), "1");
    EXPECT_FALSE(Label("companySeal"));
    EXPECT_TRUE(Field<CDateTimeCtrlEX>("billingDate"));
    auto* amount = Field<Restrict_Edit>("amountTax");
    ASSERT_TRUE(amount);
    EXPECT_TRUE(amount->m_bNumberOnly);
    EXPECT_EQ(amount->property("ctrlId").toInt(), CDlgBillInputModifyEdit::kAmountTaxId);
    EXPECT_FALSE(Field<Restrict_Edit>("invoiceCode")->m_bNumberOnly);

    // Two inputs per line, the first line below the header, labels ending at their column lines.
    const Lines lines = ColumnLines();
    const QRect code = Field("invoiceCode")->geometry(), number = Field("invoiceNumber")->geometry();
    const QRect date = Field("billingDate")->geometry();
    EXPECT_EQ(code.top(), number.top());
    EXPECT_GT(date.top(), code.top());
    EXPECT_EQ(date.left(), code.left());
    // QRect::right() is left + width − 1, hence the + 1 to compare an edge with a column line.
    EXPECT_EQ(Label("invoiceCode")->geometry().right() + 1, lines.left);
    EXPECT_EQ(Label("invoiceNumber")->geometry().right() + 1, lines.right);
    // An input starts 10 px after its column line and ends C px after that line.
    EXPECT_EQ(code.left(), lines.left + 10);
    EXPECT_EQ(code.right() + 1, lines.left + lines.C);
    EXPECT_EQ(number.right() + 1, lines.right + lines.C);

    // Three required fields, each with a red mark just right of its input.
    QList<QLabel*> marks;
    // The marks are the label entries with an empty key.
    for (const KeyedControl& entry : Editor().FieldLabels())
        if (entry.key.isEmpty())
            marks.append(qobject_cast<QLabel*>(entry.control.data()));
    ASSERT_EQ(marks.size(), 3);
    for (QLabel* mark : marks) {
        EXPECT_EQ(mark->text(), "*");
        EXPECT_EQ(mark->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }
    // The first mark starts 5 px past the code input's right edge and takes kFirstMarkId.
    EXPECT_EQ(marks[0]->geometry().left(), code.right() + 1 + 5);
    EXPECT_EQ(marks[0]->property("ctrlId").toInt(), CDlgBillInputModifyEdit::kFirstMarkId);
}

// The long label ends past the left column line, so only its input's left edge moves; its right
// edge and the next field's input stay on their lines.
TEST_F(FieldEditorTest, AWideLabelMovesOnlyTheLeftEdgeOfItsInput)
{
    InvoiceTypeFields type = VatType();
    type.vecFields.insert(0, Def("一个非常非常非常非常非常非常非常长的字段名称", "longKey"));
    type.vecFields.insert(1, Def("短", "shortKey"));
    UseTypes({type});
    Editor().LoadRecord(0, true, 1, VatRecord());
    const Lines lines = ColumnLines();
    const QRect wide = Field("longKey")->geometry();
    EXPECT_GT(Label("longKey")->geometry().right() + 1, lines.left);
    EXPECT_GT(wide.left(), lines.left + 10);
    EXPECT_EQ(wide.right() + 1, lines.left + lines.C);
    EXPECT_EQ(Field("shortKey")->geometry().left(), lines.right + 10);
}

// Editable: every field edit is enabled. Locked: the field edits and the type combo are disabled,
// but the custom memo edit and the reimbursed amount edit (mode 2) stay enabled.
TEST_F(FieldEditorTest, LockedInputsFollowTheEditableFlagAndTheBlockchainException)
{
    g_SystemSetting.invoiceSetups.openMome = 1;
    g_SystemSetting.invoiceSetups.mome = QStringLiteral(R"({"mome1":"项目"})");
    Editor().LoadRecord(0, true, 2, VatRecord());
    for (const KeyedControl& edit : Editor().FieldEdits())
        EXPECT_TRUE(edit.control->isEnabled()) << edit.key.toStdString();

    Editor().LoadRecord(0, false, 2, VatRecord());
    for (const KeyedControl& edit : Editor().FieldEdits())
        EXPECT_FALSE(edit.control->isEnabled()) << edit.key.toStdString();
    EXPECT_FALSE(Combo(CDlgBillInputModifyEdit::IDC_COMBO_INVOICE_TYPE)->isEnabled());
    ASSERT_EQ(Editor().CustomEdits().size(), 1);
    EXPECT_TRUE(Editor().CustomEdits()[0].control->isEnabled());
    ASSERT_EQ(Editor().TrueAmountEdits().size(), 1);
    EXPECT_TRUE(Editor().TrueAmountEdits()[0].control->isEnabled());

    // Type 21 locked: remarks stays editable, while the code and amountTax (defined but not in the
    // record) are disabled.
    Editor().LoadRecord(0, false, 1, Record(21, {{"invoiceCode", "1"}, {"remarks", "r"}}));
    EXPECT_FALSE(Field("invoiceCode")->isEnabled());
    EXPECT_FALSE(Field("amountTax")->isEnabled());
    EXPECT_TRUE(Field("remarks")->isEnabled());
}

// No leaves everything locked, keeps the button and emits nothing. Yes unlocks fields and type,
// hides the button, emits ForceEditConfirmed once and makes IsEditable true.
TEST_F(FieldEditorTest, ForceEditAsksAndUnlocksOnlyOnYes)
{
    Editor().LoadRecord(0, false, 1, VatRecord());
    auto* force = Editor().Content()->findChild<CGdipButton*>(
        QString::number(CDlgBillInputModifyEdit::IDC_BUTTON_FORCE_EDIT));
    ASSERT_TRUE(force);
    EXPECT_TRUE(force->isVisible());
    QSignalSpy told(&Editor(), &CDlgBillInputModifyEdit::ForceEditConfirmed);

    boxes->QueueAnswer(QMessageBox::No);
    Editor().OnBnClickedForceEdit();
    EXPECT_EQ(boxes->Last(), QStringLiteral("强行修改发票存在风险，请谨慎操作！"));
    EXPECT_FALSE(Field("invoiceCode")->isEnabled());
    EXPECT_TRUE(force->isVisible());
    EXPECT_EQ(told.count(), 0);

    boxes->QueueAnswer(QMessageBox::Yes);
    Editor().OnBnClickedForceEdit();
    EXPECT_TRUE(Field("invoiceCode")->isEnabled());
    EXPECT_TRUE(Combo(CDlgBillInputModifyEdit::IDC_COMBO_INVOICE_TYPE)->isEnabled());
    EXPECT_FALSE(force->isVisible());
    EXPECT_EQ(told.count(), 1);
    EXPECT_TRUE(Editor().IsEditable());
}

// Spaces are trimmed and the month and day are zero-padded. Empty text, non-dates, month 00 and 30
// February all read back as a single space through KeyedControl::Text.
TEST_F(FieldEditorTest, DatesShowAsTheDayOrAsABlank)
{
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {{"2023-5-7", "2023-05-07"},
                 {" 2023 - 12 - 31 ", "2023-12-31"},
                 {"", " "},
                 {"abc", " "},
                 {"2023-00-05", " "},
                 {"2023-02-30", " "}};
    for (const auto& c : cases) {
        Editor().LoadRecord(0, true, 1, Record(1, {{"billingDate", QString::fromUtf8(c.value)}}));
        auto* picker = Field<CDateTimeCtrlEX>("billingDate");
        ASSERT_TRUE(picker);
        const KeyedControl entry{QStringLiteral("billingDate"), picker};
        EXPECT_EQ(entry.Text(), QString::fromUtf8(c.shown)) << c.value;
    }
    // The picker is left blank by the last case; setting a date turns HasDate on.
    auto* picker = Field<CDateTimeCtrlEX>("billingDate");
    picker->setDate(QDate(2024, 1, 2));
    EXPECT_EQ(picker->Text(), "2024-01-02");
    EXPECT_TRUE(picker->HasDate());
}

// The expected list is fetched off the UI thread because a transfer started there fails the test;
// Combo() then creates the pane and waits for its own request.
TEST_F(FieldEditorTest, FeeTypesComeFromTheServiceInItsOrder)
{
    QStringList expected;
    ASSERT_EQ(qvtest::OffTheUiThread([&expected] {
                  QString msg;
                  return CHttpsCommon::GetFeeType(0, expected, msg);
              }),
              0);
    QComboBox* fees = Combo(CDlgBillInputModifyEdit::IDC_COMBO_FEE_TYPE);
    ASSERT_EQ(fees->count(), expected.size());
    for (int i = 0; i < fees->count(); ++i)
        EXPECT_EQ(fees->itemText(i), expected[i]);
    EXPECT_TRUE(boxes->Texts().isEmpty());
}

// The pane is built here without Editor(), so nothing waits for the fee types. The getFeeType
// route is held, and the loop spins until both a queued call has run and the request has arrived,
// showing the window keeps processing events while the request is pending.
TEST_F(FieldEditorTest, FeeTypesArriveWhileTheWindowKeepsRunning)
{
    QStringList expected;
    ASSERT_EQ(qvtest::OffTheUiThread([&expected] {
                  QString msg;
                  return CHttpsCommon::GetFeeType(0, expected, msg);
              }),
              0);
    ASSERT_FALSE(expected.isEmpty());
    InvoiceRecord record = VatRecord();
    // Upper-cased so that the selection after release also shows the case-blind match.
    record.costType = expected.last().toUpper();
    HeldRoute held(Standin(), "/invoicereim/getFeeType");
    host.resize(820, 520);
    editor = new CDlgBillInputModifyEdit(&host);
    editor->LoadRecord(0, true, 2, record);
    bool ran = false;
    QMetaObject::invokeMethod(
        qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
    while (!ran || held.Arrived() == 0)
        QCoreApplication::processEvents();
    QComboBox* fees = Combo(CDlgBillInputModifyEdit::IDC_COMBO_FEE_TYPE);
    // Still empty while the route is held; after Release and the wait, the list is filled and the
    // record's fee type is selected.
    EXPECT_EQ(fees->count(), 0);
    held.Release();
    WaitForOffUiCalls();
    ASSERT_EQ(fees->count(), expected.size());
    EXPECT_EQ(fees->currentText(), expected.last());
}

TEST_F(FieldEditorTest, AFailedFeeTypeRequestSaysSo)
{
    // A scripted failing reply for getFeeType: the pane shows the network-error box and leaves the
    // combo empty.
    Standin().Script().Add("/invoicereim/getFeeType", {1001, "", Json::Value(), 1});
    Editor();
    EXPECT_EQ(boxes->Last(), QStringLiteral("网络异常，获得费用类失败，请重试"));
    EXPECT_EQ(Combo(CDlgBillInputModifyEdit::IDC_COMBO_FEE_TYPE)->count(), 0);
}

// "taxi" matches "Taxi" when case is ignored. "交通" is only a part of "交通费", yet the combo still
// shows "Taxi", and Record().costType keeps the text it was given.
TEST_F(FieldEditorTest, TheRecordsFeeTypeIsFoundByItsWholeTextInAnyCase)
{
    Json::Value names(Json::arrayValue);
    names.append("Taxi");
    names.append("交通费");
    Standin().Script().Add("/invoicereim/getFeeType", {0, "成功", names, 1});
    QComboBox* fees = Combo(CDlgBillInputModifyEdit::IDC_COMBO_FEE_TYPE);
    InvoiceRecord record = VatRecord();
    record.costType = QStringLiteral("taxi");
    Editor().LoadRecord(0, true, 2, record);
    EXPECT_EQ(fees->currentText(), "Taxi");
    record.costType = QStringLiteral("交通");
    Editor().LoadRecord(0, true, 2, record);
    EXPECT_EQ(fees->currentText(), "Taxi");
    EXPECT_EQ(Editor().Record().costType, QStringLiteral("交通"));
}

// Mode 1 has neither the fee combo nor the reimbursed amount. In mode 2 the amount shows the
// record's trueAmount with a cap equal to amountTax (113). Typing into amountTax copies both the
// text and the cap.
TEST_F(FieldEditorTest, TheReimbursedAmountFollowsTheAmountWithTaxInReimbursementUseOnly)
{
    InvoiceRecord record = VatRecord();
    record.trueAmount = QStringLiteral("100.00");
    Editor().LoadRecord(0, true, 1, record);
    EXPECT_TRUE(Editor().TrueAmountEdits().isEmpty());
    EXPECT_FALSE(Combo(CDlgBillInputModifyEdit::IDC_COMBO_FEE_TYPE)->isVisible());

    Editor().LoadRecord(0, true, 2, record);
    EXPECT_TRUE(Combo(CDlgBillInputModifyEdit::IDC_COMBO_FEE_TYPE)->isVisible());
    ASSERT_EQ(Editor().TrueAmountEdits().size(), 1);
    auto* trueAmount = qobject_cast<Restrict_Edit*>(Editor().TrueAmountEdits()[0].control.data());
    EXPECT_EQ(trueAmount->text(), "100.00");
    EXPECT_FLOAT_EQ(trueAmount->m_fMax, 113.0f);
    // It takes the slot after the amount with tax (right column): the left column of the next line.
    EXPECT_EQ(trueAmount->geometry().top(), Field("amountTax")->geometry().top() + 30);
    EXPECT_EQ(trueAmount->geometry().left(), Field("invoiceCode")->geometry().left());

    Field<QLineEdit>("amountTax")->setText("88.5");
    EXPECT_EQ(trueAmount->text(), "88.5");
    EXPECT_FLOAT_EQ(trueAmount->m_fMax, 88.5f);

    // Type 101 has no reimbursed amount and hides the fee combo even in mode 2.
    Editor().LoadRecord(0, true, 2, Record(101, {{"amountTax", "5"}}));
    EXPECT_TRUE(Editor().TrueAmountEdits().isEmpty());
    EXPECT_FALSE(Combo(CDlgBillInputModifyEdit::IDC_COMBO_FEE_TYPE)->isVisible());
}

// The memo lists 乙 before 甲, but the edits come out 甲 then 乙. Each label is the memo value plus
// ":", and a key missing from momeInfo gives an empty edit.
TEST_F(FieldEditorTest, CustomFieldsFollowTheMemoInNameOrderWithTheRecordsValues)
{
    g_SystemSetting.invoiceSetups.openMome = 1;
    g_SystemSetting.invoiceSetups.mome = QStringLiteral(R"({"乙":"合同号","甲":"项目"})");
    InvoiceRecord record = VatRecord();
    record.momeInfo = {{QStringLiteral("甲"), QStringLiteral("P-1")}};
    Editor().LoadRecord(0, false, 1, record);
    ASSERT_EQ(Keys(Editor().CustomEdits()), (QStringList{"甲", "乙"}));
    EXPECT_EQ(qobject_cast<QLabel*>(Editor().CustomLabels()[0].control.data())->text(),
              QStringLiteral("项目:"));
    EXPECT_EQ(Editor().CustomEdits()[0].Text(), "P-1");
    EXPECT_EQ(Editor().CustomEdits()[1].Text(), "");
}

TEST_F(FieldEditorTest, EachRowsOwnDeleteButtonRemovesThatRow)
{
    // What remains after deleting row 0, 1 or 2 of VatRecord's three rows, with the rows still
    // joined by "&&".
    const char* const left[] = {"commodityName:b&&commodityName:c", "commodityName:a&&commodityName:c",
                                "commodityName:a&&commodityName:b"};
    for (int r = 0; r < 3; ++r) {
        Editor().LoadRecord(0, true, 1, VatRecord());
        ASSERT_EQ(Editor().DetailRowEdits().size(), 3);
        ClickDelete(QStringLiteral("detailDelete:%1").arg(r));
        EXPECT_EQ(Editor().DetailText(), QString::fromLatin1(left[r])) << r;
        EXPECT_EQ(Editor().DetailRowEdits().size(), 2);
    }
    // Typed text survives the rebuild; the view ends at the end of the detail section.
    auto* cell = Editor().Content()->findChild<QLineEdit*>("detail:0:commodityName");
    cell->setText("typed");
    Field<QLineEdit>("invoiceCode")->setText("0000000000");
    ClickDelete("detailDelete:1");
    EXPECT_EQ(Editor().DetailText(), "commodityName:typed");
    EXPECT_EQ(Field<QLineEdit>("invoiceCode")->text(), "0000000000");
    // With one row left, its delete button is disabled.
    EXPECT_FALSE(Editor().Content()->findChild<QPushButton*>("detailDelete:0")->isEnabled());
}

// Typed "&&" and "&0_0&" stay inside one cell across the rebuild done by adding a row (3 rows + 1
// = 4), and across a delete, in both the inputs and EditedTexts.
TEST_F(FieldEditorTest, TypedSeparatorsNeverSplitARowAndADeleteKeepsEmptyRows)
{
    Editor().LoadRecord(0, true, 1, VatRecord());
    const QString typed = "A&&B&0_0&C&";
    Editor().Content()->findChild<QLineEdit*>("detail:0:commodityName")->setText(typed);
    Button(CDlgBillInputModifyEdit::IDC_BUTTON_ADD_DETAIL)->click();
    ASSERT_EQ(Editor().DetailRowEdits().size(), 4);
    EXPECT_EQ(Editor().Content()->findChild<QLineEdit*>("detail:0:commodityName")->text(), typed);
    EXPECT_EQ(Editor().EditedTexts().detailRows[0][0].second, typed);
    ClickDelete("detailDelete:3");
    ASSERT_EQ(Editor().DetailRowEdits().size(), 3);
    EXPECT_EQ(Editor().EditedTexts().detailRows[0][0].second, typed);

    // "a&&&&c" gives three rows with an empty middle one; after deleting row 0, that empty row is
    // written as nothing before the "&&".
    Editor().LoadRecord(0, true, 1, Record(1, {{"invoiceLists", "commodityName:a&&&&commodityName:c"}}));
    ASSERT_EQ(Editor().DetailRowEdits().size(), 3);
    ClickDelete("detailDelete:0");
    EXPECT_EQ(Editor().DetailRowEdits().size(), 2);
    EXPECT_EQ(Editor().DetailText(), "&&commodityName:c");
}

// Cells are split on "&0_0&" and rows on "&&", and each cell shows everything after its first
// colon, so "time:08:30:15" shows "08:30:15". The cell "remark", which has no colon, shows empty.
TEST_F(FieldEditorTest, DetailCellsShowEverythingAfterTheirFirstColon)
{
    Editor().LoadRecord(
        0, true, 1,
        Record(27, {{"flights", "time:08:30:15&0_0&name:a:b&0_0&remark&0_0&from:PEK&&time:08:30"}}));
    const auto cell = [&](int row, const char* key) {
        return Editor().Content()->findChild<QLineEdit*>(QStringLiteral("detail:%1:%2").arg(row).arg(key));
    };
    EXPECT_EQ(cell(0, "time")->text(), "08:30:15");
    EXPECT_EQ(cell(0, "name")->text(), "a:b");
    EXPECT_EQ(cell(0, "remark")->text(), "");
    EXPECT_EQ(cell(1, "time")->text(), "08:30");
    // Two cells to a line.
    EXPECT_EQ(cell(0, "from")->geometry().top(), cell(0, "remark")->geometry().top());
    EXPECT_GT(cell(0, "remark")->geometry().top(), cell(0, "time")->geometry().top());
    EXPECT_EQ(cell(0, "remark")->geometry().left(), cell(0, "time")->geometry().left());
    EXPECT_EQ(Editor().EditedTexts().detailRows[0][1], (QPair<QString, QString>{"name", "a:b"}));

    // Adding a row writes the existing cells back, so "remark" becomes "remark:". The new row
    // holds every cell empty in definition order: time, from, name, remark.
    Editor().OnBnClickedAddDetail();
    EXPECT_EQ(Editor().DetailText(), "time:08:30:15&0_0&name:a:b&0_0&remark:&0_0&from:PEK&&time:08:30&&"
                                     "time:&0_0&from:&0_0&name:&0_0&remark:");
    EXPECT_EQ(Editor()
                  .Content()
                  ->findChild<QPushButton*>(QString::number(CDlgBillInputModifyEdit::IDC_BUTTON_ADD_DETAIL))
                  ->text(),
              QStringLiteral("添加航程"));
}

// One row plus twelve clicks gives 13 rows, and the add button is then disabled.
TEST_F(FieldEditorTest, ThirteenRowsAreTheMost)
{
    Editor().LoadRecord(0, true, 1, Record(1, {{"invoiceLists", "commodityName:a"}}));
    QPushButton* add = Button(CDlgBillInputModifyEdit::IDC_BUTTON_ADD_DETAIL);
    EXPECT_EQ(add->text(), QStringLiteral("添加明细"));
    for (int rows = 1; rows < 13; ++rows) {
        EXPECT_TRUE(add->isEnabled()) << rows;
        add->click();
    }
    EXPECT_EQ(Editor().DetailRowEdits().size(), 13);
    EXPECT_FALSE(add->isEnabled());
    // The view shows the end of the detail section.
    QScrollBar* bar = Editor().verticalScrollBar();
    // The bar has moved, and the add button's bottom lies inside the visible range.
    EXPECT_GT(bar->value(), 0);
    EXPECT_LE(add->geometry().bottom(), bar->value() + Editor().maximumViewportSize().height());
}

// Changing the type reloads from the record: typed text is lost, the view scrolls to the top, and
// type 20 has no detail rows. Back on VAT, the record's own values return.
TEST_F(FieldEditorTest, ATypeChangeDropsTypedTextAndAFeeChangeKeepsIt)
{
    Editor().LoadRecord(0, true, 2, VatRecord());
    Editor().Content()->findChild<QLineEdit*>("detail:0:commodityName")->setText("typed");
    Field<QLineEdit>("invoiceCode")->setText("typed code");
    Editor().verticalScrollBar()->setValue(Editor().verticalScrollBar()->maximum());

    ChooseType("火车票");
    EXPECT_EQ(Editor().DetailRowEdits().size(), 0);
    EXPECT_EQ(Editor().verticalScrollBar()->value(), 0);
    ChooseType("增值税专用发票");
    EXPECT_EQ(Editor().DetailText(), "commodityName:a&&commodityName:b&&commodityName:c");
    EXPECT_EQ(Field<QLineEdit>("invoiceCode")->text(), "1100182130");

    Field<QLineEdit>("invoiceCode")->setText("typed code");
    Editor().Content()->findChild<QLineEdit*>("detail:0:commodityName")->setText("typed");
    QComboBox* fees = Combo(CDlgBillInputModifyEdit::IDC_COMBO_FEE_TYPE);
    ASSERT_GT(fees->count(), 0);
    // A fee choice only updates Record().costType; the inputs keep what was typed.
    fees->setCurrentIndex(0);
    emit fees->activated(0);
    EXPECT_EQ(Editor().Record().costType, fees->itemText(0));
    EXPECT_EQ(Field<QLineEdit>("invoiceCode")->text(), "typed code");
    EXPECT_EQ(Editor().Content()->findChild<QLineEdit*>("detail:0:commodityName")->text(), "typed");
}

// Legs show only when the first LoadRecord argument is 1 and the fee type is 异地交通费. The invalid
// leave date shows 2023-01-01, the record's date; the invalid arrive date shows 1990-01-01; a
// single leg cannot be deleted.
TEST_F(FieldEditorTest, TravelLegsShowWithTheSwitchAndTheRemoteTravelFee)
{
    InvoiceRecord record = Record(20, {{"date", "2023-01-01"}});
    record.costType = QStringLiteral("异地交通费");
    AllopatryLeg leg;
    leg.leaveDate = QStringLiteral("2023-00-00");
    leg.arriveDate = QStringLiteral("abc");
    leg.from = QStringLiteral("北京");
    record.allopatry = {leg};
    const auto legInput = [&](int row, const char* key) {
        return Editor().Content()->findChild<QWidget*>(QStringLiteral("leg:%1:%2").arg(row).arg(key));
    };

    Editor().LoadRecord(0, true, 2, record);
    EXPECT_TRUE(Editor().LegRowEdits().isEmpty());
    EXPECT_FALSE(Button(CDlgBillInputModifyEdit::IDC_BUTTON_ADD_TRIP)->isVisible());
    record.costType = QStringLiteral("交通费");
    Editor().LoadRecord(1, true, 2, record);
    EXPECT_TRUE(Editor().LegRowEdits().isEmpty());

    record.costType = QStringLiteral("异地交通费");
    Editor().LoadRecord(1, true, 2, record);
    ASSERT_EQ(Editor().LegRowEdits().size(), 1);
    EXPECT_EQ(qobject_cast<CDateTimeCtrlEX*>(legInput(0, "leaveDate"))->Text(), "2023-01-01");
    EXPECT_EQ(qobject_cast<CDateTimeCtrlEX*>(legInput(0, "arriveDate"))->Text(), "1990-01-01");
    EXPECT_FALSE(Editor().Content()->findChild<QPushButton*>("legDelete:0")->isEnabled());

    QPushButton* add = Button(CDlgBillInputModifyEdit::IDC_BUTTON_ADD_TRIP);
    EXPECT_TRUE(add->isVisible());
    qobject_cast<QLineEdit*>(legInput(0, "vehicle"))->setText("高铁");
    // Seven clicks take one leg to eight, the most, and the add button is then disabled with the
    // view scrolled fully down.
    for (int legs = 1; legs < 8; ++legs)
        add->click();
    EXPECT_EQ(Editor().LegRowEdits().size(), 8);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(Editor().verticalScrollBar()->value(), Editor().verticalScrollBar()->maximum());

    qobject_cast<QLineEdit*>(legInput(7, "to"))->setText("上海");
    const QList<AllopatryLeg> legs = Editor().CollectedLegs();
    ASSERT_EQ(legs.size(), 8);
    EXPECT_EQ(legs[0].leaveDate, "2023-01-01");
    EXPECT_EQ(legs[0].from, QStringLiteral("北京"));
    EXPECT_EQ(legs[0].vehicle, QStringLiteral("高铁"));
    EXPECT_EQ(legs[7].to, QStringLiteral("上海"));
    // The new legs' dates were never set, and they are collected as empty text.
    EXPECT_EQ(legs[7].leaveDate, "") << "an empty leg date stays blank";

    // Deleting the first leg leaves seven, and the typed destination moves to the last index, 6.
    ClickDelete("legDelete:0");
    ASSERT_EQ(Editor().CollectedLegs().size(), 7);
    EXPECT_EQ(Editor().CollectedLegs()[6].to, QStringLiteral("上海"));
}

// Ctrl+S, Ctrl+Return, PageDown and Esc each reach the host as a pair, with 0 when no modifier is
// held. A plain Return forwards nothing, and the host stays open.
TEST_F(FieldEditorTest, ShortcutsGoToTheOwnerAndEscOrEnterCloseNothing)
{
    Editor().LoadRecord(0, true, 1, VatRecord());
    QLineEdit* input = Field<QLineEdit>("invoiceCode");
    input->setFocus();
    QTest::keyClick(input, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_PageDown);
    QTest::keyClick(input, Qt::Key_Escape);
    QTest::keyClick(input, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.shortcuts,
              (QList<QPair<qintptr, qintptr>>{
                  {VK_CONTROL, VK_KEY_S}, {VK_CONTROL, VK_RETURN}, {0, VK_NEXT}, {0, VK_ESCAPE}}));
    EXPECT_TRUE(host.isVisible());

    // An input keeps its own editing keys.
    input->setText("1234");
    input->setCursorPosition(4);
    QTest::keyClick(input, Qt::Key_Left);
    EXPECT_EQ(input->cursorPosition(), 3);
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(input->selectedText(), "1234");
}

// Thirteen rows give the bar a range. One wheel notch down (delta −120) moves it 10, a page step 5
// and a single step 1.
TEST_F(FieldEditorTest, WheelAndTroughScrollInSmallSteps)
{
    Editor().LoadRecord(0, true, 1, Record(1, {{"invoiceLists", "commodityName:a"}}));
    for (int rows = 1; rows < 13; ++rows)
        Editor().OnBnClickedAddDetail();
    QScrollBar* bar = Editor().verticalScrollBar();
    bar->setValue(50);
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Editor().viewport(), &down);
    EXPECT_EQ(bar->value(), 60);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 65);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(bar->value(), 64);
}

TEST_F(FieldEditorTest, TheShippedVatFormLaysOutWithoutOverlaps)
{
    // The real field definitions of the program, as the document loads them.
    ASSERT_TRUE(
        QFile::copy(QV_SOURCE_DIR "/res/beside/InvoiceField.xml", GetAppDataDir() + "/InvoiceField.xml"));
    QString version;
    QList<InvoiceTypeFields> types;
    // Fills the version and the type table from the copied XML; each type's fields are then sorted
    // stably by CompareImperSort, so fields with equal sort values keep their file order.
    LoadInvoiceFieldXml(version, types);
    for (InvoiceTypeFields& type : types)
        std::stable_sort(type.vecFields.begin(), type.vecFields.end(), CompareImperSort);
    g_SystemSetting.vecInvoiceType = types;
    g_SystemSetting.invoiceSetups.openMome = 1;
    g_SystemSetting.invoiceSetups.mome = QStringLiteral(R"({"mome1":"项目编号","mome2":"合同号"})");

    InvoiceRecord record = VatRecord();
    InvoiceFieldItem purchaser;
    purchaser.CloudName = QStringLiteral("purchaserName");
    purchaser.value = QStringLiteral("北京某某科技有限公司");
    record.fields.append(purchaser);
    record.costType = QStringLiteral("交通费");
    // Locked, mode 2, with two memo fields and a long purchaser name, so the pane holds more than
    // 40 visible direct children.
    Editor().LoadRecord(0, false, 2, record);
    QList<QWidget*> shown;
    for (QWidget* child : Editor().Content()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !qobject_cast<QGroupBox*>(child))
            shown.append(child);
    ASSERT_GT(shown.size(), 40);
    // Every pair of visible direct children except group boxes is compared; a failure names both
    // widgets.
    for (qsizetype i = 0; i < shown.size(); ++i)
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " / " << shown[j]->objectName().toStdString();
    // Detail names show whole ("货物或应税劳务名称" among them).
    ASSERT_FALSE(Editor().DetailRowCtrls().isEmpty());
    // A detail label whose text equals its tooltip shows its name in full.
    for (const KeyedControl& entry : Editor().DetailRowCtrls()[0]) {
        if (auto* label = qobject_cast<QLabel*>(entry.control.data())) {
            EXPECT_EQ(label->text(), label->toolTip()) << entry.key.toStdString();
        }
    }
    // For a look by eye: QV_KEEP_SANDBOX=1 keeps this picture.
    EXPECT_TRUE(host.grab().save(qvtest::MakeTempFolder("shot") + "/field-editor.png"));
}
