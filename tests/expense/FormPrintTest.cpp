/*
 * Tests printing of reimbursement form 412 and its print-selection dialog against the standin
 * service. Each print test fills a ReimbPrintChoice and runs ReimbFormPrinter::PrintJob into a
 * 150-dpi A4 PDF at m_pdf. It then renders that PDF back to images and checks the page count and
 * the inked area of each page. SetUp signs in as the manager, turns voucher printing on and stores
 * a picture and a voucher PDF in the standin, and TearDown waits for off-UI calls before restoring
 * the shared user and settings. The dialog tests drive CDlgReimbursePrint directly and read its
 * Choice after OK.
 */
#include "cloud/StandinTest.h"
#include "manage/ViewerTestSupport.h"

#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "expense/print/CDlgReimbursePrint.h"
#include "expense/print/ReimbFormPrinter.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "standin/StandinRecorder.h"
#include "standin/paths/StandinReimbStore.h"
#include "support/HeldAnswer.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

// Both the printer and the PDF rendering use this resolution, so Millimetres turns rendered pixels
// back into paper size; for example 827 px is 827 × 25.4 / 150 ≈ 140 mm.
constexpr int kDpi = 150;

class FormPrintTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        g_CurUser = SignInAs(kManager);
        // Value 1 makes the dialog offer the voucher box and lets vouchers print, as the voucher
        // test shows; that test sets the other values itself.
        g_SystemSetting.invoiceSetups.returnVoucher = 1;
        PublishSystemSetting();
        // A fresh folder per test matters: the held-request test expects no file at m_pdf until
        // this job writes it.
        m_pdf = qvtest::MakeTempFolder() + "/out.pdf";
        // At 300 dpi this picture measures about 2834 / 300 × 25.4 ≈ 240 mm by 1653 / 300 × 25.4 ≈
        // 140 mm, the box the VAT invoice tests measure on paper.
        qvtest::PutCloudFile(State(), "vat.jpg", qvtest::PictureBytes({2834, 1653}, 300));
        qvtest::PutCloudFile(State(), "voucher.pdf", qvtest::PdfBytes());
        WatchUiThreadTransfers();
    }
    void TearDown() override
    {
        // Waits for off-UI calls first, so none is still running when the shared user and settings
        // are reset and the base class tears down.
        WaitForOffUiCalls();
        g_CurUser = UserInfo();
        g_SystemSetting = SystemSettingInfo();
        PublishSystemSetting();
        StandinTest::TearDown();
    }
    // Gives form 412 count rows in all, so that its PDF has 1 + ceil(count / 10) pages.
    void SetRowCount(int count)
    {
        StandinReimbStore& store = ReimbStore(State());
        // The store's mutex is held while the rows are replaced, so requests served in the
        // meantime never see a half-built list.
        std::lock_guard lock(store.mutex);
        std::vector<Json::Value>& rows = store.forms[412].invoices;
        // The first row is copied before clearing and used as the template for every new row, so
        // the store must already hold at least one row; each copy gets its own reimbId, from 9500
        // upwards.
        const Json::Value first = rows.front();
        rows.clear();
        for (int i = 0; i < count; ++i) {
            Json::Value row = first;
            row["reimbId"] = 9500 + i;
            rows.push_back(row);
        }
    }
    QList<QImage> Print(const ReimbPrintChoice& choice,
                        QPageLayout::Orientation orientation = QPageLayout::Portrait)
    {
        QPrinter printer(QPrinter::HighResolution);
        // The resolution is pinned to kDpi after HighResolution is chosen, so rendered pixels
        // convert with Millimetres; full-page mode puts the origin at the paper's corner, so ink
        // boxes are measured from the paper edge.
        printer.setResolution(kDpi);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdf);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(orientation);
        ReimbBillRecord form;
        // 412 is the form whose rows SetRowCount rewrites in the standin store.
        form.bid = 412;
        // RenderPdf reads the file straight after this call, so the job must have written the
        // whole PDF by the time PrintJob returns.
        ReimbFormPrinter(form, {}, {}).PrintJob(printer, &m_window, choice);
        return qvtest::RenderPdf(m_pdf, kDpi);
    }
    static int Millimetres(int pixels) { return qRound(pixels * 25.4 / kDpi); }

    QString m_pdf;
    QWidget m_window; // waits for the service while the job runs
};

TEST_F(FormPrintTest, TablesComeFirstThenEachRowOnItsSheet)
{
    SetRowCount(12); // a form page and two detail pages
    ReimbPrintChoice choice;
    choice.formTable = true;
    choice.detailTable = true;
    choice.voucher = true;
    InvoiceRecord invoice = qvtest::CloudRecord(1, 4, 1, "vat.jpg");
    invoice.voucherPath = "voucher.pdf";
    choice.items = {invoice, qvtest::CloudRecord(2, 4, 1, "vat.jpg")};
    // With 12 rows the form's PDF has 1 + ceil(12 / 10) = 3 pages, and they come first; the first
    // invoice and its voucher take one sheet each, then the second invoice takes one, so pages[4]
    // is the voucher.
    const QList<QImage> pages = Print(choice);
    ASSERT_EQ(pages.size(), 3 + 3);                       // tables, invoice with its voucher, invoice
    EXPECT_EQ(qvtest::InkBox(pages[4]), pages[4].rect()); // the voucher fills its sheet

    // Only the detail table of a one-page PDF: no page for it.
    SetRowCount(0);
    choice.formTable = false;
    choice.voucher = false;
    choice.items = {qvtest::CloudRecord(2, 4, 1, "vat.jpg")};
    // Zero rows give 1 + ceil(0 / 10) = 1 form page, which holds no detail table, so the only page
    // is the invoice.
    EXPECT_EQ(Print(choice).size(), 1);
    // Nothing of the job is left in the scratch folder.
    EXPECT_EQ(QDir(GetTempWorkDir()).entryList(QDir::Files), QStringList());
}

TEST_F(FormPrintTest, TheWindowRunsWhileTheFormsPdfIsMadeAndFetched)
{
    ReimbPrintChoice choice;
    choice.formTable = true;
    choice.items = {qvtest::CloudRecord(1, 4, 1, "vat.jpg")};
    QList<QImage> pages;
    // The form's PDF is made, then downloaded, then the invoice's picture follows.
    EXPECT_TRUE(qvtest::RunWhileEachHeld(
        Standin(), {"/reimbillManage/creatpdf", "/download/downloadImg", "/download/downloadImg"},
        [&] { pages = Print(choice); },
        [&](const std::string& held) {
            // This is checked while each of the three requests is held, so no sheet may be written
            // before all of them have been answered.
            EXPECT_FALSE(QFile::exists(m_pdf)) << held << ": no sheet before it";
        }));
    // One page for the form's table and one for the invoice picture, which is 140 mm wide as in
    // the portrait VAT test.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_FALSE(qvtest::InkBox(pages[0]).isEmpty()); // the form's table
    EXPECT_NEAR(Millimetres(qvtest::InkBox(pages[1]).width()), 140, 1);
}

TEST_F(FormPrintTest, AVatInvoiceTakesItsFormsBoxTurnedToThePaper)
{
    ReimbPrintChoice choice;
    choice.items = {qvtest::CloudRecord(1, 4, 1, "vat.jpg")};
    // On portrait A4, 210 mm wide, the invoice is drawn 140 mm wide and 240 mm tall, its long side
    // along the paper's, and centred horizontally to within 4 pixels.
    const QList<QImage> portrait = Print(choice);
    ASSERT_EQ(portrait.size(), 1);
    QRect ink = qvtest::InkBox(portrait[0]);
    EXPECT_NEAR(Millimetres(ink.width()), 140, 1);
    EXPECT_NEAR(Millimetres(ink.height()), 240, 1);
    EXPECT_NEAR(ink.center().x(), portrait[0].width() / 2, 4);

    // Landscape turns the paper and the box turns with it: 240 mm wide and 140 mm tall.
    const QList<QImage> landscape = Print(choice, QPageLayout::Landscape);
    ASSERT_EQ(landscape.size(), 1);
    ink = qvtest::InkBox(landscape[0]);
    EXPECT_NEAR(Millimetres(ink.width()), 240, 1);
    EXPECT_NEAR(Millimetres(ink.height()), 140, 1);
}

TEST_F(FormPrintTest, InvoicesWithoutAPictureGetTheirVirtualInvoice)
{
    ReimbPrintChoice choice;
    InvoiceRecord typed = qvtest::CloudRecord(1, 4, 2, "vat.jpg"); // typed in: never downloaded
    InvoiceRecord missing = qvtest::CloudRecord(2, 4, 1, "gone.jpg");
    choice.items = {qvtest::CloudRecord(3, 4, 1, "vat.jpg"), missing, typed};
    // Clearing first leaves only this job's requests in the count below.
    Recorder().Clear();
    const QList<QImage> pages = Print(choice);
    ASSERT_EQ(pages.size(), 3);
    // Only the two records with a picture are fetched: the typed-in one makes no request, and
    // gone.jpg is requested but its download fails.
    EXPECT_EQ(Recorder().Count("/download/downloadImg"), 2u);
    // The failed download shows the virtual form, not the picture of the sheet before.
    for (int page : {1, 2}) {
        const QRect ink = qvtest::InkBox(pages[page]);
        EXPECT_FALSE(ink.isEmpty()) << page;
        // A box that differs from page 0's shows that the page holds the virtual invoice and not
        // the picture drawn on the sheet before it.
        EXPECT_NE(ink, qvtest::InkBox(pages[0])) << page;
    }
}

TEST_F(FormPrintTest, TheSelectionDialogNeedsAChoiceAndSwitchesLists)
{
    InvoiceRecord invoice = qvtest::CloudRecord(1, 4, 1, "vat.jpg");
    invoice.annexid = "2";
    const InvoiceRecord attachment = qvtest::CloudRecord(2, 101, 1, "vat.jpg");
    CDlgReimbursePrint dialog;
    // The second list is shown first, so the list opens with one row.
    dialog.SetPrintLists({invoice, attachment}, {invoice});
    ASSERT_EQ(dialog.List()->GetItemCount(), 1);
    qvtest::MessageBoxRecorder boxes;
    // With no row and no table box checked, OK shows the message and the dialog is not accepted.
    dialog.OnBnClickedOk();
    EXPECT_EQ(boxes.Last(), QStringLiteral("请选择打印内容!"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    dialog.List()->SetCheck(0, true);
    dialog.CheckBox(CDlgReimbursePrint::IDC_ATTACHMENTS)->setChecked(true);
    // Switching refills the list from the first list, and the check made on row 0 of the invoice
    // list does not carry over, so the choice ends up holding only the attachment, id 2.
    dialog.OnBnClickedAttachment();
    ASSERT_EQ(dialog.List()->GetItemCount(), 2);
    EXPECT_EQ(dialog.List()->GetCheck(0), 0); // the new rows start unchecked
    dialog.List()->SetCheck(1, true);
    dialog.OnBnClickedOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.Choice().items.size(), 1);
    EXPECT_EQ(dialog.Choice().items[0].id, 2);
}

TEST_F(FormPrintTest, TheVoucherBoxIsOfferedExactlyWhenVouchersPrint)
{
    InvoiceRecord invoice = qvtest::CloudRecord(1, 4, 1, "vat.jpg");
    invoice.voucherPath = "voucher.pdf";
    ReimbPrintChoice choice;
    choice.voucher = true;
    choice.items = {invoice};
    // SetUp left returnVoucher at 1; each pass overrides it and publishes it before a new dialog
    // reads it. Only 1 shows the voucher box, and the print has the voucher's second page exactly
    // when the box is shown.
    for (const int returnVoucher : {0, 1, 2}) {
        g_SystemSetting.invoiceSetups.returnVoucher = returnVoucher;
        PublishSystemSetting();
        CDlgReimbursePrint dialog;
        const bool offered = !dialog.CheckBox(CDlgReimbursePrint::IDC_VOUCHER)->isHidden();
        const bool printed = Print(choice).size() == 2;
        EXPECT_EQ(offered, returnVoucher == 1) << returnVoucher;
        EXPECT_EQ(printed, offered) << returnVoucher;
    }
}

TEST_F(FormPrintTest, OneMouseClickOnOkPrints)
{
    CDlgReimbursePrint dialog;
    dialog.SetPrintLists({}, {qvtest::CloudRecord(1, 4, 1, "vat.jpg")});
    dialog.show();
    QCoreApplication::processEvents();
    dialog.CheckBox(CDlgReimbursePrint::IDC_FORM_TABLE)->setChecked(true);
    // The button is looked up by its object name, which is the number IDOK_PRINT.
    auto* ok = dialog.findChild<QPushButton*>(QString::number(CDlgReimbursePrint::IDOK_PRINT));
    ASSERT_NE(ok, nullptr);
    const QPoint centre = ok->mapTo(&dialog, ok->rect().center());
    // Checks that no other child covers the button's centre, so a user's click there reaches it;
    // the click below is then sent to the button itself.
    EXPECT_EQ(dialog.childAt(centre), ok) << "nothing covers the button";
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Choice().formTable);
}

TEST_F(FormPrintTest, TheSelectionListOpensAtItsCheckColumn)
{
    CDlgReimbursePrint dialog;
    dialog.SetPrintLists({}, {qvtest::CloudRecord(1, 4, 1, "vat.jpg")});
    dialog.show();
    QCoreApplication::processEvents();
    // The list is wider than its pane: selecting the first row must not scroll the check boxes away.
    EXPECT_GT(dialog.List()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(dialog.List()->horizontalScrollBar()->value(), 0);
    // The first row is current on opening, yet the scroll value stays at 0, which keeps the check
    // column in view.
    EXPECT_EQ(dialog.List()->currentRow(), 0);
}

} // namespace
