#include "CaptureCloudFixture.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalWatcher.h"
#include "support/Sandbox.h"

#include "capture/BusyStoreWrite.h"
#include "capture/InvoicePush.h"
#include "capture/PushAnswerWrite.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/WorkerShutdown.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

namespace {

const QString kNotPushed = QStringLiteral("2&&&未上传");

// The program closes while the stand-in holds a capture worker's request: the answer goes out
// during the close's wait, or stays held past its bound. The view then goes, as the frame does.
class CaptureCloseTest : public CaptureCloudTest {
protected:
    CaptureCloseTest() { SwitchPushOn(); }
    ~CaptureCloseTest() override
    {
        SetWorkerShutdownBoundForTest(0);
        offui::ResetShutdownForTest();
    }

    // start() sends the request on path; it is held from before it starts, so that it cannot be
    // answered before the hold exists.
    void CloseWhileHeld(const std::string& path, bool answeredInTime, const std::function<void()>& start)
    {
        server->Faults().Hold(path);
        start();
        ASSERT_TRUE(AwaitHeld(path)) << path;
        if (answeredInTime) // let go once the close waits
            QTimer::singleShot(0, [this, path] { server->Faults().Release(path, 0); });
        else
            SetWorkerShutdownBoundForTest(200);
        EXPECT_TRUE(ShutDownWorkers(&View())); // a cut worker ends too
        view.reset();
        server->Faults().Release(path, 0);
    }
    bool AwaitHeld(const std::string& path)
    {
        const QDeadlineTimer bound(30000);
        while (!server->Faults().AwaitHeld(path, 0) && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return server->Faults().AwaitHeld(path, 0);
    }
    // What the next start finds: the store as the close left it, and the pages it queues again.
    void Restart()
    {
        offui::ResetShutdownForTest();
        RestartView();
    }
    static QStringList Rows()
    {
        return storetest::RawDb().Column("SELECT invoice_type || '|' || examine_state || '|' || "
                                         "IFNULL(uploadstate, '') FROM T_InvoiceBaseInfo ORDER BY ID");
    }
    static QStringList Vouchers()
    {
        return storetest::RawDb().Column(
            "SELECT voucher_path FROM T_InvoiceBaseInfo WHERE IFNULL(voucher_path, '') <> ''");
    }
};

} // namespace

// An answer that arrives within the bound is stored as any other, and the page is not sent again;
// no push of it starts during the close. One still held at the bound leaves its page queued.
TEST_F(CaptureCloseTest, AnUploadOnTheWireAtTheCloseIsStoredOrLeftQueued)
{
    for (const bool answeredInTime : {true, false}) {
        SCOPED_TRACE(answeredInTime ? "answered within the bound" : "held past the bound");
        storetest::RawDb().Exec("DELETE FROM T_InvoiceBaseInfo");
        server->Recorder().Clear();
        const QString page = Queue(5, "vat-special.jpg");
        CloseWhileHeld("/major/invoicePur", answeredInTime, [this] { View().OnTimer(); });
        // Past the bound: the placeholder, and no failure row.
        EXPECT_EQ(Rows(), QStringList({answeredInTime ? QStringLiteral("1|2|") + kNotPushed
                                                      : QStringLiteral("99|4|")}));
        // The voucher its answer names is fetched during the close too.
        const QStringList vouchers = Vouchers();
        ASSERT_EQ(vouchers.size(), answeredInTime ? 1 : 0);
        if (answeredInTime) {
            EXPECT_GT(QFileInfo(vouchers[0]).size(), 0) << vouchers[0].toStdString();
        }
        Restart();
        EXPECT_EQ(doc.m_queRecognition.HasWork(), !answeredInTime);
        EXPECT_EQ(doc.m_queRecognition.ReadFronts().path.value_or(QString()),
                  answeredInTime ? QString() : page);
        EXPECT_EQ(server->Recorder().Count("/major/invoicePur"), 1u);
        EXPECT_EQ(server->Recorder().Count("/pushData"), 0u);
    }
}

// The upload button's push: an answer within the bound is written to its row; a push cut at the
// bound leaves the row as it was before it, and the next ticked row is not pushed.
TEST_F(CaptureCloseTest, APushOnTheWireAtTheCloseWritesItsAnswerOrLeavesTheRow)
{
    struct Case {
        const char* before;
        bool answeredInTime;
        const char* after;
    };
    const Case cases[] = {
        {"2&&&未上传", true, "0&&&成功"},
        {"2&&&未上传", false, "2&&&未上传"},
        {"0&&&成功", false, "0&&&成功"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + (c.answeredInTime ? " answered" : " held"));
        server->Recorder().Clear();
        QList<InvoiceRecord> ticked;
        for (const int id : AddRows(2)) {
            storetest::RawDb().Exec(
                QStringLiteral("UPDATE T_InvoiceBaseInfo SET uploadstate = '%1' WHERE ID = %2")
                    .arg(c.before)
                    .arg(id));
            InvoiceRecord record;
            record.id = id;
            ticked << record;
        }
        View().SetCheckedRecords(ticked);
        // The progress window goes out of the way; the push goes on.
        qvtest::WhenModalShows<CDlgProgress>([](CDlgProgress& progress) { progress.hide(); });
        CloseWhileHeld("/pushData", c.answeredInTime, [this] { View().OnBnClickedUpload(); });
        const auto state = [](int id) {
            return storetest::RawDb()
                .Value(QStringLiteral("SELECT uploadstate FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id))
                .toString();
        };
        EXPECT_EQ(state(ticked[0].id), QString::fromUtf8(c.after));
        EXPECT_EQ(state(ticked[1].id), QString::fromUtf8(c.before)); // not taken after the close began
        EXPECT_EQ(server->Recorder().Count("/pushData"), 1u);
        Restart();
    }
}

// A push answer that met a store another program holds is tried again only while the close still
// waits: at its bound the write gives up, the worker ends, the row stays as it was and the log
// names the row and the answer.
TEST_F(CaptureCloseTest, APushAnswerMetByABusyStoreIsTriedOnlyWithinTheClosesBound)
{
    const int id = AddRows(1).constFirst();
    storetest::RawDb().Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET uploadstate = '%1' WHERE ID = %2")
                                .arg(kNotPushed)
                                .arg(id));
    InvoiceRecord ticked;
    ticked.id = id;
    View().SetCheckedRecords({ticked});
    qvtest::WhenModalShows<CDlgProgress>([](CDlgProgress& progress) { progress.hide(); });
    const auto busyMet = std::make_shared<std::atomic<bool>>(false);
    PushAnswerWrite::SetBusyHookForTest([busyMet] { *busyMet = true; });
    storetest::RawDb other;
    server->Faults().Hold("/pushData");
    View().OnBnClickedUpload();
    ASSERT_TRUE(AwaitHeld("/pushData"));
    other.Exec("BEGIN EXCLUSIVE");
    server->Faults().Release("/pushData", 0);
    const QDeadlineTimer bound(30000);
    while (!*busyMet && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(*busyMet);

    SetWorkerShutdownBoundForTest(200);
    EXPECT_TRUE(ShutDownWorkers(&View()));
    view.reset();
    other.Exec("COMMIT");
    EXPECT_EQ(storetest::RawDb()
                  .Value(QStringLiteral("SELECT uploadstate FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id))
                  .toString(),
              kNotPushed);
    EXPECT_TRUE(qvtest::ReadLogText().contains(QStringLiteral("ID=%1, 上传状态=0&&&成功").arg(id)));
    EXPECT_EQ(server->Recorder().Count("/pushData"), 1u);
}

// A recognition answer the store would not take stays in the program; the close tries it once more
// within its bound. Stored then, its page is not sent again; still held, the row waits and the page
// goes up again at the next start, as a page the close cut does.
TEST_F(CaptureCloseTest, AKeptRecognitionAnswerIsTriedOnceMoreWithinTheClosesBound)
{
    for (const bool freeAtTheClose : {true, false}) {
        SCOPED_TRACE(freeAtTheClose ? "the store free at the close" : "the store held through the close");
        storetest::RawDb().Exec("DELETE FROM T_InvoiceBaseInfo");
        server->Recorder().Clear();
        PushAnswerWrite::ResetForTest();
        qvtest::MessageBoxRecorder boxes;
        Queue(5, "vat-special.jpg");
        storetest::RawDb other;
        other.Exec("BEGIN EXCLUSIVE");
        BusyStoreWrite::SetBoundForTest(1);
        Recognise();
        ASSERT_TRUE(View().WorkerState()->keptAnswer.Holds());
        BusyStoreWrite::SetBoundForTest(0); // from now on only the close's bound ends the wait
        if (freeAtTheClose)
            other.Exec("COMMIT");
        SetWorkerShutdownBoundForTest(200);
        EXPECT_TRUE(ShutDownWorkers(&View()));
        view.reset();
        if (!freeAtTheClose)
            other.Exec("COMMIT");
        EXPECT_EQ(Rows(), QStringList({freeAtTheClose ? QStringLiteral("1|2|") + kNotPushed
                                                      : QStringLiteral("99|4|")}));
        EXPECT_EQ(boxes.Texts(), QStringList({"数据库缺失或异常，请联系客服！"}));

        Restart();
        Recognise();
        EXPECT_EQ(server->Recorder().Count("/major/invoicePur"), freeAtTheClose ? 1u : 2u);
        // Sent again, the page comes back as the service's repeat, and is pushed.
        EXPECT_EQ(Rows(), QStringList({freeAtTheClose ? QStringLiteral("1|2|") + kNotPushed
                                                      : QStringLiteral("1|1|0&&&成功")}));
        EXPECT_FALSE(doc.m_queRecognition.HasWork());
    }
}
