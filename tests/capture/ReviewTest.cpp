/*
 * Tests the capture list's double click, which opens the review dialog, with a scripted dialog
 * runner that counts openings, records the request it got and returns an outcome stored through
 * capturetest::StoredReview. Rows go straight into T_InvoiceBaseInfo. Ready lets the start-up
 * reload finish and queries. RowOf maps a stored id to its row on the current page, and Stored
 * reads a column back. SaveAs must set the answer before the double click; tests then check the
 * stored examine_state and link_info. A separate test drives ApplyCrossYearRule directly against
 * fixed clock values.
 */
#include "CaptureViewFixture.h"
#include "support/MessageBoxRecorder.h"

#include "capture/CaptureDialogs.h"
#include "capture/CrossYearRule.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/CListCtrlCl.h"

#include <QCoreApplication>

namespace {

using storetest::RawDb;

// The capture list's double click with a scripted review dialog.
class ReviewTest : public CaptureViewTest {
protected:
    // Each configured invoice type gains invoiceCode and invoiceNumber fields, the same two names
    // SaveAs fills in, before the settings are published.
    ReviewTest()
    {
        for (InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType)
            for (const char* key : {"invoiceCode", "invoiceNumber"}) {
                InvoiceFieldItem field;
                field.CloudName = key;
                type.vecFields.append(field);
            }
        PublishSystemSetting();
        // With no answer set, the runner stores a default ReviewOutcome, which the tests treat as
        // a cancelled dialog.
        SetReviewDialogRunner([this](CQuorvaneDoc&, QWidget* parent, const ReviewRequest& request) {
            ++opened;
            seen = request;
            return capturetest::StoredReview(parent, request, answer ? answer(request) : ReviewOutcome{});
        });
    }
    // The runner's lambda captures this, so it is cleared here to keep it from reaching a
    // destroyed fixture.
    ~ReviewTest() override { SetReviewDialogRunner({}); }

    // Rows share the default code and number, the inputer and today's 08:00 creation time, so rows
    // of one type match each other for the duplicate check.
    int AddRow(int type, int state, const QString& code = "044001", const QString& number = "777")
    {
        return int(RawDb().Insert("T_InvoiceBaseInfo", {{"invoice_type", type},
                                                        {"examine_state", state},
                                                        {"invoice_code", code},
                                                        {"invoice_number", number},
                                                        {"annex_type", -1},
                                                        {"annexid", ""},
                                                        {"amount_tax", "10.00"},
                                                        {"collection_type", 1},
                                                        {"create_time", FormatToday() + " 08:00:00"},
                                                        {"inputer", "王会计"}}));
    }
    static QString FormatToday();
    // Waits up to 20000 ms for the reload started with the view, serving events meanwhile, then
    // queries so that the list also holds rows added since.
    CViewGetImageScanPro& Ready()
    {
        View().WorkerState()->reloadWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
        View().OnBnClickedQuery();
        return View();
    }
    // Returns -1 when the id is not on the current page snapshot.
    int RowOf(int id)
    {
        const QList<InvoiceRecord> page = View().WorkerState()->pageRecords.Snapshot();
        for (int row = 0; row < page.size(); ++row)
            if (page[row].id == id)
                return row;
        return -1;
    }
    // The dialog saved the record it was opened on with the given type, state and checks.
    void SaveAs(int type, int state, QList<InvoiceCheckResult> checks = {})
    {
        answer = [=](const ReviewRequest& request) {
            ReviewOutcome outcome;
            outcome.accepted = true;
            outcome.current = request.current;
            outcome.index = request.index;
            outcome.result = request.current;
            outcome.result.invoiceType = type;
            outcome.result.examineState = state;
            outcome.result.linkInfo = checks;
            for (const char* key : {"invoiceCode", "invoiceNumber"}) {
                InvoiceFieldItem field;
                field.CloudName = key;
                field.value = QString::fromLatin1(key) == "invoiceCode" ? request.current.invoiceCode
                                                                        : request.current.invoiceNumber;
                outcome.result.fields.append(field);
            }
            return outcome;
        };
    }
    QString Stored(int id, const char* column)
    {
        return RawDb()
            .Value(QStringLiteral("SELECT %1 FROM T_InvoiceBaseInfo WHERE ID = %2").arg(column).arg(id))
            .toString();
    }

    qvtest::MessageBoxRecorder boxes;
    int opened = 0;
    ReviewRequest seen;
    std::function<ReviewOutcome(const ReviewRequest&)> answer;
};

QString ReviewTest::FormatToday()
{
    return FormatServerTime(5);
}

// With deadline 03-31, a date from the previous year crosses only from 2026-03-31 00:00 on, one
// second earlier it does not, and a date two years back crosses even before it. A malformed or
// empty date, or a current-year date, leaves the record alone. A crossing sets state 1.
TEST(CrossYearRule, DeadlineAndAge)
{
    const QDateTime beforeDeadline(QDate(2026, 3, 30), QTime(23, 59, 59));
    const QDateTime atDeadline(QDate(2026, 3, 31), QTime(0, 0));
    const struct {
        const char* date;
        QDateTime now;
        bool cross;
    } cases[] = {
        {"2025-12-20", beforeDeadline, false}, {"2025-12-20", atDeadline, true},
        {"2024-05-01", beforeDeadline, true},  {"2026-01-05", QDateTime(QDate(2026, 12, 31), QTime()), false},
        {"-2024-01-01", atDeadline, false},    {"", atDeadline, false},
    };
    for (const auto& c : cases) {
        InvoiceRecord record;
        record.billingDate = c.date;
        record.examineState = 3;
        record.linkInfo = {{0, "跨年发票检测", "不检测"}, {0, "跨年发票检测", "不检测"}};
        ApplyCrossYearRule(record, true, "03-31", c.now);
        EXPECT_EQ(record.examineState, c.cross ? 1 : 3) << c.date;
        EXPECT_EQ(record.linkInfo[0].msg, c.cross ? "跨年发票" : "不检测") << c.date;
        EXPECT_EQ(record.linkInfo[1].msg, "不检测"); // only the first check of the name
    }
    InvoiceRecord record;
    record.billingDate = "2024-05-01";
    record.examineState = 3;
    ApplyCrossYearRule(record, true, "03-31", atDeadline); // no such check: state kept
    EXPECT_EQ(record.examineState, 3);
}

// Refused in turn: a row of type 99 in state 4, any row while workerBusy is set, and a second open
// only 499 ticks after one that opened. 600 ticks apart with no worker busy opens the dialog.
TEST_F(ReviewTest, RefusedDoubleClicksOpenNothing)
{
    const int stored = AddRow(1, 2);
    CViewGetImageScanPro& view = Ready();
    // Added after the start-up reload, so that it is listed without being queued for recognition.
    const int pending = AddRow(99, 4);
    view.OnBnClickedQuery();
    qint64 tick = 10000;
    view.SetTickSource([&] { return tick; });
    EXPECT_FALSE(view.OnNMDblclkList(RowOf(pending)));
    tick += 600;
    view.WorkerState()->workerBusy = 1;
    EXPECT_FALSE(view.OnNMDblclkList(RowOf(stored)));
    view.WorkerState()->workerBusy = 0;
    tick += 600;
    EXPECT_TRUE(view.OnNMDblclkList(RowOf(stored)));
    tick += 499;
    EXPECT_FALSE(view.OnNMDblclkList(RowOf(stored)));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(seen.current.id, stored);
    EXPECT_EQ(seen.mode, 1);
    // The request carries the view's 16 filter values, year first and upload last.
    EXPECT_EQ(seen.filter.size(), 16);
    EXPECT_EQ(seen.filter[0], view.m_filter.year);
    EXPECT_EQ(seen.filter[15], view.m_filter.upload);
}

TEST_F(ReviewTest, ATaxiReceiptIsCheckedForDuplicatesLocally)
{
    // One earlier row with the same code and number, in state 2.
    AddRow(25, 2);
    const int reviewed = AddRow(25, 3);
    SaveAs(25, 2, {{1, "OCR识别", "检测成功"}, {2, "自动查验", "查验失败"}, {0, "重复录入检测", "不检测"}});
    CViewGetImageScanPro& view = Ready();
    view.OnNMDblclkList(RowOf(reviewed));
    // One other row is not enough.
    EXPECT_EQ(Stored(reviewed, "examine_state"), "3");
    // The stored checks keep the dialog's OCR result but not its failed verification.
    EXPECT_TRUE(Stored(reviewed, "link_info").contains("检测成功"));
    EXPECT_FALSE(Stored(reviewed, "link_info").contains("查验失败"));

    // A second matching row makes the check find a duplicate. The stored state becomes 7, and the
    // message names the inputer and entry time set by AddRow.
    AddRow(25, 5);
    view.OnBnClickedQuery();
    view.OnNMDblclkList(RowOf(reviewed));
    EXPECT_EQ(Stored(reviewed, "examine_state"), "7");
    EXPECT_TRUE(Stored(reviewed, "link_info").contains("重复录入(录入人：王会计,录入时间："));
}

TEST_F(ReviewTest, AVatInvoiceKeepsTheDialogsResults)
{
    // Two duplicates of the reviewed VAT row are added so that any local duplicate check would
    // have something to find.
    const int reviewed = AddRow(1, 2);
    AddRow(1, 2);
    AddRow(1, 2);
    SaveAs(1, 1, {{1, "OCR识别", "检测成功"}, {2, "自动查验", "查验失败"}});
    Ready().OnNMDblclkList(RowOf(reviewed));
    EXPECT_EQ(Stored(reviewed, "examine_state"), "1");
    EXPECT_TRUE(Stored(reviewed, "link_info").contains("查验失败"));

    // Only the organisation's cross-year rule changes them.
    g_SystemSetting.invoiceSetups.bCheckCrossYear = 1;
    g_SystemSetting.invoiceSetups.checkCrossYear = "01-01";
    PublishSystemSetting();
    // The dialog saves state 2 with an unchecked cross-year entry and a 2020-01-01 billing date.
    // Under a 01-01 deadline that date crosses, so the stored state is 1 rather than 2.
    SaveAs(1, 2, {{1, "OCR识别", "检测成功"}, {0, "跨年发票检测", "不检测"}});
    const auto saved = answer;
    answer = [saved](const ReviewRequest& request) {
        ReviewOutcome outcome = saved(request);
        outcome.result.billingDate = "2020-01-01";
        return outcome;
    };
    View().OnNMDblclkList(RowOf(reviewed));
    EXPECT_EQ(Stored(reviewed, "examine_state"), "1");
    EXPECT_TRUE(Stored(reviewed, "link_info").contains("跨年发票"));
}

TEST_F(ReviewTest, TheSavedRowIsLeftOutAndSelectedAfterPagingInTheDialog)
{
    const int first = AddRow(25, 2, "044001", "999");
    const int second = AddRow(25, 2);
    AddRow(25, 2);
    CViewGetImageScanPro& view = Ready();
    // The user pages from the first row to the second and saves that one.
    answer = [&](const ReviewRequest& request) {
        ReviewOutcome outcome;
        outcome.accepted = true;
        outcome.index = RowOf(second);
        outcome.current = request.records[outcome.index];
        outcome.result = outcome.current;
        InvoiceFieldItem code, number;
        code.CloudName = "invoiceCode";
        code.value = "044001";
        number.CloudName = "invoiceNumber";
        number.value = "777";
        outcome.result.fields = {code, number};
        return outcome;
    };
    // Checked records are filled beforehand to show that saving empties both the list and the map.
    view.m_vecCheckedRecords = view.WorkerState()->pageRecords.Snapshot();
    view.m_mapCheckedRecords[first] = view.m_vecCheckedRecords[0];
    view.OnNMDblclkList(RowOf(first));
    // Leaving out the double-clicked row instead would count the saved one and find two.
    EXPECT_EQ(Stored(second, "examine_state"), "3");
    EXPECT_EQ(view.List()->GetSelectedItem(), RowOf(second));
    EXPECT_TRUE(view.m_vecCheckedRecords.isEmpty());
    EXPECT_TRUE(view.m_mapCheckedRecords.empty());

    // A cancelled dialog still reloads and empties the checks.
    answer = {};
    view.m_vecCheckedRecords = view.WorkerState()->pageRecords.Snapshot();
    view.OnNMDblclkList(RowOf(first));
    EXPECT_TRUE(view.m_vecCheckedRecords.isEmpty());
    // The reload after the cancel still counts all three rows.
    EXPECT_EQ(view.m_nTotalRows, 3);
}

// A verification answer has no upload state: a review saved without a push keeps the row's.
TEST_F(ReviewTest, AReviewWithoutAPushKeepsTheStoredUploadState)
{
    // One state that reads not pushed and one that reads pushed, each expected to survive
    // unchanged.
    for (const char* uploadState : {"2&&&未上传", "0&&&成功"}) {
        SCOPED_TRACE(uploadState);
        const int id = AddRow(1, 1);
        RawDb().Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET uploadstate = '%1' WHERE ID = %2")
                         .arg(QString::fromUtf8(uploadState))
                         .arg(id));
        SaveAs(1, 2);
        const auto verified = answer;
        answer = [verified](const ReviewRequest& request) {
            ReviewOutcome outcome = verified(request);
            // The verification outcome is given an empty upload state, which must not overwrite
            // the stored one.
            outcome.result.uploadState.clear();
            return outcome;
        };
        Ready().OnNMDblclkList(RowOf(id));
        EXPECT_EQ(Stored(id, "examine_state"), "2");
        EXPECT_EQ(Stored(id, "uploadstate"), QString::fromUtf8(uploadState));
    }
}

} // namespace
