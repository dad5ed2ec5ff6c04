/*
 * Tests the re-check of ticked records. Each ticked row goes to a verification path chosen by its
 * invoice type, and the answer updates its examine state and link info while the row keeps its
 * amounts, seller and custom fields. Rows are stored through the store and raw SQL, ticked with
 * SetCheckedRecords, and re-checked through the button, with the worker joined while events are
 * served. The server's recorder then shows which paths and fields were sent. The tests also cover
 * the cross-year rule, a refused verification, the button's refusals while busy, and a page sent
 * again after a kill.
 */
#include "CaptureCloudFixture.h"
#include "support/MessageBoxRecorder.h"

#include "capture/RecognitionRecords.h"
#include "cloud/CurlTransfer.h"
#include "core/JsonAccess.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/CDlgWaitingImg.h"

#include <QTimer>
#include <future>

namespace {

class RecheckTest : public CaptureCloudTest {
protected:
    // A stored row of the type, its JSON detail holding salesTaxNo and orderNo, checked in the view.
    InvoiceRecord StoredRow(int type, const QString& number, const QString& billingDate = "2025-06-01",
                            int collectionType = 5)
    {
        InvoiceRecord record;
        record.invoiceType = type;
        record.invoiceCode = "3200191130";
        record.invoiceNumber = number;
        record.billingDate = billingDate;
        record.totalAmount = "88.50";
        record.amountTax = "100.00";
        record.examineState = 2;
        record.collectionType = collectionType;
        record.createTime = FormatServerTime(8);
        record.imgPath = QStringLiteral("/lib/%1.jpg").arg(number);
        record.uploadState = "2&&&未上传";
        record.invoiceInfo = R"({"salesTaxNo":"91320104X","orderNo":"ORD-7","checkCode":"77"})";
        InvoiceFieldItem checkCode;
        checkCode.CloudName = "checkCode";
        checkCode.value = "77";
        record.fields = {checkCode};
        int vid = 0;
        // The JSON detail is inserted first so that its id, vid, can be linked to the base row.
        Store().InsertInvoiceInfo(record.invoiceInfo, vid);
        record.vid = vid;
        int id = 0;
        Store().InsertPendingInvoice(id, record);
        record.id = id;
        // The raw update sets vid, state 2, number and billing date on the stored row directly, so
        // the tests do not depend on what InsertPendingInvoice wrote for those columns.
        storetest::RawDb().Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET vid=%1, examine_state=2, "
                                               "invoice_number='%2', billing_date='%3' WHERE ID=%4")
                                    .arg(vid)
                                    .arg(number, billingDate)
                                    .arg(id));
        return record;
    }
    void Recheck()
    {
        View().OnBnClickedRecheck();
        // Waits up to 60 s for the re-check worker while serving the window's events, so queued
        // updates and boxes run during the wait.
        View().WorkerState()->recheckWorker.JoinFor(60000, [] { QCoreApplication::processEvents(); });
    }
    const StandinRequest* RequestFor(const std::string& number)
    {
        // Replaces the stored copy of all requests, so a pointer returned earlier stays valid only
        // until the next call.
        requests = server->Recorder().All();
        // Requests to /major/invoicePur are skipped, so only verification requests carrying the
        // number are matched.
        for (const StandinRequest& request : requests)
            if (request.path != "/major/invoicePur" && request.Field("invoiceNumber") == number)
                return &request;
        // nullptr when no verification carried the number, as for the type-25 row below.
        return nullptr;
    }
    QString StateOf(int id)
    {
        return storetest::RawDb()
            .Value(QStringLiteral("SELECT examine_state FROM T_InvoiceBaseInfo WHERE ID=%1").arg(id))
            .toString();
    }
    std::vector<StandinRequest> requests;
};

} // namespace

TEST_F(RecheckTest, EachTypeGoesToItsVerificationWithItsElements)
{
    // The cross-year check is off, which the link-info check near the end relies on.
    g_SystemSetting.invoiceSetups.bCheckCrossYear = 0;
    PublishSystemSetting();
    struct Case {
        int type;
        const char* path;
        const char* field;
        const char* value;
    };
    // Each case pairs a type with the path it must reach and one field whose value shows which
    // part of the row was sent: the total amount 88.50 for type 1, the tax amount 100.00 for 15,
    // and the whole JSON detail as val for 38.
    const Case cases[] = {
        {1, "/major/verInvoicePur", "totalAmount", "88.50"},
        {15, "/major/verInvoicePur", "totalAmount", "100.00"},
        {21, "/major/verBlockchainInvoicePur", "salesTaxNo", "91320104X"},
        {36, "/major/generalInvoicePur", "orderNo", "ORD-7"},
        {38, "/major/fiscalInvoicePur", "val",
         R"({"salesTaxNo":"91320104X","orderNo":"ORD-7","checkCode":"77"})"},
        {34, "/major/fiscalInvoicePur", "amountTax", "100.00"},
    };
    QList<InvoiceRecord> checked;
    int n = 0;
    for (const Case& c : cases)
        checked.append(StoredRow(c.type, QStringLiteral("1000%1").arg(++n)));
    // A type-25 row is ticked too: no verification may carry its number, and its state ends as 3.
    checked.append(StoredRow(25, "99999"));
    View().SetCheckedRecords(checked);
    Recheck();
    n = 0;
    for (const Case& c : cases) {
        const StandinRequest* request = RequestFor("1000" + std::to_string(++n));
        ASSERT_TRUE(request) << c.type;
        EXPECT_EQ(request->path, c.path) << c.type;
        EXPECT_EQ(request->Field(c.field), c.value) << c.type;
    }
    EXPECT_EQ(RequestFor("99999"), nullptr);
    // The organisation's cross-year rule is off: the service's verdict gives way to "不检测".
    const QString links =
        storetest::RawDb()
            .Value(
                QStringLiteral("SELECT link_info FROM T_InvoiceBaseInfo WHERE ID=%1").arg(checked.first().id))
            .toString();
    // With the rule off, the stored links replace the service's cross-year verdict with code 0.
    EXPECT_TRUE(links.contains(R"("checkCrossYear":{"code":0,"msg":"不检测"})")) << links.toStdString();
    EXPECT_EQ(StateOf(checked.last().id), "3");
    EXPECT_EQ(View().WorkerState()->workerBusy.load(), 0);
    // After the join, both the busy counter and the wait dialog's busy flag must be back to zero.
    EXPECT_EQ(int(View().RecheckWaitDialog()->m_bBusy), 0);
}

TEST_F(RecheckTest, ARefusedRequestLeavesTheRowAndACrossYearInvoiceFails)
{
    g_SystemSetting.invoiceSetups.bCheckCrossYear = 1;
    g_SystemSetting.invoiceSetups.checkCrossYear = "03-31";
    PublishSystemSetting();
    // The rule's date is 03-31 and the local clock is fixed on that date in 2026. The row billed
    // in December 2025 ends with state 1 and a cross-year message in its links.
    View().SetLocalClock([] { return QDateTime(QDate(2026, 3, 31), QTime(0, 0)); });
    // The server refuses this number, so its row keeps state 2 and its JSON detail stays exactly
    // as stored.
    server->State().RefuseVerification("20000001");
    const InvoiceRecord refused = StoredRow(1, "20000001");
    const InvoiceRecord late = StoredRow(1, "20000002", "2025-12-20");
    View().SetCheckedRecords({refused, late});
    Recheck();
    storetest::RawDb raw;
    EXPECT_EQ(StateOf(refused.id), "2");
    EXPECT_EQ(
        raw.Value(QStringLiteral("SELECT val FROM T_InvoiceInfo WHERE ID=%1").arg(refused.vid)).toString(),
        refused.invoiceInfo);
    EXPECT_EQ(StateOf(late.id), "1");
    const QString links =
        raw.Value(QStringLiteral("SELECT link_info FROM T_InvoiceBaseInfo WHERE ID=%1").arg(late.id))
            .toString();
    EXPECT_TRUE(links.contains("跨年发票")) << links.toStdString();
}

// With the rule on, the verdict recognition stored is the one a re-check gives, whatever the
// service judged (here it has the check off).
TEST_F(RecheckTest, ARecognisedInvoiceKeepsItsCrossYearVerdictOnARecheck)
{
    SetProgramCrossYear("01-15");
    // Runs once with today in 2026, where the 2019 invoice is judged cross-year, and once in 2019,
    // where it is not.
    for (const QDate today : {QDate(2026, 6, 1), QDate(2019, 12, 20)}) {
        View().SetLocalClock([today] { return QDateTime(today, QTime(0, 0)); });
        const QString page = Queue(5); // an invoice of 2019
        Recognise();
        // Returns examine_state and link_info joined by '|', so the first two characters give the
        // state and the separator.
        const auto verdict = [&page] {
            return storetest::RawDb()
                .Value("SELECT examine_state || '|' || link_info FROM T_InvoiceBaseInfo WHERE img_path = '" +
                       page + "'")
                .toString()
                .toStdString();
        };
        const std::string recognised = verdict();
        const bool expectCrossYear = today.year() == 2026;
        EXPECT_EQ(recognised.substr(0, 2), expectCrossYear ? "1|" : "2|") << recognised;
        EXPECT_EQ(recognised.find(R"("msg":"跨年发票")") != std::string::npos, expectCrossYear) << recognised;
        InvoiceRecord row;
        // Finds the recognised row by image path; if none matches, row keeps the last record read.
        for (int i = 0; i < View().LockedGetRecordCount(); ++i)
            if (View().LockedGetRecord(i, row) && row.imgPath == page)
                break;
        View().SetCheckedRecords({row});
        Recheck();
        ASSERT_TRUE(RequestFor(row.invoiceNumber.toStdString())) << recognised;
        EXPECT_EQ(verdict().substr(0, 2), recognised.substr(0, 2)) << verdict();
        // Cuts out the checkCrossYear entry up to its first closing brace, or gives an empty
        // string when it is absent, so the verdict after re-check can be compared with the
        // recognised one.
        const auto crossYearCheck = [](const std::string& links) {
            const size_t at = links.find("\"checkCrossYear\"");
            return at == std::string::npos ? std::string() : links.substr(at, links.find('}', at) - at);
        };
        EXPECT_EQ(crossYearCheck(verdict()), crossYearCheck(recognised));
    }
}

TEST_F(RecheckTest, TheButtonRefusesWhileRecognisingAndASecondPressWaits)
{
    qvtest::MessageBoxRecorder boxes;
    // The first press has nothing ticked and is refused with the tick-rows box; the second is
    // refused because a page is queued for recognition.
    Recheck();
    View().SetCheckedRecords({StoredRow(1, "30000001")});
    const QString page = Queue(5);
    Recheck();
    EXPECT_EQ(boxes.Texts(), QStringList({"请勾选[待审核]的数据！", "正在识别,请稍等!"}));
    Recognise();

    // The stand-in holds the verification until the second press was refused.
    std::promise<void> pressed;
    // A shared future lets the route's copied handle wait on the promise that the test keeps.
    std::shared_future<void> released = pressed.get_future().share();
    // The second press is posted once the first re-check is under way (its verification reached
    // the service): the press's own session check keeps the window's events running before that.
    CViewGetImageScanPro* view = &View();
    // The route blocks the worker's verification until the second press has run, so that press
    // meets a re-check still under way.
    server->Router().Add("/major/verInvoicePur", StandinAccess::Session,
                         [released, view, &pressed](const StandinRequest&, StandinState&) {
                             // Queued to the view so the second press runs on the window's thread
                             // when Recheck's join processes events.
                             QMetaObject::invokeMethod(
                                 view,
                                 [view, &pressed] {
                                     view->OnBnClickedRecheck();
                                     pressed.set_value();
                                 },
                                 Qt::QueuedConnection);
                             // The single ticked row makes this route run once, so set_value is
                             // called only once.
                             released.wait();
                             return StandinReply::Failure(1, "查无此票");
                         });
    Recheck();
    // The second press was turned away with the existing-re-check box, and after the join no
    // worker counts as busy.
    EXPECT_EQ(boxes.Last(), "已存在重审操作，请等待···");
    EXPECT_EQ(View().WorkerState()->workerBusy.load(), 0);
}

TEST_F(RecheckTest, ARecognisedInvoiceKeepsItsAmountAndSellerAfterARecheck)
{
    g_SystemSetting.invoiceSetups.bCheckCrossYear = 0;
    // The answer's fields give the row its values, as the VAT field definitions list them.
    for (const char* key : {"totalAmount", "amountTax", "salesName"}) {
        InvoiceFieldItem field;
        field.CloudName = key;
        // These field definitions let the recognition answer fill the tax amount, total amount and
        // seller columns.
        g_SystemSetting.vecInvoiceType[0].vecFields.append(field);
    }
    PublishSystemSetting();
    Queue(5, "vat-special.jpg");
    Recognise();
    const auto row = [] {
        return storetest::RawDb()
            .Column("SELECT amount_tax || '|' || total_amount || '|' || sales_name || '|' || examine_state "
                    "FROM T_InvoiceBaseInfo")
            .join(',')
            .toStdString();
    };
    // The row as recognised: tax amount, total amount, seller and state 2. The re-check must leave
    // all four unchanged.
    ASSERT_EQ(row(), "10000.00|8849.56|南京凯泽办公设备有限公司|2");
    InvoiceRecord recognised;
    ASSERT_TRUE(View().LockedGetRecord(0, recognised));
    View().SetCheckedRecords({recognised});
    Recheck();
    ASSERT_NE(RequestFor("00461218"), nullptr);
    EXPECT_EQ(row(), "10000.00|8849.56|南京凯泽办公设备有限公司|2");
}

// Excel rows of every kind of verification keep both amounts through a re-check: the service
// answers the amount it was sent, and the row keeps the one the service was not asked about.
TEST_F(RecheckTest, ExcelRowsOfEveryVerificationKeepTheirAmounts)
{
    g_SystemSetting.invoiceSetups.bCheckCrossYear = 0;
    g_SystemSetting.vecInvoiceType.clear();
    for (const int type : {1, 4, 15, 21, 36, 38}) {
        InvoiceTypeFields fields{QString::number(type), type, {}};
        for (const char* key : {"invoiceCode", "invoiceNumber", "totalAmount", "amountTax", "salesName"}) {
            InvoiceFieldItem field;
            field.CloudName = key;
            fields.vecFields.append(field);
        }
        // Every type gets the same five fields, so any amount change after the re-check can only
        // come from the verification itself.
        g_SystemSetting.vecInvoiceType.append(fields);
    }
    PublishSystemSetting();
    // A VAT special invoice imported from a list, which gives its amount before tax only.
    InvoiceElementInfo imported;
    imported.invoiceCode = "3200191130";
    imported.invoiceNumber = "00000318";
    imported.billingDate = "2025-06-01";
    imported.amount = "200.00";
    // Type -1 leaves the type to recognition; the stored row comes out as type 1 with total 200.00
    // and no tax amount.
    imported.invoiceType = -1;
    doc.m_queRecognition.AppendExcelBatch({imported});
    Recognise();
    QList<InvoiceRecord> checked;
    const auto amounts = [] {
        return storetest::RawDb().Column(
            "SELECT invoice_type || '|' || total_amount || '|' || IFNULL(amount_tax, '') FROM "
            "T_InvoiceBaseInfo WHERE collection_type = 3 ORDER BY ID");
    };
    ASSERT_EQ(amounts(), QStringList{"1|200.00|"});
    ASSERT_EQ(View().LockedGetRecordCount(), 1);
    InvoiceRecord row;
    View().LockedGetRecord(0, row);
    checked.append(row);
    // Ordinary before tax and with tax, general, blockchain and fiscal.
    int n = 0;
    for (const int type : {4, 15, 36, 21, 38})
        checked.append(StoredRow(type, QStringLiteral("4000%1").arg(++n), "2025-06-01", 3));
    const QStringList before = amounts();
    ASSERT_EQ(before.size(), 6);
    View().SetCheckedRecords(checked);
    Recheck();
    EXPECT_EQ(server->Recorder().Count("/major/verInvoicePur"), 4u); // the import's and three
    EXPECT_EQ(amounts(), before);
}

TEST_F(RecheckTest, TickedRowsAreReadAgainAndKeepTheirValuesAndCustomFields)
{
    g_SystemSetting.invoiceSetups.bCheckCrossYear = 0;
    PublishSystemSetting();
    const QString vat = Queue(5, "vat-special.jpg");
    // Ticked while it still shows "审核中...", with a custom field typed into the list.
    InvoiceRecord pending;
    ASSERT_TRUE(View().LockedGetRecord(0, pending));
    // Ticked while still being recognised, the row shows state 4; its typed memo must survive the
    // re-check.
    ASSERT_EQ(pending.examineState, 4);
    ASSERT_EQ(Store().UpdateMomeInfo(R"({"memo1":"typed"})", pending.id), 0);
    const QString quota = Queue(5, "quota.jpg");
    Recognise();
    InvoiceRecord quotaRow;
    for (int i = 0; i < View().LockedGetRecordCount(); ++i)
        if (View().LockedGetRecord(i, quotaRow) && quotaRow.imgPath == quota)
            break;
    // The loop stops on the quota page's row, which recognition stored as type 23.
    ASSERT_EQ(quotaRow.invoiceType, 23);
    View().SetCheckedRecords({pending, quotaRow});
    Recheck();
    const auto row = [](const QString& path) {
        return storetest::RawDb()
            .Value(
                "SELECT invoice_type || '|' || invoice_number || '|' || amount_tax || '|' || total_amount || "
                "'|' || examine_state || '|' || IFNULL(MomeInfo, '') FROM T_InvoiceBaseInfo WHERE img_path = "
                "'" +
                path + "'")
            .toString()
            .toStdString();
    };
    // The pending row was read again: type, number and both amounts filled, state 2, and the typed
    // memo kept.
    EXPECT_EQ(row(vat), R"(1|00461218|10000.00|8849.56|2|{"memo1":"typed"})");
    // A type without verification goes to manual review with its amounts.
    EXPECT_EQ(row(quota), "23|08874215|20.00|20.00|3|");
}

namespace {
// Thrown by the store-step hook to end the check function at its first store step, as a kill
// would.
struct Killed {};
} // namespace

// A kill after the service answered and before the answer was stored sends the page up again at
// the next start: the service itself then takes it for a repeat of what it saw first.
TEST_F(RecheckTest, APageSentAgainAfterAKillIsTheServicesRepeatUntilARecheck)
{
    g_SystemSetting.invoiceSetups.bCheckCrossYear = 0;
    PublishSystemSetting();
    Queue(5, "vat-special.jpg");
    // Every store step throws, so the answer the service gave is never stored.
    CViewGetImageScanPro::SetStoreStepHook([](const char*) { throw Killed{}; });
    View().WorkerState()->checkWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
    qvtest::FromTestThread([this] {
        try {
            // Joining the check worker first means the run below is the only one processing the
            // queued page.
            View().ThreadCheckFuncPro(); // the worker's thread is this one here
        } catch (const Killed&) {
        }
    });
    CViewGetImageScanPro::SetStoreStepHook({});
    CurlTransfer::SetThreadAbortFlag(nullptr);
    // After the restart the page is sent again, so /major/invoicePur has now been called twice and
    // the service answers it as a repeat entry.
    RestartView();
    Recognise();
    const auto row = [] {
        return storetest::RawDb()
            .Column("SELECT examine_state || '|' || link_info FROM T_InvoiceBaseInfo")
            .join(',')
            .toStdString();
    };
    EXPECT_NE(row().find(R"("repeatEntry":{"code":2,"msg":"重复录入"})"), std::string::npos) << row();
    EXPECT_EQ(row().substr(0, 2), "1|"); // 审核失败, by the service's word: no local duplicate
    EXPECT_EQ(server->Recorder().Count("/major/invoicePur"), 2u);

    InvoiceRecord listed;
    ASSERT_TRUE(View().LockedGetRecord(0, listed));
    View().SetCheckedRecords({listed});
    // A re-check replaces the repeat verdict: state 2, and no code-2 entry left in the links.
    Recheck();
    EXPECT_EQ(row().substr(0, 2), "2|") << row();
    EXPECT_EQ(row().find(R"("code":2)"), std::string::npos) << row();
}
