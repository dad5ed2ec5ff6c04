/*
 * Sets up each capture view test with global settings holding a fixed type table and six columns,
 * a view built on first use, and helpers that drive the import and scan roads, wait for the list
 * workers and read the list back. Resets registered at load time clear the push-answer write, the
 * busy-store write and the first import report before each test. Settings are published before
 * Store() is first called, and the destructor drops the view before the clock fetcher is cleared.
 */
#include "CaptureViewFixture.h"

#include "capture/BusyStoreWrite.h"
#include "capture/PushAnswerWrite.h"
#include "cloud/CHttpsCommon.h"
#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "shell/controls/CListCtrlCl.h"
#include "support/TestResets.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>

namespace {

// A push answer's write keeps its bound, hook and shown failure box for the whole run.
const bool g_pushAnswerResets = qvtest::ResetBeforeEachTest([] { PushAnswerWrite::ResetForTest(); });
const bool g_busyStoreResets = qvtest::ResetBeforeEachTest([] { BusyStoreWrite::ResetForTest(); });
// Every test starts as the program does: its first import report leaves the list as it is.
const bool g_firstReportResets =
    qvtest::ResetBeforeEachTest([] { CViewGetImageScanPro::SetFirstImportReport(true); });

// Each column is made both shown and visible through the bit 0b10 and strVisible "01". OrderIndex
// is "000" followed by the position in three digits, so position 2 gives "000002", the form the
// header move test expects.
TitleFieldInfo Column(const char* key, const char* caption, int position)
{
    TitleFieldInfo column;
    column.FieldNameEN = QString::fromLatin1(key);
    column.FieldNameCN = QString::fromUtf8(caption);
    column.bShow = 0b10;
    column.bVisible = 0b10;
    column.strVisible = "01";
    column.OrderIndex = QStringLiteral("000%1").arg(position, 3, 10, QLatin1Char('0'));
    return column;
}

} // namespace

CaptureViewTest::CaptureViewTest()
{
    // Starting from default settings stops anything from an earlier test from carrying over in the
    // global.
    g_SystemSetting = SystemSettingInfo{};
    g_SystemSetting.vecInvoiceType = {
        {"增值税专用发票", 1, {}}, {"增值税普通发票", 4, {}}, {"出租车发票", 25, {}}};
    g_SystemSetting.vecTitleField = {Column("index", "序号", 2), Column("examineState", "审核状态", 3),
                                     Column("invoiceCode", "发票代码", 4),
                                     Column("amountTax", "价税合计", 5)};
    g_SystemSetting.vecCustomTitleField = {Column("memo1", "备注一", 6), Column("memo2", "备注二", 7)};
    g_SystemSetting.invoiceSetups.openMome = 1;
    g_SystemSetting.invoiceSetups.mome = R"({"memo1":"","memo2":""})";
    // Recognised cut-outs and vouchers go to the library of the test's own folder.
    g_SystemSetting.scanSetting.ImagePath = GetImageDataDir();
    PublishSystemSetting();
    // A null fetcher keeps the computer's clock as the server time until TakeTimeFromService is
    // called.
    SetServerTimeFetcher(nullptr);
    Store();
}

CaptureViewTest::~CaptureViewTest()
{
    // Clearing the hook stops a later test's file dialog from returning this test's files.
    SetFileDialogHook({});
    view.reset();
    SetServerTimeFetcher(nullptr);
}

void CaptureViewTest::TakeTimeFromService()
{
    SetServerTimeFetcher([](QString& timeText, qint64& clockMark) {
        return CHttpsCommon::GetServerTime(timeText, clockMark);
    });
}

CViewGetImageScanPro& CaptureViewTest::View()
{
    // The view is built once per test, on the first call. Each tick read adds 1000, so consecutive
    // clicks never fall within the view's 200 ms click window.
    if (!view) {
        view = std::make_unique<CViewGetImageScanPro>(&doc);
        view->resize(1510, 800);
        view->SetTickSource([this] { return m_tick += 1000; });
        view->OnInitialUpdate();
    }
    return *view;
}

void CaptureViewTest::ImportFiles(const QStringList& chosen, CViewGetImageScanPro* target)
{
    CViewGetImageScanPro& importing = target ? *target : View();
    SetFileDialogHook([chosen](QFileDialog&) { return chosen; });
    importing.SetInputMode(ICaptureSection::kInputFileImport);
    importing.AddInvoiceInfo();
    // Waits up to 20000 for the import worker while pumping events, then delivers what it posted,
    // so the list holds the new rows on return.
    importing.WorkerState()->importWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
    QCoreApplication::sendPostedEvents();
}

void CaptureViewTest::ScanPages()
{
    View().SetInputMode(ICaptureSection::kInputScanner);
    View().AddInvoiceInfo();
}

void CaptureViewTest::JoinListWorkers()
{
    const auto serve = [] { QCoreApplication::processEvents(); };
    // The report worker is joined before the reload worker, because the reload the report starts
    // must exist before it can be joined.
    View().WorkerState()->reportWorker.JoinFor(20000, serve);
    View().WorkerState()->reloadWorker.JoinFor(20000, serve);
    QCoreApplication::processEvents(); // what they posted to the list
}

QList<int> CaptureViewTest::AddRows(int n, const QString& createTime)
{
    QList<int> ids;
    for (int i = 0; i < n; ++i) {
        InvoiceRecord record;
        record.examineState = 2;
        record.invoiceType = 1;
        record.invoiceCode = QStringLiteral("0440%1").arg(i);
        // An empty createTime falls back to FormatServerTime(8). Every row has state 2, type 1 and
        // amount 10.00, and a nonzero insert result fails the test, though the id is still
        // appended.
        record.createTime = createTime.isEmpty() ? FormatServerTime(8) : createTime;
        record.imgPath = QStringLiteral("/lib/%1.jpg").arg(i);
        record.amountTax = record.totalAmount = QStringLiteral("10.00");
        int id = 0;
        EXPECT_EQ(Store().InsertPendingInvoice(id, record), 0);
        ids.append(id);
    }
    return ids;
}

int CaptureViewTest::ColumnOf(const QString& caption)
{
    CListCtrlCl* list = View().List();
    // Columns are matched by the caption the view reports, so a hidden column, which is absent
    // from the list, gives -1.
    for (int column = 0; column < list->GetColumnCount(); ++column)
        if (View().ColumnCaption(column) == caption)
            return column;
    return -1;
}

QString CaptureViewTest::PageLabel()
{
    return static_cast<QLabel*>(View().Control(CaptureIds::PageLabel))->text();
}

ReviewOutcome capturetest::StoredReview(QWidget* dialog, const ReviewRequest& request, ReviewOutcome outcome)
{
    // A failing save turns an accepted outcome into a rejected one. A rejected outcome comes back
    // without any save.
    if (outcome.accepted)
        outcome.accepted = request.save(dialog, outcome.result, outcome.current);
    return outcome;
}
