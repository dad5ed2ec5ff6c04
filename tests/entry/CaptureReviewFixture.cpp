#include "CaptureReviewFixture.h"

#include "capture/CaptureDialogs.h"
#include "core/Conversions.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "entry/KeyedControl.h"
#include "entry/edit/CDlgBillInputModifyEdit.h"
#include "entry/modify/CDlgBillInputModify.h"
#include "shell/controls/CGdipButton.h"
#include "support/ModalWatcher.h"

#include <QCoreApplication>

using entrytest::Def;
using entrytest::Type;

void CaptureReviewTest::SetUp()
{
    AnnexEditorTest::SetUp();
    // Clearing the time fetcher and the cross-year setting keeps dates local and predictable.
    SetServerTimeFetcher(nullptr);
    SetServiceCrossYear("");
    // The argument names the field that gets 4. The other of checkCode and totalAmount gets 0.
    const auto vat = [](const char* name, int code, const char* fourthRequired) {
        const bool checkCodeRequired = std::string_view(fourthRequired) == "checkCode";
        return Type(name, code,
                    {Def("发票代码", "invoiceCode", 1), Def("发票号码", "invoiceNumber", 2),
                     Def("开票日期", "billingDate", 3), Def("校验码", "checkCode", checkCodeRequired ? 4 : 0),
                     Def("销方名称", "salesName"), Def("合计金额", "totalAmount", checkCodeRequired ? 0 : 4),
                     Def("价税合计", "amountTax")});
    };
    entrytest::UseTypes({vat("增值税专用发票", 1, "totalAmount"), vat("增值税普通发票", 4, "checkCode"),
                         Type("二手车销售统一发票", 15,
                              {Def("发票代码", "invoiceCode", 1), Def("发票号码", "invoiceNumber", 2),
                               Def("开票日期", "billingDate", 3), Def("买方单位", "purchaserName"),
                               Def("车价合计", "amountTax", 4)})});
    // The organisation's custom fields keep 保存并审核 open on a verified invoice.
    g_SystemSetting.invoiceSetups.openMome = 1;
    g_SystemSetting.invoiceSetups.mome = R"({"memo1":""})";
    QString address = QString::fromStdString(Standin().HttpBaseUrl());
    address.chop(1);
    g_SystemSetting.upLoadSetting = {1, address, "0"};
    PublishSystemSetting();
    // Double-clicks open the real modify dialog for review.
    SetReviewDialogRunner(&CDlgBillInputModify::RunForReview);
    view = std::make_unique<CViewGetImageScanPro>(doc.get());
    view->resize(1510, 800);
    // Each read of the tick source adds 1000 to the shared counter: 1000, then 2000, and so on.
    view->SetTickSource([this] { return tick += 1000; });
    view->OnInitialUpdate();
    // Waits for the first reload, so the rows are listed when the test begins.
    Join(view->WorkerState()->reloadWorker);
}

void CaptureReviewTest::TearDown()
{
    // The view uses doc, so it goes before the base fixture frees the document.
    view.reset();
    SetReviewDialogRunner({});
    SetServerTimeFetcher(nullptr);
    AnnexEditorTest::TearDown();
}

void CaptureReviewTest::Join(WorkerSlot& worker)
{
    // Waits up to 60 seconds, processing events so the worker's queued calls can run.
    worker.JoinFor(60000, [] { QCoreApplication::processEvents(); });
}

std::optional<std::pair<int, InvoiceRecord>> CaptureReviewTest::Listed(const QString& number)
{
    InvoiceRecord record;
    // Walks the rows until LockedGetRecord fails and returns the first match.
    for (int row = 0; view->LockedGetRecord(row, record); ++row)
        if (record.invoiceNumber == number)
            return std::pair{row, record};
    return std::nullopt;
}

QMap<QString, QString> CaptureReviewTest::Review(const QString& number, bool save)
{
    const auto listed = Listed(number);
    EXPECT_TRUE(listed.has_value()) << number.toStdString();
    if (!listed)
        return {};
    QMap<QString, QString> shown;
    // The watcher is set before the double-click, because the modal dialog blocks until it closes.
    qvtest::WhenModalShows<CDlgBillInputModify>([&shown, save](CDlgBillInputModify& dialog) {
        for (const KeyedControl& edit : dialog.Editor()->FieldEdits())
            shown.insert(edit.key, edit.Text());
        const int id = save ? CDlgBillInputModify::IDC_BUTTON_SAVE : CDlgBillInputModify::IDC_BUTTON_CANCEL;
        // Buttons are found by an object name that is the control id as a number.
        auto* button = dialog.findChild<CGdipButton*>(QString::number(id));
        EXPECT_TRUE(button->isEnabled()) << id;
        if (button->isEnabled())
            button->click();
        if (dialog.isVisible()) // refused: the row is left as it was
            dialog.reject();
    });
    EXPECT_TRUE(view->OnNMDblclkList(listed->first));
    return shown;
}

QList<Json::Value> CaptureReviewTest::Pushed(const QString& number)
{
    QList<Json::Value> pushes;
    for (const StandinRequest& request : Recorder().All()) {
        if (request.path != "/pushData")
            continue;
        const std::string& body = request.body;
        // The body is form-encoded, and the base64 text runs from after "data=" to "&type=".
        const size_t start = body.find("data=") + 5;
        Json::Value pushed;
        // Bodies that fail to decode or parse are skipped.
        if (!JsonParseString(Base64Decode(body.substr(start, body.find("&type=") - start)), pushed))
            continue;
        // Only the first invoice of each push is matched against the number.
        const Json::Value& invoice = pushed["data"]["invoices"][0];
        if (invoice["info"]["invoiceNumber"].asString() == number.toStdString())
            pushes.append(invoice);
    }
    return pushes;
}
