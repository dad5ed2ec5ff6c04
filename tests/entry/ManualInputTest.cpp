#include "EntryTestSupport.h"
#include "support/Sandbox.h"

#include "cloud/ForcedLogout.h"
#include "core/JsonAccess.h"
#include "entry/manual/CDlgBillInputManualInput.h"
#include "entry/manual/ManualEntryChecks.h"
#include "shell/IManualEntryOwner.h"
#include "shell/WindowMessages.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CGdipButton.h"
#include "standin/paths/StandinReimbStore.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using namespace entrytest;

namespace {

// Records what the dialog asks of its opener, in order.
class FakeOwner : public IManualEntryOwner {
public:
    // Its address is what OwnerView hands out, so a test can check a context's view pointer
    // against it.
    QWidget view;
    QStringList calls;
    // Each context passed to StartInputJob, kept by value so its elements can still be checked
    // after the dialog has moved on.
    QList<CaptureThreadContext> contexts;

    QWidget* OwnerView() override { return &view; }
    void RaiseInputJobCount() override { calls.append("raise"); }
    void StartInputJob(CaptureThreadContext context) override
    {
        calls.append("start");
        contexts.append(context);
    }
    void ClearRecordList() override { calls.append("clearRecords"); }
    void ClearFiltersAndReload() override { calls.append("reload"); }
    void SetRefreshTimer(int milliseconds) override
    {
        calls.append(QStringLiteral("timer:%1").arg(milliseconds));
    }
    int FormId() const override { return 77; }
};

// The main window: counts the restart requests that reach it.
class MainWindow : public QWidget {
public:
    int restarts = 0;

protected:
    // Returning true marks the restart event as handled, so it skips QWidget's default handling;
    // each one bumps the count the forced-logout test reads.
    bool event(QEvent* e) override
    {
        if (e->type() == WM_RESTART_APP) {
            ++restarts;
            return true;
        }
        return QWidget::event(e);
    }
};

void UseManualTypes()
{
    // Type takes a name, the numeric id that is posted as invoiceType (1, 10, 20, 23, 25) and its
    // field list. The tests show that a field with a nonzero third argument gets a required mark,
    // that the invoiceType field gets no input of its own, and that a field whose fourth argument
    // is 0 gets no input at all.
    UseTypes({Type("增值税专用发票", 1,
                   {Def("发票类型", "invoiceType"), Def("发票代码", "invoiceCode", 1),
                    Def("发票号码", "invoiceNumber", 2), Def("开票日期", "billingDate", 3),
                    Def("合计金额", "totalAmount", 4),
                    // Shown but not required: left empty, it must not wipe the typed amount.
                    Def("价税合计", "amountTax")}),
              Type("增值税电子普通发票", 10,
                   {Def("发票代码", "invoiceCode", 1), Def("发票号码", "invoiceNumber", 2),
                    Def("开票时间", "billingDate", 3), Def("校验码", "checkCode", 4)}),
              Type("火车票", 20,
                   {Def("发票类型", "invoiceType"), Def("开票日期", "billingDate"),
                    Def("票面金额", "amountTax", 1), Def("备注", "remarks"), Def("隐藏", "hidden", 0, 0),
                    Def("车次", "trainNumber")}),
              Type("定额发票", 23, {Def("发票类型", "invoiceType"), Def("隐藏", "hidden", 0, 0)}),
              Type("出租车发票", 25, {Def("发票号码", "invoiceNumber", 1), Def("里程", "mileage")})});
}

class ManualInputTest : public EntryTest {
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        UseManualTypes();
    }

    // Created lazily with mainWindow as parent; the mode passed on later calls is ignored, which
    // is why the element-path test resets dialog before each mode.
    CDlgBillInputManualInput& Dialog(int mode = 1)
    {
        if (!dialog) {
            dialog = std::make_unique<CDlgBillInputManualInput>(&mainWindow);
            dialog->SetOwner(&owner);
            dialog->SetOpenMode(mode);
        }
        return *dialog;
    }
    void ChooseType(const char* name)
    {
        auto* combo =
            Dialog().findChild<QComboBox*>(QString::number(CDlgBillInputManualInput::IDC_COMBO_TYPE));
        // QComboBox emits activated only on user interaction, not on setCurrentIndex, so the
        // signal is emitted by hand to make the dialog lay out the new type's fields.
        combo->setCurrentIndex(combo->findText(QString::fromUtf8(name)));
        emit combo->activated(combo->currentIndex());
    }
    QLineEdit* Input(const char* key)
    {
        // Inputs are named after their field key; a null result means the chosen type lays out no
        // input for that key.
        return Dialog().findChild<QLineEdit*>(QStringLiteral("input:") + QString::fromLatin1(key));
    }
    void Enter(const char* key, const QString& text) { Input(key)->setText(text); }
    CGdipButton* Button(int id) { return Dialog().findChild<CGdipButton*>(QString::number(id)); }
    // Parses the val field of the latest request on path as JSON; if there is no such request, or
    // its text does not parse, the expectation fails and a null value is returned.
    Json::Value SentVal(const std::string& path)
    {
        Json::Value val;
        const auto request = Recorder().Last(path);
        EXPECT_TRUE(request && JsonParseString(request->Field("val"), val));
        return val;
    }

    MainWindow mainWindow;
    FakeOwner owner;
    std::unique_ptr<CDlgBillInputManualInput> dialog;
};

} // namespace

TEST(ManualEntryChecks, PatternsMatchTheWholeText)
{
    // Codes must be exactly 10 or 12 digits: 11 and 15 digits, a letter at either end and the
    // empty string are all refused.
    EXPECT_TRUE(IsInvoiceCode("1234567890"));
    EXPECT_TRUE(IsInvoiceCode("123456789012"));
    for (const char* refused : {"12345678901", "123456789012345", "1234567890x", "x123456789012", ""})
        EXPECT_FALSE(IsInvoiceCode(QString::fromLatin1(refused))) << refused;
    EXPECT_TRUE(IsInvoiceNumber("12345678"));
    EXPECT_FALSE(IsInvoiceNumber("1234567"));
    // Dates need the dashed form with a two-digit month and day, so 20250101 and 2025-1-01 fail.
    EXPECT_TRUE(IsBillingDate("2025-01-01"));
    EXPECT_FALSE(IsBillingDate("20250101"));
    EXPECT_FALSE(IsBillingDate("2025-1-01"));
    // Check codes run from 6 to 20 digits; 5 and 21 fail.
    EXPECT_TRUE(IsCheckCode("123456"));
    EXPECT_TRUE(IsCheckCode(QString(20, u'9')));
    EXPECT_FALSE(IsCheckCode(QString(21, u'9')));
    EXPECT_FALSE(IsCheckCode("12345"));
}

TEST_F(ManualInputTest, LaysOutTheShownFieldsOfTheChosenTypeWithRequiredMarks)
{
    // Before any choice the first type is laid out: its invoiceCode holds the first input id,
    // billingDate is a date control, and its four fields with an order carry marks.
    Dialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("手动录入"));
    EXPECT_FALSE(Dialog().findChild<QWidget*>("input:invoiceType"));
    EXPECT_TRUE(Dialog().findChild<CDateTimeCtrlEX*>("input:billingDate"));
    EXPECT_EQ(Input("invoiceCode")->property("ctrlId").toInt(), CDlgBillInputManualInput::kFirstInputId);
    EXPECT_EQ(Dialog().findChildren<QLabel*>(QRegularExpression("^mark:")).size(), 4);

    // The train type drops the code input and the hidden field, keeps the optional remarks, and
    // the OK button moves below its last field.
    ChooseType("火车票");
    EXPECT_FALSE(Input("invoiceCode"));
    EXPECT_FALSE(Dialog().findChild<QWidget*>("input:hidden"));
    EXPECT_TRUE(Input("remarks"));
    // Only the field with an order of its own is required here.
    EXPECT_EQ(Dialog().findChildren<QLabel*>(QRegularExpression("^mark:")).size(), 1);
    EXPECT_GT(Button(CDlgBillInputManualInput::IDC_BUTTON_OK)->geometry().top(),
              Input("trainNumber")->geometry().bottom());
}

TEST_F(ManualInputTest, TypingEnablesOkAndClearAndClearingDisablesThem)
{
    CGdipButton* ok = Button(CDlgBillInputManualInput::IDC_BUTTON_OK);
    CGdipButton* clear = Button(CDlgBillInputManualInput::IDC_BUTTON_CLEAR);
    // The button keeps a disabled flag of its own besides Qt's enabled state, and both have to
    // agree.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(ok->m_bDisabled);
    // A single character in any input is enough to enable both buttons.
    Enter("invoiceNumber", "1");
    EXPECT_TRUE(ok->isEnabled() && clear->isEnabled());
    EXPECT_FALSE(ok->m_bDisabled);
    clear->click();
    EXPECT_EQ(Input("invoiceNumber")->text(), "");
    EXPECT_FALSE(ok->isEnabled() || clear->isEnabled());
}

TEST_F(ManualInputTest, RefusalsNameTheFaultAndKeepTheInputs)
{
    const struct {
        const char* type;
        const char* code;
        const char* number;
        const char* date; // only for the type whose date is an edit box
        const char* last; // amount or check code
        const char* message;
    } cases[] = {
        {"增值税专用发票", "12345678901", "12345678", nullptr, "100", "发票代码为10或12位数字组成！"},
        {"增值税专用发票", "123456789012345", "12345678", nullptr, "100", "发票代码为10或12位数字组成！"},
        {"增值税专用发票", "", "12345678", nullptr, "100", "发票代码不能为空！"},
        {"增值税专用发票", "1234567890", "1234567", nullptr, "100", "发票号码为8位数字组成！"},
        {"增值税专用发票", "1234567890", "12345678", nullptr, "", "金额不能为空！"},
        {"增值税电子普通发票", "1234567890", "12345678", "20250101", "123456", "开票日期为'年-月-日'结构！"},
        {"增值税电子普通发票", "1234567890", "12345678", "2025-01-01", "12345", "校验码为6-20位数字！"},
    };
    // The same dialog is reused across cases; each refusal must show its message and leave the
    // typed number in place.
    for (const auto& c : cases) {
        ChooseType(c.type);
        Enter("invoiceCode", QString::fromUtf8(c.code));
        Enter("invoiceNumber", QString::fromUtf8(c.number));
        if (c.date)
            Enter("billingDate", QString::fromUtf8(c.date));
        // Cases with a date use the electronic type, whose last input is the check code; the
        // others end with the total amount.
        Enter(c.date ? "checkCode" : "totalAmount", QString::fromUtf8(c.last));
        Dialog().OnBnClickedOk();
        EXPECT_EQ(boxes->Last(), QString::fromUtf8(c.message)) << c.code << " " << c.number;
        EXPECT_EQ(Input("invoiceNumber")->text(), QString::fromUtf8(c.number));
    }
    // No refusal reaches the owner, so nothing is started or reloaded.
    EXPECT_TRUE(owner.calls.isEmpty());
}

TEST_F(ManualInputTest, TheElementPathHandsTheOwnerOneContextOfItsOwn)
{
    // Both open modes hand over exactly one context built from the typed elements; mode 1 then
    // clears and reloads the list with a 3000 ms timer, while mode 2 only sets a 2000 ms timer.
    for (int mode : {1, 2}) {
        // Recreated for each mode, because Dialog applies its mode only when it builds the dialog.
        dialog.reset();
        owner.calls.clear();
        owner.contexts.clear();
        Dialog(mode);
        Enter("invoiceCode", "1234567890");
        Enter("invoiceNumber", "12345678");
        Enter("totalAmount", "100.00");
        // The date control yields billingDate as yyyy-MM-dd, hence 2025-03-04 in the element.
        Dialog().findChild<CDateTimeCtrlEX*>("input:billingDate")->SetTime(QDate(2025, 3, 4));
        Dialog().OnBnClickedOk();

        EXPECT_TRUE(boxes->Texts().isEmpty()) << boxes->Last().toStdString();
        const QStringList expected =
            mode == 1 ? QStringList{"raise", "start", "clearRecords", "reload", "timer:3000"}
                      : QStringList{"raise", "start", "timer:2000"};
        EXPECT_EQ(owner.calls, expected);
        ASSERT_EQ(owner.contexts.size(), 1);
        const CaptureThreadContext& context = owner.contexts[0];
        EXPECT_EQ(context.m_nReserved1, 1);
        EXPECT_EQ(context.m_nInputWay, 4);
        EXPECT_EQ(context.m_pView, &owner.view);
        ASSERT_EQ(context.m_vecElements.size(), 1);
        const InvoiceElementInfo& element = context.m_vecElements[0];
        EXPECT_EQ(element.invoiceCode, "1234567890");
        EXPECT_EQ(element.invoiceNumber, "12345678");
        EXPECT_EQ(element.billingDate, "2025-03-04");
        EXPECT_EQ(element.amount, "100.00");
        // A successful hand-over empties the inputs and disables OK again.
        EXPECT_EQ(Input("invoiceCode")->text(), "");
        EXPECT_FALSE(Button(CDlgBillInputManualInput::IDC_BUTTON_OK)->isEnabled());
    }
}

TEST_F(ManualInputTest, TheTextPathSendsTheFieldsInDefinitionOrder)
{
    ChooseType("火车票");
    Dialog().findChild<CDateTimeCtrlEX*>("input:billingDate")->SetTime(QDate(2025, 3, 4));
    Enter("amountTax", "48.50");
    Enter("remarks", QStringLiteral("他说\"走\"\\\n再见"));
    Enter("trainNumber", "G1");
    Dialog().OnBnClickedOk();

    EXPECT_TRUE(boxes->Texts().isEmpty()) << boxes->Last().toStdString();
    const auto request = Recorder().Last("/invoicepur/otherInvoicePur");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Field("invId"), "0");
    EXPECT_EQ(request->Field("collectionType"), "4");
    EXPECT_EQ(request->Field("invoiceType"), "20");
    EXPECT_EQ(request->Field("billingDate"), "2025-03-04");
    EXPECT_EQ(request->Field("amountTax"), "48.50");
    // val keeps the definition order of the fields, starting with the type id, then billingDate
    // and amountTax.
    EXPECT_TRUE(
        QString::fromStdString(request->Field("val"))
            .startsWith(QStringLiteral(R"({"invoiceType":"20","billingDate":"2025-03-04","amountTax":)")));
    const Json::Value val = SentVal("/invoicepur/otherInvoicePur");
    // Quotes, a backslash and a newline in the remarks survive the JSON encoding unchanged.
    EXPECT_EQ(val["remarks"].asString(), std::string("他说\"走\"\\\n再见"));
    // Five members: the type id and the four laid-out fields; the hidden field is not sent.
    EXPECT_EQ(val.getMemberNames().size(), 5u);
    // The text path skips raise and start and only reloads with a 3000 ms timer.
    EXPECT_EQ(owner.calls, (QStringList{"reload", "timer:3000"}));
    EXPECT_EQ(Input("remarks")->text(), "");
}

TEST_F(ManualInputTest, TheTextPathOfAReimbursementFormSendsTheFormAndTheAmountTwice)
{
    {
        // The signed-in user's open form 77: the stand-in files the invoice on it.
        StandinReimbStore& store = ReimbStore(State());
        std::lock_guard lock(store.mutex);
        StandinForm form;
        form.creatorUid = g_CurUser.uid;
        form.head["bid"] = 77;
        form.head["uid"] = g_CurUser.uid;
        form.SetState(kFormNotSubmitted);
        store.forms[77] = form;
    }
    Dialog(2);
    ChooseType("出租车发票");
    Enter("invoiceNumber", "87654321");
    Enter("mileage", "12");
    Dialog().OnBnClickedOk();
    const auto request = Recorder().Last("/invoicereim/otherInvoiceReimb");
    ASSERT_TRUE(request);
    // The bid is the owner's FormId; amountTax and trueAmount are both 0 because the taxi type has
    // no amount field, and val holds only the type id and the typed fields.
    EXPECT_EQ(request->Field("bid"), "77");
    EXPECT_EQ(request->Field("amountTax"), "0");
    EXPECT_EQ(request->Field("trueAmount"), "0");
    EXPECT_EQ(request->Field("cause"), "");
    EXPECT_EQ(request->Field("val"), R"({"invoiceType":"25","invoiceNumber":"87654321","mileage":"12"})");
    // In mode 2 the text path only sets the 2000 ms timer.
    EXPECT_EQ(owner.calls, (QStringList{"timer:2000"}));
}

TEST_F(ManualInputTest, ATypeWithoutShownFieldsSendsOnlyItsType)
{
    ChooseType("定额发票");
    // With no required field there is nothing to refuse, so val carries only the type id.
    Dialog().OnBnClickedOk();
    const auto request = Recorder().Last("/invoicepur/otherInvoicePur");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Field("val"), R"({"invoiceType":"23"})");
}

TEST_F(ManualInputTest, ARefusedTextPathKeepsTheInputs)
{
    ChooseType("出租车发票");
    Enter("mileage", "12");
    // The empty required invoice number refuses the entry before any format check runs.
    Dialog().OnBnClickedOk();
    EXPECT_EQ(boxes->Last(), QStringLiteral("带 * 为必填项, 请确保必填项填写完整! "));
    Enter("invoiceNumber", "123");
    Dialog().OnBnClickedOk();
    EXPECT_EQ(boxes->Last(), QStringLiteral("发票号码为8位数字组成！"));
    // Neither refusal posts anything.
    EXPECT_EQ(Recorder().Count("/invoicepur/otherInvoicePur"), 0u);

    Enter("invoiceNumber", "12345678");
    // The scripted failure reply makes the dialog show the service's own message, keep the inputs
    // and leave the owner untouched.
    Standin().Script().Add("/invoicepur/otherInvoicePur", {10001, "录入失败", Json::Value(), 1});
    Dialog().OnBnClickedOk();
    EXPECT_EQ(boxes->Last(), QStringLiteral("录入失败"));
    EXPECT_EQ(Input("mileage")->text(), "12");
    EXPECT_TRUE(owner.calls.isEmpty());
}

TEST_F(ManualInputTest, AForcedLogoutAfterTheRequestRestartsTheProgram)
{
    ChooseType("出租车发票");
    Enter("invoiceNumber", "12345678");
    // The scripted reply is one the program treats as a forced logout: the dialog shows the expiry
    // message and the main window receives exactly one restart request, while the typed inputs
    // stay.
    Standin().Script().Add("/invoicepur/otherInvoicePur", {-90017, "登录已过期", Json::Value(), 1});
    Dialog().OnBnClickedOk();
    EXPECT_EQ(boxes->Last(), QStringLiteral("账号已登录过期，请重新登录"));
    EXPECT_EQ(mainWindow.restarts, 1);
    EXPECT_EQ(Input("invoiceNumber")->text(), "12345678");
}

TEST_F(ManualInputTest, TheFormFitsItsDialogWithoutOverlaps)
{
    Dialog().show();
    QList<QWidget*> shown;
    // Only visible direct children count, and at least 14 of them must be laid out.
    for (QWidget* child : Dialog().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            shown.append(child);
    ASSERT_GE(shown.size(), 14);
    // Each child must lie wholly inside the dialog, and every pair is compared once for overlap.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(Dialog().rect().contains(shown[i]->geometry())) << shown[i]->objectName().toStdString();
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " / " << shown[j]->objectName().toStdString();
    }
    // For a look by eye: QV_KEEP_SANDBOX=1 keeps this picture.
    EXPECT_TRUE(Dialog().grab().save(qvtest::MakeTempFolder("shot") + "/manual-entry.png"));
}
