#include "CaptureCloudFixture.h"
#include "support/HeldAnswer.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalWatcher.h"
#include "support/Sandbox.h"

#include "capture/CaptureDialogs.h"
#include "capture/PushAnswerWrite.h"
#include "shell/controls/CDlgProgress.h"

#include <QCoreApplication>
#include <QFile>
#include <functional>
#include <memory>

namespace {

using storetest::RawDb;

const QString kNotPushed = QStringLiteral("2&&&未上传");
const QString kStoreFailure = QStringLiteral("数据库缺失或异常，请联系客服！");

// Data push on, and a review that saves the listed record as it is.
class PushAnswerTest : public CaptureCloudTest {
protected:
    PushAnswerTest()
    {
        SwitchPushOn();
        SetReviewDialogRunner([](CQuorvaneDoc&, QWidget*, const ReviewRequest& request) {
            ReviewOutcome outcome;
            outcome.accepted = true;
            outcome.current = outcome.result = request.current;
            return outcome;
        });
    }
    ~PushAnswerTest() override { SetReviewDialogRunner({}); }

public:
    // The three roads, each pushing one invoice.
    void Upload()
    {
        View().SetCheckedRecords({StoredRecord(AddUnpushedRow())});
        qvtest::WhenModalShows<CDlgProgress>([](CDlgProgress& progress) { progress.hide(); });
        View().OnBnClickedUpload();
        View().WorkerState()->pushWorker.JoinFor(60000, [] { QCoreApplication::processEvents(); });
    }
    void Review()
    {
        const int id = AddUnpushedRow();
        View().OnBnClickedQuery();
        EXPECT_TRUE(View().OnNMDblclkList(ListedIds().indexOf(id)));
    }
    void RecogniseAPage()
    {
        Queue(5, "vat-special.jpg");
        Recognise();
    }

protected:
    // A stored invoice waiting to be pushed.
    int AddUnpushedRow()
    {
        const int id = AddRows(1).constFirst();
        RawDb().Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET uploadstate = '%1' WHERE ID = %2")
                         .arg(kNotPushed)
                         .arg(id));
        return id;
    }
    static InvoiceRecord StoredRecord(int id)
    {
        InvoiceRecord record;
        record.id = id;
        return record;
    }
    // The one row's upload state, and its ID.
    static QStringList Rows()
    {
        return RawDb().Column("SELECT ID || '|' || uploadstate FROM T_InvoiceBaseInfo");
    }
};

} // namespace

// Another program holds the store as the receiving system's answer comes back, on each road a push
// takes: the upload button, the review and recognition. The write waits off the window's thread and
// lands once the store is free; held past the bound, the row keeps its state, the answer is kept in
// the program (the upload counts the row as uploaded), the log names the row and the answer, and the
// store failure box says so, once in the program's run.
TEST_F(PushAnswerTest, AnAnswerMetByABusyStoreReachesItsRowOrIsLoggedAndReported)
{
    struct Road {
        const char* name;
        void (PushAnswerTest::*run)();
        QStringList boxesWhenWritten;
        QStringList boxesWhenHeld;
    };
    const QString pushEnd = QStringLiteral("上传已完成!");
    const Road roads[] = {
        {"upload button", &PushAnswerTest::Upload, {pushEnd}, {kStoreFailure, pushEnd}},
        {"review", &PushAnswerTest::Review, {}, {kStoreFailure}},
        {"recognition", &PushAnswerTest::RecogniseAPage, {}, {kStoreFailure}},
    };
    for (const Road& road : roads) {
        for (const bool heldPastTheBound : {false, true}) {
            SCOPED_TRACE(std::string(road.name) + (heldPastTheBound ? ", held past the bound" : ", let go"));
            RawDb().Exec("DELETE FROM T_InvoiceBaseInfo");
            QFile::remove(GetLogFilePath());
            server->Recorder().Clear();
            PushAnswerWrite::ResetForTest();
            if (heldPastTheBound)
                PushAnswerWrite::SetBoundForTest(1);
            const auto other = std::make_shared<RawDb>();
            // Let go from the window's thread once the write met the busy store: it lands only if
            // the window kept serving its events meanwhile.
            const auto busyMet = std::make_shared<std::atomic<int>>(0);
            const auto letGo = std::make_shared<bool>(false);
            PushAnswerWrite::SetBusyHookForTest([other, busyMet, letGo, heldPastTheBound] {
                ++*busyMet;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [other, letGo, heldPastTheBound] {
                        if (!heldPastTheBound && !*letGo) {
                            *letGo = true;
                            other->Exec("COMMIT");
                        }
                    },
                    Qt::QueuedConnection);
            });
            qvtest::MessageBoxRecorder boxes;
            qvtest::RunWhileHeld(
                *server, "/pushData", [&] { (this->*road.run)(); }, [&] { other->Exec("BEGIN EXCLUSIVE"); });
            QCoreApplication::processEvents();
            PushAnswerWrite::SetBusyHookForTest({});
            if (heldPastTheBound)
                other->Exec("COMMIT");

            const QStringList rows = Rows();
            ASSERT_EQ(rows.size(), 1);
            const QString id = rows[0].section(u'|', 0, 0);
            EXPECT_GE(busyMet->load(), 1);
            EXPECT_EQ(*letGo, !heldPastTheBound);
            EXPECT_EQ(server->Recorder().Count("/pushData"), 1u);
            EXPECT_EQ(rows[0].section(u'|', 1), heldPastTheBound ? kNotPushed : QStringLiteral("0&&&成功"));
            EXPECT_EQ(PushAnswerWrite::HasKept(), heldPastTheBound);
            EXPECT_EQ(boxes.Texts(), heldPastTheBound ? road.boxesWhenHeld : road.boxesWhenWritten);
            EXPECT_EQ(qvtest::ReadLogText().contains(QStringLiteral("ID=%1, 上传状态=0&&&成功").arg(id)),
                      heldPastTheBound);
        }
    }
}

// The store failure box shows once in the program's run, whichever road met the store first; a
// later answer left unwritten is only logged.
TEST_F(PushAnswerTest, TheStoreFailureShowsOncePerRun)
{
    PushAnswerWrite::SetBoundForTest(1);
    qvtest::MessageBoxRecorder boxes;
    for (void (PushAnswerTest::*run)() : {&PushAnswerTest::Review, &PushAnswerTest::Upload}) {
        RawDb().Exec("DELETE FROM T_InvoiceBaseInfo");
        RawDb other;
        qvtest::RunWhileHeld(
            *server, "/pushData", [&] { (this->*run)(); }, [&] { other.Exec("BEGIN EXCLUSIVE"); });
        other.Exec("COMMIT");
    }
    EXPECT_EQ(boxes.Texts(), QStringList({kStoreFailure, "上传已完成!"}));
    EXPECT_EQ(qvtest::ReadLogText().count(QStringLiteral("上传状态=0&&&成功")), 2);
}
