// The image side of the modify dialog: the original image, the voucher and attachment tabs, the
// image tools, the attachment editor and save-as.
#include "entry/modify/CDlgBillInputModify.h"

#include "cloud/VoucherFiles.h"
#include "cloud/requests/CReimburseRequests.h"
#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "core/widgets/MessageBox.h"
#include "entry/PdfPageFeeder.h"
#include "entry/PdfPageImages.h"
#include "entry/RecordFields.h"
#include "entry/annex/CDlgEditAnnex.h"
#include "entry/modify/GivenUpVoucher.h"
#include "entry/modify/ModifySaveAs.h"
#include "render/image/CPageBillInputShowImage.h"
#include "render/pages/CPageBillInputShowVirtualImage.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/controls/CDlgBillManageModifySelect.h"
#include "shell/controls/OffUiCall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>

namespace {

// Loads and shows the dialog's images: the original picture, the voucher and one tab per
// attachment. Each tab is a CPageBillInputShowImage fed with page files; a PDF's first page is
// drawn off the window's thread through WaitOffUi, and PdfPageFeeder supplies its later pages.
// BuildImageTabs rebuilds every tab after the first two, in this order: the voucher at index 2,
// attachments from index 3, then 添加附件. m_mapTabPages keeps each tab's text, page and files, which
// are looked up by text. Every step that waits returns false once the dialog is gone, and its
// callers stop at that point.
int StampOf(const InvoiceRecord& record)
{
    // Maps the record's first state field to a stamp kind: "3" gives 1, "7" gives 2, "8" gives 3,
    // "2" gives 4, and any other value, including a missing field, gives 0.
    const QString state = FirstFieldValue(record.fields, QStringLiteral("state"));
    if (state == u"3")
        return 1;
    if (state == u"7")
        return 2;
    if (state == u"8")
        return 3;
    if (state == u"2")
        return 4;
    return 0;
}

} // namespace

std::optional<QStringList> CDlgBillInputModify::PageFiles(const QString& path, PdfPageStyle style)
{
    // A path that is not a PDF is its own single page file and is returned at once. For a PDF,
    // WriteFirstPdfPage runs off the window's thread while WaitOffUi waits. The engine is captured
    // by pointer, so the lambda does not copy it. An empty optional means the dialog closed
    // meanwhile.
    if (!IsPdfPath(path))
        return QStringList{path};
    PdfEngine* engine = &m_doc.m_pdfEngine;
    return WaitOffUi(this, [engine, path, style] { return WriteFirstPdfPage(*engine, path, style); });
}

void CDlgBillInputModify::ShowPageFiles(CPageBillInputShowImage* page, const QString& path,
                                        PdfPageStyle style, const QStringList& files)
{
    // The given files show from page 0 at scale 1.0. A PDF then gets a feeder for its later pages;
    // any other path detaches any feeder an earlier PDF left on the same page.
    page->LoadImagePages(files, 0, 1.0);
    if (IsPdfPath(path))
        PdfPageFeeder::Attach(page, m_doc.m_pdfEngine, path, style, files);
    else
        PdfPageFeeder::Detach(page);
}

bool CDlgBillInputModify::LoadOriginalImage(bool afterPaging)
{
    const QString path = m_CurRecord.imgPath;
    // The style differs between the first load and a load after paging. An empty image path shows
    // the download-failure picture and skips PageFiles.
    const PdfPageStyle style = afterPaging ? PdfPageStyle::OriginalPaged : PdfPageStyle::OriginalOpen;
    if (path.isEmpty()) {
        m_vecOriginalPages = {DownloadFailedPicture()};
    } else {
        const std::optional<QStringList> files = PageFiles(path, style);
        if (!files)
            return false; // the dialog went while the first page was drawn
        m_vecOriginalPages = *files;
    }
    ShowPageFiles(m_PageImage, path, style, m_vecOriginalPages);
    m_PageImage->FitToClient();
    m_PageImage->m_nStampKind = StampOf(m_CurRecord);
    // Only after paging is the page turned to the record's stored angle.
    if (afterPaging)
        ApplyAngle(m_PageImage, m_CurRecord.angle);
    m_PageImage->update();
    return true;
}

void CDlgBillInputModify::ApplyAngle(CPageBillInputShowImage* page, int angle)
{
    // Only the exact values 90, 180 and 270 turn the page; 0, negative or other values leave it as
    // loaded. The rotate handlers below keep the stored angle in the range 0 to 359.
    if (angle == 90)
        page->RotateLeft();
    else if (angle == 180)
        page->Rotate180();
    else if (angle == 270)
        page->RotateRight();
}

CPageBillInputShowImage* CDlgBillInputModify::AddTabPage(const QString& text, int index, const QString& path,
                                                         PdfPageStyle style, const QStringList& files)
{
    {
        // Signals are blocked so inserting the tab emits no change before its page exists. The
        // index is clamped to the count, so a position past the end appends the tab.
        const QSignalBlocker block(m_TabBar);
        m_TabBar->insertTab(std::min(index, m_TabBar->count()), text);
    }
    auto* page = new CPageBillInputShowImage(m_TabCtrl);
    // New pages take the shared page rectangle and start hidden; ShowOnly decides which one is
    // visible.
    page->setGeometry(m_rcPage);
    page->hide();
    ShowPageFiles(page, path, style, files);
    page->FitToClient();
    // The text is the key for TabPage, TabPageFiles and SelectedImagePage, so with two tabs of one
    // text the first one is found.
    m_mapTabPages.append({text, page, files});
    return page;
}

// The voucher: the pages of a PDF the program wrote, such an image as it is, else the failure
// picture.
bool CDlgBillInputModify::AddVoucherTab(bool firstPageOnly)
{
    // No voucher path, or voucher return not set to 1, means no voucher tab; this is not a
    // failure.
    if (m_CurRecord.voucherPath.isEmpty() || g_SystemSetting.invoiceSetups.returnVoucher != 1)
        return true;
    // GetGivenUpVoucher may replace m_CurRecord.voucherPath before it is read below.
    if (!GetGivenUpVoucher())
        return false;
    const QString path = m_CurRecord.voucherPath;
    const PdfPageStyle style = firstPageOnly ? PdfPageStyle::VoucherFirst : PdfPageStyle::VoucherAll;
    // A voucher that is not of the Written kind, or whose file is missing, gets a tab with the
    // failure picture and an empty path, so no PDF feeder is attached.
    if (KindOfVoucher(path, LocalPicture()) != VoucherKind::Written || !QFileInfo(path).isFile()) {
        AddTabPage(QStringLiteral("查验凭证"), 2, QString(), style, {DownloadFailedPicture()});
        return true;
    }
    const std::optional<QStringList> files = PageFiles(path, style);
    if (!files)
        return false;
    AddTabPage(QStringLiteral("查验凭证"), 2, path, style, *files);
    return true;
}

// A row of the store that kept the service's name for its voucher gets the voucher now, while the
// window waits; only records of the local store have a row to name it.
bool CDlgBillInputModify::GetGivenUpVoucher()
{
    // Only a local-store record whose voucher kind is Service is fetched. An empty answer keeps
    // the current path.
    if (!m_bLocalStore || KindOfVoucher(m_CurRecord) != VoucherKind::Service)
        return true;
    const std::optional<QString> local =
        WaitOffUi(this, [id = m_CurRecord.id] { return FetchGivenUpVoucher(id); });
    if (!local)
        return false;
    if (local->isEmpty())
        return true;
    // The fetched path goes to the current record and to every listed record with the same id.
    const int invoice = m_CurRecord.id;
    m_CurRecord.voucherPath = *local;
    for (InvoiceRecord& record : m_vecRecords)
        if (record.id == invoice)
            record.voucherPath = *local;
    return true;
}

QString CDlgBillInputModify::LocalPicture() const
{
    return m_bLocalStore ? m_CurRecord.imgPath : QString();
}

const InvoiceRecord* CDlgBillInputModify::ListedRecord(const QString& id) const
{
    // Ids are compared as numbers, and a text that is not a number converts to 0.
    for (const InvoiceRecord& record : m_vecRecords)
        if (record.id == id.toInt())
            return &record;
    return nullptr;
}

// A record of the local store finds its attachments in the store; a record of the cloud in the
// list it came with, since its ids name no local row.
void CDlgBillInputModify::AttachmentFiles(QStringList& names, QStringList& paths) const
{
    // Both branches fill names and paths in the order of the comma-separated annexid. In the cloud
    // branch an id with no listed record still adds an empty name and path, so both lists stay
    // aligned with the ids.
    if (m_bLocalStore) {
        m_doc.m_dbManage.GetImagePathsByIDs(m_CurRecord.annexid, names, paths);
        return;
    }
    for (const QString& id : SplitString(QStringLiteral(","), m_CurRecord.annexid)) {
        const InvoiceRecord* record = ListedRecord(id);
        names << (record ? record->origFileName : QString());
        paths << (record ? record->imgPath : QString());
    }
}

bool CDlgBillInputModify::AddAttachmentTabs()
{
    const QStringList ids = SplitString(QStringLiteral(","), m_CurRecord.annexid);
    // Each id becomes tab 附件1, 附件2 and so on, at index k + 3. For example, ids "5,9" give 附件1 at 3
    // and 附件2 at 4. Without a voucher tab the index is past the count and AddTabPage appends the
    // tab. An id whose path is not found still gets a tab, built from an empty path.
    for (int k = 0; k < ids.size(); ++k) {
        QString path;
        if (m_bLocalStore)
            m_doc.m_dbManage.GetImagePathByID(ids[k], path);
        else if (const InvoiceRecord* record = ListedRecord(ids[k]))
            path = record->imgPath;
        const std::optional<QStringList> files = PageFiles(path, PdfPageStyle::Attachment);
        if (!files)
            return false;
        AddTabPage(QStringLiteral("附件%1").arg(k + 1), k + 3, path, PdfPageStyle::Attachment, *files);
    }
    return true;
}

void CDlgBillInputModify::ClearTabPages()
{
    // Only the pages are deleted here. BuildImageTabs, which calls this first, removes the
    // matching tabs from the bar.
    for (const ImageTab& tab : m_mapTabPages)
        delete tab.page;
    m_mapTabPages.clear();
}

CPageBillInputShowImage* CDlgBillInputModify::TabPage(const QString& text) const
{
    for (const ImageTab& tab : m_mapTabPages)
        if (tab.text == text)
            return tab.page;
    return nullptr;
}

QStringList CDlgBillInputModify::TabPageFiles(const QString& text) const
{
    for (const ImageTab& tab : m_mapTabPages)
        if (tab.text == text)
            return tab.files;
    return {};
}

void CDlgBillInputModify::ShowOnly(QWidget* shown)
{
    // Every page except the given one is hidden; a widget that is none of them hides them all.
    m_PageImage->setVisible(shown == m_PageImage);
    m_PageVirtual->setVisible(shown == m_PageVirtual);
    for (const ImageTab& tab : m_mapTabPages)
        tab.page->setVisible(shown == tab.page);
}

void CDlgBillInputModify::ShowStartTab()
{
    const QSignalBlocker block(m_TabBar);
    // Starts on index 0 and the original page when the record has an image path, otherwise on
    // index 1 and the virtual page, with signals blocked.
    const bool image = !m_CurRecord.imgPath.isEmpty();
    ShowOnly(image ? static_cast<QWidget*>(m_PageImage) : m_PageVirtual);
    m_TabBar->setCurrentIndex(image ? 0 : 1);
}

bool CDlgBillInputModify::BuildImageTabs()
{
    ClearTabPages();
    {
        const QSignalBlocker block(m_TabBar);
        // The first two tabs, those of the original and virtual pages, are kept; every later tab
        // is removed before new ones are added.
        while (m_TabBar->count() > 2)
            m_TabBar->removeTab(m_TabBar->count() - 1);
    }
    // The voucher tab shows only its first page here. A false result from either step means the
    // dialog is gone and nothing else may touch it.
    if (!AddVoucherTab(true) || !AddAttachmentTabs())
        return false;
    // A record that is itself an attachment gets no 添加附件 tab.
    if (m_CurRecord.invoiceType != kInvoiceAttachment) {
        const QSignalBlocker block(m_TabBar);
        m_TabBar->addTab(QStringLiteral("添加附件"));
    }
    ShowStartTab();
    update();
    return true;
}

void CDlgBillInputModify::OnReloadRecord()
{
    {
        // The editor is scoped so that it is destroyed before the tabs are rebuilt.
        CDlgEditAnnex editor(m_doc, this);
        if (m_nOpenMode == 2)
            editor.SetFormId(m_nFormId);
        // For a cloud record the editor writes its links through LinkCloudAttachments.
        if (!m_bLocalStore)
            editor.SetLinkWriter([this](QWidget* parent, const InvoiceRecord&, const QStringList& ids) {
                return LinkCloudAttachments(parent, ids);
            });
        editor.SetBillInfo(m_nOpenMode, m_vecRecords, m_CurRecord);
        editor.exec();
    }
    // Only the capture list's records come back from the store; a cloud record keeps its list.
    if (m_bLocalStore)
        Requery();
    if (!BuildImageTabs())
        return;
    const QSignalBlocker block(m_TabBar);
    // After the rebuild the original page and tab 0 show, even when ShowStartTab chose the virtual
    // page because there is no image path.
    ShowOnly(m_PageImage);
    m_TabBar->setCurrentIndex(0);
    UpdateImageToolButtons();
    repaint();
}

// A cloud record's ids name no local row, so the store is never written for it. A form's
// invoice is bound on the service, one attachment at a time (it only adds links); a purchase
// invoice has no binding there, so nothing is written. Every link the service took is kept,
// also when a later one is refused, so that the tabs show it and the next OK skips it.
bool CDlgBillInputModify::LinkCloudAttachments(QWidget* parent, const QStringList& ids)
{
    // Only open mode 2 binds; any other mode returns true and sends nothing.
    if (m_nOpenMode != 2)
        return true;
    QStringList links = SplitString(QStringLiteral(","), m_CurRecord.annexid);
    const int invoice = m_CurRecord.id;
    const QString invoiceId = QString::number(invoice);
    for (const QString& id : ids) {
        // Ids that are already linked are skipped, so a later OK sends only the ones not yet
        // taken.
        if (links.contains(id))
            continue;
        const auto sent = WaitOffUi(this, [invoiceId, id] {
            QString message;
            const int code = CReimburseRequests::UpdAnnex(invoiceId, id, message);
            return std::pair(code, message);
        });
        if (!sent)
            return false; // the dialog went meanwhile
        const auto& [code, message] = *sent;
        if (code != 0) {
            // Links the service accepted before this refusal are kept before the error shows.
            KeepAttachmentLinks(invoice, links);
            ShowMessageBox(parent, message.isEmpty() ? GetServerErrorText(code) : message, QMessageBox::Ok,
                           QMessageBox::Critical);
            return false;
        }
        links << id;
    }
    KeepAttachmentLinks(invoice, links);
    return true;
}

void CDlgBillInputModify::KeepAttachmentLinks(int invoice, const QStringList& links)
{
    // The joined list goes to every record with that id in both lists. It goes to the current
    // record only while that record is still the invoice, since paging may move on during a wait.
    const QString joined = links.join(u',');
    if (m_CurRecord.id == invoice)
        m_CurRecord.annexid = joined;
    for (QList<InvoiceRecord>* list : {&m_vecRecords, &m_vecFormRecords})
        for (InvoiceRecord& record : *list)
            if (record.id == invoice)
                record.annexid = joined;
}

// The capture list's page again, and the current record as the store holds it now.
void CDlgBillInputModify::Requery()
{
    m_vecRecords.clear();
    // The list is emptied first. In other open modes, or with fewer than sixteen filter texts, it
    // stays empty and the current record is not refreshed.
    if (m_nOpenMode != 1 || m_strFilter.size() < 16)
        return;
    const QStringList& f = m_strFilter;
    int total = 0, pages = 0;
    m_doc.m_dbManage.GetQueryInvoiceInfo(2, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10],
                                         f[11], f[12], f[13], f[14], f[15], m_vecRecords, total, pages,
                                         m_nCapturePage);
    // The current record is replaced by its fresh row when the queried page still contains it.
    for (const InvoiceRecord& record : m_vecRecords)
        if (record.id == m_CurRecord.id)
            m_CurRecord = record;
}

CPageBillInputShowImage* CDlgBillInputModify::SelectedImagePage(bool& original) const
{
    QString text;
    original = false;
    // A nonzero result means no usable tab, and null is returned. 原始图片 maps to m_PageImage and
    // other texts are looked up among the tab pages, so the virtual and 添加附件 tabs give null and
    // the tools do nothing.
    if (GetCurrentTabText(text) != 0)
        return nullptr;
    if (text == QStringLiteral("原始图片")) {
        original = true;
        return m_PageImage;
    }
    return TabPage(text);
}

void CDlgBillInputModify::OnBnClickedRotateLeft()
{
    bool original = false;
    CPageBillInputShowImage* page = SelectedImagePage(original);
    if (!page)
        return;
    // Only the original page's angle is kept in the record, and for the local store it is also
    // written by vid; other pages turn on screen only.
    if (original) {
        // A negative angle counts as 0, then 90 is added modulo 360: 270 becomes 0, and -1 becomes
        // 90.
        m_CurRecord.angle = (std::max(0, m_CurRecord.angle) + 90) % 360;
        if (m_bLocalStore)
            m_doc.m_dbManage.UpdateAngleByVid(m_CurRecord.angle, m_CurRecord.vid);
    }
    page->RotateLeft();
}

void CDlgBillInputModify::OnBnClickedRotateRight()
{
    bool original = false;
    CPageBillInputShowImage* page = SelectedImagePage(original);
    if (!page)
        return;
    if (original) {
        const int angle = std::max(0, m_CurRecord.angle);
        // Turning right subtracts 90 and wraps below 90: 0 becomes 270, 45 becomes 315, and 180
        // becomes 90.
        m_CurRecord.angle = angle < 90 ? angle + 270 : angle - 90;
        if (m_bLocalStore)
            m_doc.m_dbManage.UpdateAngleByVid(m_CurRecord.angle, m_CurRecord.vid);
    }
    page->RotateRight();
}

void CDlgBillInputModify::OnBnClickedZoomIn()
{
    bool original = false;
    if (CPageBillInputShowImage* page = SelectedImagePage(original))
        page->ZoomIn();
}

void CDlgBillInputModify::OnBnClickedZoomOut()
{
    bool original = false;
    if (CPageBillInputShowImage* page = SelectedImagePage(original))
        page->ZoomOut();
}

void CDlgBillInputModify::OnBnClickedRestore()
{
    bool original = false;
    if (CPageBillInputShowImage* page = SelectedImagePage(original))
        page->ResetZoom();
}

void CDlgBillInputModify::OnBnClickedSaveAs()
{
    CDlgBillManageModifySelect choice(this);
    choice.m_record = m_CurRecord;
    // Cancelling either the choice or the folder dialog ends the action without copying.
    if (choice.DoModal() != QDialog::Accepted)
        return;
    const QString folder = BrowseForFolder();
    if (folder.isEmpty())
        return;
    SaveAsFiles(folder, choice.m_bInvoiceChecked, choice.m_bVoucherChecked, choice.m_vecAnnexChecked);
}

// The copies are made off the window's thread; the ones that failed are listed at the end.
void CDlgBillInputModify::SaveAsFiles(const QString& folder, bool invoice, bool voucher,
                                      const std::vector<bool>& annexes)
{
    ModifySaveAs job;
    job.record = m_CurRecord;
    job.folder = folder;
    job.invoice = invoice;
    // The voucher is copied only when voucher return is set to 1.
    job.voucher = voucher && g_SystemSetting.invoiceSetups.returnVoucher == 1;
    // The picture is empty for a cloud record, as LocalPicture returns.
    job.picture = LocalPicture();
    job.annexes = annexes;
    // Attachment names and paths are read only when the record has attachment ids.
    if (!m_CurRecord.annexid.isEmpty())
        AttachmentFiles(job.annexNames, job.annexPaths);
    // The job is captured by value for the copy off the thread. An empty optional means the dialog
    // closed, and nothing is shown.
    const std::optional<QStringList> failed = WaitOffUi(this, [job] { return job.Copy(); });
    if (!failed)
        return;
    if (!failed->isEmpty())
        ShowMessageBox(this, QStringLiteral("以下文件另存失败：\n") + failed->join(u'\n'), QMessageBox::Ok,
                       QMessageBox::Critical);
}
