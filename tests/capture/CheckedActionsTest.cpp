/*
 * Exercises the capture view's actions on checked rows against a real store and image folder.
 * CheckedActionsTest registers invoice type 101, which the rows here use for attachments. AddRow
 * inserts rows and MakeFile writes their files under the day folder. Ready lets the reload worker
 * finish and runs the query before a test ticks rows and presses a button; MessageBoxRecorder
 * keeps every box text and answers queued choices. The delete tests check which files of a stem
 * group and which annexid links leave with a row, and that a refused store delete leaves
 * everything in place. AutoBindTest signs in to a local server as finance so the session check of
 * each action passes.
 */
#include "CaptureViewFixture.h"
#include "StandinTest.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"

#include "capture/AttachmentBinding.h"
#include "capture/ImageFileGroup.h"
#include "cloud/CloudEndpoints.h"
#include "cloud/ForcedLogout.h"
#include "cloud/HttpsCommonGlobals.h"
#include "core/Folders.h"
#include "shell/WindowMessages.h"
#include "shell/controls/CListCtrlCl.h"
#include "support/HeldAnswer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QTreeWidget>

namespace {

using storetest::RawDb;

// Capture view tests whose rows carry real files in the image library.
class CheckedActionsTest : public CaptureViewTest {
protected:
    CheckedActionsTest()
    {
        // Type 101 is added and then published, so the view sees it when rows with invoice_type
        // 101 are listed.
        g_SystemSetting.vecInvoiceType.append({"附件", 101, {}});
        PublishSystemSetting();
    }
    // Inserts one row; columns not named take a stored VAT invoice's defaults.
    int AddRow(QVariantMap columns)
    {
        // Each default is a stored VAT invoice's column: annex_type -1, an empty annexid and a
        // day-kDay create time put the row on the newest tree node.
        const QVariantMap defaults{{"examine_state", 2},
                                   {"invoice_type", 1},
                                   {"annex_type", -1},
                                   {"collection_type", 1},
                                   {"annexid", ""},
                                   {"amount_tax", "10.00"},
                                   {"create_time", kDay + " 09:00:00"}};
        // A column the caller names wins even when its value is empty, so AddRow({{"amount_tax",
        // ""}}) keeps the empty amount instead of "10.00".
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            if (!columns.contains(it.key()))
                columns.insert(it.key(), it.value());
        // The new row's ID, which later rows use in their annexid links and which CheckRows
        // matches against.
        return int(RawDb().Insert("T_InvoiceBaseInfo", columns));
    }
    // For kDay the folder is the image data directory followed by "2025-08-08/", the folder the
    // delete tests list and expect to vanish.
    QString Folder(const QString& day = kDay) { return GetImageDataDir() + day + "/"; }
    QString MakeFile(const QString& name, const QString& day = kDay)
    {
        const QString path = Folder(day) + name;
        // Each file holds its own name as content. A failed write fails the test but still returns
        // the path.
        EXPECT_TRUE(qvtest::WriteFile(path, name.toUtf8()));
        return path;
    }
    // The rows the view lists on its current page, copied so the caller can walk them while the
    // worker goes on.
    QList<InvoiceRecord> PageRecords() { return View().WorkerState()->pageRecords.Snapshot(); }
    void CheckRows(const QList<int>& ids)
    {
        QList<InvoiceRecord> checked;
        // IDs not on the current page are skipped without notice, and the view's checked set is
        // replaced, not extended.
        for (const InvoiceRecord& record : PageRecords())
            if (ids.contains(record.id))
                checked << record;
        View().SetCheckedRecords(checked);
    }
    // The view on the newest day with every row of it listed.
    CViewGetImageScanPro& Ready()
    {
        // The reload started by the fixture must end first, or its result could land after the
        // query and undo it.
        SettleView();
        View().OnBnClickedQuery();
        return View();
    }
    void SettleView()
    {
        // Waits up to 20 seconds and keeps processing events meanwhile, so results the worker
        // posts to the user-interface thread reach the view.
        View().WorkerState()->reloadWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
    }

    static inline const QString kDay = QStringLiteral("2025-08-08");
    // Records every box the view opens for the test's lifetime; QueueAnswer sets the button the
    // next box returns.
    qvtest::MessageBoxRecorder boxes;
};

TEST(ImageFileGroup, StemsAndMembers)
{
    QString folder, stem;
    // The folder keeps its trailing slash, and the stem loses both the extension and the "(2)"
    // copy suffix.
    SplitImagePath("/lib/2025-08-08/2025080812000110(2).jpg", folder, stem);
    EXPECT_EQ(folder, "/lib/2025-08-08/");
    EXPECT_EQ(stem, "2025080812000110");
    // A dot in a folder name is not read as an extension: "/lib/a.b/scan" gives the stem "scan".
    SplitImagePath("/lib/a.b/scan", folder, stem);
    EXPECT_EQ(stem, "scan");

    // Members are the stem itself or the stem followed by a copy suffix, an underscore suffix or
    // an extension; a longer digit run ("…05") or a prefix ("x…") is not a member.
    const struct {
        const char* name;
        bool member;
    } cases[] = {
        {"2025080812000110.jpg", true},      {"2025080812000110(2).jpg", true},
        {"2025080812000110_凭证.pdf", true}, {"2025080812000110_temp.jpg", true},
        {"2025080812000110", true},          {"20250808120001105.jpg", false},
        {"x2025080812000110.jpg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BelongsToStem(c.name, "2025080812000110"), c.member) << c.name;
    // An empty stem matches no name, so a row without a stem never claims files.
    EXPECT_FALSE(BelongsToStem("a.jpg", ""));
}

TEST_F(CheckedActionsTest, DeleteRefusesWithoutChecksAndOnCancel)
{
    const int id = AddRow({{"img_path", MakeFile("2025080812000110.jpg")}});
    // With nothing checked the first press only warns and never asks for confirmation.
    Ready().OnBnClickedDelete();
    EXPECT_EQ(boxes.Last(), "请选择删除数据!");
    CheckRows({id});
    // Cancel answers the confirmation box, after which the row, its file and the checked set must
    // all be unchanged.
    boxes.QueueAnswer(QMessageBox::Cancel);
    View().OnBnClickedDelete();
    EXPECT_EQ(boxes.Last(), "确定删除所选数据?");
    EXPECT_EQ(RawDb().Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo").toInt(), 1);
    EXPECT_TRUE(QFile::exists(Folder() + "2025080812000110.jpg"));
    EXPECT_EQ(View().m_vecCheckedRecords.size(), 1);
}

TEST_F(CheckedActionsTest, DeleteTakesTheInvoiceFilesAndLinksButNothingOfOthers)
{
    // The invoice's group is its image, a "(2)" copy and an "_凭证.pdf" file; all three must go.
    const QString image = MakeFile("2025080812000110.jpg");
    MakeFile("2025080812000110(2).jpg");
    MakeFile("2025080812000110_凭证.pdf");
    // Same digits plus one more, so not in the group: the row and its file stay.
    const int other = AddRow({{"img_path", MakeFile("20250808120001105.jpg")}});
    // Another row that names a file of the group keeps it.
    const QString shared = MakeFile("2025080812000110_temp.jpg");
    const int keeper = AddRow({{"img_path", MakeFile("20250808120001106.jpg")}, {"voucher_path", shared}});
    const int annex = AddRow({{"invoice_type", 101}, {"annex_type", 33}, {"img_path", MakeFile("a1.jpg")}});
    const int invoice = AddRow({{"img_path", image}, {"annexid", QString::number(annex)}});
    // The attachment links both other and invoice as "other,invoice"; after the delete only the
    // invoice's ID may leave that list.
    RawDb().Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET annexid = '%1,%2' WHERE ID = %3")
                     .arg(other)
                     .arg(invoice)
                     .arg(annex));
    Ready();
    CheckRows({invoice});
    View().OnBnClickedDelete();

    // The directory listing is sorted by name; the kept "_temp" file is the one keeper's
    // voucher_path still names.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files),
              QStringList(
                  {"20250808120001105.jpg", "20250808120001106.jpg", "2025080812000110_temp.jpg", "a1.jpg"}));
    EXPECT_EQ(RawDb().Column("SELECT ID FROM T_InvoiceBaseInfo ORDER BY ID"),
              QStringList({QString::number(other), QString::number(keeper), QString::number(annex)}));
    EXPECT_EQ(RawDb().Value(QStringLiteral("SELECT annexid FROM T_InvoiceBaseInfo WHERE ID = %1").arg(annex)),
              QString::number(other));
    EXPECT_TRUE(View().m_vecCheckedRecords.isEmpty());
    // After a delete the view goes back to the first page and drops its checks.
    EXPECT_EQ(View().m_nCurPage, 1);
}

// The store refuses the invoice's row or its detail: both stay, and so do its file and links.
TEST_F(CheckedActionsTest, AFailedStoreDeleteKeepsFilesAndLinks)
{
    // A detail row that the invoice reaches through vid, so the second round can refuse its
    // delete.
    const qint64 vid = RawDb().Insert("T_InvoiceInfo", {{"val", "{}"}});
    const int annex = AddRow({{"invoice_type", 101}, {"annex_type", 33}});
    const int invoice = AddRow(
        {{"img_path", MakeFile("2025080812000110.jpg")}, {"annexid", QString::number(annex)}, {"vid", vid}});
    RawDb().Exec(
        QStringLiteral("UPDATE T_InvoiceBaseInfo SET annexid = '%1' WHERE ID = %2").arg(invoice).arg(annex));
    Ready();
    // Each round installs an aborting trigger on one table: first the invoice's base row refuses,
    // then its detail row.
    for (const char* table : {"T_InvoiceBaseInfo", "T_InvoiceInfo"}) {
        SCOPED_TRACE(table);
        RawDb().Exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'no'); END")
                .arg(table));
        // Counts the boxes seen so far so each round compares only its own texts.
        const qsizetype seen = boxes.Texts().size();
        CheckRows({invoice});
        View().OnBnClickedDelete();
        // The trigger goes before the checks so that the next round can create one of the same
        // name.
        RawDb().Exec("DROP TRIGGER refuse");
        // The confirmation box comes first, then the store error box; no success path is taken.
        EXPECT_EQ(boxes.Texts().mid(seen),
                  QStringList({"确定删除所选数据?", "数据库缺失或异常，请联系客服！"}));
        EXPECT_EQ(
            RawDb().Value(QStringLiteral("SELECT vid FROM T_InvoiceBaseInfo WHERE ID = %1").arg(invoice)),
            vid);
        EXPECT_EQ(RawDb().Value(QStringLiteral("SELECT COUNT(*) FROM T_InvoiceInfo WHERE ID = %1").arg(vid)),
                  1);
        EXPECT_TRUE(QFile::exists(Folder() + "2025080812000110.jpg"));
        EXPECT_EQ(
            RawDb().Value(QStringLiteral("SELECT annexid FROM T_InvoiceBaseInfo WHERE ID = %1").arg(annex)),
            QString::number(invoice));
        // The checked set and the list row's tick survive the failure, so the user can press
        // again.
        ASSERT_EQ(View().m_vecCheckedRecords.size(), 1);
        EXPECT_EQ(View().m_vecCheckedRecords[0].id, invoice);
        EXPECT_EQ(View().List()->GetCheck(0), 1);
    }
}

TEST_F(CheckedActionsTest, DeletingEveryRowOfADayOnSeveralPagesRemovesItsFolderAndTreeNode)
{
    QList<int> ids;
    // 51 rows of one day, named 2025080812000100 up to …50, fill more than one page.
    for (int i = 0; i < 51; ++i)
        ids << AddRow(
            {{"img_path", MakeFile(QStringLiteral("20250808120001%1.jpg").arg(i, 2, 10, QLatin1Char('0')))}});
    // A row on another day keeps a second tree node alive after the delete.
    AddRow({{"img_path", MakeFile("2025070112000100.jpg", "2025-07-01")},
            {"create_time", "2025-07-01 08:00:00"}});
    CViewGetImageScanPro& view = View();
    SettleView();
    // The newest day with rows, 08, is selected, and its 51 rows give a page count of 2.
    ASSERT_EQ(view.m_filter.day, "08");
    ASSERT_EQ(view.m_nPageCount, 2);
    // Every row of the node checked, as "所有页全选" does.
    QList<InvoiceRecord> all;
    int total = 0, pages = 0;
    // kAllPages fetches every row of the node rather than only the current page.
    QueryCapturePage(Store(), kQueryTreeKeyOnly, view.m_filter, all, total, pages, kAllPages);
    ASSERT_EQ(all.size(), 51);
    view.m_vecCheckedRecords = all;
    view.OnBnClickedDelete();
    EXPECT_EQ(RawDb().Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo").toInt(), 1);
    // The day folder is removed once its last file is gone.
    EXPECT_FALSE(QDir(Folder()).exists());
    SettleView();
    auto* tree = static_cast<QTreeWidget*>(view.Control(CaptureIds::Tree));
    // With its node gone the tree selects the remaining day, and one child stays under the first
    // top-level item.
    EXPECT_EQ(tree->currentItem()->text(0), "07.01");
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(view.m_nTotalRows, 1);
}

// Lifts the protected finance account name and the server starter of StandinTest into reach of the
// fixture below.
struct StandinStarter : StandinTest {
    using StandinTest::kFinance;
    using StandinTest::StartStandin;
};

// Binding checks the session with the cloud first: a stand-in answers, signed in as finance.
class AutoBindTest : public CheckedActionsTest {
protected:
    AutoBindTest()
    {
        // The cloud globals are set up and any earlier forced logout is cleared before the server
        // starts.
        InitHttpsCommonGlobals();
        g_bForcedLogout = false;
        server = StandinStarter::StartStandin();
        CloudEndpoints endpoints = GetCloudEndpoints();
        // Endpoints point at the local server before the login, which goes through them.
        endpoints.cloudBaseUrl = QString::fromStdString(server->HttpBaseUrl());
        SetCloudEndpoints(endpoints);
        TakeTimeFromService();
        QString msg;
        qvtest::FromTestThread([&] {
            // The login runs on the test thread and must return 0, leaving g_CurUser signed in for
            // the session check of each action.
            EXPECT_EQ(CHttpsCommon::LoginUser(StandinStarter::kFinance, "demo1234", g_CurUser, msg), 0);
        });
    }
    ~AutoBindTest() override
    {
        // The view is destroyed first, while the server is still running.
        view.reset();
        server->Stop();
    }
    QString Links(int id)
    {
        return RawDb()
            .Value(QStringLiteral("SELECT annexid FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id))
            .toString();
    }
    std::unique_ptr<StandinServer> server;
};

TEST_F(AutoBindTest, BindsEachAttachmentToTheFirstMatchingInvoiceOnce)
{
    // Two goods-list attachments (annex_type 33) carry the code and number that vat also carries.
    const QVariantMap goodsList{{"invoice_type", 101},
                                {"annex_type", 33},
                                {"invoice_code", "044001"},
                                {"invoice_number", "123"},
                                {"amount_tax", ""}};
    const int list1 = AddRow(goodsList);
    const int list2 = AddRow(goodsList);
    // A trip attachment (annex_type 31) is keyed by its amount, 88.00, which both taxi rows share.
    const int trip = AddRow({{"invoice_type", 101}, {"annex_type", 31}, {"amount_tax", "88.00"}});
    // Empty keys on both sides never match.
    const int blank = AddRow({{"invoice_type", 101}, {"annex_type", 33}, {"amount_tax", ""}});
    const int vat =
        AddRow({{"invoice_code", "044001"}, {"invoice_number", "123"}, {"annexid", QString::number(list1)}});
    const int taxi1 = AddRow({{"invoice_type", 25}, {"amount_tax", "88.00"}});
    const int taxi2 = AddRow({{"invoice_type", 25}, {"amount_tax", "88.00"}});
    const int empty = AddRow({{"amount_tax", ""}});
    Ready();
    View().OnBnClickedAutoBind();

    // Two bindings: vat with list1 and taxi1 with trip; list2, taxi2, blank and empty stay
    // unlinked.
    EXPECT_EQ(boxes.Last(), "关联成功2张发票");
    EXPECT_EQ(Links(vat), QString::number(list1)); // listed already: not twice
    EXPECT_EQ(Links(list1), QString::number(vat));
    EXPECT_EQ(Links(list2), "");
    EXPECT_EQ(Links(taxi1), QString::number(trip));
    // Links run both ways: the invoice lists the attachment and the attachment lists the invoice.
    EXPECT_EQ(Links(trip), QString::number(taxi1));
    EXPECT_EQ(Links(taxi2) + Links(blank) + Links(empty), "");

    // Bound attachments leave the list.
    QList<int> listed;
    // The rows listed after the binding; a bound attachment such as trip is no longer among them.
    for (const InvoiceRecord& record : PageRecords())
        listed << record.id;
    EXPECT_FALSE(listed.contains(trip));
    EXPECT_TRUE(listed.contains(vat));
}

TEST_F(AutoBindTest, ASecondPressFindsNothingLeftToBind)
{
    // One trip attachment and one invoice that share the amount 1.00, so the first press binds
    // exactly one.
    AddRow({{"invoice_type", 101}, {"annex_type", 31}, {"amount_tax", "1.00"}});
    AddRow({{"amount_tax", "1.00"}});
    Ready();
    View().OnBnClickedAutoBind();
    EXPECT_EQ(boxes.Last(), "关联成功1张发票");
    // The bound pair no longer matches anything, so the second press reports that nothing is left.
    View().OnBnClickedAutoBind();
    EXPECT_EQ(boxes.Last(), "当前没有需要自动绑定的附件！");
}

TEST_F(AutoBindTest, AnEndedSessionShowsItsNoticeAndRestarts)
{
    // Notes whether a WM_RESTART_APP event reached the widget that holds the view.
    struct RestartCatcher : QWidget {
        bool event(QEvent* event) override
        {
            restarted = restarted || event->type() == WM_RESTART_APP;
            return QWidget::event(event);
        }
        bool restarted = false;
    } frame;
    View().setParent(&frame);
    // The server answers every request with code -90017 until this is set back to 0, which happens
    // before the checks run.
    server->State().SetForcedCode(-90017);
    View().OnBnClickedAutoBind();
    server->State().SetForcedCode(0);
    // The notice text for -90017 is shown, and then the restart event reaches the parent.
    EXPECT_EQ(boxes.Last(), ForcedLogoutText(-90017));
    EXPECT_TRUE(frame.restarted);
    // Unparented before frame leaves scope, since a Qt parent deletes its children and the fixture
    // still owns the view.
    View().setParent(nullptr);
}

} // namespace

namespace {

TEST_F(AutoBindTest, TheSessionCheckOfEachCheckedActionLeavesTheWindowRunning)
{
    Ready();
    // Each case pairs an action with the box it must show once its session check returns, with
    // nothing to act on.
    const struct {
        void (CViewGetImageScanPro::*action)();
        const char* message;
    } cases[] = {
        {&CViewGetImageScanPro::OnBnClickedAutoBind, "当前没有需要自动绑定的附件！"},
        {&CViewGetImageScanPro::OnBnClickedUpload, "请勾选[待上传]的数据！"},
        {&CViewGetImageScanPro::OnBnClickedRecheck, "请勾选[待审核]的数据！"},
    };
    for (const auto& c : cases) {
        // The server holds its /major/checkLogin answer while the action runs, so the action must
        // wait it out and still come back; the message names the failing case.
        EXPECT_TRUE(qvtest::RunWhileHeld(*server, "/major/checkLogin", [&] { (View().*c.action)(); }))
            << c.message;
        EXPECT_EQ(boxes.Last(), QString::fromUtf8(c.message));
    }
}

} // namespace
