/*
 * Drives the capture view through its handlers, keys and mouse clicks on a real store. It covers
 * paging at fifty rows a page, the query filter, row checks across pages, custom cell edits, the
 * header's column menu and the upload column. Rows come from AddRows or from raw SQL through
 * RawDb, which writes on a connection other than the view's. Each test reads its results back from
 * the list, the page label or the stored rows.
 */
#include "CaptureViewFixture.h"
#include "QvTreePaths.h"
#include "support/MessageBoxRecorder.h"

#include "capture/CaptureRowFormat.h"
#include "core/FlatJson.h"
#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/config/FieldDefinitionFiles.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/WorkerShutdown.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace CaptureIds;

namespace {

// Casts without checking, so id must name a QLineEdit control.
QLineEdit* Edit(CViewGetImageScanPro& view, int id)
{
    return static_cast<QLineEdit*>(view.Control(id));
}

// The middle of row's cell in column, in the list's viewport.
QPoint CellPoint(CListCtrlCl* list, int row, int column)
{
    // Uses the centre of the cell's visual rect, so the click hits the cell whatever the column
    // widths are.
    return list->visualRect(list->model()->index(row, column)).center();
}

// Right-clicks the list's header and clicks the item caption of its column menu; whether the
// item was checked, nothing when the menu did not offer it.
std::optional<bool> ChooseFromHeaderMenu(CViewGetImageScanPro& view, const QString& caption)
{
    // The timer is set before the event is sent, so it runs inside the event loop the menu's
    // display enters. It records the matching action's checked state before clicking it, then
    // closes the menu if it is still open. With no active popup it returns at once and the result
    // stays empty.
    std::optional<bool> wasChecked;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (action->text() == caption) {
                wasChecked = action->isChecked();
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            }
        if (menu->isVisible())
            menu->close();
    });
    QWidget* header = view.List()->horizontalHeader()->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), header->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(header, &click);
    return wasChecked;
}

} // namespace

TEST_F(CaptureViewTest, PageLabelCountsRowsFiftyAPage)
{
    // An empty store still counts as one page.
    EXPECT_EQ(PageLabel(), "共1页  共0条");
    AddRows(50);
    View().OnBnClickedQuery();
    EXPECT_EQ(PageLabel(), "共1页  共50条");
    EXPECT_EQ(View().List()->GetItemCount(), 50);
    AddRows(1);
    View().OnBnClickedQuery();
    // Fifty rows fill a page exactly. The 51st row starts page 2, where it is the only row and
    // carries row number 51.
    EXPECT_EQ(PageLabel(), "共2页  共51条");
    View().OnBnClickedNextPage();
    EXPECT_EQ(View().List()->GetItemCount(), 1);
    EXPECT_EQ(View().List()->GetItemText(0, ColumnOf("序号")), "51");
    EXPECT_EQ(View().List()->GetItemText(0, ColumnOf("审核状态")), "审核成功");
}

// Page loads share the view's connection, on which the store keeps a filter's matches while
// nothing is written: every write of another connection that changes them shows at the next load.
TEST_F(CaptureViewTest, PagerFollowsEveryWriteBetweenPageLoads)
{
    const QList<int> ids = AddRows(60);
    CViewGetImageScanPro& view = View();
    view.OnBnClickedQuery();
    ASSERT_EQ(PageLabel(), "共2页  共60条");
    storetest::RawDb raw;
    const auto set = [&ids](int row, const QString& assignment) {
        return QStringLiteral("UPDATE T_InvoiceBaseInfo SET %1 WHERE ID = %2").arg(assignment).arg(ids[row]);
    };
    // Each write changes whether one row matches. Row 3 leaves the amount range and later comes
    // back, so the total rises to 57 again.
    const struct {
        const char* what;
        QString sql;
        int total;
    } writes[] = {
        {"a row captured today",
         QStringLiteral(
             "INSERT INTO T_InvoiceBaseInfo (create_time, examine_state, invoice_type, amount_tax, "
             "annexid) VALUES ('%1', 2, 1, '5.00', '')")
             .arg(FormatServerTime(8)),
         61},
        {"a row deleted", QStringLiteral("DELETE FROM T_InvoiceBaseInfo WHERE ID = %1").arg(ids[0]), 60},
        {"a state outside the list", set(1, "examine_state = 0"), 59},
        {"a type outside the list", set(2, "invoice_type = 77"), 58},
        {"an amount outside the range", set(3, "amount_tax = '200000000000'"), 57},
        {"captured on another day", set(4, "create_time = '2001-01-01 10:00:00'"), 56},
        {"an amount back inside", set(3, "amount_tax = '1.00'"), 57},
    };
    for (const auto& write : writes) {
        raw.Exec(write.sql);
        view.OnBnClickedNextPage();
        // The page count is rounded up: 57 rows give (57 + 49) / 50 = 2.
        EXPECT_EQ(view.m_nTotalRows, write.total) << write.what;
        EXPECT_EQ(view.m_nPageCount, (write.total + 49) / 50) << write.what;
    }
    // Going back to the first page keeps the last total of 57.
    view.OnBnClickedFirstPage();
    EXPECT_EQ(PageLabel(), "共2页  共57条");
}

TEST_F(CaptureViewTest, JumpAndPagingKeys)
{
    AddRows(120);
    CViewGetImageScanPro& view = View();
    view.OnBnClickedQuery();
    ASSERT_EQ(view.m_nPageCount, 3);
    QLineEdit* page = Edit(view, PageNumber);
    // Typed pages are clamped: 999 goes to the last page 3, 0 goes to page 1, and text that is not
    // a number goes to page 1. The edit is then rewritten with the page reached.
    const struct {
        const char* typed;
        int page;
    } jumps[] = {{"999", 3}, {"0", 1}, {"2", 2}, {"abc", 1}};
    for (const auto& jump : jumps) {
        page->setText(QString::fromLatin1(jump.typed));
        QTest::keyClick(page, Qt::Key_Return);
        EXPECT_EQ(view.m_nCurPage, jump.page) << jump.typed;
        EXPECT_EQ(page->text(), QString::number(jump.page));
    }
    CListCtrlCl* list = view.List();
    // Ctrl+PageDown goes to the last page, PageUp goes back one, Shift+PageDown does nothing, and
    // Ctrl+PageUp goes to the first page.
    QTest::keyClick(list, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(view.m_nCurPage, 3);
    QTest::keyClick(list, Qt::Key_PageUp);
    EXPECT_EQ(view.m_nCurPage, 2);
    QTest::keyClick(list, Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(view.m_nCurPage, 2);
    QTest::keyClick(list, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(view.m_nCurPage, 1);
    // Previous on the first page stays on it.
    view.OnBnClickedPrevPage();
    EXPECT_EQ(view.m_nCurPage, 1);
}

TEST_F(CaptureViewTest, FilterTextsAsTheQueryReadsThem)
{
    CViewGetImageScanPro& view = View();
    // Typed keys that are neither digits nor a point are dropped, so "12a.5b" leaves "12.5".
    QTest::keyClicks(Edit(view, EditAmountMin), "12a.5b");
    EXPECT_EQ(Edit(view, EditAmountMin)->text(), "12.5");
    Edit(view, EditAmountMin)->clear();
    Edit(view, EditCode)->setText(" 44 01 ");
    Edit(view, EditBuyer)->setText("某 公司");
    Edit(view, EditGoods)->setText("办公 用品");
    Edit(view, EditSeller)->setText(" 甲 乙 ");
    Edit(view, EditInputter)->setText("张 三");
    view.OnBnClickedQuery();
    // Code, buyer and goods lose all their spaces. Seller and inputter are kept as typed, leading
    // spaces included.
    EXPECT_EQ(view.m_filter.code, "4401");
    EXPECT_EQ(view.m_filter.buyer, "某公司");
    EXPECT_EQ(view.m_filter.goods, "办公用品");
    EXPECT_EQ(view.m_filter.seller, " 甲 乙 ");
    EXPECT_EQ(view.m_filter.inputter, "张 三");
    EXPECT_EQ(view.m_filter.upload, "全部");
    // With nothing chosen, types list the table's 1, 4 and 25 followed by 99 and 101, and states
    // list 1 to 7.
    EXPECT_EQ(view.m_filter.types, "1,4,25,99,101");
    EXPECT_EQ(view.m_filter.states, "1,2,3,4,5,6,7");
}

TEST_F(CaptureViewTest, QueryAndResetWaitWhileRecognitionHasWork)
{
    AddRows(3);
    CViewGetImageScanPro& view = View();
    view.OnBnClickedQuery();
    static_cast<QComboBox*>(view.Control(ComboState))->setCurrentIndex(2);
    // A queued recognition image makes the view busy, so the two rows added after it must not
    // show.
    doc.m_queRecognition.AppendImage("/lib/x.jpg", "x.jpg", 1);
    qvtest::MessageBoxRecorder boxes;
    AddRows(2);
    view.OnBnClickedQuery();
    view.OnBnClickedReset();
    // Query and reset both show the wait box. The label still counts 3 rows, so no reload ran,
    // while the state combo is expected back at index 0.
    EXPECT_EQ(boxes.Texts(), QStringList({"正在识别,请稍等!", "正在识别,请稍等!"}));
    EXPECT_EQ(static_cast<QComboBox*>(view.Control(ComboState))->currentIndex(), 0);
    EXPECT_EQ(PageLabel(), "共1页  共3条");
}

TEST_F(CaptureViewTest, ClicksWithinTwoHundredMillisecondsCountOnce)
{
    AddRows(3);
    CViewGetImageScanPro& view = View();
    qint64 now = 1000;
    // A fixed tick under the test's control replaces the fixture's one-second steps.
    view.SetTickSource([&now] { return now; });
    CListCtrlCl* list = view.List();
    const QPoint box = CellPoint(list, 1, 0);
    // At 1150, which is 150 after the first click, the click is ignored and the row stays checked.
    // At 1200, which is 200 after, the click counts and unchecks the row.
    for (const auto& [at, checked] : {std::pair{1000, 1}, {1150, 1}, {1200, 0}}) {
        now = at;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
        EXPECT_EQ(list->GetCheck(1), checked) << at;
        EXPECT_EQ(view.m_vecCheckedRecords.size(), checked);
    }
    // Checking every row one by one checks the header box; unchecking one clears it.
    for (int row = 0; row < 3; ++row) {
        // Steps of 300 keep each click outside the window.
        now += 300;
        view.OnNMClickList(CellPoint(list, row, 0));
    }
    EXPECT_TRUE(list->GetHeaderCtrl()->m_bChecked);
    EXPECT_TRUE(static_cast<QCheckBox*>(view.Control(SelectAllPages))->isChecked());
    now += 300;
    view.OnNMClickList(CellPoint(list, 0, 0));
    EXPECT_FALSE(list->GetHeaderCtrl()->m_bChecked);
    EXPECT_FALSE(static_cast<QCheckBox*>(view.Control(SelectAllPages))->isChecked());
}

TEST_F(CaptureViewTest, ChecksSurvivePagingAndTheHeaderBoxActsOnItsPage)
{
    const QList<int> ids = AddRows(120);
    CViewGetImageScanPro& view = View();
    view.OnBnClickedQuery();
    view.OnNMClickList(CellPoint(view.List(), 0, 0));
    view.OnBnClickedNextPage();
    view.OnHdnItemClickCheckAll(3); // not the check column
    EXPECT_EQ(view.m_vecCheckedRecords.size(), 1);
    // Column 0 checks all 50 rows of page 2, ids[50] to ids[99]. They follow the one row checked
    // on page 1, so the list holds 51 records in order.
    view.OnHdnItemClickCheckAll(0);
    EXPECT_EQ(view.m_vecCheckedRecords.size(), 51);
    EXPECT_EQ(view.m_vecCheckedRecords.front().id, ids[0]);
    EXPECT_EQ(view.m_vecCheckedRecords.back().id, ids[99]);
    view.OnBnClickedPrevPage();
    // Back on page 1, only the first row shows as checked, so checks stay with their records
    // across paging.
    EXPECT_EQ(view.List()->GetCheck(0), 1);
    EXPECT_EQ(view.List()->GetCheck(1), 0);
    view.OnBnClickedNextPage();
    EXPECT_TRUE(view.List()->GetHeaderCtrl()->m_bChecked);
    // On page 2 again the header box shows checked. Clicking it unchecks only that page and leaves
    // the row from page 1.
    view.OnHdnItemClickCheckAll(0);
    ASSERT_EQ(view.m_vecCheckedRecords.size(), 1);
    EXPECT_EQ(view.m_vecCheckedRecords.front().id, ids[0]);
}

TEST_F(CaptureViewTest, SelectAllPagesChecksTheWholeQuery)
{
    AddRows(120);
    CViewGetImageScanPro& view = View();
    view.OnBnClickedQuery();
    auto* box = static_cast<QCheckBox*>(view.Control(SelectAllPages));
    box->setChecked(true);
    // The handler reads the box's state, so the box is set before the call. All 120 rows are
    // checked, including those on pages not yet loaded.
    view.OnBnClickedSelectAllPages();
    EXPECT_EQ(view.m_vecCheckedRecords.size(), 120);
    EXPECT_EQ(view.List()->GetCheck(49), 1);
    EXPECT_TRUE(box->isChecked());
    view.OnBnClickedNextPage();
    EXPECT_EQ(view.List()->GetCheck(0), 1);
    EXPECT_TRUE(box->isChecked());
    box->setChecked(false);
    // Clearing the box empties both the checked list and the checked map.
    view.OnBnClickedSelectAllPages();
    EXPECT_TRUE(view.m_vecCheckedRecords.isEmpty());
    EXPECT_TRUE(view.m_mapCheckedRecords.empty());
    EXPECT_EQ(view.List()->GetCheck(0), 0);
}

TEST_F(CaptureViewTest, CustomCellEditStoresEveryCustomKey)
{
    const QList<int> ids = AddRows(2);
    CViewGetImageScanPro& view = View();
    view.OnBnClickedQuery();
    CListCtrlCl* list = view.List();
    QWidget* editor = view.Control(CellEdit);
    const int memo1 = ColumnOf("备注一");
    // The column must be greater than 0, because column 0 holds the row check boxes.
    ASSERT_GT(memo1, 0);

    // A click on a built-in column leaves the editor hidden; only custom columns open it.
    view.OnNMClickList(CellPoint(list, 0, ColumnOf("发票代码")));
    EXPECT_TRUE(editor->isHidden());
    view.OnNMClickList(CellPoint(list, 0, memo1));
    ASSERT_FALSE(editor->isHidden());
    // A quote and a backslash check that the stored JSON is escaped and reads back whole.
    static_cast<QLineEdit*>(editor)->setText(R"(a"b\c)");
    view.OnEnKillfocusCellEdit();
    EXPECT_TRUE(editor->isHidden());
    storetest::RawDb raw;
    const QString stored =
        raw.Value(QStringLiteral("SELECT MomeInfo FROM T_InvoiceBaseInfo WHERE ID = %1").arg(ids[0]))
            .toString();
    const QMap<QString, QString> parsed = ParseJsonObject(stored);
    EXPECT_EQ(parsed.value("memo1"), R"(a"b\c)");
    // memo2 is stored too: editing one custom key writes every custom key.
    EXPECT_TRUE(parsed.contains("memo2"));
    EXPECT_EQ(list->GetItemText(0, memo1), R"(a"b\c)");

    // The same text, or an empty text for a key never stored, writes nothing.
    raw.Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET MomeInfo = 'untouched' WHERE ID = %1").arg(ids[0]));
    view.m_mapClickTicks.clear();
    view.OnNMClickList(CellPoint(list, 0, memo1));
    // Closing the editor with its text unchanged must leave the marker in place.
    view.OnEnKillfocusCellEdit();
    view.m_mapClickTicks.clear();
    view.OnNMClickList(CellPoint(list, 1, ColumnOf("备注二")));
    static_cast<QLineEdit*>(editor)->clear();
    // Row 2 never had MomeInfo, and closing the editor with an empty text must leave it NULL.
    view.OnEnKillfocusCellEdit();
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT MomeInfo FROM T_InvoiceBaseInfo WHERE ID = %1").arg(ids[0]))
                  .toString(),
              "untouched");
    EXPECT_FALSE(raw.Value(QStringLiteral("SELECT MomeInfo FROM T_InvoiceBaseInfo WHERE ID = %1").arg(ids[1]))
                     .isValid());
}

TEST_F(CaptureViewTest, ColumnDragAndTheHeaderMenu)
{
    CViewGetImageScanPro& view = View();
    QHeaderView* header = view.List()->horizontalHeader();
    // Moving 价税合计 to visual position 2 gives it OrderIndex "000002". The view's handling is
    // posted, so posted events for the view are sent before the check.
    header->moveSection(ColumnOf("价税合计"), 2);
    QCoreApplication::sendPostedEvents(&view);
    EXPECT_EQ(g_SystemSetting.vecTitleField[3].OrderIndex, "000002");

    std::unique_ptr<QMenu> menu(view.BuildHeaderMenu());
    // Commands count from kFirstMenuCommand by title field, so +2 is the third field, 发票代码.
    const int codeCommand = CViewGetImageScanPro::kFirstMenuCommand + 2; // 发票代码
    view.OnHeaderMenuCommand(codeCommand);
    EXPECT_EQ(ColumnOf("发票代码"), -1);
    // Hiding a column sets its OrderIndex to "000999", and issuing the same command again shows
    // the column.
    EXPECT_EQ(g_SystemSetting.vecTitleField[2].OrderIndex, "000999");
    view.OnHeaderMenuCommand(codeCommand);
    EXPECT_GT(ColumnOf("发票代码"), 0);
}

// The columns the program ships with offer the upload column, hidden until chosen from the menu.
TEST_F(CaptureViewTest, TheUploadColumnChosenFromTheHeaderMenuShowsEachRowsState)
{
    // QV_BIN_DIR must hold the shipped TitleField.xml, which is loaded in place of the fixture's
    // four title fields.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_BIN_DIR "/TitleField.xml"),
                            GetAppDataDir() + QStringLiteral("/TitleField.xml")));
    QString version;
    ASSERT_EQ(LoadTitleFieldXml(version, g_SystemSetting.vecTitleField), 0);
    g_SystemSetting.upLoadSetting.SelectState = 1;
    PublishSystemSetting();
    const QList<int> ids = AddRows(3);
    // Each stored state is a code, then "&&&", then the text shown. The code -1 is drawn orange
    // and the others black.
    const struct {
        const char* stored;
        const char* shown;
        QColor color;
    } rows[] = {{"0&&&成功", "成功", Qt::black},
                {"-1&&&失败", "失败", kCaptureOrange},
                {"2&&&未上传", "未上传", Qt::black}};
    storetest::RawDb raw;
    for (int i = 0; i < 3; ++i)
        raw.Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET uploadstate = '%1' WHERE ID = %2")
                     .arg(QString::fromUtf8(rows[i].stored))
                     .arg(ids[i]));
    CViewGetImageScanPro& view = View();
    view.OnBnClickedQuery();
    EXPECT_EQ(ColumnOf("上传状态"), -1);

    // The menu offers the column unchecked, and choosing it adds the column.
    EXPECT_EQ(ChooseFromHeaderMenu(view, "上传状态"), false);
    const int column = ColumnOf("上传状态");
    ASSERT_GT(column, 0);
    EXPECT_EQ(column,
              view.List()->GetColumnCount() - 1); // after the examine state, whose colour it overrides
    CListCtrlCl* list = view.List();
    ASSERT_EQ(list->GetItemCount(), 3);
    list->clearSelection(); // the colours as drawn outside the selection
    for (int row = 0; row < 3; ++row) {
        InvoiceRecord record;
        ASSERT_TRUE(view.LockedGetRecord(row, record));
        // The rows may be listed in any order, so each row is matched to its stored state by
        // record id.
        const qsizetype i = ids.indexOf(record.id);
        ASSERT_GE(i, 0);
        EXPECT_EQ(list->GetItemText(row, column), QString::fromUtf8(rows[i].shown)) << rows[i].stored;
        EXPECT_EQ(list->CellTextColor(row, column), rows[i].color) << rows[i].stored;
    }

    // With data push off the chosen column stays, empty.
    g_SystemSetting.upLoadSetting.SelectState = 0;
    PublishSystemSetting();
    view.OnBnClickedQuery();
    ASSERT_EQ(ColumnOf("上传状态"), column);
    list->clearSelection();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->GetItemText(row, column), "");
        EXPECT_EQ(list->CellTextColor(row, column), QColor(Qt::black));
    }
    // Choosing the column again reports that it was checked and hides it.
    EXPECT_EQ(ChooseFromHeaderMenu(view, "上传状态"), true);
    EXPECT_EQ(ColumnOf("上传状态"), -1);
}

TEST_F(CaptureViewTest, TheRunningTotalCountsAppendedRowsAndDropsMergedOnes)
{
    const QList<int> ids = AddRows(2);
    CViewGetImageScanPro& view = View();
    view.OnBnClickedQuery();
    InvoiceRecord page;
    view.LockedGetRecord(1, page);
    // Setting pageText to the other row's id marks this record as a page of it. After the refresh,
    // the list, the record count and the label are all expected to show one row.
    page.pageText = QString::number(ids[0]);
    view.RefreshPageAfterCheck(false, page);
    EXPECT_EQ(view.List()->GetItemCount(), 1);
    EXPECT_EQ(view.LockedGetRecordCount(), 1);
    EXPECT_EQ(PageLabel(), "共1页  共1条");
    // A recognised row was counted when its page was appended.
    InvoiceRecord other;
    other.id = 999;
    // A record not in the list leaves the total unchanged. RefreshListRow then appends it and the
    // label counts two.
    view.RefreshPageAfterCheck(false, other);
    EXPECT_EQ(PageLabel(), "共1页  共1条");
    view.RefreshListRow(other);
    EXPECT_EQ(PageLabel(), "共1页  共2条");
}

TEST_F(CaptureViewTest, UploadControlsFollowTheDataPushSwitch)
{
    CViewGetImageScanPro& view = View();
    // The controls start hidden with data push off, the default in the fixture's settings.
    for (const int id : {LabelUpload, ComboUpload, Upload})
        EXPECT_TRUE(view.Control(id)->isHidden()) << id;
    view.ShowUploadControls(1);
    for (const int id : {LabelUpload, ComboUpload, Upload})
        EXPECT_FALSE(view.Control(id)->isHidden()) << id;
    EXPECT_EQ(static_cast<QComboBox*>(view.Control(ComboUpload))->currentText(), "全部");
    EXPECT_TRUE(view.IsTimerActive());
}

// The program's close stops the recognition timer with the window it sits in: it would start a
// recognition while the close waits.
TEST_F(CaptureViewTest, TheProgramsCloseStopsTheRecognitionTimer)
{
    ASSERT_TRUE(View().IsTimerActive());
    // ShutDownWorkers on the view is expected to succeed. The shutdown state is then reset before
    // the timer is checked.
    EXPECT_TRUE(ShutDownWorkers(&View()));
    offui::ResetShutdownForTest();
    EXPECT_FALSE(View().IsTimerActive());
}

TEST_F(CaptureViewTest, ACellEditLandsOnItsRecordAfterAReloadMovedTheRows)
{
    const QList<int> ids = AddRows(3);
    CViewGetImageScanPro& view = View();
    view.OnBnClickedQuery();
    CListCtrlCl* list = view.List();
    const int memo1 = ColumnOf("备注一");
    // Row 1 holds ids[1] at this point.
    view.OnNMClickList(CellPoint(list, 1, memo1)); // the second record
    auto* editor = static_cast<QLineEdit*>(view.Control(CellEdit));
    ASSERT_FALSE(editor->isHidden());
    editor->setText("for the second");
    // A refresh while the editor is open: the first record went, the second moved up.
    storetest::RawDb raw;
    raw.Exec(QStringLiteral("DELETE FROM T_InvoiceBaseInfo WHERE ID = %1").arg(ids[0]));
    // The requery moves ids[1] to row 0 and ids[2] to row 1 while the editor is still open.
    view.OnBnClickedQuery();
    // Closing the editor must write to the record it was opened on, ids[1], not to whichever
    // record row 1 now holds.
    view.OnEnKillfocusCellEdit();
    const auto memo = [&](int id) {
        return ParseJsonObject(
                   raw.Value(QStringLiteral("SELECT MomeInfo FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id))
                       .toString())
            .value("memo1");
    };
    EXPECT_EQ(memo(ids[1]), "for the second");
    EXPECT_EQ(memo(ids[2]), "");
    EXPECT_EQ(list->GetItemText(0, memo1), "for the second");
    EXPECT_EQ(list->GetItemText(1, memo1), "");
}
