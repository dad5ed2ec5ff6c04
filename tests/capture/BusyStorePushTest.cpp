#include "PushRoadsFixture.h"
#include "support/HeldAnswer.h"
#include "support/MessageBoxRecorder.h"

#include "capture/BusyStoreWrite.h"
#include "capture/KeptPushAnswers.h"
#include "core/CodeTables.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/WorkerShutdown.h"
#include "store/DatabaseManage_sqlite.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <atomic>
#include <memory>
#include <ostream>
#include <semaphore>
#include <sstream>
#include <tuple>

namespace {

const QString kNotPushed = QStringLiteral("2&&&未上传");
const QString kPushed = QStringLiteral("0&&&成功");
const QString kChangedSincePush = QStringLiteral("0&&&未上传");
const QString kRefused = QStringLiteral("3&&&失败");
const QString kStoreFailure = QStringLiteral("数据库缺失或异常，请联系客服！");

class BusyStorePush : public PushRoadsTest {
protected:
    ~BusyStorePush() override
    {
        SetWorkerShutdownBoundForTest(0);
        offui::ResetShutdownForTest();
    }

public:
    // Recognition pushes a new page's row; a row recognised before goes again by the upload button.
    int RecogniseOrUpload(int id) { return id ? Upload(id) : RecogniseAPage(); }

protected:
    size_t Pushes() const { return server->Recorder().Count("/pushData"); }
    // Every listed row with an ID is in the store.
    void ExpectListedRowsStored()
    {
        const QList<int> stored = StoredIds();
        for (const int id : ListedIds())
            EXPECT_TRUE(id == 0 || stored.contains(id)) << "listed only: " << id;
    }
};

struct Road {
    const char* name;
    int (BusyStorePush::*push)(int id);
    int uploads;         // recognition uploads of its page
    const char* lastBox; // the box its first push ends with, held or not
    // What the row holds while its later push waits, its earlier answer kept till then: a review
    // stores the row anew as changed since its push, the others push it once that answer landed.
    const QString& whileRepushed;
};
const Road kRoads[] = {
    {"upload", &BusyStorePush::Upload, 0, "上传已完成!", kPushed},
    {"review", &BusyStorePush::Review, 0, nullptr, kChangedSincePush},
    {"recognition", &BusyStorePush::RecogniseOrUpload, 1, nullptr, kPushed},
};

void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

// Each road's push answer, met by another program holding the store: let go from the window's
// thread once the write found it busy, or held past the write's bound.
class BusyStorePushTest : public BusyStorePush,
                          public ::testing::WithParamInterface<std::tuple<Road, bool>> {};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Road, bool>>& info)
{
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) ? "HeldPastTheBound" : "LetGo");
}

using BusyStoreUploadTest = BusyStorePush;

} // namespace

// The receiving system has the invoice once: a held store never makes a road send it again, a row is
// listed only once stored, and an answer held past the bound is kept, told once, written before the
// row's next push (which goes as a pushed row) and never over that push's own answer.
TEST_P(BusyStorePushTest, AnAnswerMetByABusyStoreIsWrittenOrKeptAndNothingGoesTwice)
{
    const auto [road, heldPastTheBound] = GetParam();
    if (heldPastTheBound)
        PushAnswerWrite::SetBoundForTest(1);
    HeldStore store(!heldPastTheBound);
    qvtest::MessageBoxRecorder boxes;
    int id = 0;
    qvtest::RunWhileHeld(
        *server, "/pushData", [&] { id = (this->*road.push)(0); }, [&] { store.Hold(); });
    QCoreApplication::processEvents();
    ASSERT_NE(id, 0);
    EXPECT_GE(store.BusyMet(), 1);
    EXPECT_EQ(store.LetGoByTheWindow(), !heldPastTheBound);
    ExpectListedRowsStored();
    EXPECT_EQ(Pushes(), 1u);
    EXPECT_EQ(server->Recorder().Count("/major/invoicePur"), size_t(road.uploads));
    if (road.lastBox) {
        EXPECT_EQ(boxes.Last(), QString::fromUtf8(road.lastBox));
    }
    EXPECT_EQ(UploadState(id), heldPastTheBound ? kNotPushed : kPushed);
    EXPECT_EQ(PushAnswerWrite::HasKept(), heldPastTheBound);
    EXPECT_EQ(boxes.Texts().count(kStoreFailure), heldPastTheBound ? 1 : 0)
        << boxes.Texts().join('|').toStdString();
    store.LetGo();

    // The store is free: the row goes once more, as a pushed row, the kept answer in its row first.
    RefuseNextPush();
    QString meanwhile;
    qvtest::RunWhileHeld(
        *server, "/pushData", [&] { EXPECT_EQ((this->*road.push)(id), id); },
        [&] { meanwhile = UploadState(id); });
    QCoreApplication::processEvents();
    EXPECT_EQ(Pushes(), 2u);
    EXPECT_EQ(LastPushState(), 1);
    if (heldPastTheBound) {
        EXPECT_EQ(meanwhile, road.whileRepushed);
    }
    EXPECT_EQ(UploadState(id), kRefused);
    EXPECT_FALSE(PushAnswerWrite::HasKept());
    EXPECT_EQ(boxes.Texts().count(kStoreFailure), heldPastTheBound ? 1 : 0);
    ExpectListedRowsStored();
}

INSTANTIATE_TEST_SUITE_P(Roads, BusyStorePushTest,
                         ::testing::Combine(::testing::ValuesIn(kRoads), ::testing::Bool()), CaseName);

// The upload stops at the first answer it could not write: the row after it is neither sent nor
// changed, and the end box counts the sent row as uploaded, after the store failure box.
TEST_F(BusyStoreUploadTest, TheUploadStopsAtAnAnswerHeldPastTheBound)
{
    PushAnswerWrite::SetBoundForTest(1);
    const QList<int> ids = {AddUnpushedRow(), AddUnpushedRow()};
    HeldStore store(false);
    qvtest::MessageBoxRecorder boxes;
    qvtest::RunWhileHeld(
        *server, "/pushData", [&] { UploadTicked(ids); }, [&] { store.Hold(); });
    store.LetGo();
    EXPECT_EQ(Pushes(), 1u);
    EXPECT_EQ(boxes.Texts(), QStringList({kStoreFailure, QStringLiteral("已经上传1张发票,未上传1张发票!")}));
    EXPECT_EQ(UploadState(ids[0]), kNotPushed); // its answer is kept
    EXPECT_EQ(UploadState(ids[1]), kNotPushed);
    EXPECT_TRUE(PushAnswerWrite::HasKept());
}

// The close: its workers end, or one of them is stuck past the close's bound.
class KeptAnswerCloseTest : public BusyStorePush, public ::testing::WithParamInterface<bool> {};

// A kept answer reaches its row during the program's close, once the store is free, also when a
// worker the close waits for never ends: the write waits for no worker. Nothing is sent.
TEST_P(KeptAnswerCloseTest, AKeptAnswerIsWrittenAtTheClose)
{
    const bool workerStuck = GetParam();
    PushAnswerWrite::SetBoundForTest(1);
    HeldStore store(false);
    qvtest::MessageBoxRecorder boxes;
    int id = 0;
    qvtest::RunWhileHeld(
        *server, "/pushData", [&] { id = Upload(0); }, [&] { store.Hold(); });
    ASSERT_TRUE(PushAnswerWrite::HasKept());
    store.LetGo();
    EXPECT_EQ(UploadState(id), kNotPushed);

    // As a scan blocked inside the scanner library: it ends only after the close.
    std::binary_semaphore closed{0};
    if (workerStuck) {
        SetWorkerShutdownBoundForTest(200);
        ASSERT_TRUE(View().WorkerState()->scanWorker.Start([&closed] { closed.acquire(); }));
    }
    EXPECT_EQ(ShutDownWorkers(&View()), !workerStuck);
    EXPECT_EQ(UploadState(id), kPushed);
    EXPECT_FALSE(PushAnswerWrite::HasKept());
    closed.release();
    view.reset();
    EXPECT_EQ(Pushes(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Workers, KeptAnswerCloseTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OneStuck" : "AllEnd");
                         });

namespace {

// What reaches the row of a kept answer while the close's writer waits for the held store: a newer
// answer written, or a newer answer kept.
class CloseWriterTest : public BusyStorePush, public ::testing::WithParamInterface<bool> {};

} // namespace

// The close's writer of kept answers writes what the row keeps at each try, never the copy it
// started with: the newer answer ends in the row.
TEST_P(CloseWriterTest, ANewerAnswerIsNeverOverwrittenByTheOlderOne)
{
    const bool newerWritten = GetParam();
    const int id = AddUnpushedRow();
    KeptPushAnswers::Keep(id, kRefused);
    const auto other = std::make_shared<storetest::RawDb>();
    other->Exec("BEGIN EXCLUSIVE");
    std::atomic<int> busyMet{0};
    // On the writer's thread, as its first try found the store held.
    PushAnswerWrite::SetBusyHookForTest([&busyMet, other, id, newerWritten] {
        if (++busyMet != 1)
            return;
        if (!newerWritten)
            KeptPushAnswers::Keep(id, kPushed);
        other->Exec("COMMIT");
        if (newerWritten) {
            DatabaseManage_sqlite own;
            EXPECT_TRUE(PushAnswerWrite::Write(own, id, kPushed));
        }
    });
    EXPECT_TRUE(ShutDownWorkers(&View()));
    PushAnswerWrite::SetBusyHookForTest({});
    EXPECT_EQ(busyMet.load(), 1);
    EXPECT_EQ(UploadState(id), kPushed);
    EXPECT_FALSE(PushAnswerWrite::HasKept());
    EXPECT_EQ(Pushes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Newer, CloseWriterTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Written" : "Kept");
                         });

// A kept answer reaches its row on the view's next tick once the store takes it again, and the list
// shows it; nothing is sent for it.
TEST_F(BusyStoreUploadTest, AKeptAnswerReachesItsRowOnTheNextTickOnceTheStoreIsFree)
{
    PushAnswerWrite::SetBoundForTest(1);
    HeldStore store(false);
    qvtest::MessageBoxRecorder boxes;
    const int id = AddUnpushedRow();
    View().OnBnClickedQuery();
    qvtest::RunWhileHeld(
        *server, "/pushData", [&] { Upload(id); }, [&] { store.Hold(); });
    ASSERT_TRUE(PushAnswerWrite::HasKept());
    EXPECT_TRUE(View().IsTimerActive());
    const auto tick = [this] {
        View().OnTimer();
        View().WorkerState()->keptAnswerWorker.JoinFor(60000, [] { QCoreApplication::processEvents(); });
        JoinListWorkers();
    };
    tick(); // still held
    EXPECT_EQ(UploadState(id), kNotPushed);
    EXPECT_TRUE(ListedIds().contains(id));
    EXPECT_TRUE(PushAnswerWrite::HasKept());

    // A push run still waiting on its end box, as the clerk reads it, does not hold the write back.
    std::binary_semaphore endBoxAnswered{0};
    View().WorkerState()->workerBusy = 1;
    ASSERT_TRUE(View().WorkerState()->pushWorker.Start([&endBoxAnswered] { endBoxAnswered.acquire(); }));
    store.LetGo();
    tick();
    endBoxAnswered.release();
    View().WorkerState()->pushWorker.Join();
    View().WorkerState()->workerBusy = 0;
    EXPECT_EQ(UploadState(id), kPushed);
    EXPECT_FALSE(PushAnswerWrite::HasKept());
    // The row shows the answer its store holds now.
    for (const InvoiceRecord& record : View().WorkerState()->pageRecords.Snapshot()) {
        if (record.id == id) {
            EXPECT_EQ(record.uploadState, kPushed);
        }
    }
    EXPECT_EQ(Pushes(), 1u);
}

// A kept answer whose write could not even be tried (its connection did not open) stands for the
// push as one the store refused: nothing is sent, and the answer lands on the upload's own
// connection afterwards, so that the next push goes as one the receiving system has.
TEST_F(BusyStoreUploadTest, AKeptAnswerWhoseWriteCouldNotBeTriedStandsForThePush)
{
    qvtest::MessageBoxRecorder boxes;
    const int id = AddUnpushedRow();
    KeptPushAnswers::Keep(id, kPushed);
    int opensRefused = 0;
    BusyStoreWrite::SetOpenHookForTest([&opensRefused] {
        ++opensRefused;
        return -5;
    });
    Upload(id);
    BusyStoreWrite::SetOpenHookForTest({});
    EXPECT_GE(opensRefused, 1);
    EXPECT_EQ(Pushes(), 0u);
    EXPECT_EQ(UploadState(id), kPushed);
    EXPECT_FALSE(PushAnswerWrite::HasKept());

    Upload(id);
    EXPECT_EQ(Pushes(), 1u);
    EXPECT_EQ(LastPushState(), 1);
}

// A recognised row shows its push's answer in the list as soon as the push returned.
TEST_F(BusyStoreUploadTest, ARecognisedRowIsListedWithItsPushAnswer)
{
    const QString caption = ShowUploadColumn();
    RestartView();
    const int stateColumn = ColumnOf(caption);
    ASSERT_GE(stateColumn, 0);

    std::atomic<int> listedId{0};
    QString listedState, shownState;
    CViewGetImageScanPro::SetStoreStepHook([&](const char* step) {
        if (QByteArray(step) != "page listed")
            return;
        // Read on the window's thread, before anything reloads the list.
        QMetaObject::invokeMethod(
            view.get(),
            [&] {
                const QList<InvoiceRecord> records = View().WorkerState()->pageRecords.Snapshot();
                for (int row = 0; row < records.size(); ++row)
                    if (records[row].invoiceType != kInvoicePendingImage) {
                        listedId = records[row].id;
                        listedState = records[row].uploadState;
                        shownState = View().List()->GetItemText(row, stateColumn);
                    }
            },
            Qt::BlockingQueuedConnection);
    });
    Queue(5, "vat-special.jpg");
    Recognise();
    CViewGetImageScanPro::SetStoreStepHook({});
    ASSERT_NE(listedId.load(), 0);
    EXPECT_EQ(UploadState(listedId), kPushed);
    EXPECT_EQ(listedState.toStdString(), kPushed.toStdString());
    EXPECT_EQ(shownState.toStdString(), "成功");
    EXPECT_EQ(Pushes(), 1u);
}

namespace {

// What the store does with a push answer kept on page 2 while the recognition timer ticks on: it
// stays held, it is let go, it refuses the answer (not busy); or it is let go and a recognition run
// goes meanwhile, whose queue runs dry during the ticks.
enum class Meanwhile { Held, Freed, Refusing, RecognitionRunsDry };

void PrintTo(Meanwhile meanwhile, std::ostream* out)
{
    const char* names[] = {"Held", "Freed", "Refusing", "RecognitionRunsDry"};
    *out << names[static_cast<int>(meanwhile)];
}

class KeptAnswerListTest : public BusyStorePush, public ::testing::WithParamInterface<Meanwhile> {
protected:
    // Ticks as the timer does, each with the workers it starts joined.
    void Tick()
    {
        View().OnTimer();
        const auto serve = [] { QCoreApplication::processEvents(); };
        View().WorkerState()->keptAnswerWorker.JoinFor(20000, serve);
        View().WorkerState()->checkWorker.JoinFor(60000, serve);
        JoinListWorkers();
    }
    QList<int> ShownTicked()
    {
        QList<int> ticked;
        const QList<InvoiceRecord> records = View().WorkerState()->pageRecords.Snapshot();
        for (int row = 0; row < View().List()->GetItemCount(); ++row)
            if (View().List()->GetCheck(row) == 1)
                ticked << records.value(row).id;
        return ticked;
    }
    QList<int> CheckedIds()
    {
        QList<int> ids;
        for (const InvoiceRecord& record : View().CheckedRecords())
            ids << record.id;
        return ids;
    }
    QString ListedState(int id)
    {
        for (const InvoiceRecord& record : View().WorkerState()->pageRecords.Snapshot())
            if (record.id == id)
                return record.uploadState;
        return QStringLiteral("not listed");
    }
};

} // namespace

// The clerk is on page 2 of today with two rows ticked and the list scrolled down, the program's
// first import report spent, and another row's push answer kept. Ticks that only retry the kept
// answer leave the page, its rows, its scroll and its ticks alone; an answer that lands shows in its
// row. The report and its page-1 reload still run once when a recognition run's queue runs dry, and
// the rows ticked stay checked.
TEST_P(KeptAnswerListTest, TicksForAKeptAnswerLeaveTheClerksPageAlone)
{
    const Meanwhile meanwhile = GetParam();
    AddRows(100);
    storetest::RawDb().Exec("UPDATE T_InvoiceBaseInfo SET uploadstate = '2&&&未上传'");
    View().RequestReload(); // today, as the tree has it chosen
    JoinListWorkers();
    Tick(); // the first report: it leaves the list
    View().OnBnClickedNextPage();
    ASSERT_EQ(View().m_nCurPage, 2);
    const QList<int> page = ListedIds();
    ASSERT_EQ(page.size(), 50);
    const int kept = page[3];

    qvtest::MessageBoxRecorder boxes;
    PushAnswerWrite::SetBoundForTest(1);
    HeldStore store(false);
    if (meanwhile == Meanwhile::Refusing) {
        storetest::RawDb().Exec("CREATE TRIGGER refuse BEFORE UPDATE OF uploadstate ON T_InvoiceBaseInfo "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        UploadTicked({kept});
    } else {
        qvtest::RunWhileHeld(
            *server, "/pushData", [&] { UploadTicked({kept}); }, [&] { store.Hold(); });
    }
    ASSERT_TRUE(PushAnswerWrite::HasKept());
    ASSERT_EQ(View().m_nCurPage, 2);
    ASSERT_EQ(ListedIds(), page);
    // Two rows ticked here, and the first row of page 1 ticked before the clerk paged on.
    const int onPageOne = StoredIds().value(0);
    QList<InvoiceRecord> checked;
    for (const int id : {onPageOne, page[5], page[40]}) {
        InvoiceRecord record;
        record.id = id;
        checked << record;
    }
    View().SetCheckedRecords(checked);
    ASSERT_EQ(ShownTicked(), QList<int>({page[5], page[40]}));
    QScrollBar* scroll = View().List()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();

    if (meanwhile != Meanwhile::Held)
        store.LetGo();
    if (meanwhile == Meanwhile::RecognitionRunsDry) {
        Queue(5, "vat-special.jpg");
        // A tick while the page is on its way finds the worker running: the timer goes on.
        qvtest::RunWhileHeld(
            *server, "/major/invoicePur",
            [&] {
                View().OnTimer();
                View().WorkerState()->checkWorker.JoinFor(60000, [] { QCoreApplication::processEvents(); });
            },
            [&] { View().OnTimer(); });
    }
    for (int i = 0; i < 4; ++i)
        Tick();

    const bool landed = meanwhile == Meanwhile::Freed || meanwhile == Meanwhile::RecognitionRunsDry;
    EXPECT_EQ(UploadState(kept), landed ? kPushed : kNotPushed);
    EXPECT_EQ(PushAnswerWrite::HasKept(), !landed);
    EXPECT_EQ(CheckedIds(), QList<int>({onPageOne, page[5], page[40]}));
    if (meanwhile == Meanwhile::RecognitionRunsDry) {
        // Page 1 once, its ticked row shown ticked; the rows ticked on page 2 stay checked.
        EXPECT_EQ(View().m_nCurPage, 1);
        EXPECT_EQ(ListedIds().value(0), onPageOne);
        EXPECT_EQ(ShownTicked(), QList<int>({onPageOne}));
    } else {
        EXPECT_EQ(View().m_nCurPage, 2);
        EXPECT_EQ(static_cast<QLineEdit*>(View().Control(CaptureIds::PageNumber))->text(), "2");
        EXPECT_EQ(ListedIds(), page);
        EXPECT_EQ(ShownTicked(), QList<int>({page[5], page[40]}));
        EXPECT_EQ(scroll->value(), scrolled);
        EXPECT_EQ(ListedState(kept), landed ? kPushed : kNotPushed);
    }
    EXPECT_EQ(boxes.Texts().count(kStoreFailure), 1);
    EXPECT_EQ(Pushes(), meanwhile == Meanwhile::RecognitionRunsDry ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, KeptAnswerListTest,
                         ::testing::Values(Meanwhile::Held, Meanwhile::Freed, Meanwhile::Refusing,
                                           Meanwhile::RecognitionRunsDry),
                         [](const ::testing::TestParamInfo<Meanwhile>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });
