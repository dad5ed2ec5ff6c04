#include "PushRoadsFixture.h"
#include "support/HeldAnswer.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <functional>

namespace {

using storetest::RawDb;

const QString kNotPushed = QStringLiteral("2&&&未上传");
const QString kStoreFailure = QStringLiteral("数据库缺失或异常，请联系客服！");

class PushAnswerTest : public PushRoadsTest {
protected:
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
        std::function<void()> run;
        QStringList boxesWhenWritten;
        QStringList boxesWhenHeld;
    };
    const QString pushEnd = QStringLiteral("上传已完成!");
    const Road roads[] = {
        {"upload button", [this] { Upload(0); }, {pushEnd}, {kStoreFailure, pushEnd}},
        {"review", [this] { Review(0); }, {}, {kStoreFailure}},
        {"recognition", [this] { RecogniseAPage(); }, {}, {kStoreFailure}},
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
            HeldStore store(!heldPastTheBound);
            qvtest::MessageBoxRecorder boxes;
            qvtest::RunWhileHeld(*server, "/pushData", road.run, [&] { store.Hold(); });
            QCoreApplication::processEvents();
            EXPECT_GE(store.BusyMet(), 1);
            EXPECT_EQ(store.LetGoByTheWindow(), !heldPastTheBound);
            store.LetGo();

            const QStringList rows = Rows();
            ASSERT_EQ(rows.size(), 1);
            const QString id = rows[0].section(u'|', 0, 0);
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
    for (int (PushRoadsTest::*run)(int) : {&PushRoadsTest::Review, &PushRoadsTest::Upload}) {
        RawDb().Exec("DELETE FROM T_InvoiceBaseInfo");
        HeldStore store(false);
        qvtest::RunWhileHeld(
            *server, "/pushData", [&] { (this->*run)(0); }, [&] { store.Hold(); });
    }
    EXPECT_EQ(boxes.Texts(), QStringList({kStoreFailure, "上传已完成!"}));
    EXPECT_EQ(qvtest::ReadLogText().count(QStringLiteral("上传状态=0&&&成功")), 2);
}
