// The screens that show an invoice's picture keep the file they show, so that a zoom past the
// reduced decode finds it and shows the whole picture's pixels.
#include "PurchaseViewFixture.h"
#include "manage/ViewerTestSupport.h"

#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "entry/modify/CDlgBillInputModify.h"
#include "expense/approval/CDlgExpenseManageInvoiceReject.h"
#include "expense/approval/CViewExpenseManageList.h"
#include "expense/mine/CViewExpenseList.h"
#include "expense/mine/CViewExpenseShowTable.h"
#include "expense/print/CDlgReimbursePrint.h"
#include "expense/workarea/ExpenseSectionPanes.h"
#include "manage/viewer/CCDlgBillManageModify.h"
#include "render/image/CPageBillInputShowImage.h"
#include "render/image/CPageBillManageShowImage.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "support/Sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

constexpr int kWholeWidth = 4000;
const QSize kScan(kWholeWidth, 3000);

// The form invoice list with the tables view whose image page it drives.
struct FormListHost {
    ExpenseSectionPanes panes;
    CViewExpenseShowTable tables{&panes};
    CViewExpenseList list{&panes};
    FormListHost()
    {
        panes.tables = &tables;
        panes.list = &list;
    }
};

// A host opened on the scan: what keeps it alive and the page under test.
struct OpenHost {
    std::shared_ptr<void> host;
    QWidget* page = nullptr;
    ImageViewCore* view = nullptr;
};

template <typename Page> OpenHost Opened(std::shared_ptr<void> host, Page* page)
{
    return {std::move(host), page, page ? &page->View() : nullptr};
}

QStringList ScratchFiles()
{
    return QDir(GetTempWorkDir()).entryList(QDir::Files);
}

QSize HeldSize(ImageViewCore& view)
{
    return QSize(view.Image().GetWidth(), view.Image().GetHeight());
}

// Paints the page at one picture pixel per screen pixel, past any reduced decode, and waits for
// what that asks for.
void ZoomPastTheHeldPixels(QWidget& page, ImageViewCore& view)
{
    view.m_dZoom = 1.0 / view.m_dFitScale;
    QImage canvas(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&canvas, {}, {}, QWidget::DrawChildren);
    WaitForOffUiCalls();
}

class ImagePageHostsTest : public PurchaseViewTest {
protected:
    void SetUp() override
    {
        PurchaseViewTest::SetUp();
        scan = qvtest::MakeTempFolder("scan") + QStringLiteral("/scan.jpg");
        const QByteArray bytes = qvtest::PictureBytes(kScan, 300);
        QFile file(scan);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        voucher = ImageLibraryFolder() + QStringLiteral("scan_凭证.jpg");
        ASSERT_TRUE(QFile::copy(scan, voucher));
        qvtest::PutCloudFile(State(), QStringLiteral("scan.jpg"), bytes);
        qvtest::PutCloudFile(State(), QStringLiteral("other.jpg"), qvtest::PictureBytes({600, 400}, 96));
        qvtest::AddArchiveRow(State(), 12, QStringLiteral("scan.jpg"));
        g_SystemSetting.invoiceSetups.returnVoucher = 1;
        PublishSystemSetting();
    }

    static void Settle()
    {
        WaitForOffUiCalls();
        QCoreApplication::processEvents();
        WaitForOffUiCalls();
    }

    // The form list showing a form of these invoices, its first row selected.
    static std::shared_ptr<FormListHost> ShowForm(const QList<InvoiceRecord>& invoices)
    {
        auto host = std::make_shared<FormListHost>();
        ReimbBillRecord form;
        form.bid = 418;
        form.userName = QStringLiteral("赵会计");
        form.reimbursementState = ReimbBillNotSubmitted;
        form.invoices = invoices;
        host->list.ShowBill(form, invoices);
        host->list.RefreshTimer()->stop(); // no reload of a form the service does not hold
        Settle();
        return host;
    }

    OpenHost FormList()
    {
        auto host = ShowForm({qvtest::CloudRecord(7, 4, 1, QStringLiteral("scan.jpg"))});
        return Opened(host, host->tables.ImagePage());
    }
    OpenHost ApprovalDialog()
    {
        auto host = std::make_shared<CViewExpenseManageList>(nullptr);
        const InvoiceRecord invoice = qvtest::CloudRecord(7, 4, 1, QStringLiteral("scan.jpg"));
        EXPECT_TRUE(host->Review()->SetInvoice(1, 1, invoice, {invoice}));
        Settle();
        return Opened(host, host->Review()->ImagePage());
    }
    OpenHost PrintDialog()
    {
        auto host = std::make_shared<CDlgReimbursePrint>();
        const InvoiceRecord invoice = qvtest::CloudRecord(7, 4, 1, QStringLiteral("scan.jpg"));
        host->SetPrintLists({invoice}, {invoice});
        host->show();
        Settle();
        return Opened(host, host->Preview());
    }
    OpenHost PurchaseInput()
    {
        const int id = AddInvoice(QStringLiteral("10000001"), 5);
        Edit(id, [](Json::Value& row) { row["imgPath"] = "scan.jpg"; });
        Open();
        std::shared_ptr<void> host(std::move(view));
        auto* purchase = static_cast<CViewBillInputPurchase*>(host.get());
        return Opened(host, purchase->OriginalPage());
    }
    // The details viewer on a record whose picture, voucher and attachment are the scan.
    OpenHost DetailsViewer(const char* tab)
    {
        auto host = std::make_shared<CCDlgBillManageModify>();
        host->m_record = qvtest::CloudRecord(5, 1, 1, QStringLiteral("scan.jpg"));
        host->m_record.voucherPath = QStringLiteral("scan.jpg");
        host->m_record.annexid = QStringLiteral("12");
        host->m_vecRecords = {host->m_record};
        host->show();
        Settle();
        if (!tab)
            return Opened(host, host->ImagePage());
        return Opened(host, host->MappedPage(QString::fromUtf8(tab)));
    }
    // The capture modify dialog on a record of the cloud whose files are the local scan; its voucher
    // is a copy the program wrote into the image library.
    OpenHost ModifyDialog(const char* tab)
    {
        InvoiceRecord record = qvtest::CloudRecord(5, 1, 1, scan);
        record.voucherPath = voucher;
        record.annexid = QStringLiteral("12");
        const InvoiceRecord attachment = qvtest::CloudRecord(12, 101, 1, scan);
        auto host = std::make_shared<CDlgBillInputModify>(doc, nullptr);
        host->m_CurRecord = record;
        host->m_vecRecords = {record, attachment};
        host->m_nOpenMode = 1;
        host->OnInitDialog();
        Settle();
        if (!tab)
            return Opened(host, host->OriginalPage());
        return Opened(host, host->TabPage(QString::fromUtf8(tab)));
    }

    QString scan;
    QString voucher;
};

} // namespace

TEST_F(ImagePageHostsTest, EveryHostShowsTheWholePictureOnceZoomedPastItsReducedDecode)
{
    const struct {
        const char* host;
        std::function<OpenHost()> open;
    } hosts[] = {
        {"form list", [this] { return FormList(); }},
        {"approval dialog", [this] { return ApprovalDialog(); }},
        {"print selection dialog", [this] { return PrintDialog(); }},
        {"purchase input", [this] { return PurchaseInput(); }},
        {"details viewer", [this] { return DetailsViewer(nullptr); }},
        {"details viewer voucher", [this] { return DetailsViewer("查验凭证"); }},
        {"details viewer attachment", [this] { return DetailsViewer("附件1"); }},
        {"modify dialog", [this] { return ModifyDialog(nullptr); }},
        {"modify dialog voucher", [this] { return ModifyDialog("查验凭证"); }},
        {"modify dialog attachment", [this] { return ModifyDialog("附件1"); }},
    };
    for (const auto& h : hosts) {
        SCOPED_TRACE(h.host);
        const QStringList before = ScratchFiles();
        OpenHost opened = h.open();
        const bool shown = opened.page && opened.view->HasImage();
        EXPECT_TRUE(shown) << "the picture shows";
        if (shown) {
            ASSERT_LT(HeldSize(*opened.view).width(), kWholeWidth) << "the first decode is the reduced one";
            ZoomPastTheHeldPixels(*opened.page, *opened.view);
            EXPECT_EQ(HeldSize(*opened.view).width(), kWholeWidth);
        }

        opened = {};
        Settle();
        EXPECT_EQ(ScratchFiles(), before) << "a download outlived its host";
    }
}

TEST_F(ImagePageHostsTest, TheFormListKeepsTheShownCopyUntilItsPageMovesOn)
{
    const InvoiceRecord scanned = qvtest::CloudRecord(7, 4, 1, QStringLiteral("scan.jpg"));
    const InvoiceRecord other = qvtest::CloudRecord(8, 4, 1, QStringLiteral("other.jpg"));
    auto host = ShowForm({scanned, other});
    const QStringList first = ScratchFiles();
    ASSERT_EQ(first.size(), 1);
    const int shownWidth = host->tables.ImagePage()->View().m_sizeImage.width();

    // Another row: its picture replaces the first, whose copy goes.
    host->list.List()->setCurrentCell(host->list.List()->currentRow() == 0 ? 1 : 0, 1);
    Settle();
    const QStringList second = ScratchFiles();
    ASSERT_EQ(second.size(), 1);
    EXPECT_NE(second, first);
    EXPECT_NE(host->tables.ImagePage()->View().m_sizeImage.width(), shownWidth);

    // A form without invoices clears the page and removes what it showed.
    ReimbBillRecord empty = host->list.Form();
    empty.invoices.clear();
    host->list.ShowBill(empty, {});
    Settle();
    EXPECT_FALSE(host->tables.ImagePage()->IsImageLoaded());
    EXPECT_EQ(ScratchFiles(), QStringList());

    // The view's end removes the copy it shows.
    host = ShowForm({scanned});
    EXPECT_EQ(ScratchFiles().size(), 1);
    host.reset();
    EXPECT_EQ(ScratchFiles(), QStringList());
}
