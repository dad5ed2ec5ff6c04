#include "PurchaseViewFixture.h"
#include "support/Sandbox.h"

#include "core/Folders.h"
#include "core/config/ColumnOrder.h"
#include "core/config/SystemSettingInfo.h"
#include "entry/modify/CDlgBillInputModify.h"
#include "render/image/CPageBillInputShowImage.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "standin/paths/StandinInvoiceStore.h"
#include "support/HeldAnswer.h"
#include "support/HeldScannerLibrary.h"
#include "support/SaneTestConfig.h"
#include "support/WindowSystemClose.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// XORs every byte with the same constant, so applying it twice gives the input back. The test uses
// it to store a download whose bytes differ from the PDF made on disk.
QByteArray Scrambled(QByteArray bytes)
{
    for (char& byte : bytes)
        byte ^= 0x5A;
    return bytes;
}

// Returns ColumnPosition for the first configured column whose Chinese field name matches, or -1
// when no column has that name.
int Slice(const char* name)
{
    for (const TitleFieldInfo& column : g_SystemSetting.vecTitleField)
        if (column.FieldNameCN == QString::fromUtf8(name))
            return ColumnPosition(column, 1);
    return -1;
}

// Reads the header texts in on-screen order, starting at visual position 2. logicalIndex maps each
// visual position to its column, so moved sections show where they were dropped.
QStringList Headings(CListCtrlCl* list)
{
    QStringList headings;
    for (int position = 2; position < list->GetColumnCount(); ++position)
        headings
            << list->horizontalHeaderItem(list->horizontalHeader()->logicalIndex(position))->text().trimmed();
    return headings;
}

// Finds the label by an object name equal to the id's number; a label with that name must exist.
QString Text(QWidget* parent, int id)
{
    return parent->findChild<QLabel*>(QString::number(id))->text();
}

class PurchaseActionsTest : public PurchaseViewTest {
protected:
    // Ticks the given rows, then refreshes the view so its checked list and buttons match before
    // an action runs.
    void Tick(std::initializer_list<int> rows)
    {
        for (int row : rows)
            view->List()->SetCheck(row, true);
        view->UpdateCheckedButtons();
    }
    // Searches depth-first through submenus and returns the first action with that exact text, or
    // nullptr when none matches.
    QAction* MenuItem(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
            if (action->menu())
                if (QAction* inner = MenuItem(action->menu(), text))
                    return inner;
        }
        return nullptr;
    }
};

TEST_F(PurchaseActionsTest, DeleteIsRefusedAskedAndEmptyingTheLastPageShowsTheOneBefore)
{
    AddInvoice("10000001");
    FillPool(25);
    Open();
    view->m_nPerPage = 10;
    view->ReloadFirstPage();
    // With nothing ticked, delete is refused with a prompt.
    view->OnBnClickedDelete();
    EXPECT_EQ(boxes->Last(), QStringLiteral("请勾选需要删除的数据！"));
    Tick({0});
    // A running audit job blocks delete even with a row ticked.
    view->m_nRunningJobs = 1;
    QTest::keyClick(view->List(), Qt::Key_Delete);
    EXPECT_EQ(boxes->Last(), QStringLiteral("当前存在正在审核数据，不能进行删除操作！"));
    view->m_nRunningJobs = 0;
    // Cancelling the confirmation must send no delete request.
    boxes->QueueAnswer(QMessageBox::Cancel);
    view->OnBnClickedDelete();
    EXPECT_EQ(boxes->Last(), QStringLiteral("确定删除所选数据?"));
    EXPECT_TRUE(Requests("/invoicepur/deletePur").empty());

    // 25 rows at 10 per page make pages of 10, 10 and 5. Ticking all on page 3 adds five rows to
    // the one already ticked on page 1.
    view->OnBnClickedLastPage();
    view->OnHeaderCheckAll();
    // The checked list spans pages, so the expected invIds cover both pages.
    QStringList ids;
    for (const InvoiceRecord& record : view->m_vecChecked)
        ids << QString::number(record.id);
    view->OnBnClickedDelete();
    Settle();
    const auto sent = Requests("/invoicepur/deletePur");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(QString::fromStdString(sent[0].Field("invIds")), ids.join(','));
    // 25 − 6 = 19 rows fill only two pages (10 + 9), so the emptied third page gives way to page
    // 2.
    EXPECT_EQ(view->m_nCurPage, 2);
    EXPECT_EQ(view->List()->GetItemCount(), 9); // 25 less the six ticked on pages 1 and 3
    EXPECT_TRUE(view->m_vecChecked.isEmpty());
}

TEST_F(PurchaseActionsTest, StoreTakesOnlyAuditedInvoicesAndReauditSendsVerifiableTypes)
{
    const int passed = AddInvoice("10000001");
    const int failed = AddInvoice("10000002");
    // This edit changes the second invoice's audit state, so it is not among those the store
    // action takes.
    Edit(failed, [](Json::Value& row) { row["examineState"]["val"] = 1; });
    Open();
    Tick({1});
    view->OnBnClickedPutIn();
    EXPECT_EQ(boxes->Last(), QStringLiteral("请勾选[审核已成功]的数据！"));
    // Row 1 stays ticked from the refused try, so both rows are checked, yet only the passed
    // invoice is sent.
    Tick({0});
    QTest::keyClick(view->List(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(Requests("/invoicepur/putIn").size(), 1u);
    EXPECT_EQ(Requests("/invoicepur/putIn")[0].Field("invIds"), std::to_string(passed));
    EXPECT_EQ(boxes->Last(), QStringLiteral("入库成功1张！"));
    EXPECT_EQ(view->List()->GetItemCount(), 1);

    // Only the failed invoice is left; re-audit refuses it with a prompt for pending rows.
    view->OnBnClickedReAudit();
    EXPECT_EQ(boxes->Last(), QStringLiteral("请勾选[待审核]的数据！"));
    const int train = AddInvoice("10000003", 3, 20);
    const int roll = AddInvoice("10000004", 3, 15);
    Edit(roll, [](Json::Value& row) { row["amountTax"] = "88.00"; });
    view->ReloadFirstPage();
    // Rows 1 and 2 are the two invoices just added. Only the one typed 15 is expected in a
    // request, carrying its edited total.
    Tick({1, 2});
    view->OnBnClickedReAudit();
    const auto sent = Requests("/invoicepur/verInvoicePur");
    // Each AddInvoice records one verify request, so the re-audit adds the fifth.
    ASSERT_EQ(sent.size(), 5u); // four made by the test, one re-audit
    EXPECT_EQ(sent.back().Field("invoiceType"), "15");
    EXPECT_EQ(sent.back().Field("invId"), std::to_string(roll));
    EXPECT_EQ(sent.back().Field("totalAmount"), "88.00");
    EXPECT_NE(sent.back().Field("invId"), std::to_string(train));
    EXPECT_TRUE(view->m_vecChecked.isEmpty());
    EXPECT_EQ(view->RefreshTimer1().interval(), 2000);
}

// Each action waits for the service while the window runs (a posted event comes through and
// nothing has changed yet); the answer then lands on the list.
TEST_F(PurchaseActionsTest, DeleteStoreAndReauditWaitForTheServiceOffTheWindow)
{
    // This opens six invoices at two per page.
    OpenPaged(6, 2);
    const auto ids = [&] {
        QStringList shown;
        for (const InvoiceRecord& record : view->m_vecPageRecords)
            shown << QString::number(record.id);
        return shown;
    };

    const QStringList before = ids();
    Tick({0, 1});
    // The meanwhile check runs while the delete answer is held: the shown rows and the ticks are
    // still unchanged.
    qvtest::RunWhileHeld(
        Standin(), "/invoicepur/deletePur", [&] { view->OnBnClickedDelete(); },
        [&] {
            EXPECT_EQ(ids(), before);
            EXPECT_EQ(view->m_vecChecked.size(), 2);
        });
    EXPECT_EQ(QString::fromStdString(Requests("/invoicepur/deletePur").back().Field("invIds")),
              before.join(','));
    EXPECT_EQ(view->List()->GetItemCount(), 2);
    EXPECT_FALSE(ids().contains(before[0]) || ids().contains(before[1]));
    // Six rows minus the two deleted leave 4, which fill two pages of two.
    EXPECT_EQ(Text(view.get(), CViewBillInputPurchase::IDC_PAGE_LABEL), QStringLiteral("共2页  4条"));

    Tick({0});
    const QString stored = ids()[0];
    qvtest::RunWhileHeld(
        Standin(), "/invoicepur/putIn", [&] { view->OnBnClickedPutIn(); },
        [&] { EXPECT_NE(boxes->Last(), QStringLiteral("入库成功1张！")); });
    EXPECT_EQ(QString::fromStdString(Requests("/invoicepur/putIn").back().Field("invIds")), stored);
    EXPECT_EQ(boxes->Last(), QStringLiteral("入库成功1张！"));
    EXPECT_FALSE(ids().contains(stored));

    Tick({0, 1});
    const QStringList ticked = ids();
    const size_t verified = Requests("/invoicepur/verInvoicePur").size();
    // Re-audit sends one request per ticked row in tick order, and the next request waits for the
    // previous answer.
    qvtest::RunWhileHeld(
        Standin(), "/invoicepur/verInvoicePur", [&] { view->OnBnClickedReAudit(); },
        [&] {
            EXPECT_EQ(Requests("/invoicepur/verInvoicePur").size(),
                      verified + 1); // the second waits for the first
            EXPECT_EQ(view->m_vecChecked.size(), 2);
        });
    const auto sent = Requests("/invoicepur/verInvoicePur");
    ASSERT_EQ(sent.size(), verified + 2);
    EXPECT_EQ(QString::fromStdString(sent[verified].Field("invId")), ticked[0]);
    EXPECT_EQ(QString::fromStdString(sent[verified + 1].Field("invId")), ticked[1]);
    EXPECT_TRUE(view->m_vecChecked.isEmpty());
    EXPECT_EQ(view->RefreshTimer1().interval(), 2000);
}

// A wait given up because its window was closed meanwhile leaves the view's button working again;
// a view destroyed during the wait is not touched once the wait returned.
TEST_F(PurchaseActionsTest, AnAbandonedWaitLeavesTheButtonsWorking)
{
    qvtest::UseSaneTestBackend(0);
    OpenPaged(6, 2);
    const QString noScanner = QStringLiteral("扫描仪不在线，请正确连接扫描仪！");
    // Each case names a press and a way to count how often it reached its target. The count comes
    // from requests for the service cases and from no-scanner prompts for the scan case.
    struct Case {
        const char* name;
        const char* held; // the answer held during the press; none: the scanner library is held
        std::function<void()> press;
        std::function<size_t()> acted; // how often a press went through
    };
    const Case cases[] = {
        {"scan", nullptr, [&] { view->OnBnClickedScannerInput(); },
         [&] { return size_t(boxes->Texts().count(noScanner)); }},
        {"page", "/invoicepur/getPur", [&] { view->OnBnClickedNextPage(); },
         [&] { return Requests("/invoicepur/getPur").size(); }},
        {"delete", "/invoicepur/deletePur",
         [&] {
             Tick({0});
             boxes->QueueAnswer(QMessageBox::Ok);
             view->OnBnClickedDelete();
         },
         [&] { return Requests("/invoicepur/deletePur").size(); }},
    };
    // A case with a path holds that service answer; the scan case holds the scanner library
    // instead.
    const auto pressWhileHeld = [&](const Case& c, const std::function<void()>& meanwhile) {
        if (c.held)
            qvtest::RunWhileHeld(Standin(), c.held, c.press, meanwhile);
        else
            qvtest::RunWhileScannerHeld(c.press, meanwhile);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window close is asked for mid-wait. The view may only hide after the handler
        // returns, and the same press must then go through again.
        pressWhileHeld(c, [&] { qvtest::RequestWindowSystemClose(view.get()); });
        QCoreApplication::processEvents();
        EXPECT_FALSE(view->isVisible()); // the close came once the handler returned
        view->show();
        const size_t before = c.acted();
        c.press();
        Settle();
        EXPECT_GT(c.acted(), before);

        // Destroying the view during the wait must leave the handler untouched once it returns.
        // The view is then reopened at two per page for the next case.
        pressWhileHeld(c, [&] { view.reset(); });
        EXPECT_EQ(view, nullptr);
        Open();
        view->m_nPerPage = 2;
        view->ReloadFirstPage();
    }
}

TEST_F(PurchaseActionsTest, TheEditorsRecordIsSelectedAgainByItsIdAfterRowsMoved)
{
    const int first = AddInvoice("10000001");
    AddInvoice("10000002");
    const int third = AddInvoice("10000003");
    Open();
    // The replaced editor runner opens the dialog on row 1 and steps to the next invoice.
    // Meanwhile the first invoice is removed and the list is reloaded, so every row moves up by
    // one.
    CViewBillInputPurchase::SetDialogRunners({},
                                             [&](CDlgBillInputModify& dialog) {
                                                 dialog.OnInitDialog();
                                                 dialog.OnBnClickedNext(); // the editor moves on
                                                 // meanwhile the first invoice goes: the rows move up
                                                 State().Extension<StandinInvoiceStore>().Remove(
                                                     std::to_string(first),
                                                     [](const Json::Value&) { return true; });
                                                 view->OnTimer1();
                                                 WaitForOffUiCalls();
                                                 return int(QDialog::Accepted);
                                             },
                                             {});
    view->OnNMDblclkList(1);
    ASSERT_EQ(view->m_vecPageRecords.size(), 2);
    const int selected = view->List()->currentRow();
    ASSERT_GE(selected, 0);
    // The selection must follow the editor's record by id, not by the old row number.
    EXPECT_EQ(view->m_vecPageRecords[selected].id, third);
}

TEST_F(PurchaseActionsTest, ThePreviewShowsTheNewestDownloadAndKeepsTheVirtualTabOnceChosen)
{
    const int pdf = AddInvoice("10000001", 5);
    const int missing = AddInvoice("10000002", 5);
    const int manual = AddInvoice("10000003", 4);
    const QString made = qvtest::MakeTempFolder("pdf") + "/x.pdf";
    entrytest::MakePdf(made, 1);
    // The service holds the PDF under an upper-case name in scrambled form. The preview must still
    // show it as an image and leave no PDF in the scratch folder.
    State().PutFile("x.PDF", Scrambled(qvtest::ReadFile(made)).toStdString());
    Edit(pdf, [](Json::Value& row) { row["imgPath"] = "x.PDF"; });
    Edit(missing, [](Json::Value& row) { row["imgPath"] = "missing.jpg"; });
    Open();
    ASSERT_EQ(view->m_CurRecord.id, pdf);
    EXPECT_EQ(view->ImageTabs()->currentIndex(), 0);
    EXPECT_TRUE(view->ShownImagePath().endsWith(".jpg"));
    EXPECT_TRUE(view->OriginalPage()->IsImageLoaded());
    EXPECT_TRUE(QDir(GetTempWorkDir()).entryList({"*.pdf"}, QDir::Files).isEmpty());

    view->OnRowSelected(1);
    // Two quick selections leave a single file in scratch, because only the last selection's image
    // is kept.
    view->OnRowSelected(0); // only this one may show
    Settle();
    EXPECT_EQ(view->m_CurRecord.id, pdf);
    EXPECT_EQ(QDir(GetTempWorkDir()).entryList(QDir::Files).size(), 1);

    view->OnRowSelected(1);
    Settle();
    // An image the service lacks shows the fallback picture from the program folder.
    EXPECT_EQ(view->ShownImagePath(), GetExeDirectory("Quorvane.exe") + "DownLoadFailed.jpg");

    view->OnRowSelected(2);
    Settle();
    EXPECT_EQ(view->m_CurRecord.id, manual);
    // Selecting the manual invoice switches to the second tab, and m_bVirtualTab keeps it there
    // for later rows until the user picks tab 0.
    EXPECT_EQ(view->ImageTabs()->currentIndex(), 1);
    view->OnRowSelected(0);
    Settle();
    EXPECT_EQ(view->ImageTabs()->currentIndex(), 1); // the virtual tab sticks
    view->ImageTabs()->setCurrentIndex(0);
    EXPECT_EQ(view->m_bVirtualTab, 0);
}

TEST_F(PurchaseActionsTest, TheColumnChooserRenumbersAndTheHeaderOrderIsKept)
{
    AddInvoice("10000001");
    Open();
    std::unique_ptr<QMenu> menu(view->BuildColumnMenu());
    // The audit-state column cannot be hidden, and the menu holds the group item too.
    EXPECT_FALSE(MenuItem(menu.get(), QStringLiteral("审核状态"))->isEnabled());
    ASSERT_TRUE(MenuItem(menu.get(), QStringLiteral("发票信息")));
    // Hiding a column sets its position to 999, and the columns after it are expected at 5 and 6.
    MenuItem(menu.get(), QStringLiteral("金额"))->trigger();
    EXPECT_EQ(Slice("金额"), 999);
    EXPECT_EQ(Slice("发票类型"), 5);
    EXPECT_EQ(Slice("录入方式"), 6);
    EXPECT_FALSE(Headings(view->List()).contains(QStringLiteral("金额")));
    // The menu is rebuilt so its items reflect the hidden column. Showing the column again appends
    // it last at position 7.
    menu.reset(view->BuildColumnMenu());
    MenuItem(menu.get(), QStringLiteral("金额"))->trigger();
    EXPECT_EQ(Slice("金额"), 7);
    EXPECT_EQ(Headings(view->List()).last(), QStringLiteral("金额"));
    EXPECT_EQ(view->List()->GetItemCount(), 1);

    QHeaderView* header = view->List()->horizontalHeader();
    // Dragging a header section writes the new order back into the column positions.
    header->moveSection(header->logicalIndex(3), 2); // 发票代码 before 序号
    QCoreApplication::processEvents();
    EXPECT_EQ(Slice("发票代码"), 2);
    EXPECT_EQ(Slice("序号"), 3);
}

TEST_F(PurchaseActionsTest, ShortcutKeysRunTheirActionsAndTheArrowsNothing)
{
    AddInvoice("10000001");
    Open();
    auto* box = view->findChild<QCheckBox*>(QString::number(CViewBillInputPurchase::IDC_SELECT_ALL));
    // Ctrl+A ticks the select-all box.
    QTest::keyClick(view->List(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(box->isChecked());
    const size_t requests = Recorder().All().size();
    // Left and Shift+Delete must send no request and show no message.
    QTest::keyClick(view->List(), Qt::Key_Left);
    QTest::keyClick(view->List(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(Recorder().All().size(), requests);
    EXPECT_TRUE(boxes->Texts().isEmpty());
}

} // namespace
