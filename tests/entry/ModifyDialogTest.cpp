#include "AnnexEditorFixture.h"
#include "QvTreePaths.h"
#include "render/HeldPictureDecodes.h"
#include "support/ModalWatcher.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/ForcedLogout.h"
#include "cloud/ScratchFile.h"
#include "cloud/requests/CRecognitionRequests.h"
#include "cloud/requests/CVerificationRequests.h"
#include "core/Folders.h"
#include "core/ProgramDir.h"
#include "core/config/SystemSettingInfo.h"
#include "entry/edit/CDlgBillInputModifyEdit.h"
#include "entry/modify/CDlgBillInputModify.h"
#include "render/image/CPageBillInputShowImage.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CImageButton.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "support/HeldAnswer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using entrytest::Def;
using entrytest::Names;
using entrytest::Type;

namespace {

// Converts both texts from UTF-8 so the Chinese check names compare equal to what the dialog
// shows; msg defaults to empty, which leaves no reason text.
InvoiceCheckResult Check(int code, const char* name, const char* msg = "")
{
    return {code, QString::fromUtf8(name), QString::fromUtf8(msg)};
}

// vid is always id + 100, so Record(1, 1) has vid 101. Angle(101), the AddRow vids and the
// m_ResultRecord.vid checks rely on this pairing; state defaults to 2.
InvoiceRecord Record(int id, int type, int state = 2)
{
    InvoiceRecord record;
    record.id = id;
    record.vid = id + 100;
    record.invoiceType = type;
    record.examineState = state;
    record.collectionType = 1;
    return record;
}

class ModifyDialogTest : public AnnexEditorTest {
protected:
    void SetUp() override
    {
        AnnexEditorTest::SetUp();
        // These are the only types the editor knows in most tests: 1, 15, 21, 20 and 101. Type 15
        // has amountTax where type 1 has totalAmount, type 21 has no amount at all, and a record
        // of any other type, such as 777, falls outside the table.
        entrytest::UseTypes({Type("增值税专用发票", 1,
                                  {Def("发票代码", "invoiceCode", 1), Def("发票号码", "invoiceNumber", 2),
                                   Def("开票日期", "billingDate", 3), Def("合计金额", "totalAmount", 4),
                                   Def("校验码", "checkCode")}),
                             Type("增值税电子普通发票(通行费)", 15,
                                  {Def("发票代码", "invoiceCode", 1), Def("发票号码", "invoiceNumber", 2),
                                   Def("开票日期", "billingDate", 3), Def("价税合计", "amountTax", 4)}),
                             Type("区块链发票", 21,
                                  {Def("发票代码", "invoiceCode", 1), Def("发票号码", "invoiceNumber", 2),
                                   Def("开票日期", "billingDate", 3)}),
                             Type("火车票", 20, {Def("乘车人", "name", 1), Def("票面金额", "amountTax", 2)}),
                             Type("附件", 101, {Def("文件名", "origFileName")})});
        // Cleared here so OpeningSetsPagingTabsAndSizes can observe that opening the dialog sets
        // it to 1.
        g_SystemSetting.invoiceSetups.returnVoucher = 0;
        // Publishes the types and settings above; it must run before any OpenModify, which reads
        // them when the dialog initialises.
        PublishSystemSetting();
    }
    void TearDown() override
    {
        // The dialog was built on the base fixture's doc and mainWindow, so it is destroyed before
        // the base tears them down.
        modify.reset();
        // OpeningSetsPagingTabsAndSizes sets this global to 1.5; reset so later tests lay out at
        // scale 1.
        g_dDpiScale = 1.0;
        AnnexEditorTest::TearDown();
    }
    // Opens current within list (ids), as the capture list does.
    CDlgBillInputModify& OpenModify(const InvoiceRecord& current, QList<InvoiceRecord> list = {},
                                    bool local = true)
    {
        // Each call replaces the previous dialog, and the unique_ptr destroys the old one, so a
        // test may reopen freely.
        modify = std::make_unique<CDlgBillInputModify>(*doc, &mainWindow);
        modify->m_CurRecord = current;
        // An empty list means the record alone; then both paging buttons are disabled, as
        // OpeningSetsPagingTabsAndSizes checks.
        modify->m_vecRecords = list.isEmpty() ? QList<InvoiceRecord>{current} : list;
        modify->m_nOpenMode = 1;
        // Without this filter the tests treat the dialog as showing a record of the cloud. Such a
        // dialog offers 添加附件 for an attachment type, stores no turns and resolves attachments from
        // its own list.
        if (local)
            modify->SetQueryFilter(QStringList(16, QString()), 1);
        // Called directly rather than through exec, so the dialog is not shown; tests that need
        // layout or key delivery call show() themselves.
        modify->OnInitDialog();
        return *modify;
    }
    // Buttons are found by an objectName equal to their numeric control id.
    CGdipButton* Button(int id) { return modify->findChild<CGdipButton*>(QString::number(id)); }
    // Both the Qt enabled state and the button's own m_bDisabled flag must allow a click.
    bool Enabled(int id) { return Button(id)->isEnabled() && !Button(id)->m_bDisabled; }
    // Types text into the field whose key is given; the editor builds these fields from the
    // record's type, not from record.fields.
    void Enter(const char* key, const QString& text)
    {
        QWidget* control = FindKeyedControl(modify->Editor()->FieldEdits(), key);
        // Date fields take the text parsed as yyyy-MM-dd, for example "2024-01-02", instead of
        // text input.
        if (auto* date = qobject_cast<CDateTimeCtrlEX*>(control))
            return date->SetTime(QDate::fromString(text, "yyyy-MM-dd"));
        auto* edit = qobject_cast<QLineEdit*>(control);
        // ASSERT inside a void helper ends only this call, not the test; the key is printed to
        // show which field was missing.
        ASSERT_NE(edit, nullptr) << key;
        edit->setText(text);
    }
    // Looks the row up by vid, not by ID; this is why AddRow is given vids 101 and 102.
    int Angle(int vid)
    {
        return raw->Value(QStringLiteral("SELECT angle FROM T_InvoiceBaseInfo WHERE vid = %1").arg(vid))
            .toInt();
    }

    // What recognise() stores while the service holds every voucher past the receive limit: the
    // row keeps the service's name for its voucher.
    template <typename Recognise> InvoiceRecord StoredWithVoucherGivenUp(Recognise recognise)
    {
        // The middle limit drops from 15 to 1 only for the recognise call, and the voucher
        // download is held, so the download is given up.
        SetCloudTransferLimits({15000, 1, 30});
        Standin().Faults().Hold("/major/downloadVoucher");
        // recognise runs through FromTestThread, and its result is returned here.
        InvoiceRecord record = qvtest::FromTestThread(recognise);
        // Release must report a held request, which shows the voucher download was in fact
        // attempted and held.
        EXPECT_TRUE(Standin().Faults().Release("/major/downloadVoucher"));
        // The original limits are restored before any dialog is opened, so later fetches run under
        // the normal limits.
        SetCloudTransferLimits({15000, 15, 30});
        // A given-up voucher keeps the service's name, starting with "invoiceimg", rather than a
        // path in the library.
        EXPECT_TRUE(record.voucherPath.startsWith("invoiceimg")) << record.voucherPath.toStdString();
        int id = 0;
        // The row must be stored so the dialog and StoredVoucher can find it; the generated ID is
        // written back into the record.
        EXPECT_EQ(doc->m_dbManage.InsertInvoiceBaseInfo(record, &id), 0);
        record.id = id;
        return record;
    }
    InvoiceRecord RecognisedImage(const QString& image)
    {
        return StoredWithVoucherGivenUp([image] {
            QList<InvoiceRecord> records;
            QString message;
            EXPECT_EQ(CRecognitionRequests::AddInvoiceImagePur_Pro(message, g_CurUser.uid, image,
                                                                   QFileInfo(image).fileName(), 1, records),
                      0);
            // value(0) yields a default record if recognition returned nothing; the voucherPath
            // check above then fails.
            return records.value(0);
        });
    }
    InvoiceRecord VerifiedExcelRow()
    {
        return StoredWithVoucherGivenUp([] {
            // A typed row as from an Excel import; the voucher test expects the stored record's
            // collectionType to be 3.
            InvoiceElementInfo row;
            row.invoiceCode = "044001900111";
            row.invoiceNumber = "12345678";
            row.billingDate = "2024-01-02";
            row.amount = "100.00";
            row.invoiceType = 1;
            InvoiceRecord record;
            QString message;
            EXPECT_EQ(CVerificationRequests::AddInvoiceElementPur_Pro(3, record, 0, g_CurUser.uid, message, 0,
                                                                      0, row),
                      0);
            return record;
        });
    }
    QString StoredVoucher(int id)
    {
        // Unlike Angle, this looks the row up by ID.
        return raw->Value(QStringLiteral("SELECT voucher_path FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id))
            .toString();
    }

    // Holds the current test's dialog; replaced by each OpenModify and released in TearDown.
    std::unique_ptr<CDlgBillInputModify> modify;
};

} // namespace

// Save must be enabled by the same rule whether a record is opened directly or reached by Next
// from the record before it.
TEST_F(ModifyDialogTest, TheEditableRuleIsTheSameWhenOpenedAndWhenPagedTo)
{
    // A check with code 2 leaves the record editable, while the same check name with code 1 on a
    // state-2 record does not.
    InvoiceRecord checked = Record(1, 1);
    checked.linkInfo = {Check(2, "自动查验")};
    InvoiceRecord ocr = Record(2, 1);
    ocr.linkInfo = {Check(2, "OCR识别")};
    InvoiceRecord passed = Record(3, 1);
    passed.linkInfo = {Check(1, "自动查验")};
    const struct {
        InvoiceRecord record;
        bool editable;
    } cases[] = {{checked, true},         {ocr, true},
                 {passed, false},         {Record(4, 21), true},
                 {Record(5, 20), true},   {Record(6, 1, 3), true},
                 {Record(7, 1, 7), true}, {Record(8, 1, 1), false}};
    QList<InvoiceRecord> list;
    for (const auto& c : cases)
        list.append(c.record);
    for (int i = 0; i < list.size(); ++i) {
        // Each record is opened fresh within the whole list, so list[i] is compared both as opened
        // and, one step earlier, as paged to.
        OpenModify(list[i], list);
        EXPECT_EQ(Enabled(CDlgBillInputModify::IDC_BUTTON_SAVE),
                  cases[i].editable || list[i].invoiceType == 21)
            << "opened " << i;
        if (i + 1 < list.size()) {
            // Next from record i lands on i + 1; its Save state must match the fresh opening of i
            // + 1 in the next pass.
            modify->OnBnClickedNext();
            EXPECT_EQ(Enabled(CDlgBillInputModify::IDC_BUTTON_SAVE),
                      cases[i + 1].editable || list[i + 1].invoiceType == 21)
                << "paged to " << i + 1;
        }
    }
    // With openMome set to 1, even the record that was not editable above opens with Save enabled.
    g_SystemSetting.invoiceSetups.openMome = 1;
    OpenModify(passed);
    EXPECT_TRUE(Enabled(CDlgBillInputModify::IDC_BUTTON_SAVE));
}

TEST_F(ModifyDialogTest, OpeningSetsPagingTabsAndSizes)
{
    // Sizes are checked at scale 1.5, so the Save button's 120x37 is the scaled size.
    g_dDpiScale = 1.5;
    const QList<InvoiceRecord> list{Record(1, 1), Record(2, 1), Record(3, 1)};
    OpenModify(list[0], list);
    // The first of three records: Previous is disabled and Next is enabled.
    EXPECT_FALSE(Enabled(CDlgBillInputModify::IDC_BUTTON_PREVIOUS));
    EXPECT_TRUE(Enabled(CDlgBillInputModify::IDC_BUTTON_NEXT));
    EXPECT_EQ(Button(CDlgBillInputModify::IDC_BUTTON_SAVE)->size(), QSize(120, 37));
    // No image: the virtual image, without the image tools.
    QString tab;
    modify->GetCurrentTabText(tab);
    // A record with no imgPath opens on the virtual image, and the zoom tool stays disabled.
    EXPECT_EQ(tab, "虚拟图片");
    EXPECT_FALSE(Enabled(CDlgBillInputModify::IDC_BUTTON_ZOOM_IN));
    // Opening the dialog has set returnVoucher, which SetUp cleared to 0.
    EXPECT_EQ(g_SystemSetting.invoiceSetups.returnVoucher, 1);

    // The last record of the list: Previous is enabled and Next is disabled.
    OpenModify(list[2], list);
    EXPECT_TRUE(Enabled(CDlgBillInputModify::IDC_BUTTON_PREVIOUS));
    EXPECT_FALSE(Enabled(CDlgBillInputModify::IDC_BUTTON_NEXT));
    // A one-record list leaves both paging buttons disabled.
    OpenModify(list[1], {list[1]});
    EXPECT_FALSE(Enabled(CDlgBillInputModify::IDC_BUTTON_PREVIOUS));
    EXPECT_FALSE(Enabled(CDlgBillInputModify::IDC_BUTTON_NEXT));
}

TEST_F(ModifyDialogTest, ImageTabsShowPdfPagesVoucherAndAttachments)
{
    // The PDFs must lie in a day folder under the library for their pages and voucher to be
    // rendered.
    const QString day = library + "/2024-05-06/";
    entrytest::MakePdf(day + "X.pdf", 3);
    entrytest::MakePdf(day + "V.pdf", 2);
    // Local attachment rows 12 and 15 of type 101; the annexid "12,15" below names them, giving
    // the tabs 附件1 and 附件2.
    AddRow(12, 101, "1");
    AddRow(15, 101, "1");
    InvoiceRecord x = Record(1, 1);
    x.imgPath = day + "X.pdf";
    x.voucherPath = day + "V.pdf";
    x.annexid = "12,15";
    // The state field's value drives the original page's stamp: "2" gives m_nStampKind 4 here and
    // "3" gives 1 after Next.
    x.fields = {Def("状态", "state")};
    x.fields[0].value = "2";
    InvoiceRecord y = Record(2, 1);
    y.fields = {Def("状态", "state")};
    y.fields[0].value = "3";
    OpenModify(x, {x, y});
    // A 3-page PDF is listed as the first page X.png and the further pages X_副0.png and X_副1.png.
    EXPECT_EQ(Names(modify->OriginalPages()), (QStringList{"X.png", "X_副0.png", "X_副1.png"}));
    EXPECT_EQ(modify->OriginalPage()->m_nStampKind, 4);
    EXPECT_EQ(modify->TabTexts(),
              (QStringList{"原始图片", "虚拟图片", "查验凭证", "附件1", "附件2", "添加附件"}));
    // The 2-page voucher PDF shows as V1.jpg and V2.jpg on the 查验凭证 tab.
    EXPECT_EQ(Names(modify->TabPageFiles("查验凭证")), (QStringList{"V1.jpg", "V2.jpg"}));

    modify->OnBnClickedNext();
    EXPECT_EQ(modify->OriginalPage()->m_nStampKind, 1);
    // y has no image, voucher or attachments, so only the two picture tabs and 添加附件 remain.
    EXPECT_EQ(modify->TabTexts(), (QStringList{"原始图片", "虚拟图片", "添加附件"}));
    modify->OnBnClickedPrevious();
    // Paging back rebuilds the tabs; the first page is then listed as X.jpg and the voucher as the
    // single V.jpg.
    EXPECT_EQ(Names(modify->OriginalPages()), (QStringList{"X.jpg", "X_副0.png", "X_副1.png"}));
    EXPECT_EQ(Names(modify->TabPageFiles("查验凭证")), QStringList{"V.jpg"});

    // An attachment row gets no 添加附件; a record of the cloud does.
    OpenModify(Record(12, 101));
    EXPECT_EQ(modify->TabTexts(), (QStringList{"原始图片", "虚拟图片"}));
    // The same attachment-less record, opened as a record of the cloud, does get 添加附件.
    OpenModify(Record(3, 1), {}, false);
    EXPECT_EQ(modify->TabTexts(), (QStringList{"原始图片", "虚拟图片", "添加附件"}));
}

// A form's invoice opened in mode 2 binds its attachments on the service under the form id, not in
// the local rows.
TEST_F(ModifyDialogTest, AFormsInvoiceBindsItsAttachmentsOnTheServiceWithTheFormId)
{
    // Local rows with the same ids 1 and 12; Links must stay empty on both, showing the binding
    // was not written locally.
    AddRow(1, 1, "");
    AddRow(12, 101, ""); // unrelated local rows under the same ids
    Standin().Router().Add("/invoicereim/updAnnex", StandinAccess::Session,
                           [](const StandinRequest&, StandinState&) { return StandinReply::Success(); });
    const InvoiceRecord invoice = Record(1, 1);
    const InvoiceRecord annex = Record(12, 101);
    modify = std::make_unique<CDlgBillInputModify>(*doc, &mainWindow);
    // Mode 2 with form records and m_nFormId 77; the attachment editor must receive that id.
    modify->m_nOpenMode = 2;
    modify->m_CurRecord = invoice;
    modify->m_vecRecords = {invoice, annex};
    modify->m_vecFormRecords = {invoice};
    modify->m_nFormId = 77;
    modify->OnInitDialog();
    ASSERT_EQ(modify->TabTexts().last(), "添加附件");
    int formId = 0;
    // Answers the attachment editor when it shows as a modal during OnReloadRecord. The editor
    // lists one row, annex 12, because the invoice itself is not offered; the handler ticks that
    // row and confirms.
    qvtest::WhenModalShows<CDlgEditAnnex>([&](CDlgEditAnnex& editor) {
        formId = editor.FormId();
        ASSERT_EQ(editor.Rows().size(), 1);
        editor.List().SetCheck(0, true);
        editor.OnRowClicked(0);
        editor.OnBnClickedOk();
    });
    modify->OnReloadRecord();
    EXPECT_EQ(formId, 77);
    // The service receives invId "1" with annexid "12".
    const auto bound = Recorder().Last("/invoicereim/updAnnex");
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->Field("invId"), "1");
    EXPECT_EQ(bound->Field("annexid"), "12");
    EXPECT_EQ(Links(12), "");
    EXPECT_EQ(Links(1), "");
    // After binding, the attachment gets its own tab, 附件1, before 添加附件.
    EXPECT_EQ(modify->TabTexts(), (QStringList{"原始图片", "虚拟图片", "附件1", "添加附件"}));
}

TEST_F(ModifyDialogTest, ALinkTheServiceTookIsKeptWhenALaterOneIsRefused)
{
    std::atomic<bool> refuse13{true};
    Standin().Router().Add("/invoicereim/updAnnex", StandinAccess::Session,
                           [&refuse13](const StandinRequest& request, StandinState&) {
                               if (refuse13 && request.Field("annexid") == "13")
                                   return StandinReply::Failure(5, "附件绑定失败");
                               return StandinReply::Success();
                           });
    const InvoiceRecord invoice = Record(1, 1);
    modify = std::make_unique<CDlgBillInputModify>(*doc, &mainWindow);
    modify->m_nOpenMode = 2;
    modify->m_CurRecord = invoice;
    modify->m_vecRecords = {invoice, Record(12, 101), Record(13, 101)};
    modify->m_vecFormRecords = {invoice};
    modify->OnInitDialog();
    // Ticks every listed attachment and confirms; with thenLeave the editor is then closed,
    // because a refusal leaves it open.
    const auto bindAll = [&](bool thenLeave) {
        qvtest::WhenModalShows<CDlgEditAnnex>([thenLeave](CDlgEditAnnex& editor) {
            for (int row = 0; row < editor.Rows().size(); ++row)
                editor.List().SetCheck(row, true);
            editor.OnRowClicked(0);
            editor.OnBnClickedOk();
            if (thenLeave)
                editor.reject(); // after the refusal the editor is still open
        });
        modify->OnReloadRecord();
    };
    // Binding 12 and 13: the service takes 12 and refuses 13.
    bindAll(true);
    EXPECT_EQ(boxes->Texts(), QStringList{"附件绑定失败"});
    // The link the service accepted is kept on both the current record and the form record, and
    // only 12 gets a tab.
    EXPECT_EQ(modify->m_CurRecord.annexid, "12");
    EXPECT_EQ(modify->m_vecFormRecords[0].annexid, "12");
    EXPECT_EQ(modify->TabTexts(), (QStringList{"原始图片", "虚拟图片", "附件1", "添加附件"}));

    refuse13 = false;
    Recorder().Clear();
    bindAll(false);
    // On the second pass only 13 is sent, because 12 is already bound; annexid then becomes
    // "12,13".
    ASSERT_EQ(Recorder().Count("/invoicereim/updAnnex"), 1u); // 12 is not sent again
    EXPECT_EQ(Recorder().Last("/invoicereim/updAnnex")->Field("annexid"), "13");
    EXPECT_EQ(modify->m_CurRecord.annexid, "12,13");
    EXPECT_EQ(modify->TabTexts(), (QStringList{"原始图片", "虚拟图片", "附件1", "附件2", "添加附件"}));
}

// Opening a 3-page PDF renders only the first page; each further page is rendered when it is
// stepped to.
TEST_F(ModifyDialogTest, APdfShowsItsFirstPageAtOnceAndEachOtherWhenSteppedTo)
{
    const QString day = library + "/2024-05-06/";
    entrytest::MakePdf(day + "X.pdf", 3);
    InvoiceRecord x = Record(1, 1);
    x.imgPath = day + "X.pdf";
    OpenModify(x);
    const QStringList pages = modify->OriginalPages();
    ASSERT_EQ(Names(pages), (QStringList{"X.png", "X_副0.png", "X_副1.png"}));
    EXPECT_TRUE(QFileInfo::exists(pages[0]));
    // The files for pages 1 and 2 are named in the list but not yet written.
    EXPECT_FALSE(QFileInfo::exists(pages[1]));
    EXPECT_FALSE(QFileInfo::exists(pages[2]));

    modify->show();
    CPageBillInputShowImage* page = modify->OriginalPage();
    // grab forces layout, so PageDownRect has a real position to click.
    page->grab(); // lays out the page arrows
    QTest::mouseClick(page, Qt::LeftButton, {}, page->PageDownRect().center());
    ASSERT_EQ(page->CurrentPage(), 1);
    // Page 1 is rendered off the UI thread; the test waits for that work before checking the file.
    WaitForOffUiCalls();
    EXPECT_TRUE(QFileInfo::exists(pages[1]));
    // Page 2 is still not rendered, since it was never shown.
    EXPECT_FALSE(QFileInfo::exists(pages[2]));
    EXPECT_TRUE(page->IsImageLoaded());
}

// Paging on while the invoice's scan decodes shows the next invoice's own picture.
TEST_F(ModifyDialogTest, PagingWhileAPictureDecodesShowsTheNewInvoicesPicture)
{
    QList<InvoiceRecord> list{Record(1, 1), Record(2, 1)};
    list[0].imgPath = library + "/wide.png";
    list[1].imgPath = library + "/tall.png";
    // The two pictures differ in shape, 400x200 and 200x400, so the width shown tells which decode
    // reached the view.
    QImage(400, 200, QImage::Format_RGB888).save(list[0].imgPath);
    QImage(200, 400, QImage::Format_RGB888).save(list[1].imgPath);
    // Holds picture decodes until Settle or Release, so the first picture's decode is still
    // pending when the dialog pages on.
    qvtest::HeldPictureDecodes held;
    OpenModify(list[0], list);
    held.Settle();
    EXPECT_TRUE(qvtest::PostedEventRuns());
    // While its decode is held, the first picture is not loaded.
    EXPECT_FALSE(modify->OriginalPage()->IsImageLoaded());
    modify->OnBnClickedNext();
    held.Settle();
    ASSERT_EQ(modify->m_CurRecord.id, 2);
    const ImageViewCore& view = modify->OriginalPage()->View();
    EXPECT_EQ(view.Image().GetWidth(), 200);
    // Releasing the held decode of the first picture must not replace the second one; the view
    // stays 200 by 400.
    held.Release();
    EXPECT_EQ(view.Image().GetWidth(), 200);
    EXPECT_EQ(view.Image().GetHeight(), 400);
}

TEST_F(ModifyDialogTest, TurnsAreStoredForLocalRecordsAndSurvivePaging)
{
    // Local rows whose vids 101 and 102 match Record(1) and Record(2), so Angle can read their
    // stored turns.
    AddRow(1, 1, "", 101);
    AddRow(2, 1, "", 102);
    const QList<InvoiceRecord> list{Record(1, 1), Record(2, 1)};
    InvoiceRecord first = list[0];
    first.imgPath = library + "/a.jpg";
    QImage(20, 10, QImage::Format_RGB888).save(first.imgPath);
    OpenModify(first, {first, list[1]});
    modify->SelectTab(0);
    // Each left turn adds 90 modulo 360: 0→90→180→270→0, and every step is stored at once.
    for (int expected : {90, 180, 270, 0}) {
        modify->OnBnClickedRotateLeft();
        EXPECT_EQ(Angle(101), expected);
    }
    // A right turn subtracts 90: 0 becomes 270.
    modify->OnBnClickedRotateRight();
    EXPECT_EQ(Angle(101), 270);
    modify->OnBnClickedNext();
    // Paging away and back keeps the stored 270, so the next right turn gives 180.
    modify->OnBnClickedPrevious();
    modify->SelectTab(0);
    modify->OnBnClickedRotateRight();
    EXPECT_EQ(Angle(101), 180);

    // A record of the cloud: its vid names no local row to turn.
    OpenModify(Record(2, 1), {}, false);
    modify->SelectTab(0);
    modify->OnBnClickedRotateLeft();
    EXPECT_EQ(Angle(102), 0);
}

TEST_F(ModifyDialogTest, SaveAsNeverOverwritesAndStaysInTheFolder)
{
    const QString folder = qvtest::MakeTempFolder("saveas") + u'/';
    const QString source = library + "/src.pdf";
    qvtest::WriteFile(source, "pdf");
    // A file of the same name already exists in the target folder and must survive both saves.
    qvtest::WriteFile(folder + "发票.pdf", "theirs");
    InvoiceRecord record = Record(1, 1);
    record.imgPath = source;
    record.origFileName = "发票.pdf";
    OpenModify(record);
    // Two saves of the same file: the first goes to 发票(副).pdf and the second to 发票(副2).pdf,
    // because each earlier name is taken.
    modify->SaveAsFiles(folder, true, false, {});
    modify->SaveAsFiles(folder, true, false, {});
    EXPECT_EQ(qvtest::ReadFile(folder + "发票.pdf"), "theirs");
    EXPECT_EQ(qvtest::ReadFile(folder + "发票(副).pdf"), "pdf");
    EXPECT_EQ(qvtest::ReadFile(folder + "发票(副2).pdf"), "pdf");

    // Only the file name part of origFileName is used, so "../../evil.pdf" lands as evil.pdf
    // inside the folder.
    record.origFileName = "../../evil.pdf";
    OpenModify(record);
    modify->SaveAsFiles(folder, true, false, {});
    EXPECT_EQ(qvtest::ReadFile(folder + "evil.pdf"), "pdf");
}

TEST_F(ModifyDialogTest, SaveAsOfACloudRecordCopiesTheAttachmentsOfItsOwnList)
{
    const QString folder = qvtest::MakeTempFolder("saveas") + u'/';
    qvtest::WriteFile(library + "/listed.pdf", "listed");
    qvtest::WriteFile(library + "/local.pdf", "unrelated local row");
    // A local row with ID 12 that must not be copied; the cloud record resolves annex 12 from its
    // own list.
    raw->Insert("T_InvoiceBaseInfo", {{"ID", 12},
                                      {"invoice_type", 101},
                                      {"img_path", library + "/local.pdf"},
                                      {"orig_file_name", "x.pdf"}});
    InvoiceRecord annex = Record(12, 101);
    annex.imgPath = library + "/listed.pdf";
    annex.origFileName = "附件.pdf";
    InvoiceRecord invoice = Record(1, 1);
    invoice.origFileName = "发票.pdf";
    invoice.annexid = "12";
    OpenModify(invoice, {invoice, annex}, false);
    modify->SaveAsFiles(folder, false, false, {});
    // The copied name joins the invoice's base name, 附件 and the attachment's base name, and the
    // content is that of listed.pdf.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"发票_附件_附件.pdf"});
    EXPECT_EQ(qvtest::ReadFile(folder + "发票_附件_附件.pdf"), "listed");
}

TEST_F(ModifyDialogTest, VerificationGoesToTheRequestOfTheType)
{
    // A state-1 record of type 1; its editor still shows all four key fields of the type, although
    // record.fields names one.
    InvoiceRecord vat = Record(1, 1, 1);
    vat.fields = {Def("发票代码", "invoiceCode", 1)};
    OpenModify(vat);
    Enter("invoiceCode", "044001900111");
    Enter("invoiceNumber", "12345678");
    Enter("billingDate", "2024-01-02");
    Enter("totalAmount", "100.00");
    modify->OnBnClickedSaveAndAudit();
    // VAT types go to /major/verInvoicePur with the typed amount and date.
    auto request = Recorder().Last("/major/verInvoicePur");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Field("totalAmount"), "100.00");
    EXPECT_EQ(request->Field("billingDate"), "2024-01-02");

    InvoiceRecord chain = Record(2, 21, 3);
    OpenModify(chain);
    Enter("invoiceCode", "1");
    Enter("invoiceNumber", "2");
    Enter("billingDate", "2024-01-02");
    modify->OnBnClickedSaveAndAudit();
    // Type 21 goes to /major/verBlockchainInvoicePur instead.
    EXPECT_TRUE(Recorder().Last("/major/verBlockchainInvoicePur"));

    // Verified and not unlocked: accepted as typed, only the session probe goes out.
    const size_t before = Recorder().Count("/major/verInvoicePur");
    // A state-2 record not unlocked by ForceEdit is saved as typed without verification; the typed
    // amount reaches m_ResultRecord.
    OpenModify(Record(3, 1, 2));
    Enter("invoiceCode", "1");
    Enter("invoiceNumber", "2");
    Enter("billingDate", "2024-01-02");
    Enter("totalAmount", "5.00");
    modify->OnBnClickedSaveAndAudit();
    EXPECT_EQ(modify->result(), QDialog::Accepted);
    EXPECT_EQ(Recorder().Count("/major/verInvoicePur"), before);
    EXPECT_EQ(modify->m_ResultRecord.totalAmount, "5.00");
}

// The save waits for the service (the session check, then the verification) while the window
// runs; paging meanwhile, or a second press, changes nothing of what is saved.
TEST_F(ModifyDialogTest, SaveAndAuditWaitsOffTheWindowAndSavesTheInvoiceItWasPressedOn)
{
    // Runs once with the session check held and once with the verification held.
    for (const char* path : {"/major/checkLogin", "/major/verInvoicePur"}) {
        SCOPED_TRACE(path);
        const QList<InvoiceRecord> list{Record(1, 1, 1), Record(2, 1, 1)};
        OpenModify(list[0], list);
        Enter("invoiceCode", "044001900111");
        Enter("invoiceNumber", "11111111");
        Enter("billingDate", "2024-01-02");
        Enter("totalAmount", "100.00");
        Recorder().Clear();
        // While the request is held the dialog is not yet accepted. The second block pages to
        // record 2 and presses again, and that press must send nothing.
        qvtest::RunWhileHeld(
            Standin(), path, [&] { modify->OnBnClickedSaveAndAudit(); },
            [&] {
                EXPECT_NE(modify->result(), QDialog::Accepted);
                modify->OnBnClickedNext();
                Enter("invoiceNumber", "22222222");
                modify->OnBnClickedSaveAndAudit(); // the first save is still waiting: nothing more
            });
        EXPECT_EQ(modify->result(), QDialog::Accepted);
        // Exactly one verification went out, carrying the first invoice number 11111111.
        ASSERT_EQ(Recorder().Count("/major/verInvoicePur"), 1u);
        EXPECT_EQ(Recorder().Last("/major/verInvoicePur")->Field("invoiceNumber"), "11111111");
        EXPECT_EQ(modify->m_ResultRecord.id, 1);
        // The result is record 1 with vid 101, while m_CurRecord has moved to record 2.
        EXPECT_EQ(modify->m_ResultRecord.vid, 101);
        EXPECT_EQ(modify->m_CurRecord.id, 2); // the page shown stays as it was
    }
}

// A cloud record's image path is the service's name for its picture, not a file here.
TEST_F(ModifyDialogTest, TheVoucherOfACloudRecordGoesToTodaysLibraryFolder)
{
    InvoiceRecord cloud = Record(1, 1, 1);
    // A relative path as the service gave it; nothing may be written relative to the working
    // directory.
    cloud.imgPath = "../pur-77.jpg";
    OpenModify(cloud, {}, false);
    Enter("invoiceCode", "044001900111");
    Enter("invoiceNumber", "12345678");
    Enter("billingDate", "2024-01-02");
    Enter("totalAmount", "100.00");
    modify->OnBnClickedSaveAndAudit();
    ASSERT_EQ(modify->result(), QDialog::Accepted);
    const QString voucher = modify->m_ResultRecord.voucherPath;
    ASSERT_TRUE(Recorder().Last("/major/downloadVoucher"));
    // The downloaded voucher lies under the library's absolute path and exists.
    EXPECT_TRUE(voucher.startsWith(QDir(library).absolutePath() + '/')) << voucher.toStdString();
    EXPECT_TRUE(QFileInfo::exists(voucher));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("../pur-77_凭证.pdf")));
}

TEST_F(ModifyDialogTest, OtherTypesAreRebuiltFromTheTypedValues)
{
    InvoiceRecord train = Record(1, 20, 3);
    OpenModify(train);
    // Quotes in typed values must be stored exactly as typed.
    Enter("name", "O'Brien \"Jr\"");
    Enter("amountTax", "55.50");
    modify->OnBnClickedSaveAndAudit();
    EXPECT_EQ(modify->result(), QDialog::Accepted);
    const InvoiceRecord& result = modify->m_ResultRecord;
    ASSERT_EQ(result.fields.size(), 2);
    EXPECT_EQ(result.fields[0].value, "O'Brien \"Jr\"");
    EXPECT_EQ(result.fields[1].value, "55.50");
    // For type 20 the amountTax value also becomes totalAmount.
    EXPECT_EQ(result.totalAmount, "55.50");
}

TEST_F(ModifyDialogTest, ARecordOfATypeOutsideTheTableKeepsItsOwnTypeWhenSaved)
{
    const QList<InvoiceRecord> list{Record(1, 1, 3), Record(2, 777, 3)};
    OpenModify(list[0], list);
    modify->OnBnClickedNext();
    // Type 777 is not in the table, so the editor selects no type name.
    EXPECT_EQ(modify->Editor()->GetSelectedTypeName(), QString());
    modify->show();
    // Ctrl+Return saves even with focus on Cancel, and the saved record keeps type 777.
    QTest::keyClick(Button(CDlgBillInputModify::IDC_BUTTON_CANCEL), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(modify->result(), QDialog::Accepted);
    EXPECT_EQ(modify->m_ResultRecord.id, 2);
    EXPECT_EQ(modify->m_ResultRecord.invoiceType, 777);
}

TEST_F(ModifyDialogTest, ForceEditEnablesSaveAndAudit)
{
    InvoiceRecord passed = Record(1, 1);
    passed.linkInfo = {Check(1, "自动查验")};
    OpenModify(passed);
    ASSERT_FALSE(Enabled(CDlgBillInputModify::IDC_BUTTON_SAVE));
    // ForceEdit asks first; a No answer leaves Save disabled and a Yes enables it.
    boxes->QueueAnswer(QMessageBox::No);
    modify->Editor()->OnBnClickedForceEdit();
    EXPECT_FALSE(Enabled(CDlgBillInputModify::IDC_BUTTON_SAVE));
    boxes->QueueAnswer(QMessageBox::Yes);
    modify->Editor()->OnBnClickedForceEdit();
    EXPECT_TRUE(Enabled(CDlgBillInputModify::IDC_BUTTON_SAVE));
}

TEST_F(ModifyDialogTest, RefusalsKeepTheDialogOpen)
{
    OpenModify(Record(1, 1, 1));
    // A value of spaces only counts as empty: the required-field message shows and no verification
    // is sent.
    Enter("invoiceCode", "   ");
    modify->OnBnClickedSaveAndAudit();
    EXPECT_EQ(boxes->Last(), "带 * 为必填项, 请确保必填项填写完整! ");
    EXPECT_EQ(Recorder().Count("/major/verInvoicePur"), 0u);

    Enter("invoiceCode", "1");
    Enter("invoiceNumber", "2");
    Enter("billingDate", "2024-01-02");
    Enter("totalAmount", "1.00");
    // The service's message is shown for both a 1001 code and a 0 code with "处理中", and the dialog
    // stays open in both cases.
    for (const auto& [code, msg] : {std::pair{1001, "X"}, std::pair{0, "处理中"}}) {
        Standin().Script().Add("/major/verInvoicePur", {code, msg, Json::Value(), 1});
        modify->OnBnClickedSaveAndAudit();
        EXPECT_EQ(boxes->Last(), QString::fromUtf8(msg));
        EXPECT_NE(modify->result(), QDialog::Accepted);
    }

    // Code -90016 shows the forced-logout message and restarts the main window once.
    Standin().Script().Add("/major/verInvoicePur", {-90016, "", Json::Value(), 1});
    modify->OnBnClickedSaveAndAudit();
    EXPECT_EQ(boxes->Last(), g_strForcedLogoutMsg);
    EXPECT_EQ(mainWindow.restarts, 1);
    EXPECT_NE(modify->result(), QDialog::Accepted);
}

TEST_F(ModifyDialogTest, CheckBarTagsReasonAndIgnore)
{
    InvoiceRecord record = Record(1, 1);
    // Six checks with codes 0, 1, 2, 3, 5 and 6 produce five tags, with the ids and images listed
    // below.
    record.linkInfo = {Check(0, "A"), Check(1, "B"), Check(2, "C", "c failed"),
                       Check(3, "D"), Check(5, "E"), Check(6, "F", "f warns")};
    OpenModify(record);
    QList<int> ids, kinds;
    for (CImageButton* tag : modify->CheckTags()) {
        ids.append(tag->property("controlId").toInt());
        kinds.append(tag->GetImage());
    }
    EXPECT_EQ(ids, (QList<int>{53201, 53202, 53203, 53204, 53205}));
    EXPECT_EQ(kinds, (QList<int>{0, 1, 2, 0, 3}));
    // The reason shows the code-2 check's message rather than the code-6 one's, and Ignore stays
    // hidden.
    EXPECT_EQ(modify->ReasonLabel()->text(), "c failed");
    EXPECT_TRUE(Button(CDlgBillInputModify::IDC_BUTTON_IGNORE)->isHidden());

    // Two code-6 checks, the first named 套打发票检测: the reason is the last one's message and Ignore
    // is shown.
    record.linkInfo = {Check(6, "套打发票检测", "first"), Check(6, "G", "last")};
    OpenModify(record);
    EXPECT_EQ(modify->ReasonLabel()->text(), "last");
    EXPECT_FALSE(Button(CDlgBillInputModify::IDC_BUTTON_IGNORE)->isHidden());
    modify->OnBnClickedIgnoreWarning();
    EXPECT_EQ(modify->result(), QDialog::Accepted);
    // Ignoring accepts with examineState 2 and rewrites the first check to code 5, with 名称[已忽略]
    // and the message 已忽略.
    EXPECT_EQ(modify->m_ResultRecord.examineState, 2);
    EXPECT_EQ(modify->m_ResultRecord.linkInfo[0], Check(5, "套打发票检测[已忽略]", "已忽略"));
}

TEST_F(ModifyDialogTest, KeysPageOutsideTheEditorOnly)
{
    const QList<InvoiceRecord> list{Record(1, 1), Record(2, 1), Record(3, 1)};
    OpenModify(list[1], list);
    modify->show();
    // PageDown outside the editor pages from record 2 to 3; at the last record a second PageDown
    // stays on 3.
    QTest::keyClick(Button(CDlgBillInputModify::IDC_BUTTON_CANCEL), Qt::Key_PageDown);
    EXPECT_EQ(modify->m_CurRecord.id, 3);
    QTest::keyClick(Button(CDlgBillInputModify::IDC_BUTTON_CANCEL), Qt::Key_PageDown);
    EXPECT_EQ(modify->m_CurRecord.id, 3);
    // A plain Return on Cancel neither saves nor closes, unlike Ctrl+Return.
    QTest::keyClick(Button(CDlgBillInputModify::IDC_BUTTON_CANCEL), Qt::Key_Return);
    EXPECT_TRUE(modify->isVisible());
    auto* edit = qobject_cast<QLineEdit*>(FindKeyedControl(modify->Editor()->FieldEdits(), "invoiceCode"));
    ASSERT_NE(edit, nullptr);
    // Inside a field, PageUp does not page and Escape does not close the dialog.
    QTest::keyClick(edit, Qt::Key_PageUp);
    QTest::keyClick(edit, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(modify->m_CurRecord.id, 3);
    EXPECT_TRUE(modify->isVisible());
}

TEST_F(ModifyDialogTest, TollInvoicesAreVerifiedByTheirAmountWithTax)
{
    OpenModify(Record(1, 15, 3));
    Enter("invoiceCode", "1");
    Enter("invoiceNumber", "2");
    Enter("billingDate", "2024-01-02");
    Enter("amountTax", "88.00");
    modify->OnBnClickedSaveAndAudit();
    const auto request = Recorder().Last("/major/verInvoicePur");
    ASSERT_TRUE(request);
    // For type 15 the typed amountTax is sent as totalAmount.
    EXPECT_EQ(request->Field("totalAmount"), "88.00");
}

TEST_F(ModifyDialogTest, TagsWrapIntoRows)
{
    InvoiceRecord record = Record(1, 1);
    // Twelve tags with long names cannot fit on one line.
    for (int i = 0; i < 12; ++i)
        record.linkInfo.append(Check(1, "一个相当长的检查名称"));
    OpenModify(record);
    QList<int> tops;
    for (CImageButton* tag : modify->CheckTags())
        if (!tops.contains(tag->y()))
            tops.append(tag->y());
    ASSERT_GT(tops.size(), 1);
    const int h = modify->CheckTags()[0]->height();
    // A second row starts exactly one tag height below the first, with no gap.
    EXPECT_EQ(tops[1] - tops[0], h);
}

// An invoice the service recognised, saved again with nothing changed: verified anew (failed by the
// cross-year rule, or with its fields unlocked), its row keeps its amounts, seller and goods.
TEST_F(ModifyDialogTest, AnUnchangedRecognisedInvoiceKeepsItsAmountsSellerAndGoods)
{
    // Wider types with seller, buyer and goods fields, replacing SetUp's table for this test.
    const auto vat = [](const char* name, int code) {
        return Type(name, code,
                    {Def("发票代码", "invoiceCode", 1), Def("发票号码", "invoiceNumber", 2),
                     Def("开票日期", "billingDate", 3), Def("校验码", "checkCode"),
                     Def("购方名称", "purchaserName"), Def("销方名称", "salesName"),
                     Def("合计金额", "totalAmount", 4), Def("价税合计", "amountTax"),
                     entrytest::ListDef("明细列表", "invoiceLists", {"commodityName", "amount"})});
    };
    entrytest::UseTypes(
        {vat("增值税专用发票", 1), vat("货物运输业增值税专用发票", 2), vat("增值税普通发票", 4)});
    PublishSystemSetting();
    const QString samples[] = {QV_SOURCE_DIR "/standin/seed/samples/vat-special.jpg",
                               QV_SOURCE_DIR "/standin/seed/samples/vat-freight.jpg"};
    for (const bool unlocked : {false, true}) {
        // With the cross-year rule "01-01" the 2019 invoices fail verification (state 1); with no
        // rule they pass (state 2) and are unlocked below.
        SetServiceCrossYear(unlocked ? "" : "01-01"); // the invoices are of 2019
        // A page the service recognises by its content, and one it makes up an invoice for.
        const QString generic = library + QStringLiteral("/generic-%1.jpg").arg(unlocked);
        // The width differs between the two passes, so each pass writes a distinct picture.
        QImage page(64 + unlocked, 48, QImage::Format_RGB888);
        page.fill(Qt::gray);
        ASSERT_TRUE(page.save(generic));
        for (const QString& file : {samples[unlocked], generic}) {
            SCOPED_TRACE((unlocked ? "unlocked " : "cross-year ") + file.toStdString());
            QList<InvoiceRecord> recognised;
            QString message;
            // Each pass works on its own copy, prefixed by the pass, so files are not shared
            // between passes.
            const QString copy =
                library + QStringLiteral("/%1-%2").arg(unlocked).arg(QFileInfo(file).fileName());
            QFile::copy(file, copy);
            qvtest::FromTestThread([&] {
                EXPECT_EQ(CRecognitionRequests::AddInvoiceImagePur_Pro(
                              message, g_CurUser.uid, copy, QFileInfo(copy).fileName(), 5, recognised),
                          0);
            });
            ASSERT_EQ(recognised.size(), 1) << message.toStdString();
            InvoiceRecord record = recognised[0];
            ASSERT_EQ(record.examineState, unlocked ? 2 : 1);
            ASSERT_FALSE(record.commodityName.isEmpty());
            int id = 0;
            ASSERT_EQ(doc->m_dbManage.InsertInvoiceBaseInfo(record, &id), 0);
            record.id = id;
            // Joins the four columns with '|' so a single comparison covers the amounts, the
            // seller and the goods.
            const auto stored = [&] {
                return raw
                    ->Value(QStringLiteral("SELECT total_amount || '|' || amount_tax || '|' || sales_name || "
                                           "'|' || commodity_name FROM T_InvoiceBaseInfo WHERE ID = %1")
                                .arg(id))
                    .toString();
            };
            const QString before = stored();

            OpenModify(record);
            if (unlocked) {
                boxes->QueueAnswer(QMessageBox::Yes);
                modify->Editor()->OnBnClickedForceEdit();
            }
            const size_t verifications = Recorder().Count("/major/verInvoicePur");
            modify->OnBnClickedSaveAndAudit();
            ASSERT_EQ(modify->result(), QDialog::Accepted) << boxes->Texts().join(',').toStdString();
            // Saving sends exactly one new verification in both passes.
            EXPECT_EQ(Recorder().Count("/major/verInvoicePur"), verifications + 1);
            // Applying the saved record over the recognised one must leave all four columns as
            // stored before.
            ASSERT_EQ(doc->m_dbManage.UpdateInvoiceBaseInfo(modify->m_ResultRecord, record), 0);
            EXPECT_EQ(stored(), before);
        }
    }
}

// A capture whose voucher the service held past the receive limit kept the service's name for it.
// The dialog fetches the voucher while the window runs, when it opens on the row and when it pages
// to it; the voucher lies where recognition would have put it and the row names that file.
TEST_F(ModifyDialogTest, AVoucherWhoseDownloadWasGivenUpIsFetchedWhenItsTabIsBuilt)
{
    // The image lies in a day folder; the fetched voucher must be written beside it with the
    // _凭证.pdf suffix.
    const QString image = library + "/2024-05-06/20240506101010123.jpg";
    ASSERT_TRUE(
        qvtest::WriteFile(image, qvtest::ReadFile(QV_SOURCE_DIR "/standin/seed/samples/vat-special.jpg")));
    const InvoiceRecord scanned = RecognisedImage(image);
    const InvoiceRecord excel = VerifiedExcelRow();
    // The Excel row's voucher, unlike the scan's, is named Excel_... when fetched.
    ASSERT_EQ(excel.collectionType, 3);

    // While the fetch is held, the row still names the service's voucher; it is rewritten only
    // once the file exists.
    qvtest::RunWhileHeld(
        Standin(), "/download/downloadImg",
        [&] {
            OpenModify(scanned, {scanned, excel});
        },
        [&] { EXPECT_EQ(StoredVoucher(scanned.id), scanned.voucherPath); });
    const QString beside = library + "/2024-05-06/20240506101010123_凭证.pdf";
    EXPECT_EQ(StoredVoucher(scanned.id), beside);
    EXPECT_EQ(modify->m_CurRecord.voucherPath, beside);
    EXPECT_TRUE(qvtest::ReadFile(beside).startsWith("%PDF"));
    // The voucher PDF's first page shows as _凭证1.jpg on the tab.
    EXPECT_EQ(Names(modify->TabPageFiles("查验凭证")), QStringList{"20240506101010123_凭证1.jpg"});

    modify->OnBnClickedNext();
    const QString local = StoredVoucher(excel.id);
    EXPECT_TRUE(QFileInfo(local).fileName().startsWith("Excel_")) << local.toStdString();
    EXPECT_TRUE(local.endsWith("_凭证.pdf")) << local.toStdString();
    EXPECT_TRUE(qvtest::ReadFile(local).startsWith("%PDF"));
    EXPECT_EQ(modify->m_CurRecord.voucherPath, local);
    // The Excel voucher's tab page is the same path with .jpg in place of .pdf.
    EXPECT_EQ(modify->TabPageFiles("查验凭证"), QStringList{PathWithoutExtension(local) + ".jpg"});

    // Paged back, the row's voucher is the file: nothing is fetched again.
    const size_t fetches = Recorder().Count("/download/downloadImg");
    modify->OnBnClickedPrevious();
    EXPECT_EQ(Recorder().Count("/download/downloadImg"), fetches);
    EXPECT_EQ(modify->m_CurRecord.voucherPath, beside);
}

// A fetch that fails again shows the failure picture, as before, and the row keeps the service's name.
TEST_F(ModifyDialogTest, AGivenUpVoucherThatCannotBeFetchedKeepsTheServicesName)
{
    const QString image = library + "/2024-05-06/20240506101010124.jpg";
    ASSERT_TRUE(
        qvtest::WriteFile(image, qvtest::ReadFile(QV_SOURCE_DIR "/standin/seed/samples/vat-special.jpg")));
    const InvoiceRecord scanned = RecognisedImage(image);
    // Every image download answers with status 500.
    Standin().Faults().Set("/download/downloadImg", {StandinFault::Kind::Status, 0, 500});
    OpenModify(scanned);
    EXPECT_EQ(modify->TabPageFiles("查验凭证"), QStringList{ProgramDir() + "DownLoadFailed.jpg"});
    EXPECT_EQ(StoredVoucher(scanned.id), scanned.voucherPath);
    EXPECT_EQ(modify->m_CurRecord.voucherPath, scanned.voucherPath);
    // The failure picture is shown, the row keeps the service's name, and no _凭证 file is written.
    EXPECT_EQ(QDir(library + "/2024-05-06").entryList({"*_凭证*"}, QDir::Files), QStringList());
}

// The 查验凭证 page and 另存为 show and copy only a voucher the program wrote; a record naming any
// other file, as a service's answer could once leave it in a row or a record of the cloud carries
// it, shows the failure picture, copies nothing and asks the service for nothing.
TEST_F(ModifyDialogTest, OnlyAVoucherTheProgramWroteIsShownOrSaved)
{
    const QString elsewhere = qvtest::MakeTempFolder("elsewhere") + "/secret.jpg";
    ASSERT_TRUE(qvtest::WriteFile(elsewhere, "secret"));
    const QString day = library + "/2024-05-07/";
    ASSERT_TRUE(qvtest::WriteFile(day + "20240507101010123.jpg", "image"));
    ASSERT_TRUE(qvtest::WriteFile(day + "20240507101010123_凭证.jpg", "voucher"));
    // A link inside the library whose target lies outside it; it counts as a file elsewhere.
    ASSERT_TRUE(QFile::link(elsewhere, day + "linked_凭证.jpg"));
    const struct {
        const char* what;
        QString voucher;
        bool shown;
    } cases[] = {
        {"a file elsewhere", elsewhere, false},
        {"a system file", "/etc/passwd", false},
        {"a way up out of the library", day + QDir(day).relativeFilePath(elsewhere), false},
        {"a link in the library leading out", day + "linked_凭证.jpg", false},
        {"the program's voucher", day + "20240507101010123_凭证.jpg", true},
    };
    const size_t fetches = Recorder().Count("/download/downloadImg");
    // Every case is run both for a stored row and for a record of the cloud.
    for (const bool local : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(local ? "row of the store, " : "record of the cloud, ") + c.what);
            InvoiceRecord record = Record(1, 1);
            record.imgPath = day + "20240507101010123.jpg";
            record.origFileName = "发票.jpg";
            record.voucherPath = c.voucher;
            OpenModify(record, {}, local);
            EXPECT_EQ(modify->TabPageFiles("查验凭证"),
                      QStringList{c.shown ? c.voucher : DownloadFailedPicture()});

            const QString folder = qvtest::MakeTempFolder("saveas") + u'/';
            // The save copies the voucher as 发票_凭证.jpg when it is shown, and copies nothing
            // otherwise.
            modify->SaveAsFiles(folder, false, true, {});
            const QStringList saved = QDir(folder).entryList(QDir::Files);
            EXPECT_EQ(saved, c.shown ? QStringList{"发票_凭证.jpg"} : QStringList());
            if (c.shown) {
                EXPECT_EQ(qvtest::ReadFile(folder + saved.value(0)), "voucher");
            }
        }
    }
    // None of the ten openings asked the service for a download.
    EXPECT_EQ(Recorder().Count("/download/downloadImg"), fetches);
    // The file outside the library is left unchanged.
    EXPECT_EQ(qvtest::ReadFile(elsewhere), "secret");
}
