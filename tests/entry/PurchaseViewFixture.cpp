#include "PurchaseViewFixture.h"
#include "support/Sandbox.h"

#include "cloud/requests/CInputRequests.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "standin/paths/StandinInvoiceStore.h"

#include <QCoreApplication>
#include <QImage>
#include <atomic>
#include <thread>

namespace {

TitleFieldInfo Column(const char* key, const char* name, int position, int category = 0,
                      const char* categoryName = "")
{
    TitleFieldInfo column;
    column.FieldNameEN = QString::fromLatin1(key);
    column.FieldNameCN = QString::fromUtf8(name);
    column.CategoryID = category;
    column.CategoryCN = QString::fromUtf8(categoryName);
    column.bShow = 0xF;
    column.bVisible = 0xF;
    column.strVisible = QStringLiteral("1111");
    // The position padded to three digits, repeated four times: 7 gives "007007007007".
    column.OrderIndex = QStringLiteral("%1").arg(position, 3, 10, QLatin1Char('0')).repeated(4);
    return column;
}

// Store filter that accepts each stored invoice.
bool Everything(const Json::Value&)
{
    return true;
}

} // namespace

void PurchaseViewTest::SetUp()
{
    EntryTest::SetUp();
    const QString folder = qvtest::MakeTempFolder("program");
    QImage failed(40, 30, QImage::Format_RGB32);
    failed.fill(Qt::red);
    // The red image is saved under the name DownLoadFailed.jpg in the program folder that the
    // guard below makes current.
    failed.save(folder + "/DownLoadFailed.jpg");
    programDir = std::make_unique<qvtest::ProgramDirGuard>(folder);
    library = qvtest::MakeTempFolder("library");
    // Images the jobs keep land in this per-test library, which the job tests count.
    g_SystemSetting.scanSetting.ImagePath = library;
    CompanyInfo company;
    company.setId = 11;
    g_SystemSetting.vecCompany = {company};
    g_SystemSetting.vecTitleField = {
        Column("index", "序号", 1),
        Column("invoiceCode", "发票代码", 2),
        Column("invoiceNumber", "发票号码", 3),
        Column("examineState", "审核状态", 4),
        Column("totalAmount", "金额", 5),
        Column("invoiceType", "发票类型", 6, 1, "发票信息"),
        Column("collectionType", "录入方式", 7, 1, "发票信息"),
    };
    // Images are not kept by default, so a page the service refused leaves no file behind in the
    // scanner test.
    g_SystemSetting.IsSaveImage = 0;
    PublishSystemSetting();
    // Invoices of past years pass: the organisation has its cross-year check off.
    SetServiceCrossYear("");
}

void PurchaseViewTest::TearDown()
{
    // Pending off-UI calls finish before the view is destroyed, so none of them reaches a view
    // that is gone.
    WaitForOffUiCalls();
    view.reset();
    SetFileDialogHook({});
    CViewBillInputPurchase::SetDialogRunners({}, {}, {});
    programDir.reset();
    g_SystemSetting.vecCompany.clear();
    g_SystemSetting.vecTitleField.clear();
    // Publishes the cleared settings so the next test starts without this fixture's company and
    // columns.
    PublishSystemSetting();
    EntryTest::TearDown();
}

void PurchaseViewTest::Open()
{
    // Built on the fixture's document. Settle below lets the first page load finish before the
    // test goes on.
    view = std::make_unique<CViewBillInputPurchase>(&doc);
    view->resize(1200, 800);
    view->show();
    view->OnInitialUpdate();
    Settle();
}

void PurchaseViewTest::OpenPaged(int count, int perPage)
{
    // FillPool asserts a non-empty store, so one invoice is added first.
    AddInvoice("10000001");
    FillPool(count);
    Open();
    view->m_nPerPage = perPage;
    // Loads page 1 again with the new page size.
    view->ReloadFirstPage();
}

void PurchaseViewTest::Settle()
{
    // Pumps events while any job of the view runs, so calls its workers post to this thread get
    // served. The null check lets Settle run after the view is reset.
    while (view && view->JobsRunning() > 0)
        QCoreApplication::processEvents();
    // One more pass delivers what the last job posted as it ended.
    QCoreApplication::processEvents();
    WaitForOffUiCalls(); // the pictures they showed decode off the UI thread
}

void PurchaseViewTest::RunJob(const CaptureThreadContext& context)
{
    std::atomic<bool> done{false};
    // The job runs on its own thread while this thread serves the event loop; a job waiting on a
    // call to the window's thread would otherwise never finish.
    std::thread worker([&] {
        view->InputJobThread(context, g_CurUser.uid);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents();
    // Joined only after done is set, then one more pass delivers the last posts.
    worker.join();
    QCoreApplication::processEvents();
}

int PurchaseViewTest::AddInvoice(const QString& number, int collectionType, int invoiceType)
{
    InvoiceElementInfo element;
    element.invoiceCode = QStringLiteral("044031900111");
    element.invoiceNumber = number;
    element.billingDate = QStringLiteral("2025-01-01");
    element.amount = QStringLiteral("100.00");
    element.checkCode = QStringLiteral("567890");
    // Adds the invoice through the same verification request the view sends, and expects it to
    // return 0.
    EXPECT_EQ(qvtest::FromTestThread([=] {
                  QString message;
                  return CInputRequests::VerInvoicePur(collectionType, g_CurUser.uid, 0, invoiceType, element,
                                                       message);
              }),
              0);
    const auto all = State().Extension<StandinInvoiceStore>().PurchaseInvoices(Everything);
    // Returns the purId of the last stored invoice, taken to be the one just added, or 0 when the
    // store is empty.
    return all.empty() ? 0 : all.back()["purId"].asInt();
}

void PurchaseViewTest::FillPool(int count)
{
    StandinInvoiceStore& store = State().Extension<StandinInvoiceStore>();
    const auto all = store.PurchaseInvoices(Everything);
    // On an empty store the assertion ends this helper before the loop starts.
    ASSERT_FALSE(all.empty());
    // Copies from the current size up to count. With 1 stored and a count of 25, the loop makes 24
    // copies, numbered 20000001 to 20000024.
    for (size_t n = all.size(); n < static_cast<size_t>(count); ++n) {
        Json::Value copy = all.front();
        copy["purId"] = store.NextId();
        copy["invoiceNumber"] = std::to_string(20000000 + n);
        store.Add(copy);
    }
}

void PurchaseViewTest::Edit(int id, const std::function<void(Json::Value&)>& change)
{
    // Fails the test when the store reports that nothing was updated.
    ASSERT_TRUE(State().Extension<StandinInvoiceStore>().Update(id, Everything, change));
}

std::vector<StandinRequest> PurchaseViewTest::Requests(const std::string& path) const
{
    std::vector<StandinRequest> found;
    // Recorder() is not const, hence the cast. Matches come back in recorded order.
    for (const StandinRequest& request : const_cast<PurchaseViewTest*>(this)->Recorder().All())
        if (request.path == path)
            found.push_back(request);
    return found;
}

QStringList PurchaseViewTest::RowTexts(int row) const
{
    QStringList texts;
    // Starts at column 2, so texts[0] is the list's column 2; in these tests that column holds the
    // row index.
    for (int column = 2; column < view->List()->GetColumnCount(); ++column)
        texts << view->List()->GetItemText(row, column);
    return texts;
}
