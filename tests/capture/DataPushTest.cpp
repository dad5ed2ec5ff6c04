/*
 * Tests pushing invoice records to a receiving system configured in upLoadSetting. PushTo points
 * that setting at the test server, Push calls PushInvoiceRecord on the test thread, and LastBody
 * decodes the base64 data field of the last recorded /pushData form body. The tests check the JSON
 * body's key order and parsed values, when an image goes with it, the parsing of flat goods lines,
 * and what the upload button counts and stores. Others cover where the progress dialog opens,
 * HTTPS trust through extraCaFile, pushes after recognition, and a held receiver that must block
 * neither store writes nor later modal boxes.
 */
#include "CaptureCloudFixture.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalWatcher.h"
#include "support/RealBoxAnswer.h"
#include "support/Sandbox.h"

#include "capture/InvoicePush.h"
#include "capture/RecognitionRecords.h"
#include "core/Conversions.h"
#include "core/JsonAccess.h"
#include "core/ScopeExit.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/CDlgProgress.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <future>

namespace {

// The keys of the pushed "info" object in the order the body must hold them; the first test walks
// them with rising offsets.
const char* const kInfoKeys[] = {
    "pushFlag",      "pushState",     "annexid",     "cause",     "inputTime",      "reimbursementState",
    "origFileName",  "vid",           "rejectInfo",  "annexType", "costType",       "voucherPath",
    "trueAmount",    "invoiceNumber", "invoiceType", "angle",     "examineState",   "val",
    "linkInfo",      "allopatry",     "invoiceCode", "checkCode", "collectionType", "totalAmount",
    "billingDate",   "inputer",       "mobile",      "imgPath",   "depId",          "reimbId",
    "rejectInfoOld", "amountTax"};

// A field under its cloud name; details are the definitions that the cells of a flat value fill.
InvoiceFieldItem Field(const char* key, const QString& value, QList<InvoiceFieldDetail> details = {})
{
    InvoiceFieldItem item;
    item.CloudName = key;
    item.value = value;
    item.details = details;
    return item;
}

InvoiceFieldDetail Detail(const char* key)
{
    InvoiceFieldDetail detail;
    detail.CloudName = key;
    return detail;
}

class DataPushTest : public CaptureCloudTest {
protected:
    // on switches pushing, hasImg is the image flag sent as a string, and base overrides the
    // server's plain HTTP address.
    void PushTo(int on, const QString& hasImg, const QString& base = QString())
    {
        QString address = base.isEmpty() ? QString::fromStdString(server->HttpBaseUrl()) : base;
        // The setting keeps the address without the base URL's last character.
        address.chop(1);
        g_SystemSetting.upLoadSetting = {on, address, hasImg};
        PublishSystemSetting();
    }
    // The push body as the receiving system decodes it, and the request's image flag.
    QString LastBody(std::string* hasImg = nullptr)
    {
        const auto request = server->Recorder().Last("/pushData");
        // Empty when nothing has reached /pushData yet.
        if (!request)
            return {};
        const std::string& body = request->body;
        // The data field runs from just after "data=" (5 characters) up to "&type=", and the image
        // flag is the single character after "hasImg=" (7 characters).
        const size_t start = body.find("data=") + 5;
        const size_t end = body.find("&type=");
        if (hasImg)
            *hasImg = body.substr(body.find("hasImg=") + 7, 1);
        return QString::fromStdString(Base64Decode(body.substr(start, end - start)));
    }
    static InvoiceRecord FixtureRecord()
    {
        // Starts from a recognition failure for a path that does not exist, so no image file can
        // go with the push.
        InvoiceRecord record = RecognitionFailureRecord("/no/such/page.jpg", "page.jpg");
        // A quote inside a check message shows whether linkInfo is escaped as a JSON string.
        record.linkInfo[0].msg = QStringLiteral("含\"引号");
        record.fields = {Field("invoiceCode", "3200191130"), Field("invoiceNumber", "00461218"),
                         Field("salesName", "南京 凯泽 公司"),
                         Field("invoiceLists",
                               "commodityName:打印机&0_0&quantity:4&&commodityName:复印纸&0_0&quantity:10",
                               {Detail("name"), Detail("count")})};
        record.invoiceType = 1;
        record.examineState = 2;
        record.collectionType = 5;
        record.createTime = "2025-08-08 12:00:00";
        // An upload state starting with "0" is sent as pushState 1; the first test resends with
        // "2&&&未上传" and expects 0.
        record.uploadState = "0&&&成功";
        record.annexid = "12,13";
        record.annexTypeDesc = "附件";
        record.amountTax = "10000.00";
        record.totalAmount = "8849.56";
        record.billingDate = "2019-12-03";
        record.vid = 7;
        return record;
    }
    // The push request itself, made by the test on its own thread.
    int Push(InvoiceRecord& record)
    {
        // Runs the request on the test thread and returns PushInvoiceRecord's result, 0 on an
        // accepted push.
        return qvtest::FromTestThread([&] { return PushInvoiceRecord(record, nullptr); });
    }
    // Rows in the store, checked in the view.
    QList<InvoiceRecord> CheckRows(int n)
    {
        QList<InvoiceRecord> records;
        // The records are built in memory for rows AddRows inserted; the upload test writes them
        // back so the store holds the not-uploaded state as well.
        for (const int id : AddRows(n)) {
            InvoiceRecord record;
            record.id = id;
            record.invoiceType = 1;
            record.examineState = 2;
            record.amountTax = record.totalAmount = "10.00";
            record.imgPath = QStringLiteral("/lib/%1.jpg").arg(id);
            record.uploadState = "2&&&未上传";
            records.append(record);
        }
        View().SetCheckedRecords(records);
        return records;
    }
    void Upload()
    {
        View().OnBnClickedUpload();
        // Waits up to 60 seconds for the push worker and processes events meanwhile, so the
        // closing box and the stored states land before the checks.
        View().WorkerState()->pushWorker.JoinFor(60000, [] { QCoreApplication::processEvents(); });
    }
    QStringList UploadStates(const QString& where)
    {
        // The condition is pasted in as given; ordering by ID keeps the states in insertion order.
        return storetest::RawDb().Column("SELECT uploadstate FROM T_InvoiceBaseInfo WHERE " + where +
                                         " ORDER BY ID");
    }
};

} // namespace

TEST_F(DataPushTest, TheBodyKeepsTheReceiversOrderAndParsesWhateverTheValuesHold)
{
    PushTo(1, "0");
    InvoiceRecord record = FixtureRecord();
    // The push returns 0 and the accepted answer keeps the record's upload state.
    ASSERT_EQ(Push(record), 0);
    EXPECT_EQ(record.uploadState, "0&&&成功");
    std::string hasImg;
    const QString body = LastBody(&hasImg);
    EXPECT_EQ(hasImg, "0");

    Json::Value root;
    ASSERT_TRUE(JsonParseString(body.toStdString(), root)) << body.toStdString();
    // Each key must be found after the one before it; a missing key gives -1 and fails EXPECT_GT,
    // and so does a key out of order.
    const qsizetype info = body.indexOf("\"info\":{");
    qsizetype at = info;
    for (const char* key : kInfoKeys) {
        const qsizetype next = body.indexOf(QStringLiteral("\"%1\":").arg(QLatin1String(key)), at);
        EXPECT_GT(next, at) << key;
        at = next;
    }
    // The create time goes out with its space dropped: "2025-08-08 12:00:00" becomes
    // "2025-08-0812:00:00".
    EXPECT_TRUE(body.contains("\"inputTime\":\"2025-08-0812:00:00\"")) << body.toStdString();
    const Json::Value& sent = root["data"]["invoices"][0]["info"];
    EXPECT_EQ(sent["pushState"].asInt(), 1);
    EXPECT_EQ(sent["annexType"]["value"].asInt(), 12);
    // The spaces in "南京 凯泽 公司" are stripped on the way out.
    EXPECT_EQ(sent["val"]["salesName"].asString(), "南京凯泽公司");
    // The flat goods value arrives as an array of two objects, one per line.
    const Json::Value& goods = sent["val"]["invoiceLists"];
    ASSERT_TRUE(goods.isArray());
    ASSERT_EQ(goods.size(), 2u);
    EXPECT_EQ(goods[1]["commodityName"].asString(), "复印纸");
    EXPECT_EQ(goods[1]["quantity"].asString(), "10");
    Json::Value checks;
    // linkInfo is sent as a string holding JSON, and the quote in its message survives the round
    // trip.
    ASSERT_TRUE(JsonParseString(sent["linkInfo"].asString(), checks));
    EXPECT_EQ(checks["ocrRecog"]["msg"].asString(), "含\"引号");

    record = FixtureRecord();
    record.uploadState = "2&&&未上传";
    Push(record);
    ASSERT_TRUE(JsonParseString(LastBody().toStdString(), root));
    EXPECT_EQ(root["data"]["invoices"][0]["info"]["pushState"].asInt(), 0);
}

TEST_F(DataPushTest, TheImageGoesOnlyForAnExistingFileThatIsNoExcelRow)
{
    PushTo(1, "1");
    const QString page = qvtest::MakeTempFolder() + "/page.png";
    QImage image(30, 20, QImage::Format_RGB888);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(page));
    struct Case {
        QString path;
        int collection;
        std::string hasImg;
    };
    // Only the existing file with collection type 5 sends an image; collection type 3 or a path
    // that does not exist sends none.
    for (const Case& c : {Case{page, 5, "1"}, Case{page, 3, "0"}, Case{page + "x", 5, "0"}}) {
        InvoiceRecord record = FixtureRecord();
        record.imgPath = c.path;
        record.collectionType = c.collection;
        Push(record);
        std::string hasImg;
        Json::Value root;
        ASSERT_TRUE(JsonParseString(LastBody(&hasImg).toStdString(), root));
        EXPECT_EQ(hasImg, c.hasImg) << c.path.toStdString() << c.collection;
        const std::string jpeg = Base64Decode(root["data"]["invoices"][0]["img"].asString());
        // A sent image is a JPEG, starting with the bytes FF D8; without one the img field decodes
        // to nothing.
        EXPECT_EQ(jpeg.substr(0, 2), c.hasImg == "1" ? std::string("\xFF\xD8") : std::string());
    }
}

TEST(FlatGoodsLines, CellsFillTheDetailDefinitionsInOrder)
{
    struct Case {
        QString value;
        int lines;
        QString firstLine; // key=value of each detail of the first line
    };
    // Cells fill the definitions x and y in order. A cell's key replaces the definition's name, a
    // slot with no cell keeps its name with an empty value, and an empty value gives 0 lines.
    const Case cases[] = {
        {"a:1&0_0&b:2&&a:3&0_0&b:4", 2, "a=1,b=2"},
        {"a:1&0_0&b:2&0_0&c:9", 1, "a=1,b=2"}, // a cell beyond the definitions is dropped
        {"ohne&&a:1", 2, "=ohne,y="},          // no ":": empty key, the whole cell the value
        {"a:1", 1, "a=1,y="},                  // the last line needs no closing "&&"
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        QList<QList<InvoiceFieldDetail>> lines;
        EXPECT_EQ(ParseFlatFields(Field("invoiceLists", c.value, {Detail("x"), Detail("y")}), lines), c.lines)
            << c.value.toStdString();
        QStringList first;
        for (const InvoiceFieldDetail& cell : lines.value(0))
            first.append(cell.CloudName + u'=' + cell.value);
        // Only the first line is compared, and lines.value(0) is empty when no line was parsed.
        EXPECT_EQ(first.join(u','), c.firstLine) << c.value.toStdString();
    }
}

TEST_F(DataPushTest, TheUploadButtonCountsAcceptedRefusedCancelledAndSwitchedOffPushes)
{
    struct Case {
        int pushOn;
        bool cancelAfterFirst;
        QString text;
        QStringList states;
    };
    const QString notPushed = "2&&&未上传";
    // Accept then refuse leaves the third push to the default answer, two uploaded; a cancel
    // during the first push stops the other two; pushing off sends nothing and leaves the states
    // alone.
    const Case cases[] = {
        {1, false, "已经上传2张发票,未上传1张发票!", {"0&&&成功", "3&&&失败", "0&&&成功"}},
        {1, true, "已经上传1张发票,未上传2张发票!", {"0&&&成功", notPushed, notPushed}},
        {0, false, "已经上传0张发票,未上传3张发票!", {notPushed, notPushed, notPushed}},
    };
    for (const Case& c : cases) {
        PushTo(c.pushOn, "0");
        StandinScriptedAnswer accept, refuse;
        accept.raw = R"({"code":0,"msg":"成功"})";
        refuse.raw = R"({"code":3,"msg":"未成功"})";
        CDlgProgress* progress = View().ProgressDialog();
        if (!c.cancelAfterFirst) {
            server->Script().Add("/pushData", accept);
            server->Script().Add("/pushData", refuse);
        } else {
            // The handler runs on the server's thread and blocks until the progress dialog's
            // cancel has run on its own thread; the first push is still accepted.
            server->Router().Add(
                "/pushData", StandinAccess::Public, [progress](const StandinRequest&, StandinState&) {
                    QMetaObject::invokeMethod(progress, &CDlgProgress::OnBnClickedCancel,
                                              Qt::BlockingQueuedConnection);
                    return StandinReply::Raw(R"({"code":0,"msg":"成功"})", "application/json");
                });
        }
        qvtest::MessageBoxRecorder boxes;
        QStringList ids;
        for (InvoiceRecord& record : CheckRows(3)) {
            // The stored rows take the records' not-uploaded state before the upload.
            Store().UpdateInvoiceBaseInfo(record, record);
            ids.append(QString::number(record.id));
        }
        Upload();
        EXPECT_EQ(boxes.Texts(), QStringList{c.text});
        EXPECT_EQ(UploadStates("ID IN (" + ids.join(',') + ")"), c.states) << c.text.toStdString();
        // After the upload no worker is busy and the view has dropped its checks.
        EXPECT_EQ(View().WorkerState()->workerBusy.load(), 0);
        EXPECT_TRUE(View().CheckedRecords().isEmpty());
    }
}

TEST_F(DataPushTest, TheProgressOpensOverTheViewOnEveryPushAlsoAfterEscHidIt)
{
    PushTo(1, "0");
    // The view below a toolbar in a main window, as the program shows it.
    QWidget frame;
    frame.setGeometry(60, 40, 1700, 980);
    auto* layout = new QVBoxLayout(&frame);
    auto* toolbar = new QWidget;
    toolbar->setFixedHeight(120);
    layout->addWidget(toolbar);
    layout->addWidget(&View(), 1);
    // Gives the view back before frame is destroyed, since a Qt parent deletes its children and
    // the fixture still owns the view.
    const ScopeExit giveBack{[this] { view->setParent(nullptr); }};
    frame.show();
    CDlgProgress* progress = View().ProgressDialog();
    QList<QRect> shown; // where the progress's window stood while each push waited for its answer
    // While each push waits, the dialog's frame rectangle is recorded on the user-interface
    // thread; an empty rectangle is recorded if it is hidden or has no window.
    server->Router().Add("/pushData", StandinAccess::Public, [&](const StandinRequest&, StandinState&) {
        QMetaObject::invokeMethod(
            progress,
            [&] {
                QWindow* window = progress->windowHandle();
                shown.append(progress->isVisible() && window
                                 ? QRect(window->framePosition(), progress->frameGeometry().size())
                                 : QRect());
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(progress, &esc); // hides it; the push goes on
            },
            Qt::BlockingQueuedConnection);
        return StandinReply::Raw(R"({"code":0,"msg":"成功"})", "application/json");
    });
    qvtest::MessageBoxRecorder boxes;
    for (int push = 0; push < 3; ++push) {
        // From the second push on, the native window of the hidden dialog must be gone, and the
        // next one starts at the corner.
        if (QWindow* window = progress->windowHandle()) {
            // As X11 does: the closed dialog's next native window starts at the screen's corner.
            ASSERT_EQ(window->handle(), nullptr);
            window->setFramePosition(QPoint(0, 0));
        }
        CheckRows(1);
        Upload();
        EXPECT_FALSE(progress->isVisible());
    }
    // The view's rectangle on screen; each recorded dialog frame must lie fully inside it.
    const QRect over(View().mapToGlobal(QPoint(0, 0)), View().size());
    ASSERT_EQ(shown.size(), 3);
    for (const QRect& at : shown)
        EXPECT_TRUE(over.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    EXPECT_EQ(boxes.Texts(), QStringList(3, "上传已完成!"));
}

TEST_F(DataPushTest, TheUploadButtonRefusesWhileRecognisingOrWithNothingChecked)
{
    PushTo(1, "0");
    qvtest::MessageBoxRecorder boxes;
    // The first press has nothing checked; the second comes while a queued page is being
    // recognised, and neither sends a request.
    Upload();
    CheckRows(1);
    Queue(5);
    Upload();
    EXPECT_EQ(boxes.Texts(), QStringList({"请勾选[待上传]的数据！", "正在识别,请稍等!"}));
    EXPECT_EQ(server->Recorder().Count("/pushData"), 0u);
}

TEST_F(DataPushTest, AnHttpsEndpointIsTrustedOnlyThroughTheCaSetting)
{
    PushTo(1, "0", QString::fromStdString(server->HttpsBaseUrl()));
    CloudEndpoints endpoints = GetCloudEndpoints();
    for (const bool trusted : {false, true}) {
        // Without the server's CA file the HTTPS push fails and stores "-1&&&失败"; with it the push
        // is accepted.
        endpoints.extraCaFile = trusted ? QString::fromStdString(server->CaFile()) : QString();
        SetCloudEndpoints(endpoints);
        InvoiceRecord record = FixtureRecord();
        Push(record);
        EXPECT_EQ(record.uploadState, trusted ? "0&&&成功" : "-1&&&失败");
    }
}

TEST_F(DataPushTest, RecognisedPagesArePushedWhenPushIsOn)
{
    PushTo(1, "1");
    // A queued page is recognised with pushing on; its result is pushed with the image and stored
    // as uploaded.
    const QString page = Queue(5, "vat-special.jpg");
    Recognise();
    std::string hasImg;
    Json::Value root;
    ASSERT_TRUE(JsonParseString(LastBody(&hasImg).toStdString(), root));
    EXPECT_EQ(hasImg, "1");
    EXPECT_EQ(root["data"]["invoices"][0]["info"]["invoiceNumber"].asString(), "00461218");
    EXPECT_EQ(UploadStates("img_path = '" + page + "'"), QStringList{"0&&&成功"});
}

TEST_F(DataPushTest, UploadSendsTheRowAsStoredNotTheCopyTakenAtTheTick)
{
    PushTo(0, "0");
    Queue(5, "vat-special.jpg");
    // Copied while the row was still being recognised, so its fields are older than what the store
    // holds after recognition.
    InvoiceRecord pending; // "审核中..." when it was ticked
    ASSERT_TRUE(View().LockedGetRecord(0, pending));
    Recognise();
    View().SetCheckedRecords({pending});
    PushTo(1, "0");
    qvtest::MessageBoxRecorder boxes;
    Upload();
    Json::Value root;
    ASSERT_TRUE(JsonParseString(LastBody().toStdString(), root));
    const Json::Value& info = root["data"]["invoices"][0]["info"];
    // Number, amount and type come from the stored, recognised row rather than the copy ticked
    // earlier.
    EXPECT_EQ(info["invoiceNumber"].asString(), "00461218");
    EXPECT_EQ(info["amountTax"].asString(), "10000.00");
    EXPECT_EQ(info["invoiceType"]["value"].asInt(), 1);
    EXPECT_EQ(storetest::RawDb()
                  .Value(QStringLiteral("SELECT invoice_type || '|' || uploadstate || '|' || invoice_number "
                                        "FROM T_InvoiceBaseInfo WHERE ID = %1")
                             .arg(pending.id))
                  .toString(),
              "1|0&&&成功|00461218");
}

TEST_F(DataPushTest, PushingAPdfLeavesTheJpegBesideItByteForByte)
{
    PushTo(1, "1");
    const QString folder = qvtest::MakeTempFolder();
    QImage page(320, 200, QImage::Format_RGB888);
    page.fill(Qt::white);
    page.setPixelColor(10, 10, Qt::black);
    ASSERT_TRUE(page.save(folder + "/inv.jpg", "JPG", 97));
    ASSERT_TRUE(qvtest::WriteFile(folder + "/inv.pdf", "%PDF-1.4\n%%EOF\n"));
    const QByteArray before = qvtest::ReadFile(folder + "/inv.jpg");
    for (int push = 0; push < 2; ++push) {
        InvoiceRecord record = FixtureRecord();
        record.imgPath = folder + "/inv.pdf";
        Push(record);
        Json::Value root;
        ASSERT_TRUE(JsonParseString(LastBody().toStdString(), root));
        EXPECT_EQ(Base64Decode(root["data"]["invoices"][0]["img"].asString()).substr(0, 2), "\xFF\xD8");
    }
    EXPECT_EQ(qvtest::ReadFile(folder + "/inv.jpg"), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"inv.jpg", "inv.pdf"}));
}

TEST_F(DataPushTest, AReceiverHoldingItsAnswerDoesNotHoldTheListsWrites)
{
    PushTo(1, "0");
    const QList<int> ids = AddRows(1);
    std::promise<int> written;
    std::future<int> done = written.get_future();
    bool writtenWhileHeld = false;
    CQuorvaneDoc* document = &doc;
    QObject* ui = &View();
    // The handler queues a memo write on the user-interface thread and waits up to 10 seconds for
    // its result before answering.
    server->Router().Add("/pushData", StandinAccess::Public, [&](const StandinRequest&, StandinState&) {
        // A memo edit on the user-interface thread while the receiver has not answered.
        QMetaObject::invokeMethod(
            ui, [&] { written.set_value(document->m_dbManage.UpdateMomeInfo(R"({"memo1":"x"})", ids[0])); },
            Qt::QueuedConnection);
        // True only if the write finished while the receiver was still holding its answer.
        writtenWhileHeld = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        return StandinReply::Raw(R"({"code":0,"msg":"成功"})", "application/json");
    });
    Queue(5, "vat-special.jpg");
    Recognise();
    EXPECT_TRUE(writtenWhileHeld);
    ASSERT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    // UpdateMomeInfo returned 0 for the memo write.
    EXPECT_EQ(done.get(), 0);
}

// Left with Esc, the push goes on and ends while the next action waits for its session check: the
// push's closing box opens above that wait, takes its click, and then the wait and the action end.
TEST_F(DataPushTest, ThePushesClosingBoxOpeningDuringAnotherWaitTakesItsAnswer)
{
    PushTo(1, "0");
    CheckRows(1);
    const char* const kCheck = "/major/checkLogin";
    server->Faults().Hold("/pushData");
    // Esc is pressed on the progress dialog as soon as it shows modally, hiding it while the push
    // goes on.
    qvtest::WhenModalShows<CDlgProgress>(
        [](CDlgProgress& progress) { QTest::keyClick(&progress, Qt::Key_Escape); });
    View().OnBnClickedUpload();
    const QDeadlineTimer bound(30000);
    // Processes events for up to 30 seconds until the push request is held by the server.
    while (!server->Faults().AwaitHeld("/pushData", 0) && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(server->Faults().AwaitHeld("/pushData", 0));
    ASSERT_FALSE(View().ProgressDialog()->isVisible());

    server->Faults().Hold(kCheck);
    // Arms a click for the next real box, which is the push's closing box.
    const auto pushEnd = qvtest::AnswerNextRealBox(qvtest::BoxAnswer::Click);
    std::shared_ptr<const qvtest::RealBoxOutcome> bindEnd;
    bool pushReleased = false;
    QTimer steps; // what the user and the service do while the session check waits
    QObject::connect(&steps, &QTimer::timeout, [&] {
        // Once the session check of the next action is held, the push is released; after its box
        // has shown and the worker is idle, the action's own box is armed and the check released.
        if (!pushReleased && server->Faults().AwaitHeld(kCheck, 0)) {
            pushReleased = true;
            server->Faults().Release("/pushData");
        } else if (!bindEnd && pushEnd->shown && !View().WorkerState()->workerBusy) {
            bindEnd = qvtest::AnswerNextRealBox(qvtest::BoxAnswer::Click);
            server->Faults().Release(kCheck);
        }
    });
    steps.start(10);
    // Returns only after its session check has been answered and its box clicked.
    View().OnBnClickedAutoBind(); // 自动关联
    steps.stop();

    EXPECT_TRUE(pushEnd->shown);
    EXPECT_FALSE(pushEnd->stuck);
    EXPECT_EQ(pushEnd->text, QStringLiteral("上传已完成!"));
    ASSERT_TRUE(bindEnd);
    EXPECT_TRUE(bindEnd->shown) << "the action went on after its wait";
    EXPECT_FALSE(bindEnd->stuck);
    // The condition "1" selects every row; the one pushed row is stored as uploaded.
    EXPECT_EQ(UploadStates("1"), QStringList{"0&&&成功"});
}
