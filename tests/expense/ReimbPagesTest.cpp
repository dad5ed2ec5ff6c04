#include "ExpenseSectionSupport.h"

#include "cloud/CHttpsCommon.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "expense/pages/CPageBillinputReimDetail.h"
#include "expense/pages/CPageBillinputReimMain.h"
#include "shell/controls/OffUiCall.h"
#include "standin/StandinRequest.h"
#include "standin/paths/StandinOrgSettings.h"
#include "standin/paths/StandinReimbStore.h"
#include "support/UiThreadTransfers.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <future>
#include <optional>

namespace {

// A travel form of the signed-in finance clerk with one three-day leg, shown on a form page
// whose host reloads the form from the stand-in after every save.
class ReimbPagesTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        g_CurUser = SignInAs(kFinance);
        g_SystemSetting.invoiceSetups.payeeSwitch = 1;
        PublishSystemSetting();
        int bid = 0;
        // CreateBill runs on the test thread before the UI-thread check below is armed.
        ASSERT_EQ(CHttpsCommon::CreateBill(g_CurUser.uid, g_CurUser.name, g_CurUser.orgId,
                                           g_CurUser.department, 3, g_CurUser.name,
                                           QStringLiteral("出差北京"), ReimbTravelForm,
                                           QStringLiteral("2024"), QStringLiteral("6"), bid),
                  0);
        m_bid = bid;
        StandinReimbStore& store = ReimbStore(State());
        std::lock_guard lock(store.mutex);
        Json::Value row;
        row["invoiceType"]["value"] = 20;
        row["costType"] = "异地交通费";
        row["trueAmount"] = "553.00";
        row["allopatry"] = R"([{"invId":1,"leaveDate":"2024-05-01","from":"上海","arriveDate":"2024-05-03",)"
                           R"("to":"北京","vehicle":"火车","invCount":1,"amount":553}])";
        store.forms[bid].invoices.push_back(store.NewInvoice(row));
        // Armed only now, so that from here on a service transfer made on the UI thread fails the
        // test; setup's own call above is exempt.
        m_uiThreadCheck.emplace();
    }
    void TearDown() override
    {
        // Pending off-UI calls finish while the check is still armed, before it is dropped and the
        // globals are reset.
        WaitForOffUiCalls();
        m_uiThreadCheck.reset();
        g_CurUser = UserInfo();
        g_SystemSetting = SystemSettingInfo();
        PublishSystemSetting();
        StandinTest::TearDown();
    }

    // The form as the service has it now, read on another thread.
    ReimbBillRecord LoadForm()
    {
        // get() blocks until the read ends, yet the transfers themselves run off this thread, so
        // the UI-thread check does not trip.
        return std::async(std::launch::async, [this] { return ReadForm(); }).get();
    }
    ReimbBillRecord ReadForm()
    {
        QList<ReimbBillRecord> forms;
        EXPECT_EQ(CHttpsCommon::GetMyBill(g_CurUser.uid, QStringLiteral("2024"), QStringLiteral("6"), forms),
                  0);
        EXPECT_EQ(forms.size(), 1);
        ReimbBillRecord form = forms.value(0);
        QList<InvoiceRecord> rows;
        // GetReim fills form.invoices; the rows list is not used.
        EXPECT_EQ(CHttpsCommon::GetReim(m_bid, rows, form.invoices), 0);
        return form;
    }
    void Show(CPageBillinputReimMain& page)
    {
        page.resize(720, 900);
        // After each save the page reloads from the service, so later checks see the stored
        // values.
        page.SetRefreshForm([this, &page] { page.SetData(LoadForm()); });
        page.SetData(LoadForm());
    }
    // Types text into a cell and leaves it.
    void Edit(CPageBillinputReimMain& page, const QString& cell, const QString& text)
    {
        const auto found = page.EditableCells().find(cell);
        ASSERT_NE(found, page.EditableCells().end()) << cell.toStdString();
        // A click at the cell's centre opens the editor; a click on its edge does not (see
        // CellsOpenOnlyStrictlyInside).
        QTest::mouseClick(page.viewport(), Qt::LeftButton, {}, found->second.toQRect().center());
        ASSERT_EQ(page.CurrentCell(), cell);
        page.CellEditor()->setText(text);
        // Leaving the editor is what commits the text and sends the update.
        page.OnEnKillfocusCellEdit();
    }
    std::string Sent(const char* key) { return Recorder().Last("/invoicereim/updateSubsidy")->Field(key); }

    int m_bid = 0;
    std::optional<qvtest::FailUiThreadTransfers> m_uiThreadCheck;
};

// Without a quota the rate is 50 a day: 5 days give 250.00, and the total is 553.00 + 250.00 =
// 803.00.
TEST_F(ReimbPagesTest, SubsidyDaysSetByHandAreSavedAndSurviveTheReload)
{
    CPageBillinputReimMain page;
    Show(page);
    // The single leg (2024-05-01 to 05-03) opens the form at 3.0 subsidy days.
    EXPECT_FLOAT_EQ(page.GetBillRecord().billInfo.subsidy.days, 3.0f);
    EXPECT_EQ(page.GetBillRecord().billInfo.allopatry.size(), 1);

    Edit(page, QStringLiteral("days"), QStringLiteral("5"));
    EXPECT_EQ(Sent("billInfo"), R"({"subsidy":{"days":5.0,"amount":250.00,"invCount":0,"invAmount":0.00}})");
    const ReimbBillRecord shown = page.GetBillRecord();
    EXPECT_FLOAT_EQ(shown.billInfo.subsidy.days, 5.0f);
    EXPECT_FLOAT_EQ(shown.billInfo.subsidy.amount, 250.0f);
    EXPECT_TRUE(page.Drawing().Texts().contains(QStringLiteral("5.0")));
    EXPECT_TRUE(page.Drawing().Texts().contains(QStringLiteral("250.00")));
    EXPECT_EQ(shown.totalAcount, QStringLiteral("803.00"));
}

TEST_F(ReimbPagesTest, TheClaimantsRateArrivesOffTheUiThreadAndPricesTheDays)
{
    {
        StandinOrgSettings& settings = OrgSettings(State(), g_CurUser.orgId);
        std::lock_guard lock(settings.mutex);
        // Gives the claimant a rate of 100 a day, which reaches the page only through the two user
        // calls held below.
        settings.quotas[g_CurUser.uid] = R"({"差旅补贴/天":"100"})";
    }
    CPageBillinputReimMain page;
    page.resize(720, 900);
    page.SetRefreshForm([this, &page] { page.SetData(LoadForm()); });
    const ReimbBillRecord form = LoadForm();
    // While each call is held the UI keeps running and still prices 3 days at the default 50,
    // giving 150.
    ExpectEachHeldWhileUiRuns(
        Standin(), {"/users/getOrganizations", "/users/getUserInfo"}, [&] { page.SetData(form); },
        [&](const std::string&) { EXPECT_FLOAT_EQ(page.GetBillRecord().billInfo.subsidy.amount, 150.0f); });
    // Once the rate has arrived, 3 days cost 3 × 100 = 300.
    EXPECT_FLOAT_EQ(page.GetBillRecord().billInfo.subsidy.amount, 300.0f);
    EXPECT_TRUE(page.Drawing().Texts().contains(QStringLiteral("300.00")));

    ExpectEachHeldWhileUiRuns(Standin(), {"/invoicereim/updateSubsidy"},
                              [&] { Edit(page, QStringLiteral("days"), QStringLiteral("5")); });
    // Five days at 100 give 500.00, sent while the UI stayed responsive during the held save.
    EXPECT_EQ(Sent("billInfo"), R"({"subsidy":{"days":5.0,"amount":500.00,"invCount":0,"invAmount":0.00}})");
    EXPECT_FLOAT_EQ(page.GetBillRecord().billInfo.subsidy.amount, 500.0f);
}

TEST_F(ReimbPagesTest, BankCellSendsItsFirstTwoPiecesAndAFailureShowsTheServicesValues)
{
    CPageBillinputReimMain page;
    Show(page);
    // From "1,2,3" only the first two comma pieces are sent, as bank and account number.
    Edit(page, QStringLiteral("开户银行及账号"), QStringLiteral("1,2,3"));
    EXPECT_EQ(Sent("openingBank"), "1");
    EXPECT_EQ(Sent("accountNo"), "2");
    EXPECT_EQ(page.GetBillRecord().openingBank, QStringLiteral("1"));

    // A real message box takes the focus from the cell editor while it shows.
    int boxes = 0;
    SetMessageBoxHook([&](const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) {
        ++boxes;
        QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        // Mimics a real message box taking the focus, which makes the editor's kill-focus handler
        // run a second time.
        QCoreApplication::sendEvent(page.CellEditor(), &focusOut);
        return int(QMessageBox::Ok);
    });
    StandinFault fault;
    fault.kind = StandinFault::Kind::Status;
    // A status fault makes every updateSubsidy call fail until Clear.
    Standin().Faults().Set("/invoicereim/updateSubsidy", fault);
    const size_t sent = Recorder().Count("/invoicereim/updateSubsidy");
    Edit(page, QStringLiteral("其他信息"), QStringLiteral("改不了"));
    Standin().Faults().Clear();
    SetMessageBoxHook({});
    // One box and one more request show that the second focus-out neither re-sent the edit nor
    // raised another box.
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Recorder().Count("/invoicereim/updateSubsidy"), sent + 1);
    // After the failure the page shows the service's values: no other info, and the account number
    // from the earlier save.
    EXPECT_EQ(page.GetBillRecord().otherInfo, QString());
    EXPECT_EQ(page.GetBillRecord().accountNo, QStringLiteral("2"));
}

TEST_F(ReimbPagesTest, CellsOpenOnlyStrictlyInsideAndTheyAreHighlighted)
{
    CPageBillinputReimMain page;
    Show(page);
    const GdiRect days = page.EditableCells().at(QStringLiteral("days"));
    // A point 3 pixels down on the cell's left border lies on the edge, so no cell opens.
    QTest::mouseClick(page.viewport(), Qt::LeftButton, {}, QPoint(days.left, days.top + 3));
    EXPECT_TRUE(page.CurrentCell().isEmpty());
    QTest::mouseClick(page.viewport(), Qt::LeftButton, {}, days.toQRect().center());
    EXPECT_EQ(page.CurrentCell(), QStringLiteral("days"));
    // The editor opens holding the day count in the form shown on the page, "3.0".
    EXPECT_EQ(page.CellEditor()->text(), QStringLiteral("3.0"));

    const QImage image = page.viewport()->grab().toImage();
    for (const auto& [name, box] : page.EditableCells()) {
        if (name == QLatin1String("days"))
            continue; // the editor covers it
        const QPoint inside(box.left + 2, box.top + 2);
        // Each open cell is filled with the highlight colour 200,255,255; two pixels in keeps the
        // sample off the border.
        EXPECT_EQ(image.pixelColor(inside), QColor(200, 255, 255)) << name.toStdString();
    }
}

TEST_F(ReimbPagesTest, SubmittedFormsHaveNoCellsAndDrawRealGlyphs)
{
    ReimbBillRecord form = LoadForm();
    // A waiting expense form cannot be edited, so the page offers no cells and paints no highlight
    // anywhere.
    form.reimbursementState = ReimbBillWaiting;
    form.reimbursementType = ReimbExpenseForm;
    CPageBillinputReimMain page;
    page.resize(720, 900);
    page.SetData(form);
    EXPECT_TRUE(page.EditableCells().empty());
    const QImage image = page.viewport()->grab().toImage();
    int cellColoured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            cellColoured += image.pixelColor(x, y) == QColor(200, 255, 255);
    EXPECT_EQ(cellColoured, 0);

    // The glyphs of two characters differ, so a CJK font drew them (no empty boxes).
    const ReimbDrawOp* bao = page.Drawing().FindText(QStringLiteral("报销人员:") + form.userName);
    ASSERT_NE(bao, nullptr);
    // Compares two squares of the text's height side by side at the start of the text box;
    // missing-glyph boxes would make them equal.
    const QImage first = image.copy(bao->box.left, bao->box.top, bao->box.height(), bao->box.height());
    const QImage second =
        image.copy(bao->box.left + bao->box.height(), bao->box.top, bao->box.height(), bao->box.height());
    EXPECT_NE(first, second);
    const auto thick = std::find_if(page.Drawing().ops.cbegin(), page.Drawing().ops.cend(),
                                    [](const ReimbDrawOp& op) { return op.penWidth == 2; });
    ASSERT_NE(thick, page.Drawing().ops.cend());
    // A line drawn with a pen width of 2 must really be painted black on its top edge.
    EXPECT_EQ(image.pixelColor(thick->box.left + 5, thick->box.top), QColor(Qt::black));
}

TEST_F(ReimbPagesTest, DetailPageListsTheInvoices)
{
    CPageBillinputReimDetail page;
    page.resize(720, 600);
    page.SetData(LoadForm());
    const QStringList texts = page.Drawing().Texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("553.00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("异地交通费")));
    // Ten characters is the length of a yyyy-MM-dd date.
    EXPECT_EQ(page.Record().createTime.size(), 10);
}

} // namespace
