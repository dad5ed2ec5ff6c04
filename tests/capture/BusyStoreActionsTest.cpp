#include "CaptureCloudFixture.h"
#include "FailNextRead.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"

#include "capture/BusyStoreWrite.h"
#include "shell/controls/CListCtrlCl.h"

#include <QLineEdit>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <ostream>
#include <sqlite3.h>
#include <tuple>

namespace {

using storetest::RawDb;

const QString kStoreFailure = QStringLiteral("数据库缺失或异常，请联系客服！");

class ClerkRowsTest;

// One of the clerk's writes on the ticked rows.
struct ClerkWrite {
    const char* name;
    bool onWorker; // written on a worker, which waits for a busy store; else on the window's thread
    void (ClerkRowsTest::*run)();
    QStringList boxesBefore; // the questions the action asks before it writes
    QStringList boxesWhenLanded;
    void (ClerkRowsTest::*expectLanded)();
};

void PrintTo(const ClerkWrite& write, std::ostream* out)
{
    *out << write.name;
}

// Another connection holding the store with BEGIN EXCLUSIVE, taken at the first Hold and let go
// from LetGo on, on any thread; the end lets it go too.
class StoreHold {
public:
    ~StoreHold() { LetGo(); }
    void Hold()
    {
        if (taken.exchange(true))
            return;
        other.Exec("BEGIN EXCLUSIVE");
        held = true;
    }
    void LetGo()
    {
        if (held.exchange(false))
            other.Exec("COMMIT");
    }

private:
    RawDb other;
    std::atomic<bool> taken{false};
    std::atomic<bool> held{false};
};

// The window's thread meets the hold in its store's busy wait and lets it go from there: the
// write lands only if it waits for the store instead of failing at once. The store's own wait
// comes back at the end.
class LetGoFromTheBusyWait {
public:
    LetGoFromTheBusyWait(sqlite3* handle, StoreHold& hold) : handle(handle), hold(hold)
    {
        sqlite3_busy_handler(handle, &LetGoFromTheBusyWait::OnBusy, this);
    }
    ~LetGoFromTheBusyWait() { sqlite3_busy_timeout(handle, DatabaseManage_sqlite::kBusyTimeoutMs); }
    int Met() const { return met; }

private:
    static int OnBusy(void* self, int tries)
    {
        auto& wait = *static_cast<LetGoFromTheBusyWait*>(self);
        ++wait.met;
        wait.hold.LetGo();
        return tries < 3 ? 1 : 0;
    }
    sqlite3* handle;
    StoreHold& hold;
    int met = 0;
};

// What the store and the library hold of the rows.
struct Stored {
    QStringList rows;
    QStringList details;
    QStringList files;
};

// Two ticked invoices with their details and files in the library: the first bound to a goods list
// (bound attachments are not listed), the second matching a trip itinerary not yet bound.
class ClerkRowsTest : public CaptureCloudTest {
protected:
    ClerkRowsTest()
    {
        g_SystemSetting.vecInvoiceType.append({"附件", 101, {}});
        PublishSystemSetting();
        folder = GetImageDataDir() + FormatServerTime(5) + u'/';
        first = AddRow({{"invoice_type", 1}, {"invoice_number", "123"}, {"amount_tax", "10.00"}},
                       "2025080812000110.jpg");
        EXPECT_TRUE(qvtest::WriteFile(folder + "2025080812000110(2).jpg", "page"));
        second = AddRow({{"invoice_type", 4}, {"invoice_number", "456"}, {"amount_tax", "88.00"}},
                        "2025080812000111.jpg");
        goodsList = AddRow({{"invoice_type", 101},
                            {"annex_type", 33},
                            {"invoice_number", "123"},
                            {"annexid", QString::number(first)}});
        RawDb().Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET annexid = '%1' WHERE ID = %2")
                         .arg(goodsList)
                         .arg(first));
        trip = AddRow({{"invoice_type", 101}, {"annex_type", 31}, {"amount_tax", "88.00"}});
        View().OnBnClickedQuery();
        QList<InvoiceRecord> ticked;
        for (const InvoiceRecord& record : View().WorkerState()->pageRecords.Snapshot())
            if (record.id == first || record.id == second)
                ticked << record;
        View().SetCheckedRecords(ticked);
    }

public:
    void Delete() { View().OnBnClickedDelete(); }
    void Recheck()
    {
        View().OnBnClickedRecheck();
        View().WorkerState()->recheckWorker.JoinFor(60000, [] { QCoreApplication::processEvents(); });
        QCoreApplication::processEvents(); // what the worker left to the window at its end
    }
    void AutoBind() { View().OnBnClickedAutoBind(); }
    void EditCell()
    {
        const int memo1 = ColumnOf("备注一");
        const int row = ListedIds().indexOf(first);
        View().OnNMClickList(View().List()->visualRect(View().List()->model()->index(row, memo1)).center());
        static_cast<QLineEdit*>(View().Control(CaptureIds::CellEdit))->setText("new");
        View().OnEnKillfocusCellEdit();
    }

    void ExpectDeleted()
    {
        const Stored now = Now();
        EXPECT_EQ(now.rows.size(), 2);
        EXPECT_EQ(now.details.size(), 2); // the attachments' own
        EXPECT_EQ(now.files, QStringList());
        EXPECT_EQ(Links(goodsList), "");
        ExpectTicks({});
    }
    void ExpectRechecked()
    {
        const Stored now = Now();
        for (int i = 0; i < 2; ++i) {
            EXPECT_NE(now.rows[i], before.rows[i]) << i;
            EXPECT_NE(now.details[i], before.details[i]) << i;
        }
        ExpectTicks({});
    }
    void ExpectBound()
    {
        EXPECT_EQ(Links(trip), QString::number(second));
        EXPECT_EQ(Links(second), QString::number(trip));
        ExpectTicks({});
    }
    void ExpectEdited()
    {
        EXPECT_TRUE(Now().rows[0].contains(R"("memo1":"new")")) << Now().rows[0].toStdString();
        ExpectTicks({first, second});
    }

protected:
    // A row captured today (a VAT invoice unless columns say otherwise) with its detail, and its
    // picture in the library when named.
    int AddRow(QVariantMap columns, const QString& picture = QString())
    {
        const qint64 vid = RawDb().Insert(
            "T_InvoiceInfo",
            {{"create_time", FormatServerTime(5)},
             {"val",
              QStringLiteral(R"({"invoiceNumber":"%1"})").arg(columns.value("invoice_number").toString())}});
        const QVariantMap defaults{{"examine_state", 2},
                                   {"annex_type", -1},
                                   {"collection_type", 1},
                                   {"annexid", ""},
                                   {"invoice_code", "044001"},
                                   {"billing_date", "2025-06-01"},
                                   {"total_amount", "10.00"},
                                   {"uploadstate", "2&&&未上传"},
                                   {"MomeInfo", R"({"memo1":"old","memo2":""})"},
                                   {"create_time", FormatServerTime(8)},
                                   {"vid", vid}};
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            if (!columns.contains(it.key()))
                columns.insert(it.key(), it.value());
        if (!picture.isEmpty()) {
            columns.insert("img_path", folder + picture);
            EXPECT_TRUE(qvtest::WriteFile(folder + picture, picture.toUtf8()));
        }
        return int(RawDb().Insert("T_InvoiceBaseInfo", columns));
    }
    Stored Now() const
    {
        RawDb raw;
        return {raw.Column("SELECT ID || '|' || vid || '|' || examine_state || '|' || annexid || '|' || "
                           "IFNULL(link_info, '') || '|' || MomeInfo FROM T_InvoiceBaseInfo ORDER BY ID"),
                raw.Column("SELECT ID || '|' || val FROM T_InvoiceInfo ORDER BY ID"),
                QDir(folder).entryList(QDir::Files, QDir::Name)};
    }
    static QString Links(int id)
    {
        return RawDb()
            .Value(QStringLiteral("SELECT annexid FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id))
            .toString();
    }
    // The questions asked, then the store's box; the store and the library as before, the rows
    // still ticked.
    void ExpectToldAndUnchanged(const QStringList& boxes, const QStringList& questions)
    {
        EXPECT_EQ(boxes, questions + QStringList{kStoreFailure});
        const Stored now = Now();
        EXPECT_EQ(now.rows, before.rows);
        EXPECT_EQ(now.details, before.details);
        EXPECT_EQ(now.files, before.files);
        ExpectTicks({first, second});
    }
    // The ticked records, and the listed rows shown ticked.
    void ExpectTicks(QList<int> ids)
    {
        std::sort(ids.begin(), ids.end());
        QList<int> ticked, shown;
        for (const InvoiceRecord& record : View().m_vecCheckedRecords)
            ticked << record.id;
        const QList<int> listed = ListedIds();
        for (int row = 0; row < listed.size(); ++row)
            if (View().List()->GetCheck(row) == 1)
                shown << listed[row];
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(ticked, ids);
        EXPECT_EQ(shown, ids);
    }

    QString folder;
    int first = 0, second = 0, goodsList = 0, trip = 0;
    Stored before;
};

class BusyStoreActionsTest : public ClerkRowsTest,
                             public ::testing::WithParamInterface<std::tuple<ClerkWrite, bool>> {};

const QString kConfirmDelete = QStringLiteral("确定删除所选数据?");

const ClerkWrite kWrites[] = {
    {"Delete", false, &ClerkRowsTest::Delete, {kConfirmDelete}, {}, &ClerkRowsTest::ExpectDeleted},
    {"Recheck", true, &ClerkRowsTest::Recheck, {}, {}, &ClerkRowsTest::ExpectRechecked},
    {"AutoBind",
     false,
     &ClerkRowsTest::AutoBind,
     {},
     {QStringLiteral("关联成功1张发票")},
     &ClerkRowsTest::ExpectBound},
    {"CellEdit", false, &ClerkRowsTest::EditCell, {}, {}, &ClerkRowsTest::ExpectEdited},
};

} // namespace

// Another program holds the store as the clerk's write begins. Let go within the write's wait (the
// store's own on the window's thread, the longer one on a worker), the write lands; held past it,
// the store's box shows once, nothing of the action is done, and the rows stay ticked.
TEST_P(BusyStoreActionsTest, AWriteHeldPastItsWaitIsToldOnceLeavesNothingHalfDoneAndKeepsTheTicks)
{
    const auto& [write, heldPastTheBound] = GetParam();
    before = Now();
    ASSERT_EQ(before.rows.size(), 4);
    ASSERT_EQ(before.files.size(), 3);
    const auto hold = std::make_shared<StoreHold>();
    const auto busyMet = std::make_shared<std::atomic<int>>(0);
    std::optional<LetGoFromTheBusyWait> windowLetsGo;
    if (write.onWorker) {
        if (heldPastTheBound)
            BusyStoreWrite::SetBoundForTest(1);
        BusyStoreWrite::SetWriteHookForTest([hold] { hold->Hold(); });
        BusyStoreWrite::SetBusyHookForTest([hold, busyMet, heldPastTheBound] {
            if (++*busyMet == 1 && !heldPastTheBound)
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [hold] { hold->LetGo(); }, Qt::QueuedConnection);
        });
    } else {
        hold->Hold();
        ASSERT_EQ(doc.m_dbManage.ConnDataBase(), 0);
        if (!heldPastTheBound)
            windowLetsGo.emplace(doc.m_dbManage.Handle(), *hold);
    }
    qvtest::MessageBoxRecorder boxes;
    (this->*write.run)();
    BusyStoreWrite::ResetForTest();
    hold->LetGo();
    // Held past its wait on the window's thread, the store's own wait gave up.
    const int met = write.onWorker ? busyMet->load() : windowLetsGo ? windowLetsGo->Met() : 1;
    EXPECT_GT(met, 0) << "the write never met the hold";
    windowLetsGo.reset();

    if (heldPastTheBound) {
        ExpectToldAndUnchanged(boxes.Texts(), write.boxesBefore);
    } else {
        EXPECT_EQ(boxes.Texts(), write.boxesBefore + write.boxesWhenLanded);
        (this->*write.expectLanded)();
    }
}

INSTANTIATE_TEST_SUITE_P(ClerkWrites, BusyStoreActionsTest,
                         ::testing::Combine(::testing::ValuesIn(kWrites), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<ClerkWrite, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "HeldPastTheBound" : "LetGoWithinIt");
                         });

namespace {

// A step of the clerk's write that fails with SQLite's code 1, which also means "no such row" to
// the read of a row.
struct FailedStep {
    const char* name;
    void (ClerkRowsTest::*run)();
    bool readFails; // else the row's update
    QStringList boxesBefore;
};

void PrintTo(const FailedStep& step, std::ostream* out)
{
    *out << step.name;
}

class FailedStoreStepTest : public ClerkRowsTest, public ::testing::WithParamInterface<FailedStep> {};

const FailedStep kFailedSteps[] = {
    {"DeleteReadFails", &ClerkRowsTest::Delete, true, {kConfirmDelete}},
    {"CellEditReadFails", &ClerkRowsTest::EditCell, true, {}},
    {"CellEditUpdateFails", &ClerkRowsTest::EditCell, false, {}},
};

} // namespace

// A read or write of the clerk's delete or cell edit that fails is no row gone: the store's box
// shows, nothing changes, and the rows stay ticked.
TEST_P(FailedStoreStepTest, AFailedReadOrWriteIsToldAndKeepsTheTicks)
{
    const FailedStep& step = GetParam();
    before = Now();
    ASSERT_EQ(doc.m_dbManage.ConnDataBase(), 0);
    std::optional<storetest::FailNextRead> read;
    if (step.readFails)
        read.emplace(doc.m_dbManage.Handle(), "T_InvoiceBaseInfo");
    else
        RawDb().Exec("CREATE TRIGGER broken BEFORE UPDATE OF MomeInfo ON T_InvoiceBaseInfo "
                     "BEGIN DELETE FROM no_such_table; END");
    qvtest::MessageBoxRecorder boxes;
    (this->*step.run)();
    if (read) {
        EXPECT_TRUE(read->Failed());
        read.reset();
    } else {
        RawDb().Exec("DROP TRIGGER broken");
    }
    ExpectToldAndUnchanged(boxes.Texts(), step.boxesBefore);
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedStoreStepTest, ::testing::ValuesIn(kFailedSteps),
                         [](const ::testing::TestParamInfo<FailedStep>& info) { return info.param.name; });
