#include "PushRoadsFixture.h"
#include "support/MessageBoxRecorder.h"

#include "capture/BusyStoreWrite.h"
#include "capture/CaptureDialogs.h"
#include "capture/KeptPushAnswers.h"
#include "capture/PushAnswerWrite.h"
#include "core/Conversions.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/WorkerShutdown.h"
#include "store/DatabaseManage_sqlite.h"
#include "support/HeldAnswer.h"
#include "support/WindowSystemClose.h"

#include <QComboBox>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using storetest::RawDb;

const char* const kNotPushed = "2&&&未上传";
const char* const kChangedSincePush = "0&&&未上传";

// A review saved while data push is on, on a row stored with the given upload state. The dialog
// hands back the listed record with the invoice number corrected, as its save does for a record it
// does not verify again: the record keeps the upload state it was listed with. While the store does
// not take the review the dialog stays open: the user presses OK again when notStored says so, or
// cancels.
class ReviewPushTest : public PushRoadsTest {
protected:
    ReviewPushTest()
    {
        SetReviewDialogRunner([this](CQuorvaneDoc&, QWidget* parent, const ReviewRequest& request) {
            ReviewOutcome outcome;
            do {
                ++presses;
                outcome = capturetest::StoredReview(parent, request, Corrected(request));
            } while (!outcome.accepted && notStored && notStored());
            return outcome;
        });
    }
    static ReviewOutcome Corrected(const ReviewRequest& request)
    {
        ReviewOutcome outcome;
        outcome.accepted = true;
        outcome.current = request.current;
        outcome.result = request.current;
        InvoiceFieldItem number;
        number.CloudName = "invoiceNumber";
        number.value = "00461299"; // corrected by the user
        outcome.result.fields = {number};
        outcome.result.invoiceNumber = "00461299";
        return outcome;
    }

    int AddRow(const QString& uploadState, const QString& number = "00461218")
    {
        int detail = 0;
        Store().InsertInvoiceInfo("{}", detail);
        return int(RawDb().Insert("T_InvoiceBaseInfo", {{"invoice_type", 1},
                                                        {"examine_state", 2},
                                                        {"invoice_code", "3200191130"},
                                                        {"invoice_number", number},
                                                        {"annex_type", -1},
                                                        {"annexid", ""},
                                                        {"amount_tax", "10.00"},
                                                        {"collection_type", 1},
                                                        {"uploadstate", uploadState},
                                                        {"vid", detail},
                                                        {"create_time", FormatServerTime(8)}}));
    }
    static std::string Stored(const char* column, int id)
    {
        return RawDb()
            .Value(QStringLiteral("SELECT %1 FROM T_InvoiceBaseInfo WHERE ID = %2").arg(column).arg(id))
            .toString()
            .toStdString();
    }
    // The JSON detail the row names.
    std::string StoredDetail(int id)
    {
        QString val;
        Store().GetInvoiceInfoVal(std::stoi(Stored("vid", id)), val);
        return val.toStdString();
    }
    // The body of the last push, decoded.
    QString LastPushed()
    {
        const auto request = server->Recorder().Last("/pushData");
        if (!request)
            return {};
        const std::string& body = request->body;
        const size_t start = body.find("data=") + 5;
        return QString::fromStdString(Base64Decode(body.substr(start, body.find("&type=") - start)));
    }

    int presses = 0;
    std::function<bool()> notStored;
};

TEST_F(ReviewPushTest, TheSavedReviewIsStoredAndPushedWithItsEditedValues)
{
    const int id = AddRow("");
    View().OnBnClickedQuery();
    // The push waits for the receiving system with the window still running, the detail and the
    // row both stored before it: a kill meanwhile leaves them agreeing, and not pushed.
    qvtest::RunWhileHeld(
        *server, "/pushData", [&] { EXPECT_TRUE(View().OnNMDblclkList(0)); },
        [&] {
            EXPECT_NE(StoredDetail(id).find("00461299"), std::string::npos);
            EXPECT_EQ(Stored("invoice_number", id), "00461299");
            EXPECT_EQ(Stored("uploadstate", id), kNotPushed);
        });

    ASSERT_EQ(server->Recorder().Count("/pushData"), 1u);
    EXPECT_TRUE(LastPushed().contains("00461299")) << LastPushed().toStdString();
    EXPECT_NE(StoredDetail(id).find("00461299"), std::string::npos) << StoredDetail(id);
    EXPECT_EQ(Stored("uploadstate", id), "0&&&成功");
}

// What cuts the push of a review, or none.
enum class Cut { None, Quit, WaitGivenUp, WindowClosed, AnswerKeptAndTheStoreHeldThroughTheClose };

struct CutCase {
    const char* name;
    const char* stored;      // the row's upload state before the review
    const char* earlierKept; // its earlier push's answer, still kept unwritten; none: nullptr
    Cut cut;
};

void PrintTo(const CutCase& c, std::ostream* out)
{
    *out << c.name;
}

const CutCase kCutCases[] = {
    {"Answered", "0&&&成功", nullptr, Cut::None},
    {"Quit", "0&&&成功", nullptr, Cut::Quit},
    {"WaitGivenUp", "0&&&成功", nullptr, Cut::WaitGivenUp},
    {"WindowClosed", "0&&&成功", nullptr, Cut::WindowClosed},
    {"AnswerKeptAndTheStoreHeldThroughTheClose", "0&&&成功", nullptr,
     Cut::AnswerKeptAndTheStoreHeldThroughTheClose},
    {"EarlierAnswerKeptThenAnswered", kNotPushed, "0&&&成功", Cut::None},
    {"EarlierAnswerKeptThenWaitGivenUp", kNotPushed, "0&&&成功", Cut::WaitGivenUp},
    {"NeverPushedThenQuit", kNotPushed, nullptr, Cut::Quit},
    {"RefusedBeforeThenQuit", "3&&&失败", nullptr, Cut::Quit},
};

class ReviewPushCutTest : public ReviewPushTest, public ::testing::WithParamInterface<CutCase> {
protected:
    void CutThePush(Cut cut, const HeldStore& store)
    {
        switch (cut) {
        case Cut::None:
            break;
        case Cut::Quit:
            ShutDownWorkers(&View());
            break;
        case Cut::WaitGivenUp:
            offui::BeginShutdown();
            break;
        case Cut::WindowClosed:
            qvtest::RequestWindowSystemClose(&View());
            break;
        case Cut::AnswerKeptAndTheStoreHeldThroughTheClose:
            store.Hold();
            break;
        }
    }
    // The rows the upload filter lists with text chosen, and what the row of id shows in the upload
    // column ("not listed" when it is not).
    QString ShownWithUploadFilter(const QString& text, int id)
    {
        auto* combo = static_cast<QComboBox*>(View().Control(CaptureIds::ComboUpload));
        combo->setCurrentIndex(combo->findText(text));
        View().OnBnClickedQuery();
        const int row = ListedIds().indexOf(id);
        return row < 0 ? QStringLiteral("not listed") : View().List()->GetItemText(row, ColumnOf("上传状态"));
    }
};

// The receiving system holds a row pushed before (its stored state, or its earlier answer still
// kept, says so). Its review is stored as changed since that push, not pushed, and takes the earlier
// answer's place: whatever cuts the review's push (a quit, the wait given up, the window closed, its
// answer kept and lost with a store held through the close) the row reads 未上传, no older answer
// lands over it, the filter finds it, and its next push goes as one the receiving system has. A row
// never pushed, or refused, goes as new.
TEST_P(ReviewPushCutTest, ARowPushedBeforeReadsNotPushedUntilItsPushAnswers)
{
    const CutCase& c = GetParam();
    ShowUploadColumn();
    RestartView();
    const int id = AddRow(c.stored);
    if (c.earlierKept)
        KeptPushAnswers::Keep(id, c.earlierKept);
    const bool pushedBefore = QString::fromUtf8(c.earlierKept ? c.earlierKept : c.stored).startsWith(u'0');
    const QString notPushed = pushedBefore ? kChangedSincePush : kNotPushed;
    const bool answered = c.cut == Cut::None;
    const bool lost = c.cut == Cut::AnswerKeptAndTheStoreHeldThroughTheClose;
    if (lost)
        PushAnswerWrite::SetBoundForTest(1);
    HeldStore store(false);
    qvtest::MessageBoxRecorder boxes;
    View().OnBnClickedQuery();
    const int row = ListedIds().indexOf(id);
    ASSERT_GE(row, 0);
    QString meanwhile;
    bool keptMeanwhile = true;
    qvtest::RunWhileHeld(
        *server, "/pushData", [&] { EXPECT_TRUE(View().OnNMDblclkList(row)); },
        [&] {
            meanwhile = UploadState(id);
            keptMeanwhile = KeptPushAnswers::Has(id);
            CutThePush(c.cut, store);
        });
    QCoreApplication::processEvents(); // a close kept during the wait, then the reload
    EXPECT_EQ(meanwhile, notPushed);
    EXPECT_FALSE(keptMeanwhile);
    EXPECT_EQ(LastPushState(), pushedBefore ? 1 : 0);
    EXPECT_EQ(Stored("invoice_number", id), "00461299");
    EXPECT_EQ(KeptPushAnswers::Has(id), lost);
    EXPECT_EQ(boxes.Texts().count(QStringLiteral("数据库缺失或异常，请联系客服！")), lost ? 1 : 0);

    // The program's close: its writer of kept answers lands no older answer over the row.
    if (c.cut != Cut::Quit)
        ShutDownWorkers(&View());
    store.LetGo();
    const QString after = answered ? QStringLiteral("0&&&成功") : notPushed;
    EXPECT_EQ(UploadState(id), after);

    // The next run: what this one kept is gone with it.
    KeptPushAnswers::Clear();
    offui::ResetShutdownForTest();
    RestartView();
    EXPECT_EQ(ShownWithUploadFilter(answered ? "成功" : "未上传", id), answered ? "成功" : "未上传");
    const size_t pushes = server->Recorder().Count("/pushData");
    UploadTicked({id});
    EXPECT_EQ(server->Recorder().Count("/pushData"), pushes + 1);
    EXPECT_EQ(LastPushState(), answered || pushedBefore ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cuts, ReviewPushCutTest, ::testing::ValuesIn(kCutCases),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

// A loopback address whose connections are refused: a port bound, never listened on, for as long as
// this lives.
class RefusingAddress {
public:
    RefusingAddress() : m_socket(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(bind(m_socket, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size), 0);
        m_url = QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port));
    }
    ~RefusingAddress() { close(m_socket); }
    RefusingAddress(const RefusingAddress&) = delete;
    RefusingAddress& operator=(const RefusingAddress&) = delete;
    const QString& Url() const { return m_url; }

private:
    int m_socket;
    QString m_url;
};

struct FailedPushCase {
    const char* name;
    const char* stored; // the row's upload state as stored
    bool answeredFirst; // 上传 pushed it before and the receiving system answered 0
    bool olderStore;    // stored by a program that kept no more than the upload state
    const char* kept;   // an earlier answer still kept unwritten; none: nullptr
    bool byReview;      // the push that fails is the review's, else 上传's
    bool unanswered;    // no answer came (the connection was refused), else refused with a code
    int nextPushState;  // of the 上传 after a restart
};

void PrintTo(const FailedPushCase& c, std::ostream* out)
{
    *out << c.name;
}

const FailedPushCase kFailedPushCases[] = {
    {"AnsweredThenUploadRefused", kNotPushed, true, false, nullptr, false, false, 1},
    {"AnsweredThenUploadUnanswered", kNotPushed, true, false, nullptr, false, true, 1},
    {"AnsweredThenReviewRefused", kNotPushed, true, false, nullptr, true, false, 1},
    {"AnsweredThenReviewUnanswered", kNotPushed, true, false, nullptr, true, true, 1},
    {"OlderStorePushedRowRefused", "0&&&成功", false, true, nullptr, false, false, 1},
    {"KeptAnswerTakenOverByARefusedReview", kNotPushed, false, false, "0&&&成功", true, false, 1},
    {"NeverPushedThenRefused", kNotPushed, false, false, nullptr, false, false, 0},
};

class FailedPushTest : public ReviewPushTest, public ::testing::WithParamInterface<FailedPushCase> {};

// The receiving system holds a row once it answered 0 to a push of it: a later push that fails
// (refused, or never answered though the body may have arrived) shows 失败 and leaves every later
// push going as one the receiving system has, across a restart. A row it never took goes as new.
TEST_P(FailedPushTest, ARowTheReceivingSystemTookGoesAsPushedBeforeAfterAFailedPush)
{
    const FailedPushCase& c = GetParam();
    qvtest::MessageBoxRecorder boxes;
    ShowUploadColumn();
    RestartView();
    const int id = AddRow(c.stored);
    if (c.answeredFirst) {
        Upload(id);
        ASSERT_EQ(UploadState(id), "0&&&成功");
    }
    if (c.olderStore)
        RawDb().Exec("DELETE FROM T_PushedInvoice");
    if (c.kept)
        KeptPushAnswers::Keep(id, c.kept);
    {
        const RefusingAddress nowhere;
        if (c.unanswered) {
            g_SystemSetting.upLoadSetting.Url = nowhere.Url();
            PublishSystemSetting();
        } else {
            RefuseNextPush();
        }
        c.byReview ? Review(id) : Upload(id);
        SwitchPushOn(); // the stand-in again
    }
    EXPECT_EQ(UploadState(id), c.unanswered ? "-1&&&失败" : "3&&&失败");
    EXPECT_FALSE(KeptPushAnswers::Has(id));

    // The next run knows only what the store holds.
    KeptPushAnswers::Clear();
    RestartView();
    View().OnBnClickedQuery();
    const int row = ListedIds().indexOf(id);
    ASSERT_GE(row, 0);
    EXPECT_EQ(View().List()->GetItemText(row, ColumnOf("上传状态")), "失败");
    const size_t pushes = server->Recorder().Count("/pushData");
    UploadTicked({id});
    EXPECT_EQ(server->Recorder().Count("/pushData"), pushes + 1);
    EXPECT_EQ(LastPushState(), c.nextPushState);
    EXPECT_EQ(UploadState(id), "0&&&成功");
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedPushTest, ::testing::ValuesIn(kFailedPushCases),
                         [](const ::testing::TestParamInfo<FailedPushCase>& info) {
                             return info.param.name;
                         });

// A type other than the VAT ones goes as new while its amount is empty, even where the receiving
// system took it before: the upload of such a row, and the review that empties the amount.
TEST_F(ReviewPushTest, AnEmptyAmountGoesAsNewThoughTheReceivingSystemTookTheRow)
{
    qvtest::MessageBoxRecorder boxes;
    SetReviewDialogRunner([](CQuorvaneDoc&, QWidget* parent, const ReviewRequest& request) {
        ReviewOutcome outcome = Corrected(request);
        outcome.result.amountTax.clear();
        return capturetest::StoredReview(parent, request, outcome);
    });
    for (const bool byReview : {false, true}) {
        const int id = AddRow("0&&&成功");
        RawDb().Exec(
            QStringLiteral("UPDATE T_InvoiceBaseInfo SET invoice_type = 25, amount_tax = '%1' WHERE ID = %2")
                .arg(byReview ? "10.00" : "")
                .arg(id));
        byReview ? Review(id) : Upload(id);
        EXPECT_EQ(LastPushState(), 0) << (byReview ? "review" : "upload");
    }
}

// A store that refuses the review (disk full, a read-only file) keeps none of it and the dialog
// stays open with it; the receiving system gets nothing the store does not hold. OK once the store
// takes writes again stores the review and pushes it once, and the list shows what the store holds.
TEST_F(ReviewPushTest, AReviewTheStoreRefusesIsNeitherKeptNorPushedUntilOkStoresIt)
{
    for (const char* table : {"T_InvoiceInfo", "T_InvoiceBaseInfo"}) {
        SCOPED_TRACE(table);
        const int id = AddRow("0&&&成功");
        View().OnBnClickedQuery();
        const int row = ListedIds().indexOf(id);
        ASSERT_GE(row, 0);
        RawDb().Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, "
                                    "'disk full'); END")
                         .arg(table));
        const int later = AddRow("", "00461300"); // stored behind the list's back
        const size_t pushes = server->Recorder().Count("/pushData");
        qvtest::MessageBoxRecorder boxes;
        presses = 0;
        notStored = [&] {
            EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("数据库缺失或异常，请联系客服！")});
            EXPECT_EQ(server->Recorder().Count("/pushData"), pushes);
            EXPECT_EQ(Stored("invoice_number", id), "00461218");
            EXPECT_EQ(Stored("uploadstate", id), "0&&&成功");
            EXPECT_EQ(StoredDetail(id), "{}");
            RawDb().Exec("DROP TRIGGER refuse");
            return true;
        };
        EXPECT_TRUE(View().OnNMDblclkList(row));

        EXPECT_EQ(presses, 2);
        EXPECT_EQ(boxes.Texts().size(), 1);
        ASSERT_EQ(server->Recorder().Count("/pushData"), pushes + 1);
        EXPECT_TRUE(LastPushed().contains("00461299")) << LastPushed().toStdString();
        EXPECT_EQ(Stored("invoice_number", id), "00461299");
        EXPECT_NE(StoredDetail(id).find("00461299"), std::string::npos) << StoredDetail(id);
        EXPECT_EQ(Stored("uploadstate", id), "0&&&成功");
        EXPECT_TRUE(ListedIds().contains(later)); // reloaded
    }
}

// A close request while the push waits gives up the push, not the list: once the close was carried
// out, the list shows the row as the store holds it.
TEST_F(ReviewPushTest, AGivenUpPushStillReloadsTheList)
{
    const int id = AddRow("0&&&成功");
    View().OnBnClickedQuery();
    const int row = ListedIds().indexOf(id);
    ASSERT_GE(row, 0);
    qvtest::RunWhileHeld(
        *server, "/pushData", [&] { EXPECT_TRUE(View().OnNMDblclkList(row)); },
        [&] { qvtest::RequestWindowSystemClose(&View()); });
    QCoreApplication::processEvents(); // the kept close, then the reload
    EXPECT_EQ(Stored("uploadstate", id), kChangedSincePush);
    const InvoiceRecord listed = View().WorkerState()->pageRecords.Snapshot().value(ListedIds().indexOf(id));
    EXPECT_EQ(listed.invoiceNumber, "00461299");
    EXPECT_EQ(listed.uploadState, kChangedSincePush);
}

// Another program holding the store keeps the review's write waiting, not the window, and input
// meanwhile is dropped. A close request does not stop the write: it ends, the push is left to the
// upload button and the list shows the stored row. Held past the bound, the store does not take the
// review: the dialog stays open with it, and OK once the store is free stores it and pushes it once.
TEST_F(ReviewPushTest, AReviewWaitsForABusyStoreWithTheWindowRunning)
{
    const auto runner = GetReviewDialogRunner();
    int opened = 0;
    SetReviewDialogRunner([&](CQuorvaneDoc& doc, QWidget* parent, const ReviewRequest& request) {
        ++opened;
        return runner(doc, parent, request);
    });
    std::string meanwhile;
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "the store freed meanwhile" : "the store busy past the bound");
        View().show();
        const int id = AddRow("0&&&成功");
        View().OnBnClickedQuery();
        const int row = ListedIds().indexOf(id);
        ASSERT_GE(row, 0);
        opened = presses = 0;
        meanwhile.clear();
        const auto other = std::make_shared<storetest::RawDb>();
        other->Exec("BEGIN EXCLUSIVE");
        if (!released)
            BusyStoreWrite::SetBoundForTest(1);
        // Let go from the window's thread once the write met the busy store: it lands only if the
        // window kept serving its events meanwhile.
        const auto letGo = std::make_shared<bool>(false);
        if (released)
            BusyStoreWrite::SetBusyHookForTest([this, other, letGo, id, row, &meanwhile] {
                QMetaObject::invokeMethod(
                    &View(),
                    [this, other, letGo, id, row, &meanwhile] {
                        if (*letGo)
                            return;
                        *letGo = true;
                        meanwhile = Stored("invoice_number", id);
                        const QRect cell = View().List()->visualRect(View().List()->model()->index(row, 0));
                        QTest::mouseDClick(View().List()->viewport(), Qt::LeftButton, {}, cell.center());
                        qvtest::RequestWindowSystemClose(&View());
                        other->Exec("COMMIT");
                    },
                    Qt::QueuedConnection);
            });
        const size_t pushes = server->Recorder().Count("/pushData");
        qvtest::MessageBoxRecorder boxes;
        notStored = [&] {
            EXPECT_FALSE(released);
            EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("数据库缺失或异常，请联系客服！")});
            EXPECT_EQ(Stored("invoice_number", id), "00461218");
            EXPECT_EQ(server->Recorder().Count("/pushData"), pushes);
            other->Exec("COMMIT");
            return true;
        };
        EXPECT_TRUE(View().OnNMDblclkList(row));
        QCoreApplication::processEvents(); // the kept close, then the reload
        BusyStoreWrite::ResetForTest();
        EXPECT_EQ(*letGo, released);
        EXPECT_EQ(meanwhile, released ? "00461218" : "");
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(presses, released ? 1 : 2);
        EXPECT_EQ(server->Recorder().Count("/pushData"), released ? pushes : pushes + 1);
        EXPECT_EQ(boxes.Texts(),
                  released ? QStringList() : QStringList{QStringLiteral("数据库缺失或异常，请联系客服！")});
        EXPECT_EQ(Stored("invoice_number", id), "00461299");
        EXPECT_EQ(Stored("uploadstate", id), released ? kChangedSincePush : "0&&&成功");
        const InvoiceRecord listed =
            View().WorkerState()->pageRecords.Snapshot().value(ListedIds().indexOf(id));
        EXPECT_EQ(listed.invoiceNumber.toStdString(), Stored("invoice_number", id));
        EXPECT_EQ(listed.uploadState.toStdString(), Stored("uploadstate", id));
    }
}

// The program quits as the user accepts a review: the review still reaches its row, stored as not
// pushed, for the upload button to send; nothing is pushed during the close. Alike whether the
// close's wait still has its threads or has let them go.
TEST_F(ReviewPushTest, AReviewAcceptedAsTheProgramQuitsKeepsItsWrite)
{
    const auto runner = GetReviewDialogRunner();
    for (const bool drained : {false, true}) {
        SCOPED_TRACE(drained ? "the close's threads gone" : "the close's threads there");
        SetReviewDialogRunner([&](CQuorvaneDoc& doc, QWidget* parent, const ReviewRequest& request) {
            ReviewRequest quitting = request;
            quitting.save = [&, save = request.save](QWidget* dialog, InvoiceRecord& result,
                                                     const InvoiceRecord& saved) {
                offui::BeginShutdown();
                if (drained) {
                    EXPECT_TRUE(DrainOffUiCalls(10000));
                }
                return save(dialog, result, saved);
            };
            return runner(doc, parent, quitting);
        });
        const int id = AddRow("0&&&成功");
        View().OnBnClickedQuery();
        const int row = ListedIds().indexOf(id);
        ASSERT_GE(row, 0);
        const size_t pushes = server->Recorder().Count("/pushData");
        EXPECT_TRUE(View().OnNMDblclkList(row));
        offui::ResetShutdownForTest();
        EXPECT_EQ(Stored("invoice_number", id), "00461299");
        EXPECT_EQ(Stored("uploadstate", id), kChangedSincePush);
        EXPECT_EQ(server->Recorder().Count("/pushData"), pushes);
    }
}

} // namespace
