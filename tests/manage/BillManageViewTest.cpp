/*
 * Exercises the invoice management view against the recording service: how filters, tree nodes and
 * page buttons become getInvoices requests, how ticks carry across pages, and how re-check,
 * delete, print and export run. ScriptedView replaces the SMS grant dialog and the content-choice
 * dialogs with scripted answers, so each flow runs unattended. The fixture signs in as the admin,
 * makes the server clock read m_nowMs, publishes three columns and three invoice types and empties
 * the archive. Only then does it arm the check against UI-thread transfers. Many tests press an
 * action while a path is held with RunWhileHeld, then check that the window stayed live and that
 * the action sent exactly one query.
 */
#include "cloud/StandinTest.h"

#include "manage/HeldAnswer.h"

#include "cloud/DeleteGrant.h"
#include "cloud/requests/CInvoiceManageRequests.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "manage/ManageTestSupport.h"
#include "manage/ViewerTestSupport.h"
#include "manage/billmanage/CViewBillManage.h"
#include "manage/billmanage/InvoiceTypeFilter.h"
#include "manage/export/CCDlgBillManageExportDoc.h"
#include "manage/export/run/CaptureExportFilter.h"
#include "manage/viewer/CCDlgBillManageModify.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "shell/print/PrinterSeam.h"
#include "standin/paths/StandinReimbStore.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"
#include "support/UiThreadTransfers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <future>
#include <gtest/gtest.h>

namespace {

// The SMS code the service is told to issue in SetUp and that the scripted dialog sends back;
// deletion requests must carry it.
constexpr const char* kCode = "468024";

// The view with the SMS dialog and the print choice answered the way the real ones would.
class ScriptedView : public CViewBillManage {
public:
    // Counts how many times the grant dialog ran, so tests can tell when a stored grant made it
    // unnecessary.
    int grantDialogs = 0;
    // Handed back as-is by ChoosePrintContent, so tests change its fields between prints.
    ItemChoice printChoice;
    // Titles of each export content dialog asked for, in order.
    QStringList contentTitles;
    // False makes ChooseExportContent report a cancelled choice.
    bool exportContent = true;

protected:
    // Asks for the code and checks it on a std::async task, off the window's thread as the real
    // dialog's requests are, and waits with get(). If either request returns non-zero the session
    // is empty and the dialog counts as refused. Otherwise the code and session go into the
    // CDeleteGrant singleton that later deletions read.
    bool RunDeleteGrantDialog(const QString&, const QString& mobile) override
    {
        ++grantDialogs;
        // The real dialog's requests, off the window's thread as the dialog sends them.
        const QString session =
            std::async(std::launch::async, [uid = g_CurUser.uid, mobile] {
                QString session, msg;
                if (CInvoiceManageRequests::GetInvMobileCode(uid, mobile, session, msg) != 0 ||
                    CInvoiceManageRequests::CheckMobileCode(session, kCode, msg) != 0)
                    return QString();
                return session;
            }).get();
        if (session.isEmpty())
            return false;
        CDeleteGrant::Instance().Grant(kCode, session);
        return true;
    }
    // Always accepts, handing back printChoice.
    bool ChoosePrintContent(ItemChoice& choice) override
    {
        choice = printChoice;
        return true;
    }
    // Records the title, answers with a fresh choice with voucher and annexes off, and returns
    // exportContent as the dialog's result.
    bool ChooseExportContent(const QString& title, ItemChoice& choice) override
    {
        contentTitles << title;
        choice = ItemChoice();
        choice.voucher = choice.annexes = false;
        return exportContent;
    }
};

// Builds a shown column whose OrderIndex is "000" followed by the position in three digits, e.g.
// position 4 gives "000004"; the header test reads those last three digits back.
TitleFieldInfo Column(const QString& key, const QString& label, int position)
{
    TitleFieldInfo column;
    column.FieldNameEN = key;
    column.FieldNameCN = label;
    column.bShow = 2;
    column.strVisible = QStringLiteral("01");
    column.OrderIndex = QStringLiteral("000%1").arg(position, 3, 10, QChar(u'0'));
    return column;
}

class BillManageViewTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // The clock reads m_nowMs, so a test moves server time by adding to it, as the ten-minute
        // grant test does.
        SetServerClockCounterForTest([this] { return m_nowMs; });
        g_CurUser = SignInAs(kAdmin);
        State().SetNextSmsCode(kCode);
        // A grant left over from an earlier test would skip the SMS dialog.
        CDeleteGrant::Instance().Clear();
        g_SystemSetting.vecTitleField = {Column("index", "序号", 1), Column("invoiceNumber", "发票号码", 2),
                                         Column("invoiceType", "发票类型", 3)};
        g_SystemSetting.vecInvoiceType = {qvtest::InvoiceType("增值税专用发票", 1, {}),
                                          qvtest::InvoiceType("增值税普通发票", 4, {}),
                                          qvtest::InvoiceType("火车票", 20, {})};
        // The view reads the published settings on its first show.
        PublishSystemSetting();
        ClearArchive();
        m_uiThreadCheck.emplace();
    }
    // Each static hook and global set in SetUp is reset here, so the next test starts from
    // defaults.
    void TearDown() override
    {
        CViewBillManage::SetViewerRunner(nullptr);
        SetPrinterFactory(nullptr);
        CDeleteGrant::Instance().Clear();
        SetServerClockCounterForTest(nullptr);
        g_SystemSetting = SystemSettingInfo();
        PublishSystemSetting();
        StandinTest::TearDown();
    }

    void ClearArchive()
    {
        StandinReimbStore& store = ReimbStore(State());
        std::lock_guard lock(store.mutex);
        store.archive.clear();
    }
    // Adds one archive row and returns it for tweaks. vid is id plus 10000, and the invoice number
    // is the id zero-padded to eight digits, e.g. 41 gives "00000041". Type 20 gets its own
    // description and every other type the type-1 one.
    Json::Value& AddRow(int id, int type = 1, int month = 7, int day = 3)
    {
        Json::Value row;
        row["invId"] = id;
        row["vid"] = id + 10000;
        row["orgId"] = 1001;
        row["yeared"] = 2024;
        row["monthed"] = month;
        row["dayed"] = day;
        row["invoiceNumber"] = QStringLiteral("%1").arg(id, 8, 10, QChar(u'0')).toStdString();
        row["imgPath"] = "vat.jpg";
        row["invoiceType"]["value"] = type;
        row["invoiceType"]["description"] = type == 20 ? "火车票" : "增值税专用发票";
        row["collectionType"]["value"] = 1;
        row["inputType"]["value"] = 1;
        row["veragainState"]["value"] = 0;
        StandinReimbStore& store = ReimbStore(State());
        std::lock_guard lock(store.mutex);
        store.archive.push_back(row);
        return store.archive.back();
    }
    // Finds an archive row by invId with a linear scan, or returns nullptr when no row has that
    // id.
    Json::Value* Row(int id)
    {
        StandinReimbStore& store = ReimbStore(State());
        for (Json::Value& row : store.archive)
            if (row["invId"].asInt() == id)
                return &row;
        return nullptr;
    }
    // With pageSize 0 only the first-show query runs, at the default page length; a non-zero size
    // is written to m_strPageSize and queried again.
    void Open(ScriptedView& view, int pageSize = 0)
    {
        view.resize(1400, 800);
        view.show();
        view.OnInitialUpdate();
        if (pageSize) {
            view.m_strPageSize = QString::number(pageSize);
            view.OnBnClickedQuery();
        }
    }
    std::string Sent(const char* path, const char* key)
    {
        const auto request = Recorder().Last(path);
        return request ? request->Field(key) : "<none>";
    }
    static QStringList ItemTexts(const QTreeWidgetItem* parent)
    {
        QStringList texts;
        for (int i = 0; i < parent->childCount(); ++i)
            texts << parent->child(i)->text(0);
        return texts;
    }

    // The server clock's starting value, in milliseconds.
    qint64 m_nowMs = 1'000'000;
    // Set up last: a transfer the screen starts on the UI thread fails the test.
    std::optional<qvtest::FailUiThreadTransfers> m_uiThreadCheck;
};

TEST_F(BillManageViewTest, FirstShowAsksOnlyForTheOrganisationAndThePageLength)
{
    ScriptedView view;
    Open(view);
    ASSERT_EQ(Recorder().Count("/invoices/getInvoices"), 1u);
    const StandinRequest request = *Recorder().Last("/invoices/getInvoices");
    // Every filter field in the first request is empty; only the page length is set.
    for (const char* key : {"year", "month", "day", "name", "billingDate", "invoiceType", "inputType",
                            "collectionType", "invoiceCode", "invoiceNumber", "amountTax", "endamountTax",
                            "salesName", "purchaserName", "commodityName", "page", "veragainState"}) {
        EXPECT_EQ(request.Field(key), "") << key;
    }
    EXPECT_EQ(request.Field("length"), view.m_strPageSize.toStdString());
    EXPECT_EQ(view.Tree()->currentItem()->text(0), "全部数据");
    // Label 1239 shows page and row totals, and an empty archive gives zero for both.
    EXPECT_EQ(view.findChild<QWidget*>("1239")->property("text").toString(), "共0页  0条");
}

TEST_F(BillManageViewTest, FiltersBecomeTheRequest)
{
    // InvoiceTypeFilter maps type names to codes through the published vecInvoiceType and joins
    // them with commas. As these cases show, an unknown name drops the codes gathered before it:
    // "known,unknown" gives "" and "unknown,known" gives "4". The all-types entry also gives "".
    EXPECT_EQ(InvoiceTypeFilter("增值税专用发票,增值税普通发票"), "1,4");
    EXPECT_EQ(InvoiceTypeFilter("增值税专用发票,未知"), "");
    EXPECT_EQ(InvoiceTypeFilter("未知,增值税普通发票"), "4");
    EXPECT_EQ(InvoiceTypeFilter("全部"), "");

    ScriptedView view;
    Open(view);
    // The filter controls are found by object name: combos 1238 and 1351 and date pickers 1236 and
    // 1299.
    view.findChild<QComboBox*>("1238")->setCurrentText("小程序录入");
    view.findChild<QComboBox*>("1351")->setCurrentText("疑票");
    auto* from = view.findChild<QDateTimeEdit*>("1236");
    from->setDate(QDate(2025, 1, 1));
    view.findChild<QDateTimeEdit*>("1299")->setDate(QDate(2025, 1, 31));
    view.OnBnClickedQuery();
    // The chosen entries become codes 7 and 2, and the two dates are joined with '#' into
    // billingDate.
    EXPECT_EQ(Sent("/invoices/getInvoices", "collectionType"), "7");
    EXPECT_EQ(Sent("/invoices/getInvoices", "veragainState"), "2");
    EXPECT_EQ(Sent("/invoices/getInvoices", "billingDate"), "2025-01-01#2025-01-31");
}

TEST_F(BillManageViewTest, TheTreeListsNewestFirstAndQueriesTheChosenDay)
{
    // Three rows dated July 3, July 5 and August 15, all in 2024.
    AddRow(1, 1, 7, 3);
    AddRow(2, 1, 7, 5);
    AddRow(3, 1, 8, 15);
    ScriptedView view;
    Open(view);
    const QTreeWidgetItem* root = view.Tree()->topLevelItem(0);
    // Months are listed newest first under the root, and days newest first as "month.day".
    EXPECT_EQ(ItemTexts(root), (QStringList{"2024年8月", "2024年7月"}));
    EXPECT_EQ(ItemTexts(root->child(1)), (QStringList{"7.5", "7.3"}));
    // The amount-to value set beforehand must go out with the node's query as endamountTax.
    view.m_strAmountTo = "500";
    view.Tree()->setCurrentItem(root->child(0)->child(0));
    EXPECT_EQ(Sent("/invoices/getInvoices", "year"), "2024");
    EXPECT_EQ(Sent("/invoices/getInvoices", "month"), "8");
    EXPECT_EQ(Sent("/invoices/getInvoices", "day"), "15");
    EXPECT_EQ(Sent("/invoices/getInvoices", "endamountTax"), "500");
    EXPECT_EQ(view.m_vecPageRecords.size(), 1);
}

TEST_F(BillManageViewTest, RowsNumberAcrossPagesAndTicksSurvivePaging)
{
    // 60 rows at page size 20 make three pages.
    for (int id = 1; id <= 60; ++id)
        AddRow(id, 1, 7, 3);
    // Row 41 gets re-check state 2 and an attachment, so its marks show on page 3.
    Row(41)->operator[]("veragainState")["value"] = 2;
    Row(41)->operator[]("annexid") = "5";
    ScriptedView view;
    Open(view, 20);
    // The row is ticked through the list and the change handler both, as a click would do.
    view.List()->SetCheck(0, true);
    view.OnListCheckChanged(0, true);
    ASSERT_EQ(view.m_vecChecked.size(), 1);
    view.OnBnClickedLastPage();
    EXPECT_EQ(view.m_nPage, 3);
    // Row numbers carry across pages: page 3 starts at 2 × 20 + 1 = 41. Only row 41 shows the mark
    // in column 1 and the red column 3.
    EXPECT_EQ(view.List()->GetItemText(0, 2), "41");
    EXPECT_EQ(view.List()->GetItemText(0, 1), "☄");
    EXPECT_EQ(view.List()->CellTextColor(0, 3), QColor(255, 0, 0));
    EXPECT_NE(view.List()->CellTextColor(1, 3), QColor(255, 0, 0));
    view.OnBnClickedFirstPage();
    // The tick on page 1 is restored when that page comes back.
    EXPECT_TRUE(view.List()->GetCheck(0));
    // A new query starts a new selection.
    view.OnBnClickedQuery();
    EXPECT_TRUE(view.m_vecChecked.isEmpty());
}

TEST_F(BillManageViewTest, AFailedPageQueryLeavesThePageCounterWhereItWas)
{
    for (int id = 1; id <= 60; ++id)
        AddRow(id);
    ScriptedView view;
    Open(view, 20);
    // A status fault makes every getInvoices request fail.
    StandinFault fault;
    fault.kind = StandinFault::Kind::Status;
    Standin().Faults().Set("/invoices/getInvoices", fault);
    // Both failed moves leave m_nPage at 1; once the fault is cleared, one press reaches page 2,
    // first row 21.
    view.OnBnClickedNextPage();
    view.OnBnClickedNextPage();
    EXPECT_EQ(view.m_nPage, 1);
    Standin().Faults().Clear();
    view.OnBnClickedNextPage();
    EXPECT_EQ(view.m_nPage, 2);
    EXPECT_EQ(view.List()->GetItemText(0, 2), "21");
}

TEST_F(BillManageViewTest, SelectAllGathersEveryPageOrAsksFirstWhenLarge)
{
    for (int id = 1; id <= 450; ++id)
        AddRow(id);
    ScriptedView view;
    Open(view, 35);
    Recorder().Clear();
    auto* box = view.findChild<QCheckBox*>("1250");
    box->setChecked(true);
    // Select-all gathers every page in its own requests of 200: pages 1, 2 and 3 hold 200, 200 and
    // 50 rows, so all 450 are ticked.
    view.OnBnClickedSelectAllPages();
    EXPECT_EQ(view.m_vecChecked.size(), 450);
    EXPECT_TRUE(box->isChecked());
    std::vector<std::string> pages;
    for (const StandinRequest& request : Recorder().All())
        if (request.path == "/invoices/getInvoices") {
            pages.push_back(request.Field("page"));
            EXPECT_EQ(request.Field("length"), "200");
        }
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "3"}));

    qvtest::MessageBoxRecorder boxes;
    boxes.QueueAnswer(QMessageBox::Cancel);
    // A total of 2001 is large enough for select-all to ask first, and the queued Cancel answers
    // that question.
    view.m_nTotal = 2001;
    // Unchecking first makes the next checked press a fresh select-all.
    box->setChecked(false);
    view.OnBnClickedSelectAllPages();
    box->setChecked(true);
    view.OnBnClickedSelectAllPages();
    EXPECT_EQ(boxes.Texts(), QStringList{"数据量偏大,全选操作耗时增加！"});
    // The cancel clears the box again.
    EXPECT_FALSE(box->isChecked());
}

TEST_F(BillManageViewTest, RefreshAfterTheLastPageWentAwayAsksPageZero)
{
    // 41 rows at 20 a page leave row 41 alone on page 3.
    for (int id = 1; id <= 41; ++id)
        AddRow(id);
    ScriptedView view;
    Open(view, 20);
    view.OnBnClickedLastPage();
    ASSERT_EQ(view.m_nPage, 3);
    {
        StandinReimbStore& store = ReimbStore(State());
        std::lock_guard lock(store.mutex);
        // Removing the last row leaves 40, which fit in two pages, so page 3 no longer exists.
        store.archive.pop_back();
    }
    view.Refresh({}, {}, {});
    std::vector<std::string> pages;
    for (const StandinRequest& request : Recorder().All())
        if (request.path == "/invoices/getInvoices")
            pages.push_back(request.Field("page"));
    // After the current page is gone, the last query asks for page 0.
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages.back(), "0");
    EXPECT_EQ(view.m_nPage, 1); // the page the answer names
}

TEST_F(BillManageViewTest, DoubleClickOpensTheViewerOnThePageAndAsksThePageAgain)
{
    AddRow(1);
    AddRow(2);
    ScriptedView view;
    Open(view);
    int source = 0;
    qsizetype listed = 0;
    int shown = 0;
    // The runner takes the place of running the viewer and captures what the view set on it.
    CViewBillManage::SetViewerRunner([&](CCDlgBillManageModify& viewer) {
        source = viewer.m_nSource;
        listed = viewer.m_vecRecords.size();
        shown = viewer.m_record.id;
    });
    const size_t before = Recorder().Count("/invoices/getInvoices");
    // Double-clicking row 1 hands the viewer source 3, the whole page and that row's record; when
    // it returns, the page is queried once more.
    view.OnNMDblclkList(1);
    EXPECT_EQ(source, 3);
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(shown, view.m_vecPageRecords[1].id);
    EXPECT_EQ(Recorder().Count("/invoices/getInvoices"), before + 1);
}

TEST_F(BillManageViewTest, RecheckSendsOnlyVatInvoicesAndPollsUntilDone)
{
    // Rows of types 20 and 10 are refused for re-check, and row 3 of type 1 is sent.
    AddRow(1, 20)["veragainState"]["value"] = 0;
    AddRow(2, 10)["veragainState"]["value"] = 2;
    AddRow(3, 1);
    ScriptedView view;
    Open(view);
    qvtest::MessageBoxRecorder boxes;
    view.m_vecChecked = {view.m_vecPageRecords[0], view.m_vecPageRecords[1]};
    // Ticking only refused types shows the prompt, sends nothing and leaves the status ready.
    view.OnBnClickedRecheck();
    EXPECT_EQ(boxes.Texts(), QStringList{"请勾选增值税发票进行重审"});
    EXPECT_EQ(Recorder().Count("/invoices/verInvoicesMgt"), 0u);
    EXPECT_EQ(view.StatusText(), "就绪");

    view.m_vecChecked = {view.m_vecPageRecords[2]};
    view.OnBnClickedRecheck();
    // Only the id of the accepted row is sent, and the status shows the re-check running.
    EXPECT_EQ(Sent("/invoices/verInvoicesMgt", "invIds"), "3");
    EXPECT_EQ(view.StatusText(), "【发票管理】 重审中···");
    EXPECT_TRUE(view.IsRechecking());
    view.m_vecChecked = view.m_vecPageRecords;
    // Printing is refused while a re-check runs.
    view.OnBnClickedPrint();
    EXPECT_EQ(boxes.Texts().last(), "当前正在进行重审操作,请稍等!");
    // The stand-in ends the re-check on its third listing after the request.
    view.OnRecheckPoll();
    // Each poll queries off the UI thread, and WaitForOffUiCalls lets its answer land before the
    // check; after the second poll row 3 holds state 2 and the re-check has ended.
    WaitForOffUiCalls();
    EXPECT_TRUE(view.IsRechecking());
    view.OnRecheckPoll();
    WaitForOffUiCalls();
    EXPECT_EQ(Row(3)->operator[]("veragainState")["value"].asInt(), 2);
    EXPECT_EQ(view.StatusText(), "就绪");
    EXPECT_FALSE(view.IsRechecking());
}

TEST_F(BillManageViewTest, TheRecheckPollWaitsOffTheUiThreadOneQueryAtATime)
{
    AddRow(3, 1);
    ScriptedView view;
    Open(view);
    view.m_vecChecked = {view.m_vecPageRecords[0]};
    view.OnBnClickedRecheck();
    ASSERT_TRUE(view.IsRechecking());
    const size_t before = Recorder().Count("/invoices/getInvoices");
    // Holding getInvoices keeps the poll's query in flight.
    Standin().Faults().Hold("/invoices/getInvoices");
    view.OnRecheckPoll();
    bool uiRan = false;
    // A zero-delay timer fires only if the event loop is free, so uiRan shows the poll did not
    // block it.
    QTimer::singleShot(0, [&uiRan] { uiRan = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(uiRan) << "the UI thread waited for the service";
    view.OnRecheckPoll(); // a tick while the query is in flight starts none
    // Release returns true only if a request was waiting, which shows the poll did send its query.
    ASSERT_TRUE(Standin().Faults().Release("/invoices/getInvoices"));
    // Exactly one query went out despite the second tick.
    EXPECT_EQ(Recorder().Count("/invoices/getInvoices"), before + 1);
    WaitForOffUiCalls();
    EXPECT_EQ(view.m_vecPageRecords.size(), 1);
    EXPECT_EQ(view.List()->GetItemCount(), 1);
}

TEST_F(BillManageViewTest, OpeningShowsTheFirstPageWhileTheMonthsAreOnTheirWay)
{
    AddRow(1, 1, 7, 3);
    AddRow(2, 1, 8, 15);
    ScriptedView view;
    // First hold: the first page's query is held, so the list is empty and the month query has not
    // started yet.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/invoices/getInvoices", [&] { Open(view); },
        [&] {
            EXPECT_EQ(view.List()->GetItemCount(), 0);
            EXPECT_EQ(Recorder().Count("/invoices/getSysTimeNode"), 0u);
            for (const char* picker : {"1236", "1299"}) // no date filter shows meanwhile
                EXPECT_FALSE(view.findChild<CDateTimeCtrlEX*>(picker)->HasDate()) << picker;
        }))
        << "the window's thread waited for the first page";
    ScriptedView again;
    // Second hold: the month query is held while the first page is already listed and the tree is
    // still empty.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/invoices/getSysTimeNode", [&] { Open(again); },
        [&] {
            EXPECT_EQ(again.List()->GetItemCount(), 2); // the page is shown before the months come
            EXPECT_EQ(again.Tree()->topLevelItemCount(), 0);
        }))
        << "the window's thread waited for the months";
    // Once the months arrive, the tree has its root with August before July.
    ASSERT_EQ(again.Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(ItemTexts(again.Tree()->topLevelItem(0)), (QStringList{"2024年8月", "2024年7月"}));
}

TEST_F(BillManageViewTest, ListActionsWaitOffTheUiThreadOneQueryAtATime)
{
    for (int id = 1; id <= 60; ++id)
        AddRow(id, 1, 7, 1 + id % 2);
    AddRow(61, 1, 8, 1);
    ScriptedView view;
    Open(view, 20);
    // A runner that returns at once acts as the viewer being closed straight away.
    CViewBillManage::SetViewerRunner([](CCDlgBillManageModify&) {});
    // August is listed first, so July is the root's second child.
    QTreeWidgetItem* july = view.Tree()->topLevelItem(0)->child(1);
    ASSERT_EQ(july->text(0), "2024年7月");
    auto* pageEdit = view.findChild<QLineEdit*>(QString::number(CViewBillManage::kIdPageEdit));
    // Each case presses one action while getInvoices is held, then expects one more query, the
    // page the answer names and the first row shown. The cases run in order, each starting from
    // the page the previous one left, so the double-click reloads page 2, where the page-number
    // entry left it.
    const struct {
        const char* action;
        std::function<void()> press;
        int page;     // the page the answer names
        int firstRow; // the number of the first row shown
    } cases[] = {
        {"下一页", [&] { view.OnBnClickedNextPage(); }, 2, 21},
        {"尾 页", [&] { view.OnBnClickedLastPage(); }, 4, 61},
        {"上一页", [&] { view.OnBnClickedPrevPage(); }, 3, 41},
        {"首  页", [&] { view.OnBnClickedFirstPage(); }, 1, 1},
        {"page number",
         [&] {
             pageEdit->setText("2");
             QTest::keyClick(pageEdit, Qt::Key_Return);
         },
         2, 21},
        {"details viewer closed", [&] { view.OnNMDblclkList(0); }, 2, 21},
        {"查询", [&] { view.OnBnClickedQuery(); }, 1, 1},
        {"month tree",
         [&] {
             QTreeWidget* tree = view.Tree();
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(july).center());
         },
         1, 1},
        {"重置", [&] { view.OnBnClickedReset(); }, 1, 1},
    };
    for (const auto& c : cases) {
        const size_t before = Recorder().Count("/invoices/getInvoices");
        // RunWhileHeld returns whether the window's thread stayed live during the hold.
        const bool live = qvtest::RunWhileHeld(Standin(), "/invoices/getInvoices", c.press, [&] {
            // The node chosen shows as chosen while its page comes.
            EXPECT_TRUE(view.Tree()->currentItem()->isSelected()) << c.action;
            // What a timer or posted event would start meanwhile starts no second query.
            view.OnBnClickedNextPage();
            view.OnBnClickedQuery();
            view.OnRecheckPoll();
        });
        EXPECT_TRUE(live) << c.action << ": the window's thread waited for the service";
        // The extra presses during the hold must start no second query.
        EXPECT_EQ(Recorder().Count("/invoices/getInvoices"), before + 1) << c.action;
        EXPECT_EQ(view.m_nPage, c.page) << c.action;
        EXPECT_EQ(view.List()->GetItemText(0, 2), QString::number(c.firstRow)) << c.action;
    }
    EXPECT_EQ(Sent("/invoices/getInvoices", "month"), "7"); // reset keeps the month

    // Refresh asks for the page and then the months.
    view.OnBnClickedLastPage();
    // The page is already shown with its total of 61 while the month query is held.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/invoices/getSysTimeNode", [&] { view.Refresh({}, {}, {}); },
        [&] {
            EXPECT_EQ(view.m_nTotal, 61);
            EXPECT_GT(view.List()->GetItemCount(), 0);
        }));
    // When the months come, the tree is rebuilt and the root is current again.
    EXPECT_EQ(view.Tree()->currentItem()->text(0), "全部数据");
}

TEST_F(BillManageViewTest, ARecheckStartsOnceTheServiceTookIt)
{
    AddRow(3, 1);
    ScriptedView view;
    Open(view);
    view.m_vecChecked = {view.m_vecPageRecords[0]};
    // While verInvoicesMgt is held, the status already reads as re-checking but IsRechecking stays
    // false until the service accepts, and a second press starts nothing.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/invoices/verInvoicesMgt", [&] { view.OnBnClickedRecheck(); },
        [&] {
            EXPECT_EQ(view.StatusText(), "【发票管理】 重审中···");
            view.OnBnClickedRecheck(); // starts nothing while one waits
            EXPECT_FALSE(view.IsRechecking());
        }));
    // One request went out, the re-check runs and the ticks are cleared.
    EXPECT_EQ(Recorder().Count("/invoices/verInvoicesMgt"), 1u);
    EXPECT_TRUE(view.IsRechecking());
    EXPECT_TRUE(view.m_vecChecked.isEmpty());
}

TEST_F(BillManageViewTest, DeletionsWaitForTheNumberTheServiceAndTheReload)
{
    // Two July rows and one August row.
    AddRow(12, 1, 7, 3);
    AddRow(15, 1, 7, 3);
    AddRow(16, 1, 8, 1);
    ScriptedView view;
    Open(view);
    qvtest::MessageBoxRecorder boxes;
    // The SMS dialog opens with the number once it came.
    view.m_vecChecked = {view.m_vecPageRecords[0]};
    // The grant dialog waits for getMobile: no dialog opens while the number is held, one opens
    // afterwards, and the deletion then finishes.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/invoices/getMobile", [&] { view.OnBnClickedDelete(); },
        [&] { EXPECT_EQ(view.grantDialogs, 0); }));
    EXPECT_EQ(view.grantDialogs, 1);
    EXPECT_EQ(boxes.Texts(), QStringList{"删除完毕!"});
    ASSERT_EQ(view.m_vecPageRecords.size(), 2);

    // With the grant: the list reloads and the end is told once the service answered.
    view.m_vecChecked = {view.m_vecPageRecords[0]};
    // The grant from the first deletion is still valid, so no dialog runs, and while
    // deleteInvoices is held the page keeps its two rows.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/invoices/deleteInvoices", [&] { view.OnBnClickedDelete(); },
        [&] {
            EXPECT_EQ(boxes.Texts().size(), 2); // the warning only
            EXPECT_EQ(view.m_vecPageRecords.size(), 2);
        }));
    EXPECT_EQ(boxes.Texts().last(), "删除完毕!");
    EXPECT_EQ(view.m_vecPageRecords.size(), 1);

    // The root's first child is the newest month.
    view.Tree()->setCurrentItem(view.Tree()->topLevelItem(0)->child(0));
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/invoices/delInvByTimenode", [&] { view.OnMenuDeleteNode(); },
        [&] { EXPECT_EQ(view.m_vecPageRecords.size(), 1); }));
    // After delInvByTimenode answers, both the list and the month list under the root are empty.
    EXPECT_EQ(boxes.Texts().last(), "删除完毕!");
    EXPECT_TRUE(view.m_vecPageRecords.isEmpty());
    EXPECT_EQ(view.Tree()->topLevelItem(0)->childCount(), 0);
}

TEST_F(BillManageViewTest, SelectAllStoppedWithEscEndsWithThePageOnItsWay)
{
    for (int id = 1; id <= 450; ++id)
        AddRow(id);
    ScriptedView view;
    Open(view, 35);
    bool escaped = false;
    QTimer escape; // leaves the waiting dialog as Esc does
    // Fires every millisecond until a modal dialog is active, then rejects it once and stops.
    QObject::connect(&escape, &QTimer::timeout, [&] {
        if (auto* waiting = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            escape.stop();
            waiting->reject();
            escaped = true;
        }
    });
    auto* box = view.findChild<QCheckBox*>("1250");
    box->setChecked(true);
    const size_t before = Recorder().Count("/invoices/getInvoices");
    // The page asked for when Esc came is waited for with the window live, and ends the gathering.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/invoices/getInvoices",
        [&] {
            // The timer starts before select-all so that it can reach the waiting dialog
            // select-all opens.
            escape.start(1);
            view.OnBnClickedSelectAllPages();
        },
        [&] { EXPECT_EQ(QApplication::activeModalWidget(), nullptr); }, [&] { return escaped; }));
    // No modal dialog may stay active during the hold. Only the first page of 200 was asked for,
    // and its rows stay ticked.
    EXPECT_EQ(Recorder().Count("/invoices/getInvoices"), before + 1);
    EXPECT_EQ(view.m_vecChecked.size(), 200);
}

TEST_F(BillManageViewTest, DeletionAsksForAnSmsCodeOncePerTenMinutes)
{
    AddRow(12);
    AddRow(15);
    AddRow(16);
    ScriptedView view;
    Open(view);
    qvtest::MessageBoxRecorder boxes;
    // Rows 12 and 15 are ticked and deleted with a single code request.
    view.m_vecChecked = {view.m_vecPageRecords[0], view.m_vecPageRecords[1]};
    view.OnBnClickedDelete();
    EXPECT_EQ(view.grantDialogs, 1);
    EXPECT_EQ(Recorder().Count("/invoices/getMobile"), 1u);
    EXPECT_EQ(Sent("/invoices/deleteInvoices", "invIds"), "12,15");
    EXPECT_EQ(Sent("/invoices/deleteInvoices", "mobileCode"), kCode);
    EXPECT_EQ(boxes.Texts(), QStringList{"删除完毕!"});
    EXPECT_EQ(view.m_vecPageRecords.size(), 1);

    boxes.QueueAnswer(QMessageBox::Cancel);
    // 599 s later the grant is still inside ten minutes, so no dialog runs. inputType 2 brings the
    // linked-deletion warning, and Cancel stops the deletion.
    m_nowMs += 599'000;
    view.m_vecChecked = view.m_vecPageRecords;
    view.m_vecChecked[0].inputType = 2;
    view.OnBnClickedDelete();
    EXPECT_EQ(view.grantDialogs, 1);
    EXPECT_EQ(boxes.Texts().last(), "存在报销发票,删除将关联报销单中所有发票一并删除,请谨慎操作！");
    EXPECT_EQ(view.m_vecPageRecords.size(), 1);

    // Two more seconds make 601 s, past ten minutes, so the dialog runs again; the service is told
    // to issue the code once more for it.
    m_nowMs += 2'000;
    State().SetNextSmsCode(kCode);
    view.OnBnClickedDelete();
    EXPECT_EQ(view.grantDialogs, 2);
}

TEST_F(BillManageViewTest, NodeDeletionRefusesTheRootAndSendsTheMonth)
{
    AddRow(1, 1, 7, 3);
    ScriptedView view;
    Open(view);
    qvtest::MessageBoxRecorder boxes;
    // With the root current, the deletion is refused.
    view.OnMenuDeleteNode();
    EXPECT_EQ(boxes.Texts(), QStringList{"禁止全部删除操作！"});
    view.Tree()->setCurrentItem(view.Tree()->topLevelItem(0)->child(0));
    view.OnMenuDeleteNode();
    // A month node sends its month and an empty day.
    EXPECT_EQ(Sent("/invoices/delInvByTimenode", "month"), "7");
    EXPECT_EQ(Sent("/invoices/delInvByTimenode", "day"), "");
    EXPECT_EQ(boxes.Texts().last(), "删除完毕!");
}

TEST_F(BillManageViewTest, PrintsEveryTickedInvoiceWithItsPages)
{
    // returnVoucher 1 adds the voucher to each printed invoice.
    g_SystemSetting.invoiceSetups.returnVoucher = 1;
    // Pictures are given a pixel size and dpi; the train picture is 1062 by 708 at 300 dpi.
    qvtest::PutCloudFile(State(), "vat.jpg", qvtest::PictureBytes({2834, 1653}, 300));
    qvtest::PutCloudFile(State(), "train.jpg", qvtest::PictureBytes({1062, 708}, 300));
    qvtest::PutCloudFile(State(), "v.pdf", qvtest::PdfBytes());
    qvtest::PutCloudFile(State(), "a.jpg", qvtest::PictureBytes({400, 200}, 200));
    // Row 1 has a PDF voucher and attachments 8 and 9, so it prints as four pages; row 2 prints
    // its train picture, and row 3, with collectionType 3, prints one page.
    Json::Value& first = AddRow(1);
    first["voucherPath"] = "v.pdf";
    first["annexid"] = "8,9";
    AddRow(2, 20)["imgPath"] = "train.jpg";
    AddRow(3)["collectionType"]["value"] = 3;
    qvtest::AddArchiveRow(State(), 8, "a.jpg");
    qvtest::AddArchiveRow(State(), 9, "a.jpg");
    const QString pdf = qvtest::MakeTempFolder() + "/out.pdf";
    // Printing goes to a PDF file at 600 dpi, so pages can be rendered back and measured.
    SetPrinterFactory([pdf](QWidget*) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setResolution(600);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setFullPage(true);
        return printer;
    });
    ScriptedView view;
    Open(view);
    view.m_vecChecked.clear();
    for (const InvoiceRecord& record : view.m_vecPageRecords)
        if (record.id <= 3)
            view.m_vecChecked << record;
    // Sorted by id so the pages come in the order the index checks assume.
    std::sort(view.m_vecChecked.begin(), view.m_vecChecked.end(),
              [](const InvoiceRecord& a, const InvoiceRecord& b) { return a.id < b.id; });
    Recorder().Clear();
    view.OnBnClickedPrint();
    const QList<QImage> pages = qvtest::RenderPdf(pdf, 600);
    ASSERT_EQ(pages.size(), 6); // invoice, voucher, two attachments; the train ticket; the virtual invoice
    // Page 4 is the train ticket. Its ink box of 1417 by 2125 at 600 dpi is 708 and 1062 pixels at
    // 300 dpi doubled (1416 and 2124): the picture is printed at its own size, turned a quarter,
    // and centred across the page.
    const QRect train = qvtest::InkBox(pages[4]);
    EXPECT_NEAR(train.width(), 1417, 4);
    EXPECT_NEAR(train.height(), 2125, 4);
    EXPECT_NEAR(train.center().x(), pages[4].width() / 2, 4);
    // Five downloads: the invoice picture, the voucher, two attachments and the train picture.
    EXPECT_EQ(Recorder().Count("/download/downloadImg"), 5u); // nothing for the Excel capture

    // Without voucher return and with annexes off, one invoice prints as a single page.
    g_SystemSetting.invoiceSetups.returnVoucher = 0;
    view.m_vecChecked = {view.m_vecChecked[0]};
    view.printChoice.annexes = false;
    view.OnBnClickedPrint();
    EXPECT_EQ(qvtest::RenderPdf(pdf, 600).size(), 1);
}

} // namespace

TEST(ManageExportFilter, KeepsListedTypesWithAMatchingGoodsLine)
{
    // Builds one goods line with the given commodity name and a 0.13 tax rate.
    const auto line = [](const char* name) {
        return qvtest::Field("invoiceLists", "",
                             QStringLiteral("commodityName:%1&0_0&taxRate:0.13").arg(name));
    };
    // Builds a filter from a template's type list and rules and reports whether the single record
    // survives Apply.
    const auto kept = [](const char* types, const char* rules, const InvoiceRecord& record) {
        ExportTemplateInfo chosen;
        chosen.id = 3; // the capture list's deduction rule for type 10 plays no part here
        chosen.invTypeList = QString::fromUtf8(types);
        chosen.exportRules = QString::fromUtf8(rules);
        const CaptureExportFilter filter(chosen, CaptureExportFilter::ManageGoodsTypes(), {}, false);
        return filter.Apply({record}).size() == 1;
    };
    // paper and food have goods lines and bare has none; train is type 20 and transport type 10.
    InvoiceRecord paper, bare, train, food, transport;
    paper.invoiceType = bare.invoiceType = food.invoiceType = 1;
    paper.fields = {line("A4纸")};
    food.fields = {line("食品")};
    train.invoiceType = 20;
    transport.invoiceType = 10;
    transport.fields = {line("运输")};
    // With types "1,20" and rules "办公#纸", type 1 is kept only with a goods line the rules match,
    // as "A4纸" does and "食品" does not, while type 20 is kept with no goods line. A leading space
    // in " 1" lets the bare invoice through, and rules "#" keep food but not bare. An empty type
    // list drops the train ticket, and type 10 is dropped when rule "纸" fails its goods line but
    // kept with no rules.
    const struct {
        const char *types, *rules;
        const InvoiceRecord& record;
        bool kept;
    } cases[] = {
        {"1,20", "办公#纸", paper, true}, {"1,20", "办公#纸", bare, false}, {"1,20", "办公#纸", train, true},
        {"1,20", "办公#纸", food, false}, {" 1", "办公#纸", bare, true},    {"1", "#", food, true},
        {"1", "#", bare, false},          {"", "", train, false},           {"10", "纸", transport, false},
        {"10", "", transport, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kept(c.types, c.rules, c.record), c.kept)
            << c.types << " / " << c.rules << " / " << c.record.invoiceType;
}

class BillManageExportTest : public BillManageViewTest {
protected:
    void SetUp() override
    {
        BillManageViewTest::SetUp();
        // One export template named A, writing the invoice number, for types 1 and 20.
        g_SystemSetting.vecExportTemplate = {
            qvtest::ColumnTemplate(QStringLiteral("A"), {qvtest::Field("invoiceNumber", "发票号码")})};
        g_SystemSetting.vecExportTemplate[0].invTypeList = QStringLiteral("1,20");
        PublishSystemSetting();
        // Each test writes into its own temporary folder.
        m_folder = qvtest::MakeTempFolder();
    }
    void TearDown() override
    {
        qvtest::ResetExportSettings();
        BillManageViewTest::TearDown();
    }
    // Reads the export result label, found by its id.
    static QString Result(const CViewBillManage& view)
    {
        return view.findChild<QLabel*>(QString::number(CViewBillManage::kIdExportResult))->text();
    }

    QString m_folder;
};

TEST_F(BillManageExportTest, ExportsTheTicksThroughTheChosenWriterAndKeepsThem)
{
    AddRow(1, 1);
    AddRow(2, 20);
    ScriptedView view;
    Open(view);
    qvtest::MessageBoxRecorder boxes;
    // With nothing ticked, the export only prompts.
    view.OnBnClickedExport();
    EXPECT_EQ(boxes.Texts(), QStringList{"请选择导出数据!"});

    // Type 1 without goods lines is not written; the selection comes back whole.
    view.m_vecChecked = view.m_vecPageRecords;
    // The Excel writer drops the type-1 row, which has no goods lines, so one row is written; the
    // ticks stay.
    qvtest::AnswerExportDialog(CCDlgBillManageExportDoc::kTypeExcel, m_folder);
    view.OnBnClickedExport();
    EXPECT_TRUE(QFile::exists(m_folder + "/book.xlsx"));
    EXPECT_EQ(Result(view), "共导出 1 条数据！");
    EXPECT_EQ(view.m_vecChecked.size(), 2);

    qvtest::AnswerExportDialog(CCDlgBillManageExportDoc::kTypePdf, m_folder);
    // PDF asks for content through the dialog with the PDF title, and both rows are written.
    view.OnBnClickedExport();
    EXPECT_EQ(view.contentTitles, QStringList{"PDF选择项界面"});
    EXPECT_EQ(Result(view), "共导出 2 条数据！");
    EXPECT_TRUE(QFile::exists(m_folder + "/book.pdf"));

    qvtest::AnswerExportDialog(CCDlgBillManageExportDoc::kTypeJpg, m_folder);
    view.OnBnClickedExport();
    EXPECT_EQ(view.contentTitles.last(), "图片选择项界面");
    EXPECT_EQ(Result(view), "共导出 2 条数据！");
    // JPG writes one picture per row.
    EXPECT_EQ(QDir(m_folder).entryList({"book*.jpg"}, QDir::Files).size(), 2);

    // A cancelled content choice leaves the result as it was.
    view.exportContent = false;
    view.m_vecChecked = {view.m_vecPageRecords.first()};
    qvtest::AnswerExportDialog(CCDlgBillManageExportDoc::kTypePdf, m_folder);
    // The dialog was still asked, but the cancel leaves the label with its earlier count.
    view.OnBnClickedExport();
    EXPECT_EQ(view.contentTitles.size(), 3);
    EXPECT_EQ(Result(view), "共导出 2 条数据！");
}

TEST_F(BillManageExportTest, AFailedSaveShowsTheFailureInsteadOfTheCount)
{
    AddRow(1, 20);
    ScriptedView view;
    Open(view);
    view.m_vecChecked = view.m_vecPageRecords;
    // A folder where the book should go: the save cannot put the book there.
    ASSERT_TRUE(QDir(m_folder).mkdir(QStringLiteral("book.xlsx")));
    qvtest::MessageBoxRecorder boxes;
    qvtest::AnswerExportDialog(CCDlgBillManageExportDoc::kTypeExcel, m_folder);
    // The failed save shows a message, and the label reads as a failure instead of a count.
    view.OnBnClickedExport();
    EXPECT_EQ(boxes.Texts(), QStringList{"导出文件保存失败,请确认文件未被占用且目录可以写入!"});
    EXPECT_EQ(Result(view), "导出文件保存失败");
}

TEST_F(BillManageExportTest, ANodeExportGathersEveryPageAndRestoresTheSelection)
{
    // 650 July rows spread over days 1 to 28, plus one August row.
    for (int id = 1; id <= 650; ++id)
        AddRow(id, 20, 7, 1 + id % 28);
    AddRow(651, 20, 8, 1);
    ScriptedView view;
    Open(view);
    QTreeWidgetItem* july = view.Tree()->topLevelItem(0)->child(1);
    ASSERT_EQ(july->text(0), "2024年7月");
    view.Tree()->setCurrentItem(july);
    const InvoiceRecord ticked = view.m_vecPageRecords.first();
    view.m_vecChecked = {ticked};
    Recorder().Clear();
    qvtest::AnswerExportDialog(CCDlgBillManageExportDoc::kTypeExcel, m_folder);
    // A node export gathers the node's rows in pages of 300, so pages 1, 2 and 3 hold 300, 300 and
    // 50 rows, all with month 7.
    view.OnMenuExportNode();
    std::vector<std::string> pages;
    for (const StandinRequest& request : Recorder().All())
        if (request.path == "/invoices/getInvoices") {
            pages.push_back(request.Field("page"));
            EXPECT_EQ(request.Field("length"), "300");
            EXPECT_EQ(request.Field("month"), "7");
        }
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Result(view), "共导出 650 条数据！");
    // After the export the single earlier tick is back, and the gathered node rows are dropped.
    ASSERT_EQ(view.m_vecChecked.size(), 1);
    EXPECT_EQ(view.m_vecChecked.first().id, ticked.id);
    EXPECT_TRUE(view.m_vecNodeRecords.isEmpty());
}

TEST_F(BillManageViewTest, TheHeaderMenuShowsAndHidesColumnsAndADragStoresPositions)
{
    // Eight visible columns, plus one whose strVisible "10" keeps it out of this view's menu.
    g_SystemSetting.vecTitleField.clear();
    for (int position = 1; position <= 8; ++position) {
        TitleFieldInfo column =
            Column(QStringLiteral("k%1").arg(position), QStringLiteral("列%1").arg(position), position);
        column.bVisible = 2;
        g_SystemSetting.vecTitleField << column;
    }
    TitleFieldInfo elsewhere = Column("other", "别处", 9);
    elsewhere.strVisible = "10";
    g_SystemSetting.vecTitleField << elsewhere;
    PublishSystemSetting();
    // Reads back the three-digit positions of the first eight columns, e.g. "000004" gives "004".
    const auto positions = [] {
        QStringList texts;
        for (const TitleFieldInfo& column : g_SystemSetting.vecTitleField.mid(0, 8))
            texts << column.OrderIndex.mid(3, 3);
        return texts.join(u' ');
    };
    ScriptedView view;
    Open(view);
    std::unique_ptr<QMenu> menu(view.BuildHeaderMenu());
    QStringList offered;
    for (const QAction* action : menu->actions())
        offered << action->text();
    EXPECT_EQ(offered.size(), 8);
    EXPECT_FALSE(offered.contains("别处"));

    // Command 50000 + 4 toggles the fifth column. Hiding it gives it position 999 and moves the
    // later ones down by one, and the list keeps its two leading columns plus seven data columns.
    view.OnHeaderMenuCommand(50000 + 4);
    EXPECT_EQ(positions(), "001 002 003 004 999 005 006 007");
    EXPECT_EQ(view.List()->GetColumnCount(), 2 + 7);
    view.BuildHeaderMenu()->deleteLater();
    // The same command shows the column again, now at the end with position 008.
    view.OnHeaderMenuCommand(50000 + 4);
    EXPECT_EQ(positions(), "001 002 003 004 008 005 006 007");

    // Dragging the last heading to the front of the data columns.
    QHeaderView* header = view.List()->horizontalHeader();
    // The header move reaches the stored positions through posted events, which are delivered here
    // before the read.
    header->moveSection(header->count() - 1, 2);
    QCoreApplication::sendPostedEvents(&view);
    EXPECT_EQ(positions(), "003 004 005 006 002 007 008 009");
}
