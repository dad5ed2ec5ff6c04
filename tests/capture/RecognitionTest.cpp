#include "CaptureCloudFixture.h"
#include "FakeScannerKit.h"
#include "support/MessageBoxRecorder.h"
#include "support/RealBoxAnswer.h"
#include "support/Sandbox.h"

#include "QvTreePaths.h"
#include "capture/BusyStoreWrite.h"
#include "capture/KeptPageAnswer.h"
#include "capture/RecognitionRecords.h"
#include "cloud/CloudEndpoints.h"
#include "cloud/CurlTransfer.h"
#include "cloud/HttpsCommonGlobals.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/CRecognitionRequests.h"
#include "core/Folders.h"
#include "core/ScopeExit.h"
#include "core/ServerClock.h"
#include "platform/scanner/IScannerKit.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/controls/CListCtrlCl.h"
#include "standin/paths/StandinInvoiceStore.h"
#include "store/StoreWriteLock.h"
#include "support/HeldAnswer.h"
#include "support/ModalWatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <future>
#include <mutex>
#include <semaphore>
#include <tuple>

namespace {

class RecognitionTest : public CaptureCloudTest {
protected:
    // The page merger is process-wide.
    RecognitionTest() { CViewGetImageScanPro::SetPageMerger({}); }
    ~RecognitionTest() override { CViewGetImageScanPro::SetPageMerger({}); }

    // Type 83 is matched by number and date, and names its page in "page".
    void KnowPagedInvoices()
    {
        InvoiceTypeFields paged{"电子发票", 83, {}};
        for (const char* key : {"invoiceCode", "invoiceNumber", "billingDate", "page"}) {
            InvoiceFieldItem field;
            field.CloudName = key;
            paged.vecFields.append(field);
        }
        g_SystemSetting.vecInvoiceType.append(paged);
        PublishSystemSetting();
    }
    // The two pages of one invoice, queued as imports in page order.
    QStringList QueueBothPages()
    {
        KnowPagedInvoices();
        return {Queue(5, "two-page-invoice-page1.jpg"), Queue(5, "two-page-invoice-page2.jpg")};
    }
    // Merges pages into a PDF named after the further page, as the export engine names it.
    static void MergeIntoPdf()
    {
        CViewGetImageScanPro::SetPageMerger(
            [](InvoiceRecord&, PdfEngine&, const QStringList& pages, QStringList& consumed) {
                const QString pdf = pages[1].left(pages[1].lastIndexOf('.')) + ".pdf";
                QFile file(pdf);
                if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4\n%%EOF\n") <= 0)
                    return QString();
                consumed << pages[0] << pages[1];
                return pdf;
            });
    }
    static QStringList Rows()
    {
        return storetest::RawDb().Column(
            "SELECT img_path || '|' || examine_state || '|' || IFNULL(mergepage, '') FROM T_InvoiceBaseInfo "
            "ORDER BY ID");
    }
    // The store refuses every change of a row (as a constraint does): not busy.
    static void RefuseUpdates()
    {
        storetest::RawDb().Exec("CREATE TRIGGER refuse BEFORE UPDATE ON T_InvoiceBaseInfo "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
};

} // namespace

TEST_F(RecognitionTest, QueuedPagesGoUpInOrderAndTheTickStopsTheTimer)
{
    for (const int kind : {1, 1, 1, 5, 5})
        Queue(kind);
    // The pager counts the rows as they are appended, and recognition adds none.
    EXPECT_EQ(PageLabel(), "共1页  共5条");
    ASSERT_TRUE(View().IsTimerActive());
    Recognise();
    EXPECT_EQ(PageLabel(), "共1页  共5条");
    EXPECT_FALSE(View().IsTimerActive());
    EXPECT_EQ(View().WorkerState()->timerArmed.load(), 0);
    EXPECT_EQ(UploadedKinds(), (std::vector<std::string>{"1", "1", "1", "5", "5"}));
    EXPECT_FALSE(doc.m_queRecognition.HasWork());
    EXPECT_EQ(
        storetest::RawDb().Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo WHERE examine_state = 4").toInt(),
        0);
}

TEST_F(RecognitionTest, TheWindowRunsWhileAnUploadWaitsAndTheRowLandsAfterIt)
{
    Queue(5, "vat-special.jpg");
    qvtest::RunWhileHeld(
        *server, "/major/invoicePur", [&] { Recognise(); },
        [&] {
            EXPECT_TRUE(View().IsCheckThreadRunning());
            EXPECT_EQ(View().List()->GetItemText(0, ColumnOf("审核状态")).toStdString(), "审核中...");
        });
    EXPECT_EQ(View().List()->GetItemText(0, ColumnOf("审核状态")).toStdString(), "审核成功");
    EXPECT_EQ(storetest::RawDb().Value("SELECT invoice_number FROM T_InvoiceBaseInfo").toString(),
              "00461218");
}

TEST_F(RecognitionTest, AnEntryOfAnotherKindGoesUpOnceAsAnImport)
{
    Queue(6); // a mobile capture, as the reload queues stored rows by their input way
    Recognise();
    EXPECT_EQ(UploadedKinds(), std::vector<std::string>{"5"});
    EXPECT_FALSE(doc.m_queRecognition.HasWork());
    EXPECT_EQ(storetest::RawDb().Value("SELECT examine_state FROM T_InvoiceBaseInfo").toInt(), 2);
}

TEST_F(RecognitionTest, FailedAndEmptyAnswersStoreTheFailureRecord)
{
    server->Script().Add("/major/invoicePur", {1, "识别失败", Json::Value(), 1});
    server->Script().Add("/major/invoicePur", {0, "成功", Json::Value(Json::arrayValue), 1});
    server->Script().Add("/major/invoicePur", {0, "处理中", Json::Value(), 1});
    Queue(1);
    Queue(1);
    Queue(5);
    Recognise();
    storetest::RawDb raw;
    EXPECT_EQ(raw.Column("SELECT examine_state || ',' || invoice_type || ',' || uploadstate FROM "
                         "T_InvoiceBaseInfo ORDER BY ID"),
              QStringList({"1,99,2&&&未上传", "1,99,2&&&未上传", "1,99,2&&&未上传"}));
    EXPECT_EQ(raw.Column("SELECT i.val FROM T_InvoiceBaseInfo b JOIN T_InvoiceInfo i ON i.ID = b.vid"),
              QStringList(3, QString::fromUtf8(kFailureDetailJson)));
    const QString links = raw.Value("SELECT link_info FROM T_InvoiceBaseInfo LIMIT 1").toString();
    EXPECT_TRUE(links.contains("检测失败")) << links.toStdString();
    EXPECT_EQ(links.count("不检测"), 9);
}

// A failure record whose detail the store refuses is not stored without it: the page's row keeps
// waiting and the answer is kept for the store, not passed for stored.
TEST_F(RecognitionTest, AFailureRecordWhoseDetailIsRefusedKeepsItsRowWaiting)
{
    qvtest::MessageBoxRecorder boxes;
    server->Script().Add("/major/invoicePur", {1, "识别失败", Json::Value(), 1});
    const QString page = Queue(1);
    storetest::RawDb().Exec("CREATE TRIGGER refuse BEFORE INSERT ON T_InvoiceInfo "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Recognise();
    EXPECT_EQ(
        storetest::RawDb().Column("SELECT examine_state || ',' || ifnull(vid, 0) FROM T_InvoiceBaseInfo"),
        QStringList{"4,0"});
    EXPECT_TRUE(View().WorkerState()->keptAnswer.Holds());
    EXPECT_EQ(doc.m_queRecognition.ImagePaths().value(0), page);
}

TEST_F(RecognitionTest, TwoInvoicesOnOnePageGetTwoRowsAndAPageAgainIsADuplicate)
{
    const QString page = Queue(5, "two-invoices.jpg");
    Recognise();
    storetest::RawDb raw;
    const QStringList rows =
        raw.Column("SELECT img_path || '|' || examine_state FROM T_InvoiceBaseInfo ORDER BY ID");
    ASSERT_EQ(rows.size(), 2);
    for (const QString& row : rows) {
        EXPECT_FALSE(row.startsWith(page + '|')) << row.toStdString(); // each has its cut-out
        EXPECT_FALSE(row.endsWith("|4")) << row.toStdString();
    }

    Queue(5, "vat-special.jpg");
    Queue(5, "vat-special.jpg");
    Recognise();
    const QStringList again = raw.Column("SELECT examine_state || '|' || link_info FROM T_InvoiceBaseInfo "
                                         "WHERE ID > 2 ORDER BY ID");
    ASSERT_EQ(again.size(), 2);
    EXPECT_TRUE(again[0].startsWith("2|")) << again[0].toStdString();
    EXPECT_TRUE(again[1].startsWith("7|")) << again[1].toStdString();
    EXPECT_TRUE(again[1].contains(R"("repeatEntry":{"code":2,"msg":"重复录入(录入人：)"))
        << again[1].toStdString();
}

// The worker adds the organisation's cross-year rule to the service's verdict only while the
// program holds it on, and never takes a failure away. The pages are of 2019.
TEST_F(RecognitionTest, TheCrossYearRuleJoinsTheServicesVerdictOnlyWhileItIsOn)
{
    const QDateTime later(QDate(2026, 6, 1), QTime(0, 0));
    const QDateTime sameYear(QDate(2019, 12, 20), QTime(0, 0));
    const char* const crossYear = R"("checkCrossYear":{"code":2,"msg":"跨年发票"})";
    const char* const notRun = R"("checkCrossYear":{"code":0,"msg":"不检测"})";
    struct Case {
        const char* program; // the deadline the program holds; empty: off
        QDateTime localNow;
        const char* service; // the deadline the service judges by (at today's date); empty: off
        const char* sample;
        const char* state;
        const char* check;
    };
    const Case cases[] = {
        {"01-15", later, "", "", "1", crossYear},
        {"01-15", sameYear, "", "", "2", notRun},
        {"", later, "", "", "2", notRun},
        {"", later, "01-15", "", "1", crossYear},         // the service's verdict stays
        {"01-15", sameYear, "01-15", "", "1", crossYear}, // never cleared
        {"01-15", later, "", "vat-ordinary.jpg", "1", crossYear},
    };
    for (const Case& c : cases) {
        SetProgramCrossYear(QString::fromLatin1(c.program));
        SetServiceCrossYear(c.service);
        View().SetLocalClock([now = c.localNow] { return now; });
        const QString page = Queue(5, QString::fromLatin1(c.sample));
        Recognise();
        const QString row = storetest::RawDb()
                                .Value("SELECT examine_state || '|' || link_info FROM T_InvoiceBaseInfo "
                                       "WHERE img_path = '" +
                                       page + "'")
                                .toString();
        const std::string label = std::string(c.program) + "/" + c.service + "/" + c.sample;
        EXPECT_TRUE(row.startsWith(QString::fromLatin1(c.state) + '|')) << label << " " << row.toStdString();
        EXPECT_TRUE(row.contains(QString::fromUtf8(c.check))) << label << " " << row.toStdString();
    }
    // The other failure of the last page keeps its own code and text.
    EXPECT_EQ(storetest::RawDb()
                  .Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo WHERE link_info LIKE "
                         "'%\"disHead\":{\"code\":2,\"msg\":\"购方名称与公司名称不一致\"}%'")
                  .toInt(),
              1);

    // A verified Excel row that the rule marks fails as the service's failures do.
    SetProgramCrossYear("01-15");
    SetServiceCrossYear("");
    View().SetLocalClock([later] { return later; });
    InvoiceElementInfo row;
    row.invoiceCode = "3200191130";
    row.invoiceNumber = "00461218";
    row.billingDate = "2019-12-03";
    row.amount = "8849.56";
    row.invoiceType = -1;
    doc.m_queRecognition.AppendExcelBatch({row});
    qvtest::MessageBoxRecorder boxes;
    boxes.QueueAnswer(QMessageBox::No);
    Recognise();
    EXPECT_EQ(boxes.Texts(), QStringList({"本次导入:成功0条,失败1条,失败数据是否导出Excel?"}));
    EXPECT_EQ(
        storetest::RawDb().Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo WHERE collection_type = 3").toInt(),
        0);
}

// The page's answer is kept and the page stays queued, the page after it waiting; the store failure
// box shows once. The next tick stores the kept answer without sending the page again.
TEST_F(RecognitionTest, AStoreThatRefusesAWriteGetsOneUploadAndTheBoxOnce)
{
    qvtest::MessageBoxRecorder boxes;
    const QString page = Queue(5, "vat-special.jpg");
    Queue(5, "vat-ordinary.jpg");
    RefuseUpdates();
    Recognise();
    EXPECT_EQ(server->Recorder().Count("/major/invoicePur"), 1u);
    EXPECT_EQ(storetest::RawDb().Column("SELECT examine_state FROM T_InvoiceBaseInfo"),
              QStringList({"4", "4"}));
    EXPECT_EQ(boxes.Texts(), QStringList({"数据库缺失或异常，请联系客服！"}));
    EXPECT_EQ(doc.m_queRecognition.ImagePaths().value(0), page);
    EXPECT_EQ(doc.m_queRecognition.ImageCount(), 2u);
    QCoreApplication::sendPostedEvents(); // the worker's last call arms the timer again
    EXPECT_TRUE(View().IsTimerActive());

    // Once the store takes it, the kept answer lands and the next page goes up.
    storetest::RawDb().Exec("DROP TRIGGER refuse");
    Recognise();
    EXPECT_EQ(server->Recorder().Count("/major/invoicePur"), 2u);
    EXPECT_EQ(
        storetest::RawDb().Column("SELECT examine_state FROM T_InvoiceBaseInfo WHERE examine_state = 4"),
        QStringList());
    EXPECT_FALSE(doc.m_queRecognition.HasWork());
    EXPECT_EQ(boxes.Texts().size(), 1);
}

// Refused again and again (not busy), the answer is dropped: the page no longer holds the queue, and
// it is not sent again in this run; its row still waits. The box showed once.
TEST_F(RecognitionTest, AnAnswerTheStoreRefusesThreeTimesIsDroppedForTheRun)
{
    qvtest::MessageBoxRecorder boxes;
    const int other = AddRows(1).constFirst();
    const QString page = Queue(5, "vat-special.jpg");
    RefuseUpdates();
    for (int i = 0; i < KeptPageAnswer::kMaxRefusals; ++i)
        Recognise();
    EXPECT_EQ(server->Recorder().Count("/major/invoicePur"), 1u);
    EXPECT_FALSE(View().WorkerState()->keptAnswer.Holds());
    EXPECT_FALSE(doc.m_queRecognition.HasWork());
    EXPECT_EQ(
        storetest::RawDb()
            .Value(
                QStringLiteral("SELECT examine_state FROM T_InvoiceBaseInfo WHERE img_path = '%1'").arg(page))
            .toInt(),
        4);
    EXPECT_TRUE(qvtest::ReadLogText().contains(QStringLiteral("本次运行不再上传: ") + page));

    // The tree's reload queues the day's waiting pages again, but this one.
    View().RequestReload();
    JoinListWorkers();
    EXPECT_FALSE(doc.m_queRecognition.HasWork());
    Recognise();
    EXPECT_EQ(server->Recorder().Count("/major/invoicePur"), 1u);

    InvoiceRecord ticked;
    ticked.id = other;
    View().SetCheckedRecords({ticked});
    View().OnBnClickedDelete();
    EXPECT_EQ(boxes.Texts(), QStringList({"数据库缺失或异常，请联系客服！", "确定删除所选数据?"}));
    EXPECT_FALSE(StoredIds().contains(other));
}

namespace {

enum class CaptureRun { Import, Scan };

// While an import or a scan runs, a page's answer is kept (the store held) or dropped (refused
// again and again, not busy). Every box that shows is a real one, answered with Enter.
class StoreBoxDuringCaptureRunTest : public RecognitionTest,
                                     public ::testing::WithParamInterface<std::tuple<CaptureRun, bool>> {
protected:
    StoreBoxDuringCaptureRunTest() { SetScannerKit(&kit); }
    ~StoreBoxDuringCaptureRunTest() override { SetScannerKit(nullptr); }

    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const qvtest::RealBoxOutcome& box : *boxes) {
            EXPECT_FALSE(box.stuck) << box.text.toStdString();
            texts << box.text;
        }
        return texts;
    }
    // Runs during on the UI thread while the run runs, and returns once the run ended. The import
    // is held open on its worker. The scan runs for real, its scanner finding no page: it ends
    // with its own box and queues nothing, so only its end arms the tick.
    void RunWhile(CaptureRun run, const std::function<void()>& during)
    {
        if (run == CaptureRun::Scan) {
            kit.writeFiles = false;
            kit.onScan = [this, during] {
                QMetaObject::invokeMethod(&View(), during, Qt::BlockingQueuedConnection);
            };
            ScanPages();
            EXPECT_TRUE(View().IsTimerActive()); // the tick after the scan
            return;
        }
        std::binary_semaphore importEnds{0};
        ASSERT_TRUE(View().WorkerState()->importWorker.Start([&importEnds] { importEnds.acquire(); }));
        const ScopeExit endImport([&] {
            importEnds.release();
            View().WorkerState()->importWorker.Join();
        });
        during();
    }

    FakeScannerKit kit;
    std::shared_ptr<const QList<qvtest::RealBoxOutcome>> boxes =
        qvtest::AnswerEveryRealBox(qvtest::BoxAnswer::Enter);
};

} // namespace

// A page's answer left unwritten while an import or a scan runs is told at the first tick after
// the run ended, if it is still kept then or was dropped (nothing else tells of that one): the
// run's own writes meet the same store, and it would tell the user itself.
TEST_P(StoreBoxDuringCaptureRunTest, AStoreBoxDueDuringTheRunShowsAfterIt)
{
    const auto [run, dropped] = GetParam();
    const QStringList runBoxes =
        run == CaptureRun::Scan ? QStringList{"扫描驱动未在指定位置生成图片！"} : QStringList{};
    Queue(5, "vat-special.jpg");
    storetest::RawDb other;
    RunWhile(run, [&] {
        if (dropped) {
            RefuseUpdates();
            for (int i = 0; i < KeptPageAnswer::kMaxRefusals; ++i)
                Recognise();
            View().OnTimer(); // a tick that finds nothing left stops the timer
        } else {
            other.Exec("BEGIN EXCLUSIVE");
            BusyStoreWrite::SetBoundForTest(1);
            Recognise();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(View().WorkerState()->keptAnswer.Holds(), !dropped);
        EXPECT_EQ(BoxTexts(), QStringList());
    });
    Recognise();
    QCoreApplication::processEvents();
    EXPECT_EQ(BoxTexts(), runBoxes + QStringList{"数据库缺失或异常，请联系客服！"});
    if (dropped)
        other.Exec("DROP TRIGGER refuse");
    else
        other.Exec("COMMIT");
    Recognise();
    QCoreApplication::processEvents();
    EXPECT_FALSE(doc.m_queRecognition.HasWork());
    EXPECT_EQ(BoxTexts().size(), runBoxes.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, StoreBoxDuringCaptureRunTest,
                         ::testing::Combine(::testing::Values(CaptureRun::Import, CaptureRun::Scan),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<CaptureRun, bool>>& info) {
                             return std::string(std::get<0>(info.param) == CaptureRun::Scan ? "Scan"
                                                                                            : "Import") +
                                    (std::get<1>(info.param) ? "Dropped" : "Kept");
                         });

// The store failure box holds no worker back: with it still open, the kept answer lands once the
// store is free, and the next page goes up.
TEST_F(RecognitionTest, TheStoreBoxLeftOpenHoldsNoPageBack)
{
    Queue(5, "vat-special.jpg");
    Queue(5, "vat-ordinary.jpg");
    storetest::RawDb other;
    other.Exec("BEGIN EXCLUSIVE");
    BusyStoreWrite::SetBoundForTest(1);
    QString text;
    bool keptWorkerEnded = false;
    QStringList waitingUnderTheBox;
    bool openThroughout = false;
    qvtest::WhenModalShows<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        const auto serve = [] { QCoreApplication::processEvents(); };
        keptWorkerEnded = View().WorkerState()->checkWorker.JoinFor(10000, serve);
        other.Exec("COMMIT");
        if (keptWorkerEnded) {
            View().OnTimer();
            View().WorkerState()->checkWorker.JoinFor(60000, serve);
        }
        waitingUnderTheBox =
            storetest::RawDb().Column("SELECT img_path FROM T_InvoiceBaseInfo WHERE examine_state = 4");
        openThroughout = box.isVisible();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    Recognise();
    EXPECT_EQ(text, "数据库缺失或异常，请联系客服！");
    EXPECT_TRUE(keptWorkerEnded);
    EXPECT_TRUE(openThroughout);
    EXPECT_EQ(waitingUnderTheBox, QStringList());
    EXPECT_EQ(server->Recorder().Count("/major/invoicePur"), 2u);
    EXPECT_FALSE(doc.m_queRecognition.HasWork());
}

TEST(CheckResultJson, TenChecksByNameWithDefaultsAndEscapes)
{
    InvoiceRecord record = RecognitionFailureRecord("/p.jpg", "p.jpg");
    const QString ten = BuildCheckResultJson(record);
    EXPECT_TRUE(ten.startsWith(R"({\"ocrRecog\":{\"code\":2,\"msg\":\"检测失败\"},\"redChapter\":)"))
        << ten.toStdString();
    EXPECT_TRUE(ten.endsWith(R"(\"falsePrint\":{\"code\":0,\"msg\":\"不检测\"}})")) << ten.toStdString();

    record.linkInfo = record.linkInfo.mid(0, 8);
    const QString eight = BuildCheckResultJson(record);
    EXPECT_TRUE(eight.endsWith(R"(\"checkCrossYear\":{\"code\":0,\"msg\":\"不检测\"}})"))
        << eight.toStdString();
    EXPECT_FALSE(eight.contains("falsePrint"));

    record.linkInfo.removeAt(2); // no "breakLaw": the others keep their keys
    record.linkInfo[0].msg = "含\"引号";
    const QString quoted = BuildCheckResultJson(record);
    EXPECT_TRUE(quoted.contains(R"(\"breakLaw\":{\"code\":0,\"msg\":\"不检测\"})")) << quoted.toStdString();
    EXPECT_TRUE(quoted.contains(R"(\"msg\":\"含\\\"引号\")")) << quoted.toStdString();
    EXPECT_TRUE(quoted.contains(R"(\"autoVer\":{\"code\":0,\"msg\":\"不检测\"})"));

    EXPECT_EQ(BuildCheckResultJson(InvoiceRecord{}), "");
}

TEST(DuplicateKeys, TicketsCodesAndTheTypesFirstFields)
{
    const auto field = [](const char* key, const char* value) {
        InvoiceFieldItem item;
        item.CloudName = key;
        item.value = value;
        return item;
    };
    QList<InvoiceTypeFields> types = {{"火车票", 20, {field("number", ""), field("x", "")}},
                                      {"专票", 1, {field("invoiceCode", ""), field("invoiceNumber", "")}}};
    InvoiceRecord train;
    train.invoiceType = 20;
    train.fields = {field("number", "T1"), field("number", "T2"), field("number", "T3")};
    EXPECT_EQ(DuplicateKeysOf(train, types).ticket, "T2"); // the last of the first two wins
    InvoiceRecord vat;
    vat.invoiceType = 1;
    vat.fields = {field("invoiceCode", "C"), field("invoiceNumber", "N")};
    EXPECT_EQ(DuplicateKeysOf(vat, types).code + DuplicateKeysOf(vat, types).number, "CN");
    vat.invoiceType = 4; // not in the list
    EXPECT_EQ(DuplicateKeysOf(vat, types).code, "");
}

TEST_F(RecognitionTest, AnExcelBatchReportsVerifiedRefusedDuplicateAndRejectedRows)
{
    const auto row = [](const char* number, const char* error = "") {
        InvoiceElementInfo info;
        info.invoiceCode = "3200191130";
        info.invoiceNumber = number;
        info.billingDate = "2019-12-03";
        info.amount = "8849.56";
        info.invoiceType = -1;
        info.errorText = error;
        return info;
    };
    server->State().RefuseVerification("00000002");
    doc.m_queRecognition.AppendExcelBatch(
        {row("00461218"), row("00000002"), row("00461218"), row("123", "[发票号码] 格式不正确！")});
    qvtest::MessageBoxRecorder boxes;
    boxes.QueueAnswer(QMessageBox::No);
    // What the progress dialog shows while it is up (it closes itself after the last row).
    QStringList shown;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const CDlgProgress& progress = *View().ProgressDialog();
        const QString line = QStringLiteral("%1 %2/%3 %4")
                                 .arg(progress.m_strText.Get())
                                 .arg(progress.m_nPos.load())
                                 .arg(progress.m_nUpper.load())
                                 .arg(progress.m_strText2.Get());
        if (progress.isVisible() && (shown.isEmpty() || shown.last() != line))
            shown.append(line);
    });
    sampler.start(5);
    Recognise();
    sampler.stop();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), "Excel导入: 4/4 正在查验第 4 条,共 4 条");
    EXPECT_FALSE(View().ProgressDialog()->isVisible());
    EXPECT_EQ(boxes.Texts(), QStringList({"本次导入:成功1条,失败3条,失败数据是否导出Excel?"}));
    // One row stored, with the type the service found (the workbook gives none).
    EXPECT_EQ(
        storetest::RawDb().Column("SELECT invoice_type FROM T_InvoiceBaseInfo WHERE collection_type = 3"),
        QStringList({"1"}));
    EXPECT_EQ(server->Recorder().Count("/major/verInvoicePur"), 3u);
    EXPECT_TRUE(doc.m_vecFailedRows.isEmpty());
}

TEST_F(RecognitionTest, TheSecondPageOfAnInvoiceMergesIntoTheRowOfTheFirst)
{
    QStringList merged;
    CViewGetImageScanPro::SetPageMerger(
        [&](InvoiceRecord&, PdfEngine&, const QStringList& pages, QStringList&) {
            merged = pages;
            // Named after the further page, as the export engine names it.
            const QString pdf = pages[1].left(pages[1].lastIndexOf('.')) + ".pdf";
            QFile file(pdf);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4\n%%EOF\n");
            return pdf;
        });
    const QStringList pages = QueueBothPages();
    Recognise();
    const QString pdf = pages[1].left(pages[1].lastIndexOf('.')) + ".pdf";
    // The further page reaches the merger as a copy in the scratch folder.
    ASSERT_EQ(merged.size(), 4);
    EXPECT_EQ(merged[0], pages[0]);
    EXPECT_EQ(QFileInfo(merged[1]).fileName(), QFileInfo(pages[1]).fileName());
    EXPECT_TRUE(merged[1].startsWith(GetTempWorkDir())) << merged[1].toStdString();
    EXPECT_EQ(merged.mid(2), QStringList({"-1", "2"}));
    EXPECT_EQ(Rows(), QStringList({pdf + "|2|1/2&2/2"}));
    // The list keeps the first page's row, now showing the merged file, and counts one invoice.
    EXPECT_EQ(PageLabel(), "共1页  共1条");
    EXPECT_EQ(View().List()->GetItemCount(), 1);
    ASSERT_EQ(View().LockedGetRecordCount(), 1);
    InvoiceRecord first;
    ASSERT_TRUE(View().LockedGetRecord(0, first));
    EXPECT_EQ(first.imgPath, pdf);
    EXPECT_EQ(first.invoiceType, 83);
}

TEST_F(RecognitionTest, APageFinishedAtStartUpKeepsTheListAndItsCountInStep)
{
    KnowPagedInvoices();
    MergeIntoPdf();
    Queue(5, "two-page-invoice-page1.jpg");
    Recognise();
    Queue(5, "two-page-invoice-page2.jpg");
    RestartView(); // the page still waits; the start-up queues it again
    Recognise();
    ASSERT_EQ(StoredIds().size(), 1);
    EXPECT_EQ(ListedIds(), StoredIds());
    EXPECT_EQ(View().List()->GetItemCount(), 1);
    EXPECT_EQ(PageLabel().toStdString(), "共1页  共1条");
}

TEST_F(RecognitionTest, PagesTheServiceSawBeforeStillMergeIntoOneRow)
{
    KnowPagedInvoices();
    MergeIntoPdf();
    // Another capture of the same invoice reached the service first.
    qvtest::FromTestThread([] {
        const QString folder = qvtest::MakeTempFolder("elsewhere");
        for (const QString sample : {"two-page-invoice-page1.jpg", "two-page-invoice-page2.jpg"}) {
            QFile::copy(QV_SOURCE_DIR "/standin/seed/samples/" + sample, folder + '/' + sample);
            QString message;
            QList<InvoiceRecord> answers;
            CRecognitionRequests::AddInvoiceImagePur_Pro(message, g_CurUser.uid, folder + '/' + sample,
                                                         sample, 5, answers);
        }
    });
    Queue(5, "two-page-invoice-page1.jpg");
    const QString second = Queue(5, "two-page-invoice-page2.jpg");
    Recognise();
    const QString pdf = second.left(second.lastIndexOf('.')) + ".pdf";
    // The service calls both pages repeats; they still make one invoice of one amount.
    EXPECT_EQ(Rows(), QStringList({pdf + "|1|1/2&2/2"}));
    EXPECT_EQ(storetest::RawDb().Column("SELECT amount_tax FROM T_InvoiceBaseInfo"),
              QStringList({"1272.00"}));
    EXPECT_EQ(ListedIds(), StoredIds());
    EXPECT_EQ(View().List()->GetItemCount(), 1);
    EXPECT_EQ(PageLabel().toStdString(), "共1页  共1条");
}

TEST_F(RecognitionTest, AMemoIsStoredWhileAMergeRuns)
{
    KnowPagedInvoices();
    std::promise<void> merging, go;
    std::shared_future<void> released = go.get_future().share();
    CViewGetImageScanPro::SetPageMerger(
        [&merging, released](InvoiceRecord&, PdfEngine&, const QStringList& pages, QStringList&) {
            merging.set_value();
            released.wait();
            const QString pdf = pages[1].left(pages[1].lastIndexOf('.')) + ".pdf";
            QFile file(pdf);
            return file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4\n%%EOF\n") > 0 ? pdf : QString();
        });
    Queue(5, "two-page-invoice-page1.jpg");
    Recognise();
    const int first = StoredIds().value(0);
    Queue(5, "two-page-invoice-page2.jpg");
    View().OnTimer();
    merging.get_future().wait();
    {
        ScopeExit release{[&go] { go.set_value(); }};
        // The merge holds neither the store's write lock nor a transaction of the file.
        std::unique_lock<std::recursive_mutex> lock(g_StoreWriteLock, std::try_to_lock);
        ASSERT_TRUE(lock.owns_lock());
        lock.unlock();
        EXPECT_EQ(Store().UpdateMomeInfo(R"({"memo1":"差旅"})", first), 0);
    }
    Recognise();
    EXPECT_EQ(storetest::RawDb()
                  .Column("SELECT mergepage || '|' || MomeInfo FROM T_InvoiceBaseInfo")
                  .join(',')
                  .toStdString(),
              R"(1/2&2/2|{"memo1":"差旅"})");
}

TEST_F(RecognitionTest, AWorkerTheClosingViewLeftBehindEndsAfterItsCommitWithoutTheView)
{
    Queue(5, "vat-special.jpg");
    std::promise<void> writing, go;
    std::shared_future<void> released = go.get_future().share();
    std::mutex stepsLock;
    QStringList steps;
    CViewGetImageScanPro::SetStoreStepHook([&](const char* step) {
        {
            const std::lock_guard guard(stepsLock);
            steps << step;
        }
        if (QByteArray(step) == "invoice written") {
            writing.set_value();
            released.wait(); // inside the page's transaction
        }
    });
    ScopeExit unhook{[] { CViewGetImageScanPro::SetStoreStepHook({}); }};
    View().SetRecognitionCloseWaitMs(0);
    View().SetWorkerCloseWaitMs(0);
    View().OnTimer();
    writing.get_future().wait();
    const std::shared_ptr<CaptureWorkerState> state = View().WorkerState();
    view.reset(); // the close wait is over while the worker writes
    ASSERT_TRUE(state->checkWorker.Running());
    EXPECT_TRUE(doc.WorkerLeftRunning()); // so the program keeps the document it uses
    go.set_value();
    const QDeadlineTimer bound(60000);
    while (state->checkWorker.Running() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(state->checkWorker.Running());
    // Committed, then ended: no push, no list, no view.
    EXPECT_EQ(storetest::RawDb().Value("SELECT examine_state FROM T_InvoiceBaseInfo").toInt(), 2);
    const std::lock_guard guard(stepsLock);
    EXPECT_EQ(steps, QStringList({"recognised", "invoice written", "page committed"}));
    EXPECT_EQ(state->checkRunning.load(), 0);
}

TEST_F(RecognitionTest, WithoutAMergerEachPageKeepsItsOwnRow)
{
    const QStringList pages = QueueBothPages();
    Recognise();
    EXPECT_EQ(Rows(), QStringList({pages[0] + "|2|", pages[1] + "|2|1/2&2/2"}));
}

TEST_F(RecognitionTest, AFailedMergeUndoesTheDuplicateCheckAndQueuesThePageAgain)
{
    int merges = 0;
    CViewGetImageScanPro::SetPageMerger([&](InvoiceRecord&, PdfEngine&, const QStringList&, QStringList&) {
        ++merges;
        return QString();
    });
    const QStringList pages = QueueBothPages();
    Recognise();
    // The second page's placeholder is back, untouched; no row lost its image.
    EXPECT_EQ(Rows(), QStringList({pages[0] + "|2|", pages[1] + "|4|"}));
    EXPECT_EQ(merges, 4);
    EXPECT_EQ(server->Recorder().Count("/major/invoicePur"), 5u);
    EXPECT_FALSE(doc.m_queRecognition.HasWork());
}

TEST_F(RecognitionTest, ClosingTheViewAbortsTheUploadUnderWayAndKeepsItsEntry)
{
    StandinFault slow;
    slow.delayMs = 20000;
    server->Faults().Set("/major/invoicePur", slow);
    const QString page = Queue(5);
    View().OnTimer();
    const QDeadlineTimer bound(60000);
    while (server->Recorder().Count("/major/invoicePur") == 0 && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(server->Recorder().Count("/major/invoicePur"), 1u);

    view.reset(); // joins the worker
    // The view did not wait for the answer: the stand-in is still holding it back.
    const auto all = [](const Json::Value&) { return true; };
    EXPECT_TRUE(server->State().Extension<StandinInvoiceStore>().PurchaseInvoices(all).empty());
    ASSERT_TRUE(doc.m_queRecognition.HasWork());
    EXPECT_EQ(doc.m_queRecognition.ReadFronts().path.value_or(QString()), page);
}

TEST_F(RecognitionTest, ATickWhileTheWorkerIsEndingKeepsTheTimerForThePageJustQueued)
{
    // The last worker has left its loop but its thread has not ended yet.
    std::promise<void> ending;
    std::shared_future<void> ended = ending.get_future().share();
    ASSERT_TRUE(View().WorkerState()->checkWorker.Start([ended] { ended.wait(); }));
    Queue(5);
    View().OnTimer();
    EXPECT_TRUE(View().IsTimerActive());
    EXPECT_EQ(View().WorkerState()->timerArmed.load(), 1);

    ending.set_value();
    View().WorkerState()->checkWorker.Join();
    Recognise(); // the next tick
    EXPECT_EQ(UploadedKinds(), std::vector<std::string>{"5"});
    EXPECT_FALSE(doc.m_queRecognition.HasWork());
    EXPECT_FALSE(View().IsTimerActive());
}

namespace {

struct Killed {};

// Recognition killed at one step of storing a page, then the program started again.
class RecognitionKillTest : public RecognitionTest {
protected:
    ~RecognitionKillTest() override
    {
        CViewGetImageScanPro::SetStoreStepHook({});
        CurlTransfer::SetThreadAbortFlag(nullptr);
    }
    // A stand-in that has seen none of the pages, receiving the pushes too.
    void FreshStandin()
    {
        server->Stop();
        server = StandinStarter::StartStandin();
        CloudEndpoints endpoints = GetCloudEndpoints();
        endpoints.cloudBaseUrl = QString::fromStdString(server->HttpBaseUrl());
        SetCloudEndpoints(endpoints);
        TakeTimeFromService();
        QString msg;
        qvtest::FromTestThread([&] {
            ASSERT_EQ(CHttpsCommon::LoginUser(StandinStarter::kFinance, "demo1234", g_CurUser, msg), 0);
        });
        QString address = QString::fromStdString(server->HttpBaseUrl());
        address.chop(1);
        g_SystemSetting.upLoadSetting = {1, address, "0"};
        PublishSystemSetting();
    }
    // The pages queued on an empty store and recognised on this thread; the kill throws at step
    // number kill (from 0), or never when kill is negative. Returns the number of steps passed.
    int RunKilledAt(const QStringList& samples, int kill)
    {
        FreshStandin();
        RestartView();
        storetest::RawDb raw;
        raw.Exec("DELETE FROM T_InvoiceBaseInfo");
        raw.Exec("DELETE FROM T_InvoiceInfo");
        for (const QString& sample : samples)
            Queue(5, sample);
        int steps = 0;
        CViewGetImageScanPro::SetStoreStepHook([&steps, kill](const char*) {
            if (steps++ == kill)
                throw Killed{};
        });
        View().WorkerState()->checkWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
        // The worker's own thread is this one here.
        qvtest::FromTestThread([this] {
            try {
                View().ThreadCheckFuncPro();
            } catch (const Killed&) {
            }
        });
        CViewGetImageScanPro::SetStoreStepHook({});
        CurlTransfer::SetThreadAbortFlag(nullptr);
        return steps;
    }
    // The service keeps what it saw: pages sent again come back as its repeats.
    void Restart()
    {
        RestartView();
        Recognise();
    }
    // Every stored row: its invoice number, whether it still waits or was taken for a repeat,
    // and whether its picture is on disk.
    static std::string StoredInvoices()
    {
        QStringList invoices;
        storetest::RawDb raw;
        for (const QString& row :
             raw.Column("SELECT invoice_number || '|' || examine_state || '|' || img_path "
                        "FROM T_InvoiceBaseInfo ORDER BY invoice_number")) {
            const QStringList parts = row.split('|');
            const QString state = parts[1] == "4" ? "waiting" : parts[1] == "7" ? "repeat" : "stored";
            invoices << parts[0] + '|' + state + (QFile::exists(parts[2]) ? "|on disk" : "|missing");
        }
        return invoices.join(", ").toStdString();
    }
};

} // namespace

TEST_F(RecognitionKillTest, AKillAtAnyStepThenARestartStoresEveryInvoiceOnceWithItsPicture)
{
    KnowPagedInvoices();
    MergeIntoPdf();
    const struct {
        QStringList samples;
        std::string stored; // one row per invoice, pushed after it was stored
    } scenarios[] = {
        {{"two-invoices.jpg"}, "07815601|stored|on disk, 10452377|stored|on disk"},
        {{"two-page-invoice-page1.jpg", "two-page-invoice-page2.jpg"}, "24322000000012345678|stored|on disk"},
    };
    for (const auto& scenario : scenarios) {
        const int steps = RunKilledAt(scenario.samples, -1);
        ASSERT_EQ(StoredInvoices(), scenario.stored);
        ASSERT_GE(steps, 5);
        for (int kill = 0; kill < steps; ++kill) {
            SCOPED_TRACE(scenario.samples.first().toStdString() + " killed at step " + std::to_string(kill));
            EXPECT_EQ(RunKilledAt(scenario.samples, kill), kill + 1);
            Restart();
            EXPECT_EQ(StoredInvoices(), scenario.stored);
        }
    }
}
