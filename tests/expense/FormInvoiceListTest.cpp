#include "ExpenseSectionSupport.h"

#include "cloud/requests/CReimburseRequests.h"
#include "core/CodeTables.h"
#include "core/config/SystemSettingInfo.h"
#include "expense/mine/CViewExpenseList.h"
#include "expense/mine/CViewExpenseShowTable.h"
#include "expense/mine/CViewExpenseTree.h"
#include "expense/mine/ListWorkers.h"
#include "expense/mine/ReimbListHooks.h"
#include "expense/mine/ReimbListRows.h"
#include "expense/mine/ReimbListRules.h"
#include "platform/scanner/IScannerKit.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "standin/StandinRecorder.h"
#include "standin/StandinRequest.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinReimbStore.h"
#include "support/HeldAnswer.h"
#include "support/HeldScannerLibrary.h"
#include "support/MessageBoxRecorder.h"
#include "support/SaneTestConfig.h"
#include "support/UiThreadTransfers.h"
#include "support/WindowSystemClose.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>

namespace {

// Builds an invoice record with only its id, invoice type and face amount set; every other field
// keeps its default, so the rules under test see no attachment id, fee type or extra fields.
InvoiceRecord Row(int id, int type, const QString& amountTax)
{
    InvoiceRecord r;
    r.id = id;
    r.invoiceType = type;
    r.amountTax = amountTax;
    return r;
}

// Builds a configured list column. OrderIndex is "999999", then the order as three zero-padded
// digits, then "999": order 3 gives "999999003999". The column-toggling test reads characters 6 to
// 8 of it as the position. The show and visible flags are the same fixed values for every column.
TitleFieldInfo Column(const QString& key, const QString& title, int order)
{
    TitleFieldInfo c;
    c.FieldNameEN = key;
    c.FieldNameCN = title;
    c.bShow = 4;
    c.bVisible = 31;
    c.strVisible = QStringLiteral("0011");
    c.OrderIndex = QStringLiteral("999999%1999").arg(order, 3, 10, QLatin1Char('0'));
    return c;
}

// Per the table, ParseReimbAmount accepts plain non-negative numbers with at most two decimals and
// refuses negatives, three decimals, letters, an empty text and exponent notation. CapReimbAmount
// returns the amount formatted with two decimals and sets capped when the amount was above the
// record's limit.
TEST(ReimbListRulesTest, AmountsAreCheckedAndCappedByTheFace)
{
    const struct {
        QString text;
        bool valid;
    } typed[] = {{"120", true}, {"0.5", true},    {"12.34", true}, {"abc", false},
                 {"-5", false}, {"1.234", false}, {"", false},     {"1e3", false}};
    for (const auto& t : typed) {
        // Reset for each entry; only the returned validity is compared, never the parsed value.
        double value = 0;
        EXPECT_EQ(ParseReimbAmount(t.text, value), t.valid) << t.text.toStdString();
    }
    bool capped = false;
    // 120 against a face of 100.00 is cut down to the face and reported as capped.
    EXPECT_EQ(CapReimbAmount(Row(1, 4, "100.00"), 120, capped), "100.00");
    EXPECT_TRUE(capped);
    // 80.5 is below the face, so it is kept, written with two decimals, and capped is cleared.
    EXPECT_EQ(CapReimbAmount(Row(1, 4, "100.00"), 80.5, capped), "80.50");
    EXPECT_FALSE(capped);
    // For this record type the limit is the face plus the value of the insurance field: 500 + 30 =
    // 530, so 600 is capped to "530.00".
    InvoiceRecord flight = Row(2, 27, "500");
    InvoiceFieldItem insurance;
    insurance.CloudName = QStringLiteral("insurance");
    insurance.value = QStringLiteral("30");
    flight.fields << insurance;
    EXPECT_EQ(CapReimbAmount(flight, 600, capped), "530.00");
    EXPECT_TRUE(capped);
}

// ParseInvoiceQr splits the text at commas. Field 2 becomes the invoice code, field 4 the amount,
// and field 5 (yyyyMMdd) the date written as yyyy-MM-dd. The last six characters of field 6 become
// the check code ("xx123456" gives "123456"), and the invoice type is set to 10.
TEST(ReimbListRulesTest, QrTextsAndUploadBatches)
{
    InvoiceElementInfo element;
    ASSERT_TRUE(ParseInvoiceQr(QStringLiteral("a,b,c,d,e,20240105,xx123456,z"), element));
    EXPECT_EQ(element.billingDate, "2024-01-05");
    EXPECT_EQ(element.invoiceType, 10);
    EXPECT_EQ(element.checkCode, "123456");
    EXPECT_EQ(element.invoiceCode, "c");
    EXPECT_EQ(element.amount, "e");
    // Fewer than eight fields is refused.
    EXPECT_FALSE(ParseInvoiceQr(QStringLiteral("a,b,c,d,e,20240105"), element));
    // A seven-digit date is refused even though all eight fields are present.
    EXPECT_FALSE(ParseInvoiceQr(QStringLiteral("a,b,c,d,e,2024015,x,z"), element));

    // SplitIntoHalves makes at most two batches, and the first one takes the odd file: 3 gives 2
    // and 1, 5 gives 3 and 2. One file gives a single batch, and no files give no batch at all.
    const struct {
        int files;
        QList<int> batches;
    } cases[] = {{0, {}}, {1, {1}}, {2, {1, 1}}, {3, {2, 1}}, {5, {3, 2}}};
    for (const auto& c : cases) {
        QStringList files;
        for (int i = 0; i < c.files; ++i)
            files << QString::number(i);
        QList<int> sizes;
        for (const QStringList& batch : SplitIntoHalves(files))
            sizes << static_cast<int>(batch.size());
        EXPECT_EQ(sizes, c.batches) << c.files;
    }
}

// Only invoices that carry the seller field are bound. Type 101 rows are the attachments, tried in
// list order. The binder is called with the invoice and attachment ids, and a nonzero return
// counts as a failed binding.
TEST(ReimbListRulesTest, RideHailingInvoicesTakeOneAttachmentEach)
{
    InvoiceFieldItem seller;
    seller.CloudName = QStringLiteral("salesName");
    seller.value = QStringLiteral("滴滴出行科技有限公司");
    InvoiceRecord first = Row(1, 10, "35.00"), second = Row(2, 10, "35.00"), other = Row(3, 10, "35.00");
    first.fields << seller;
    second.fields << seller;
    const QList<InvoiceRecord> rows{
        first, second, other, Row(11, 101, "35.00"), Row(12, 101, "35.00"), Row(13, 101, "35.00")};
    // Records each binding tried, in order, so the test can show which pairs were attempted.
    QList<QPair<int, int>> calls;
    // The first binding of the second invoice fails: it tries the next attachment.
    const bool matched = AutoBindRideHailing(rows, [&calls](int invId, int annexId) {
        calls.append({invId, annexId});
        return invId == 2 && annexId == 12 ? 1 : 0;
    });
    EXPECT_TRUE(matched);
    // Invoice 1 takes attachment 11. Invoice 2 fails on 12 and then takes 13. Invoice 3 has no
    // seller field and is never offered to the binder.
    EXPECT_EQ(calls, (QList<QPair<int, int>>{{1, 11}, {2, 12}, {2, 13}}));

    // With both seller invoices already carrying an attachment id, nothing is left to bind and the
    // result is false.
    QList<InvoiceRecord> bound = rows;
    bound[0].annexid = QStringLiteral("11");
    bound[1].annexid = QStringLiteral("12");
    calls.clear();
    EXPECT_FALSE(AutoBindRideHailing(bound, [&calls](int i, int a) { return calls.append({i, a}), 0; }));
}

class FormInvoiceListTest : public ExpenseSectionTest {
protected:
    // The base set-up must run first, because the cross-year setting and the factory act on the
    // area it builds.
    void SetUp() override
    {
        ExpenseSectionTest::SetUp();
        // The sample invoices are of 2019: the organisation has its cross-year check off.
        SetServiceCrossYear("");
        // Every list the work area creates from now on is a CViewExpenseList, which the List()
        // cast relies on.
        CDlgExpenseWorkArea::SetListFactory([](ExpenseSectionPanes* panes, CQuorvaneDoc*, QWidget* parent) {
            return static_cast<IExpenseFormList*>(new CViewExpenseList(panes, parent));
        });
    }
    // Pending off-UI calls and list workers are waited for before the hooks and the factory are
    // reset. Otherwise a late result could run against reset hooks or an area that has already
    // been torn down.
    void TearDown() override
    {
        WaitForOffUiCalls();
        WaitForListWorkers();
        GetReimbListHooks() = ReimbListHooks();
        CDlgExpenseWorkArea::SetListFactory({});
        ExpenseSectionTest::TearDown();
    }
    // The cast holds only because SetUp's factory makes every list pane a CViewExpenseList.
    CViewExpenseList& List() { return *static_cast<CViewExpenseList*>(Area().Panes().list); }
    // The form selected, its rows shown.
    CViewExpenseList& Show(const QString& node, int bid)
    {
        // Seven configured columns in a known order. Tests find them by title through ColumnOf,
        // because the list adds columns of its own beside them.
        g_SystemSetting.vecTitleField = {
            Column("index", "序号", 1),           Column("invoiceType", "发票类型", 2),
            Column("amountTax", "价税合计", 3),   Column("costType", "费用类型", 4),
            Column("trueAmount", "实报金额", 5),  Column("cause", "事由", 6),
            Column("examineState", "审核状态", 7)};
        PublishSystemSetting();
        SelectForm(node, bid);
        return List();
    }
    // Linear search of the header texts; -1 means the column is hidden or was never configured.
    static int ColumnOf(CViewExpenseList& list, const QString& title)
    {
        for (int c = 0; c < list.List()->GetColumnCount(); ++c)
            if (list.List()->horizontalHeaderItem(c)->text() == title)
                return c;
        return -1;
    }
    // Opens the editor, types and commits, the same way a user does. The ASSERT ends only this
    // helper, so a hidden editor leaves the calling test running with a recorded failure.
    static void Edit(CViewExpenseList& list, int row, const QString& title, const QString& text)
    {
        list.OpenCellEditor(row, ColumnOf(list, title));
        ASSERT_FALSE(list.CellEdit()->isHidden());
        list.CellEdit()->setText(text);
        list.CommitCellEdit();
    }
    // The order matters: off-UI calls, then list workers, then posted events. The last step lets
    // results handed back to the UI thread actually be applied before the test reads the list.
    static void Settle()
    {
        WaitForOffUiCalls();
        WaitForListWorkers();
        QCoreApplication::processEvents();
    }
    // One timer tick, waited for.
    static void Tick(CViewExpenseList& list, void (CViewExpenseList::*tick)())
    {
        (list.*tick)();
        // Only off-UI calls are waited for. Workers and posted events are left pending, so tests
        // that need them call Settle as well.
        WaitForOffUiCalls();
    }
    // Adds an invoice as the barcode gun does and waits for the service to take it.
    void AddByBarcode(CViewExpenseList& list, const QString& qr)
    {
        // An input job for the shown form and the current user with a single element filled from
        // the QR text. It is the only kind of job these tests start.
        ReimbInputJob job;
        job.kind = 2;
        job.invoiceType = 10;
        job.bid = list.Form().bid;
        job.uid = g_CurUser.uid;
        job.elements.resize(1);
        // The ASSERT stops the helper before StartJob if the QR text does not parse.
        ASSERT_TRUE(ParseInvoiceQr(qr, job.elements[0]));
        list.StartJob(job);
        Settle();
        // Stopped after the job settles, so no timer tick can interleave with the ticks a test
        // drives itself.
        list.RefreshTimer()->stop(); // the ticks are driven by hand
    }
    // The row whose cell under the heading shows text; -1 when none does.
    static int RowShowing(CViewExpenseList& list, const QString& heading, const QString& text)
    {
        // Returns the first matching row. Tests pick texts that are unique in the list so the
        // match is the record they mean.
        for (int row = 0; row < list.List()->GetItemCount(); ++row)
            if (list.List()->GetItemText(row, ColumnOf(list, heading)) == text)
                return row;
        return -1;
    }
    void ReverseOnService(int bid)
    {
        StandinReimbStore& store = ReimbStore(State());
        std::lock_guard lock(store.mutex);
        std::reverse(store.forms[bid].invoices.begin(), store.forms[bid].invoices.end());
    }
};

// A scanner whose page is held until the test lets it go.
class HeldScanner : public IScannerKit {
public:
    // Set by the test to let a blocked ScanImage go. A shared_future is used so the wait can be
    // repeated.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Counters read by the tests: how many times a source was selected, and how many sessions were
    // ended.
    std::atomic<int> selects{0}, ends{0};
    std::atomic<bool> scanning{false};

    bool Start() override { return true; }
    // Counts every selection and always reports success.
    bool SelectSource(const QString&) override { return ++selects > 0; }
    void SetParameters(const ScanParameters&) override {}
    // scanning is set before the wait so a test can tell that a scan has started. The wait gives
    // up after 20 s at most, then reports no page.
    int ScanImage(const QString&) override
    {
        scanning = true;
        released.wait_for(std::chrono::seconds(20));
        return kScanNoPage;
    }
    // No paper is ever reported, so a scan never continues past one page.
    bool IsHavePaper() override { return false; }
    void End() override { ++ends; }
    QString SerialNumber() override { return {}; }
};

// Works on a bare list control with five configured columns, with no form and no service involved.
TEST_F(FormInvoiceListTest, RowsFollowTheFillRules)
{
    CListCtrlCl list;
    g_SystemSetting.vecTitleField = {Column("index", "序号", 1), Column("invoiceType", "发票类型", 2),
                                     Column("costType", "费用类型", 3), Column("cause", "事由", 4),
                                     Column("reimbursementState", "报销状态", 5)};
    int maxShown = 0;
    const QList<TitleFieldInfo> columns = InitReimbList(list, maxShown);
    // Eight columns from five configured ones: the list adds its own columns beside the configured
    // ones.
    ASSERT_EQ(list.GetColumnCount(), 8); // the list adds its own amount column
    EXPECT_EQ(maxShown, 5);
    InvoiceRecord invoice = Row(1, 4, "10.00");
    invoice.annexid = QStringLiteral("2");
    invoice.costType = QStringLiteral("餐饮费");
    invoice.reimbursementState = 3;
    invoice.reimbursementStateDesc = QStringLiteral("已驳回");
    InvoiceRecord attachment = Row(2, 101, "10.00");
    attachment.costType = QStringLiteral("餐饮费");
    attachment.cause = QStringLiteral("午餐");
    attachment.reimbursementStateDesc = QStringLiteral("未提交");
    attachment.annexid = QStringLiteral("1");
    FillReimbRow(list, columns, invoice, true, 0);
    FillReimbRow(list, columns, attachment, true, 0);
    // Column 1 carries the mark on the invoice row only, although the attachment has an attachment
    // id too.
    EXPECT_EQ(list.GetItemText(0, 1), QStringLiteral("☄"));
    EXPECT_EQ(list.GetItemText(0, 2), "1");
    // Reimbursement state 3 paints the row red; the colour is read from column 3.
    EXPECT_EQ(list.CellTextColor(0, 3), QColor(255, 0, 0)); // a rejected invoice's row is red
    // The attachment row leaves the mark, the row number and the fee type empty, while its cause
    // and state text are still shown.
    EXPECT_EQ(list.GetItemText(1, 1), QString());
    EXPECT_EQ(list.GetItemText(1, 2), QString()); // no number, no fee type for an attachment
    EXPECT_EQ(list.GetItemText(1, 4), QString());
    EXPECT_EQ(list.GetItemText(1, 5), QStringLiteral("午餐"));
    EXPECT_EQ(list.GetItemText(1, 6), QStringLiteral("未提交"));
}

// Form 418 has two rows. Hiding the face amount column (order 3) moves its order to "999" and
// shifts the fee type column from 4 down to "003", so no gap is left.
TEST_F(FormInvoiceListTest, HidingAColumnClosesTheGapAndShowingPutsItLast)
{
    CViewExpenseList& list = Show("2024-7", 418);
    ASSERT_EQ(list.List()->GetItemCount(), 2);
    list.ToggleColumn(QStringLiteral("价税合计"));
    EXPECT_EQ(g_SystemSetting.vecTitleField[2].OrderIndex.mid(6, 3), "999");
    EXPECT_EQ(g_SystemSetting.vecTitleField[3].OrderIndex.mid(6, 3), "003");
    EXPECT_EQ(ColumnOf(list, QStringLiteral("价税合计")), -1);
    // Shown again, the column comes after the last configured column, not back at its old place.
    list.ToggleColumn(QStringLiteral("价税合计"));
    // Last of the configured columns; the list's own state column follows them.
    EXPECT_EQ(ColumnOf(list, QStringLiteral("价税合计")), ColumnOf(list, QStringLiteral("审核状态")) + 1);
    // The list's own state column stays last whatever the configured columns do.
    EXPECT_EQ(ColumnOf(list, QStringLiteral("报销状态")), list.List()->GetColumnCount() - 1);
}

TEST_F(FormInvoiceListTest, AmountEditsAreCheckedCappedAndSentOnce)
{
    // Row 0 of form 419 is the transport row with a face of 553.00.
    CViewExpenseList& list = Show("2024-7", 419); // a travel form
    ASSERT_EQ(list.List()->GetItemCount(), 2);
    qvtest::MessageBoxRecorder boxes;
    // Each refused text raises the same amount message, and nothing is sent for it.
    for (const char* bad : {"abc", "-5", "1.234"}) {
        Edit(list, 0, QStringLiteral("实报金额"), QString::fromLatin1(bad));
        EXPECT_EQ(boxes.Last(), QStringLiteral("请输入正确的金额！"));
    }
    // An amount equal to the current one sends neither request.
    Edit(list, 0, QStringLiteral("实报金额"), QStringLiteral("553.00")); // unchanged
    EXPECT_EQ(Recorder().Count("/invoicereim/updateReimb"), 0u);
    EXPECT_EQ(Recorder().Count("/invoicereim/updateSubsidy"), 0u);

    // 600 is above the face, so it is capped to 553.00. The subsidy update is sent before the
    // reimbursement update, and both carry the capped amount; the cell shows it too.
    Edit(list, 0, QStringLiteral("实报金额"), QStringLiteral("600"));
    std::vector<std::string> order;
    for (const StandinRequest& r : Recorder().All())
        if (r.path == "/invoicereim/updateSubsidy" || r.path == "/invoicereim/updateReimb")
            order.push_back(r.path);
    EXPECT_EQ(order, (std::vector<std::string>{"/invoicereim/updateSubsidy", "/invoicereim/updateReimb"}));
    EXPECT_EQ(Recorder().Last("/invoicereim/updateReimb")->Field("trueAmount"), "553.00");
    EXPECT_NE(Recorder().Last("/invoicereim/updateSubsidy")->Field("allopatry").find("\"amount\":553"),
              std::string::npos);
    EXPECT_EQ(list.List()->GetItemText(0, ColumnOf(list, QStringLiteral("实报金额"))), "553.00");

    // A cause edit on the other row sends only the reimbursement update, so the subsidy count
    // stays at one.
    Edit(list, 1, QStringLiteral("事由"), QStringLiteral("客户晚餐"));
    EXPECT_EQ(Recorder().Last("/invoicereim/updateReimb")->Field("cause"), "客户晚餐");
    EXPECT_EQ(Recorder().Count("/invoicereim/updateSubsidy"), 1u); // only the transport row sends legs
}

// A cell editor belongs to the record it was opened on, not to the row index. A reload that
// reorders the rows must not send the edit to another invoice.
TEST_F(FormInvoiceListTest, CellEditorsCommitToTheirRecordAfterAReloadMovedTheRows)
{
    CViewExpenseList& list = Show("2024-7", 419);
    ASSERT_EQ(list.List()->GetItemCount(), 2);
    const int first = list.Form().invoices[0].id, second = list.Form().invoices[1].id;
    const auto reverseOnService = [this] {
        StandinReimbStore& store = ReimbStore(State());
        std::lock_guard lock(store.mutex);
        std::reverse(store.forms[419].invoices.begin(), store.forms[419].invoices.end());
    };
    const int cause = ColumnOf(list, QStringLiteral("事由"));
    // The editor is opened on row 0, which holds the first invoice. The service's order is then
    // reversed before the edit is committed.
    list.OpenCellEditor(0, cause);
    reverseOnService();
    Tick(list, &CViewExpenseList::RefreshTick); // the refresh moves the edited invoice to row 1
    ASSERT_EQ(list.Form().invoices[1].id, first);
    list.CellEdit()->setText(QStringLiteral("客户晚餐"));
    list.CommitCellEdit();
    EXPECT_EQ(Recorder().Last("/invoicereim/updateReimb")->IntField("reimbId"), first);
    EXPECT_EQ(list.List()->GetItemText(1, cause), QStringLiteral("客户晚餐"));
    EXPECT_NE(list.List()->GetItemText(0, cause), QStringLiteral("客户晚餐"));

    // Row 0 now holds the second invoice. A second reversal before the commit moves it to row 1,
    // and the fee type must still go to the second invoice.
    list.OpenCellEditor(0, ColumnOf(list, QStringLiteral("费用类型")));
    ASSERT_FALSE(list.FeeTypeCombo()->isHidden());
    reverseOnService();
    Tick(list, &CViewExpenseList::RefreshTick);
    list.FeeTypeCombo()->setEditText(QStringLiteral("办公费"));
    list.CommitFeeType();
    EXPECT_EQ(Recorder().Last("/invoicereim/updateReimb")->IntField("reimbId"), second);
    EXPECT_EQ(Recorder().Last("/invoicereim/updateReimb")->Field("costtype"), "办公费");
}

TEST_F(FormInvoiceListTest, DeleteAndRecheckRefuseWhileAnInputRunsAndRecheckSkipsTickets)
{
    // The delete is refused with a message first when nothing is ticked, and then while an input
    // job is counted as running.
    CViewExpenseList& list = Show("2024-7", 419);
    qvtest::MessageBoxRecorder boxes;
    list.OnBnClickedDelete();
    EXPECT_EQ(boxes.Last(), QStringLiteral("请勾选需要删除的数据！"));
    list.List()->SetCheck(0, true);
    list.List()->SetCheck(1, true);
    // Marks an input job as running, so the delete that follows must be refused.
    list.RaiseInputJobCount();
    list.OnBnClickedDelete();
    EXPECT_EQ(boxes.Last(), QStringLiteral("当前存在正在审核数据，不能进行删除操作！"));
    list.SetRefreshTimer(1);
    // An empty job brings the busy count back to zero once it settles.
    list.StartInputJob(CaptureThreadContext()); // ends the raised count with an empty job
    Settle();
    EXPECT_EQ(list.BusyCount(), 0);
    // Of the two ticked rows only one is sent for recheck, with id 9112; the railway ticket is not
    // rechecked.
    list.OnBnClickedReverify();
    EXPECT_EQ(boxes.Last(), QStringLiteral("重新审核完成！"));
    ASSERT_EQ(Recorder().Count("/invoicereim/verInvoiceReimb"), 1u); // the railway ticket is skipped
    EXPECT_EQ(Recorder().Last("/invoicereim/verInvoiceReimb")->IntField("invId"), 9112);

    list.List()->SetCheck(0, true);
    // The confirmation answered Cancel sends no delete. Answered Ok, it sends one delete and
    // leaves one row.
    boxes.QueueAnswer(QMessageBox::Cancel);
    list.OnBnClickedDelete();
    EXPECT_EQ(Recorder().Count("/invoicereim/deleteReim"), 0u);
    boxes.QueueAnswer(QMessageBox::Ok);
    list.OnBnClickedDelete();
    EXPECT_EQ(Recorder().Count("/invoicereim/deleteReim"), 1u);
    EXPECT_EQ(list.List()->GetItemCount(), 1);
}

// whileHeld holds the answer to path while the first press waits. Meanwhile the list reports a
// request in flight, and neither a second press nor a refresh tick starts anything. After the
// release exactly one request on path and one reload have been sent.
TEST_F(FormInvoiceListTest, RecheckEditAndDeleteWaitOffTheUiThreadOneAtATime)
{
    CViewExpenseList& list = Show("2024-7", 419);
    Settle();
    qvtest::MessageBoxRecorder boxes;
    // press waits on a held answer; meanwhile a posted event runs, during which another press and
    // a timer tick start no request of their own.
    const auto whileHeld = [&](const std::string& path, const std::function<void()>& press,
                               const std::function<void()>& meanwhile) {
        // Counts are taken before the press, so earlier requests in the test do not affect the
        // comparison.
        const size_t before = Recorder().Count(path), reloads = Recorder().Count("/invoicereim/getReim");
        qvtest::RunWhileHeld(Standin(), path, press, [&] {
            EXPECT_TRUE(list.RequestInFlight());
            meanwhile();
            list.RefreshTick();
            EXPECT_FALSE(list.TickInFlight());
        });
        EXPECT_FALSE(list.RequestInFlight());
        EXPECT_EQ(Recorder().Count(path), before + 1) << path;
        EXPECT_EQ(Recorder().Count("/invoicereim/getReim"), reloads + 1) << path;
    };

    list.List()->SetCheck(0, true);
    list.List()->SetCheck(1, true);
    const auto recheck = [&] { list.OnBnClickedReverify(); };
    // The second recheck during the hold adds no request and no second completion message.
    whileHeld("/invoicereim/verInvoiceReimb", recheck, recheck);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("重新审核完成！")});

    // An editor closed while the first edit waits is committed after it.
    const int cause = ColumnOf(list, QStringLiteral("事由"));
    // The second edit, made while the first waits, is queued rather than sent. Only after Settle
    // is it the last reimbursement update, and its text appears in row 0.
    whileHeld(
        "/invoicereim/updateReimb",
        [&] { Edit(list, 1, QStringLiteral("事由"), QStringLiteral("客户晚餐")); },
        [&] { Edit(list, 0, QStringLiteral("事由"), QStringLiteral("出差")); });
    EXPECT_EQ(list.List()->GetItemText(1, cause), QStringLiteral("客户晚餐"));
    Settle();
    EXPECT_EQ(Recorder().Last("/invoicereim/updateReimb")->Field("cause"), "出差");
    EXPECT_EQ(list.List()->GetItemText(0, cause), QStringLiteral("出差"));

    list.List()->SetCheck(0, true);
    const auto remove = [&] { list.OnBnClickedDelete(); };
    // The second delete during the hold asks nothing. The two messages are the recheck's
    // completion and the single delete question.
    whileHeld("/invoicereim/deleteReim", remove, remove);
    EXPECT_EQ(list.List()->GetItemCount(), 1);
    EXPECT_EQ(boxes.Texts().size(), 2); // the question once; no error
}

TEST_F(FormInvoiceListTest, FeeTypesArriveOffTheUiThreadAndKeepWhatTheEditorHolds)
{
    // The expected names come from the same service call made on the test thread. The test is
    // pointless if that call returns no names.
    const QStringList expected = qvtest::FromTestThread([] {
        QStringList names;
        QString msg;
        CReimburseRequests::GetFeeType(g_SystemSetting.invoiceSetups.setId, names, msg);
        return names;
    });
    ASSERT_FALSE(expected.isEmpty());
    std::unique_ptr<CViewExpenseList> made;
    // Constructing the list starts the fee-type request off the UI thread. While the answer is
    // held, the combo is still empty, and the test opens it and types as a user would.
    qvtest::RunWhileHeld(
        Standin(), "/invoicereim/getFeeType",
        [&] {
            made = std::make_unique<CViewExpenseList>(nullptr);
            WaitForOffUiCalls();
        },
        [&] {
            QComboBox* combo = made->FeeTypeCombo();
            EXPECT_EQ(combo->count(), 0);
            combo->show(); // an editor opened before the names came
            combo->setEditText(QStringLiteral("办公费"));
        });
    CViewExpenseList& list = *made;
    QComboBox* combo = list.FeeTypeCombo();
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    // Once the answer arrives, the names are filled in and the text the user typed is kept.
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(combo->currentText(), QStringLiteral("办公费"));
}

TEST_F(FormInvoiceListTest, UploadsGoToTheFirstFormAndTheirRowsLeaveReviewOnRefresh)
{
    CViewExpenseList& list = Show("2024-7", 418);
    QTemporaryDir dir;
    QStringList files;
    // Five images of different widths, so each file has distinct content.
    for (int i = 0; i < 5; ++i) {
        QImage page(60 + i, 40, QImage::Format_RGB32);
        page.fill(QColor(10 * i, 100, 200));
        files << dir.filePath(QStringLiteral("page%1.jpg").arg(i));
        ASSERT_TRUE(page.save(files.last()));
    }
    // The conversion is held until the UI thread has shown it keeps running meanwhile.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // The import hook blocks for at most 20 s until released, then copies the file. An empty
    // result stands for a failed copy.
    GetReimbListHooks().importFile = [released](const QString& source) {
        released.wait_for(std::chrono::seconds(20));
        const QString copy = source + QStringLiteral(".lib.jpg");
        return QFile::copy(source, copy) ? copy : QString();
    };
    // The files are imported into form 418, and the test then shows the UI thread keeps handling
    // events while the conversion is blocked.
    list.ImportFiles(files);
    bool uiRan = false;
    QTimer::singleShot(0, [&uiRan] { uiRan = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(uiRan);
    // Another form selected while the files are converted.
    Tree().MainTree()->setCurrentItem(FormItem("2024-7", 419));
    EXPECT_EQ(List().Form().bid, 419);
    EXPECT_EQ(Recorder().Count("/invoicereim/inputInvoiceReimb"), 0u);
    release.set_value();
    Settle();
    // After the release all five uploads carry bid 418, the form shown when ImportFiles was
    // called, and every converted copy is removed.
    ASSERT_EQ(Recorder().Count("/invoicereim/inputInvoiceReimb"), 5u);
    for (const StandinRequest& r : Recorder().All()) {
        if (r.path == "/invoicereim/inputInvoiceReimb") {
            EXPECT_EQ(PartText(r, "bid"), "418");
        }
    }
    for (const QString& file : files)
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".lib.jpg"))); // uploaded copies are deleted

    // Form 418 now has its two rows plus the five uploads. The new row 6 is under review until one
    // refresh tick reports it checked. That tick stops the refresh timer and starts the settle
    // timer.
    SelectForm("2024-7", 418);
    CViewExpenseList& shown = List();
    ASSERT_EQ(shown.List()->GetItemCount(), 7);
    const int state = ColumnOf(shown, QStringLiteral("审核状态"));
    EXPECT_EQ(shown.List()->GetItemText(6, state), QStringLiteral("审核中..."));
    Tick(shown, &CViewExpenseList::RefreshTick);
    EXPECT_EQ(shown.List()->GetItemText(6, state), QStringLiteral("审核成功"));
    EXPECT_FALSE(shown.RefreshTimer()->isActive());
    EXPECT_TRUE(shown.SettleTimer()->isActive());

    // The server's list shrinks by several rows: every surplus row goes.
    {
        // The service's list is cut to two rows so the next settle tick must drop five rows at
        // once.
        StandinReimbStore& store = ReimbStore(State());
        std::lock_guard lock(store.mutex);
        store.forms[418].invoices.resize(2);
    }
    Tick(shown, &CViewExpenseList::SettleTick);
    EXPECT_EQ(shown.List()->GetItemCount(), 2);
}

TEST_F(FormInvoiceListTest, ATickWaitsOffTheUiThreadAndStartsNoSecondRequestMeanwhile)
{
    // Form 418 with its last invoice removed on the service, so a completed reload shows one row
    // fewer.
    CViewExpenseList& list = Show("2024-7", 418);
    list.RefreshTimer()->stop(); // the ticks are driven by hand
    Settle();
    {
        StandinReimbStore& store = ReimbStore(State());
        std::lock_guard lock(store.mutex);
        store.forms[418].invoices.pop_back();
    }
    const size_t before = Recorder().Count("/invoicereim/getReim");
    // The first refresh tick starts the reload and marks a tick in flight. While the answer is
    // held, further ticks of both timers start nothing, so only one reload is sent and the list
    // and the form both end with one row.
    qvtest::RunWhileHeld(
        Standin(), "/invoicereim/getReim",
        [&] {
            list.RefreshTick();
            EXPECT_TRUE(list.TickInFlight());
            WaitForOffUiCalls();
        },
        [&] {
            list.RefreshTick(); // ticks of both timers while the answer is held start nothing
            list.SettleTick();
        });
    EXPECT_EQ(Recorder().Count("/invoicereim/getReim"), before + 1);
    EXPECT_EQ(list.List()->GetItemCount(), 1);
    EXPECT_EQ(list.Form().invoices.size(), 1);
}

TEST_F(FormInvoiceListTest, LongJobsDoNotHoldBackAPreview)
{
    CViewExpenseList& list = Show("2024-7", 418);
    Settle();
    // Far more long jobs (scans, upload batches) than the machine has processors, all blocked.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // Four blocked jobs per processor, plus four, are queued through RunForView before the preview
    // is asked for.
    for (int i = 0; i < 4 * QThread::idealThreadCount() + 4; ++i)
        RunForView(&list, [released] { released.wait_for(std::chrono::seconds(20)); }, {});
    const size_t before = Recorder().Count("/download/downloadImg");
    // Selecting a cell starts the preview download. The loop pumps events for up to 20 s until no
    // off-UI call is pending.
    list.List()->setCurrentCell(1, 1);
    QDeadlineTimer bound(20000);
    while (OffUiPending() > 0 && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(OffUiPending(), 0) << "the preview waited for the long jobs";
    EXPECT_EQ(Recorder().Count("/download/downloadImg"), before + 1);
    // Releasing the blocked jobs lets TearDown's waits return.
    release.set_value();
}

TEST_F(FormInvoiceListTest, ARideHailingInvoiceIsBoundToItsTripReceiptOnce)
{
    // Form 412 shows three rows because the trip receipt is still a row of its own.
    CViewExpenseList& list = Show("2024-5", 412);
    ASSERT_EQ(list.List()->GetItemCount(), 3); // the trip receipt is not bound yet
    // A refresh tick and then a settle tick bind the receipt once, to attachment 9121. The next
    // settle tick shows two rows, with the mark on row 1, binds nothing more and stops the settle
    // timer.
    Tick(list, &CViewExpenseList::RefreshTick);
    Tick(list, &CViewExpenseList::SettleTick);
    ASSERT_EQ(Recorder().Count("/invoicereim/updAnnex"), 1u);
    EXPECT_EQ(Recorder().Last("/invoicereim/updAnnex")->Field("annexid"), "9121");
    Tick(list, &CViewExpenseList::SettleTick);
    EXPECT_EQ(list.List()->GetItemCount(), 2);
    EXPECT_EQ(list.List()->GetItemText(1, 1), QStringLiteral("☄"));
    EXPECT_EQ(Recorder().Count("/invoicereim/updAnnex"), 1u);
    EXPECT_FALSE(list.SettleTimer()->isActive());
}

TEST_F(FormInvoiceListTest, AnAddedInvoiceSettlesWhileTheWindowKeepsRunning)
{
    CViewExpenseList& list = Show("2024-7", 418);
    // After the barcode add, form 418 has three rows; the new one is row 2.
    AddByBarcode(list, QStringLiteral("01,10,031001900111,55550001,88.00,20240703,12345678901234567890,x"));
    // Every reload while it is checked: the rows, then the companies of the form drawn again.
    const int state = ColumnOf(list, QStringLiteral("审核状态"));
    // Each refresh tick holds first the rows and then the organisations request. After the
    // time-node loads finish, the list and the tables pane must both show three rows, with row 2
    // first under review and then checked.
    for (const char* shown : {"审核中...", "审核成功"}) {
        qvtest::RunWhileEachHeld(Standin(), {"/invoicereim/getReim", "/users/getOrganizations"},
                                 [&] { list.RefreshTick(); });
        WaitForTimeNodeLoads();
        ASSERT_EQ(list.List()->GetItemCount(), 3);
        EXPECT_EQ(list.List()->GetItemText(2, state), QString::fromUtf8(shown));
        EXPECT_EQ(Area().Panes().tables->Rows().size(), 3);
    }
}

TEST_F(FormInvoiceListTest, ARecheckOfACheckedInvoiceKeepsItsResult)
{
    CViewExpenseList& list = Show("2024-7", 418);
    // Two refresh ticks take the added invoice from under review to checked before it is
    // rechecked.
    AddByBarcode(list, QStringLiteral("01,10,031001900111,55550002,88.00,20240703,12345678901234567890,x"));
    Tick(list, &CViewExpenseList::RefreshTick);
    Tick(list, &CViewExpenseList::RefreshTick);
    const int state = ColumnOf(list, QStringLiteral("审核状态"));
    ASSERT_EQ(list.List()->GetItemText(2, state), QStringLiteral("审核成功"));
    qvtest::MessageBoxRecorder boxes;
    list.List()->SetCheck(2, true);
    list.OnBnClickedReverify();
    EXPECT_EQ(boxes.Last(), QStringLiteral("重新审核完成！"));
    // After the recheck and two more ticks the row still shows checked: the recheck adds no second
    // row for the same invoice.
    Tick(list, &CViewExpenseList::RefreshTick);
    Tick(list, &CViewExpenseList::RefreshTick);
    // The same invoice checked again is no second entry of itself.
    EXPECT_EQ(list.List()->GetItemText(2, state), QStringLiteral("审核成功"));
}

TEST_F(FormInvoiceListTest, EveryRowOfANewFormTakesItsAmountAfterARecheck)
{
    int bid = 0;
    // The form is created from the test thread. CreateBill must return 0 and fill in bid, which
    // then selects the new form.
    ASSERT_EQ(qvtest::FromTestThread([&bid] {
                  return CReimburseRequests::CreateBill(g_CurUser.uid, g_CurUser.name, g_CurUser.orgId,
                                                        g_CurUser.department, g_CurUser.uid, g_CurUser.name,
                                                        QStringLiteral("七月费用"), ReimbExpenseForm,
                                                        QStringLiteral("2024"), QStringLiteral("7"), bid);
              }),
              0);
    CViewExpenseList& list = Show("2024-7", bid);
    AddByBarcode(list, QStringLiteral("01,10,031001900111,55550011,88.00,20240703,12345678901234567890,x"));
    AddByBarcode(list, QStringLiteral("01,10,031001900111,55550012,66.00,20240704,12345678901234567890,x"));
    Tick(list, &CViewExpenseList::RefreshTick);
    Tick(list, &CViewExpenseList::RefreshTick);
    ASSERT_EQ(list.List()->GetItemCount(), 2);
    qvtest::MessageBoxRecorder boxes;
    // Only row 1 is rechecked, so rows 0 and 1 differ in whether they went through a recheck.
    list.List()->SetCheck(1, true);
    list.OnBnClickedReverify();
    ASSERT_EQ(boxes.Texts(), QStringList{QStringLiteral("重新审核完成！")});
    Tick(list, &CViewExpenseList::RefreshTick);
    Tick(list, &CViewExpenseList::RefreshTick);

    // Above the face value: each row takes its own face value, the re-checked one as the other.
    const int face = ColumnOf(list, QStringLiteral("价税合计"));
    const int amount = ColumnOf(list, QStringLiteral("实报金额"));
    // 9000 is above both faces, so each row's amount becomes its own face value. The message count
    // stays at one, the recheck's completion.
    for (const int row : {1, 0}) {
        Edit(list, row, QStringLiteral("实报金额"), QStringLiteral("9000"));
        EXPECT_EQ(boxes.Texts().size(), 1) << "row " << row << ": " << boxes.Last().toStdString();
        EXPECT_EQ(list.List()->GetItemText(row, amount), list.List()->GetItemText(row, face))
            << "row " << row;
    }

    // A refusal of the service still shows its code's message, and the value stays.
    {
        // The service now holds the form as waiting, so it refuses the next edit.
        StandinReimbStore& store = ReimbStore(State());
        std::lock_guard lock(store.mutex);
        store.forms[bid].SetState(kFormWaiting); // submitted elsewhere meanwhile
    }
    const QString before = list.List()->GetItemText(1, amount);
    // The refusal shows the message for service code 10003, and the cell keeps its previous
    // amount.
    Edit(list, 1, QStringLiteral("实报金额"), QStringLiteral("10"));
    EXPECT_EQ(boxes.Last(), GetServerErrorText(10003));
    EXPECT_EQ(list.List()->GetItemText(1, amount), before);
}

TEST_F(FormInvoiceListTest, RowsShowWhatTheyActOnAndTicksFollowTheirRecords)
{
    CViewExpenseList& list = Show("2024-7", 419); // the train ticket (553.00), then a lunch (58.50)
    const int amount = ColumnOf(list, QStringLiteral("价税合计"));
    // The service's order changes before an edit reloads the list.
    ReverseOnService(419);
    Edit(list, 0, QStringLiteral("事由"), QStringLiteral("往返车票"));
    ASSERT_EQ(list.List()->GetItemCount(), list.Form().invoices.size());
    for (int row = 0; row < list.List()->GetItemCount(); ++row)
        EXPECT_EQ(list.List()->GetItemText(row, amount), list.Form().invoices[row].amountTax) << row;

    // The lunch is ticked; the service moves it; the tick goes with it.
    const int lunch = RowShowing(list, QStringLiteral("价税合计"), QStringLiteral("58.50"));
    ASSERT_GE(lunch, 0);
    list.List()->SetCheck(lunch, true);
    ReverseOnService(419);
    Tick(list, &CViewExpenseList::RefreshTick);
    const int moved = RowShowing(list, QStringLiteral("价税合计"), QStringLiteral("58.50"));
    ASSERT_NE(moved, lunch);
    EXPECT_TRUE(list.List()->GetCheck(moved));
    EXPECT_FALSE(list.List()->GetCheck(lunch));
    qvtest::MessageBoxRecorder boxes;
    boxes.QueueAnswer(QMessageBox::Ok);
    list.OnBnClickedDelete();
    // The delete sends the lunch's id 9112, taken from the ticked record rather than from a row
    // index.
    EXPECT_EQ(Recorder().Last("/invoicereim/deleteReim")->Field("invIds"), "9112");
}

TEST_F(FormInvoiceListTest, ADeletesReloadLandsOnlyOnItsOwnForm)
{
    // Form 418 and its rows are kept so they can be shown again while the delete on form 419
    // reloads.
    CViewExpenseList& list = Show("2024-7", 418);
    Settle();
    const ReimbBillRecord other = list.Form();
    const QList<InvoiceRecord> otherRows = list.AllRows();
    SelectForm("2024-7", 419);
    Settle();
    list.List()->SetCheck(0, true);
    qvtest::MessageBoxRecorder boxes;
    boxes.QueueAnswer(QMessageBox::Ok);
    // While the list reloads after the delete, the tree's month load shows the other form.
    qvtest::RunWhileEachHeld(
        Standin(), {"/invoicereim/deleteReim", "/invoicereim/getReim"}, [&] { list.OnBnClickedDelete(); },
        [&](const std::string& held) {
            if (held == "/invoicereim/getReim")
                list.ShowBill(other, otherRows);
        });
    // Form 418 stays shown with its own two rows in their own order. The reload for form 419 never
    // replaces them.
    WaitForTimeNodeLoads();
    EXPECT_EQ(list.Form().bid, 418);
    ASSERT_EQ(list.List()->GetItemCount(), 2);
    EXPECT_EQ(list.Form().invoices.size(), 2);
    EXPECT_EQ(RowShowing(list, QStringLiteral("价税合计"), QStringLiteral("240.00")), 0);
    EXPECT_EQ(RowShowing(list, QStringLiteral("价税合计"), QStringLiteral("86.00")), 1);
}

TEST_F(FormInvoiceListTest, AReloadStartedBeforeADeleteNeverLandsAfterIt)
{
    // Form 412 with its refresh timer stopped, so only the settle tick drives the reload.
    CViewExpenseList& list = Show("2024-5", 412);
    list.RefreshTimer()->stop();
    Settle();
    // The settling reload has the rows and waits for the trip receipt's binding; meanwhile a
    // row is deleted.
    qvtest::MessageBoxRecorder boxes;
    boxes.QueueAnswer(QMessageBox::Ok);
    // The settle tick is started, and events are pumped for up to 20 s until the list reports no
    // tick in flight, while the binding request is held.
    qvtest::RunWhileHeld(
        Standin(), "/invoicereim/updAnnex",
        [&] {
            list.SettleTick();
            QDeadlineTimer delivered(20000);
            while (list.TickInFlight() && !delivered.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        },
        [&] {
            // During the hold the 110.00 row is deleted, and it disappears at once.
            const int office = RowShowing(list, QStringLiteral("价税合计"), QStringLiteral("110.00"));
            ASSERT_GE(office, 0);
            list.List()->SetCheck(office, true);
            list.OnBnClickedDelete();
            ASSERT_EQ(RowShowing(list, QStringLiteral("价税合计"), QStringLiteral("110.00")), -1);
        });
    // After the binding's answer the deleted row is still gone, and the rows match the form's
    // records.
    EXPECT_EQ(RowShowing(list, QStringLiteral("价税合计"), QStringLiteral("110.00")), -1);
    EXPECT_EQ(list.List()->GetItemCount(), list.Form().invoices.size());
}

// The lookup waits for the library off the window's thread; with no scanner the kit's session ends
// before the message. A lookup given up (its window closed meanwhile) leaves the button working.
TEST_F(FormInvoiceListTest, TheScannerLookupWaitsOffTheWindow)
{
    // With the test backend set to 0 no scanner is present. The held kit lets the test look at the
    // list while the lookup waits.
    qvtest::UseSaneTestBackend(0);
    HeldScanner kit;
    SetScannerKit(&kit);
    CViewExpenseList& list = Show("2024-7", 418);
    qvtest::MessageBoxRecorder boxes;
    // During the hold there is no message and the kit's session has not ended. Afterwards the
    // session is ended once and the no-scanner message is shown once.
    EXPECT_TRUE(qvtest::RunWhileScannerHeld([&] { list.OnBnClickedScanner(); },
                                            [&] {
                                                EXPECT_TRUE(boxes.Texts().isEmpty());
                                                EXPECT_EQ(kit.ends, 0);
                                            }));
    const QStringList noScanner{QStringLiteral("扫描仪不在线，请正确连接扫描仪！")};
    EXPECT_EQ(boxes.Texts(), noScanner);
    EXPECT_EQ(kit.ends, 1);

    QWidget* window = list.window();
    // The window is closed during the second lookup. That lookup is given up: the window is hidden
    // and no second message appears.
    qvtest::RunWhileScannerHeld([&] { list.OnBnClickedScanner(); },
                                [&] { qvtest::RequestWindowSystemClose(window); });
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(boxes.Texts(), noScanner);
    // With the window shown again, a fresh press shows the message once more and leaves nothing
    // counted as busy.
    window->show();
    list.OnBnClickedScanner();
    EXPECT_EQ(boxes.Texts(), noScanner + noScanner);
    EXPECT_EQ(list.BusyCount(), 0);
    // Cleared before the local kit goes out of scope.
    SetScannerKit(nullptr);
}

TEST_F(FormInvoiceListTest, ASecondScannerPressWhileAScanRunsAsksTheScannerNothing)
{
    // With the backend set to 1 a scanner is present, so the first press reaches ScanImage. The
    // loop waits up to 20 s for that.
    qvtest::UseSaneTestBackend(1);
    HeldScanner kit;
    SetScannerKit(&kit);
    CViewExpenseList& list = Show("2024-7", 418);
    qvtest::MessageBoxRecorder boxes;
    list.OnBnClickedScanner();
    QDeadlineTimer bound(20000);
    while (!kit.scanning && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(kit.scanning);
    // The second press while the scan runs shows no message, ends no session and selects no source
    // again. One job stays counted as busy.
    qvtest::UseSaneTestBackend(0); // unplugged while the page is being scanned
    list.OnBnClickedScanner();
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(kit.ends, 0);
    EXPECT_EQ(kit.selects, 1);
    EXPECT_EQ(list.BusyCount(), 1);
    // Releasing the scan lets the job finish, and Settle brings the busy count back to zero.
    kit.release.set_value();
    Settle();
    EXPECT_EQ(list.BusyCount(), 0);
    SetScannerKit(nullptr);
}

} // namespace
