// Delete, store and re-audit of the ticked purchase invoices, the preview of the selected one,
// the editor on a double click, the keys and the column chooser.
#include "entry/purchase/CViewBillInputPurchase.h"

#include "cloud/CurlTransfer.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/CInputRequests.h"
#include "cloud/requests/CPurchaseRequests.h"
#include "cloud/requests/DownloadRequests.h"
#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/config/ColumnOrder.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "entry/modify/CDlgBillInputModify.h"
#include "entry/purchase/PurchaseScratch.h"
#include "platform/pdf/PdfEngine.h"
#include "render/image/CPageBillInputShowImage.h"
#include "render/pages/CPageBillInputShowVirtualImage.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/ColumnMenu.h"
#include "shell/controls/InFlightFlag.h"
#include "shell/controls/OffUiCall.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

// Collection type of invoices typed in by hand; such a record is shown on the virtual tab, since
// it may have no picture.
constexpr int kManualEntry = 4;
constexpr int kTabOriginal = 0, kTabVirtual = 1;

// Ids in list order, comma-joined with no spaces, e.g. ids 7, 12 and 30 give "7,12,30"; an empty
// list gives an empty string, which the delete handler treats as nothing ticked.
QString JoinIds(const QList<InvoiceRecord>& records)
{
    QStringList ids;
    for (const InvoiceRecord& record : records)
        ids << QString::number(record.id);
    return ids.join(u',');
}

bool IsReauditType(int type)
{
    // Only these invoice types are sent for re-audit; ticked records of any other type are skipped
    // without a word.
    static const int types[] = {1, 2, 3, 4, 8, 10, 11, 14, 15};
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

bool EndsWithPdf(const QString& path)
{
    // Compares the last three characters ignoring case, so "scan.PDF" and "scan.pdf" both count as
    // PDF.
    return path.right(3).compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0;
}

// Page 1 of a downloaded PDF as a JPEG, drawn on the download's thread; the PDF goes. A scratch
// file of its own: the name beside the PDF may be another download's scratch file.
QString FirstPageOf(const QString& pdf, PdfEngine* engine)
{
    const QString jpeg = NewScratchFile(QStringLiteral(".jpg"));
    // A local engine is used when the document supplies none.
    PdfEngine local;
    int pages = 0;
    (engine ? *engine : local).RenderPdfPageToJpeg(pdf, jpeg, 1, &pages);
    // The PDF goes whether or not the render worked; the JPEG name is returned either way.
    QFile::remove(pdf);
    return jpeg;
}

void Warn(QWidget* parent, const char* text)
{
    ShowMessageBox(parent, QString::fromUtf8(text), QMessageBox::Ok, QMessageBox::Warning);
}

} // namespace

// ---- Delete, store, re-audit ----

// Each action's requests wait off the window's thread; one action at a time.
std::optional<CViewBillInputPurchase::Sent> CViewBillInputPurchase::AwaitAction(std::function<Sent()> send)
{
    // A second delete, store or re-audit while one waits is dropped without a message.
    if (m_bActionInFlight)
        return std::nullopt;
    // Held for the whole wait, so the check above turns away any action started meanwhile, for
    // example by a key press.
    const InFlightFlag inFlight(this, m_bActionInFlight);
    return WaitOffUi(this, std::move(send));
}

void CViewBillInputPurchase::OnBnClickedDelete()
{
    const QString ids = JoinIds(m_vecChecked);
    if (ids.isEmpty())
        return Warn(this, "请勾选需要删除的数据！");
    // Deleting is refused while input jobs run, since they may still be writing the rows being
    // deleted.
    if (m_nRunningJobs > 0)
        return Warn(this, "当前存在正在审核数据，不能进行删除操作！");
    if (ShowMessageBox(this, QStringLiteral("确定删除所选数据?"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Warning) != QMessageBox::Ok)
        return;
    const std::optional<Sent> sent = AwaitAction([ids] {
        Sent answer;
        answer.code = CPurchaseRequests::DeletePur(ids, answer.message);
        return answer;
    });
    if (!sent)
        return;
    if (sent->code != 0) {
        ShowMessageBox(this, sent->message, QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    // The deleted rows are forgotten before the reload, so no tick survives on a row that no
    // longer exists.
    m_vecChecked.clear();
    m_vecPageRecords.clear();
    QList<InvoiceRecord> records;
    // The optional is empty only when the view went or another load is waiting; the handler then
    // returns and leaves the list as it stands.
    if (!RequestPage(m_nCurPage, m_nPerPage, records))
        return;
    // Deleting every row of the last page leaves it empty; for example, clearing page 4 of 4 asks
    // for page 3 instead, while an empty page 1 stays as it is.
    if (records.isEmpty() && m_nCurPage > 1) {
        --m_nCurPage;
        if (!RequestPage(m_nCurPage, m_nPerPage, records))
            return;
    }
    m_vecPageRecords = records;
    RebuildRows();
    StartRefresh(m_nRefreshPeriod);
    ClearPreview();
}

void CViewBillInputPurchase::OnBnClickedPutIn()
{
    // Only records whose audit succeeded or was done by hand are stored; other ticked rows are
    // left out and stay ticked until the list reloads.
    QList<InvoiceRecord> audited;
    for (const InvoiceRecord& record : m_vecChecked)
        if (record.examineState == kExamineSucceeded || record.examineState == kExamineManual)
            audited << record;
    if (audited.isEmpty())
        return Warn(this, "请勾选[审核已成功]的数据！");
    // The ids and the organisation are copied into the lambda, so the request reads no view state
    // off the window's thread.
    const std::optional<Sent> sent = AwaitAction([ids = JoinIds(audited), orgId = g_CurUser.orgId] {
        Sent answer;
        answer.code = CPurchaseRequests::PutInPur(ids, orgId, answer.message);
        return answer;
    });
    if (!sent)
        return;
    if (sent->code != 0) {
        ShowMessageBox(this, sent->message, QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    // RequestPage updates m_nTotalPages on success, which the check below depends on.
    QList<InvoiceRecord> records;
    if (!RequestPage(m_nCurPage, m_nPerPage, records))
        return;
    // Storing removes rows from the pool, so the page count can shrink; for example, on page 5
    // when only 4 pages remain, page 4 is asked for. With no pages left the current page is kept.
    if (m_nCurPage > m_nTotalPages && m_nTotalPages > 0) {
        m_nCurPage = m_nTotalPages;
        records.clear();
        if (!RequestPage(m_nCurPage, m_nPerPage, records))
            return;
    }
    m_vecPageRecords = records;
    m_vecChecked.clear();
    RebuildRows();
    ClearPreview();
    StartRefresh(m_nRefreshPeriod);
    // The count is the number of rows sent, not a figure returned by the service.
    ShowMessageBox(this, QStringLiteral("入库成功%1张！").arg(audited.size()), QMessageBox::Ok,
                   QMessageBox::NoIcon);
}

void CViewBillInputPurchase::OnBnClickedReAudit()
{
    if (m_vecChecked.isEmpty())
        return Warn(this, "请勾选[待审核]的数据！");
    // One request per ticked invoice, in the order ticked, all in one wait; the answers are not read.
    const std::optional<Sent> sent = AwaitAction([ticked = m_vecChecked, uid = g_CurUser.uid] {
        for (const InvoiceRecord& record : ticked) {
            if (!IsReauditType(record.invoiceType))
                continue;
            InvoiceElementInfo element;
            element.invoiceCode = record.invoiceCode;
            element.invoiceNumber = record.invoiceNumber;
            element.billingDate = record.billingDate;
            // Type 15 is checked against the amount with tax, every other type against the total
            // amount.
            element.amount = record.invoiceType == 15 ? record.amountTax : record.totalAmount;
            element.checkCode = record.checkCode;
            QString message;
            CInputRequests::VerInvoicePur(record.collectionType, uid, record.id, record.invoiceType, element,
                                          message);
        }
        // Always a zero code, so the list is reloaded after any re-audit.
        return Sent();
    });
    if (!sent)
        return;
    // AwaitPage is used directly here, so the totals and the arrival flag are set by hand below.
    const std::optional<PageAnswer> answer = AwaitPage(Query(m_nCurPage, m_nPerPage));
    if (!answer)
        return;
    if (answer->code != 0) {
        ShowMessageBox(this, answer->message, QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    m_bPageArrived = true;
    m_nTotalRows = answer->total;
    m_nTotalPages = answer->pages;
    m_vecPageRecords = answer->records;
    m_vecChecked.clear();
    RebuildRows();
    // After a re-audit the list polls on the job period instead of m_nRefreshPeriod, so the new
    // audit states show sooner.
    StartRefresh(kJobRefreshMs);
    ClearPreview();
}

// ---- Preview ----

void CViewBillInputPurchase::OnRowSelected(int row)
{
    if (row < 0 || row >= m_vecPageRecords.size())
        return;
    m_CurRecord = m_vecPageRecords[row];
    if (!m_pageImage)
        return; // the pages come after the first page
    // Each selection takes a new generation; for example, picking row 2 (generation 5) and then
    // row 3 (generation 6) means the answer for generation 5 is deleted on arrival.
    const int generation = ++m_nDownloadGeneration;
    const QString name = m_CurRecord.imgPath;
    // The extension follows the remote name, so the worker can tell a PDF apart by the scratch
    // path alone.
    const QString path = NewScratchFile(EndsWithPdf(name) ? QStringLiteral(".pdf") : QStringLiteral(".jpg"));
    PdfEngine* engine = m_doc ? &m_doc->m_pdfEngine : nullptr;
    // An earlier download still running ends unseen: only the newest generation is shown.
    m_workers.Start([this, generation, name, path, engine] {
        // Only the view shows it: its close cuts the download at once.
        CurlTransfer::SetThreadAbortFlag(&m_bStop);
        // With no remote name or no scratch file the result is -1 and no request is made.
        const int result =
            name.isEmpty() || path.isEmpty() ? -1 : CDownloadRequests::DownloadImg(path, name, true);
        // Only a successful PDF download is turned into its first page; a failed one keeps its
        // path, which OnImageDownloaded removes.
        const QString shown = result == 0 && EndsWithPdf(path) ? FirstPageOf(path, engine) : path;
        // Queued back to the view's thread, because the pages and the generation counter belong to
        // it.
        QMetaObject::invokeMethod(
            this,
            [this, generation, result, shown] {
                if (m_bStop)
                    QFile::remove(shown); // the view is closing: only the scratch file is left to go
                else
                    OnImageDownloaded(generation, result, shown);
            },
            Qt::QueuedConnection);
    });
}

void CViewBillInputPurchase::OnImageDownloaded(int generation, int result, QString path)
{
    // A newer selection has taken over, so this picture is only cleaned up.
    if (generation != m_nDownloadGeneration) {
        QFile::remove(path);
        return;
    }
    m_nDownloadResult = result;
    QString shown = path;
    // On failure the scratch file goes and a fixed picture is shown in its place.
    if (result != 0) {
        QFile::remove(path);
        shown = DownloadFailedPicture();
    }
    // The tab is chosen automatically only while the original tab is showing; the blocker keeps
    // OnTcnSelchangeImageTab from firing, so m_bVirtualTab is set by hand.
    if (!m_bVirtualTab) {
        const QSignalBlocker block(m_tab);
        if (m_CurRecord.collectionType == kManualEntry || m_CurRecord.imgPath.isEmpty()) {
            m_tab->setCurrentIndex(kTabVirtual);
            m_bVirtualTab = 1;
        } else {
            m_tab->setCurrentIndex(kTabOriginal);
        }
    }
    m_pageImage->LoadImage(shown, 0, 1.0);
    m_pageVirtual->SetBillInfo(m_CurRecord);
    m_strShownPath = shown;
    // The picture shown before is removed only when it differs from the new one.
    if (!m_strScratchShown.isEmpty() && m_strScratchShown != shown)
        QFile::remove(m_strScratchShown);
    // Left empty for the failure picture, so that shared file is never deleted.
    m_strScratchShown = result == 0 ? shown : QString();
}

void CViewBillInputPurchase::OnTcnSelchangeImageTab(int index)
{
    // Any tab other than the original one counts as the virtual tab.
    m_bVirtualTab = index == kTabOriginal ? 0 : 1;
}

// ---- Double click ----

void CViewBillInputPurchase::OnNMDblclkList(int row)
{
    if (!m_doc || row < 0 || row >= m_vecPageRecords.size())
        return;
    // The editor needs the document; without m_doc the double click is ignored above.
    CDlgBillInputModify dialog(*m_doc, nullptr);
    dialog.m_CurRecord = m_vecPageRecords[row];
    dialog.m_vecRecords = m_vecPageRecords;
    dialog.m_nCurIndex = row;
    dialog.m_nOpenMode = 1;
    // A test runner, when one is set, answers in place of the modal dialog.
    const int result = ModifyRunner() ? ModifyRunner()(dialog) : dialog.DoModal();
    // The record the editor ended on, found by its id: refreshes while it was open may have
    // moved the rows.
    const int edited = dialog.m_CurRecord.id;
    // The page is reloaded whatever the dialog returned, since the editor may have changed
    // records; a false result means the view went and nothing more may be touched.
    if (!LoadPage(m_nCurPage))
        return;
    // When the edited record is no longer on this page, no row is selected.
    for (int i = 0; i < m_vecPageRecords.size(); ++i)
        if (m_vecPageRecords[i].id == edited) {
            m_list->SelectItem(i);
            m_list->setFocus();
        }
    // The refresh timer restarts only when the editor was accepted.
    if (result == QDialog::Accepted)
        StartRefresh(m_nRefreshPeriod);
}

// ---- Keys ----

bool CViewBillInputPurchase::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // The barcode edit's focus loss is handled here, and the event still goes on to the edit.
    if (watched == m_editBarcode && event->type() == QEvent::FocusOut)
        OnEnKillfocusBarcode();
    // Key presses in other windows, such as open dialogs, are not handled by this view.
    if (event->type() != QEvent::KeyPress || (widget && widget->window() != window()))
        return QWidget::eventFilter(watched, event);
    if (HandleKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool CViewBillInputPurchase::HandleKey(QObject* watched, QKeyEvent* key)
{
    const bool control = key->modifiers() & Qt::ControlModifier;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    const bool inEdit = qobject_cast<QLineEdit*>(watched) != nullptr;
    const int k = key->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    // With Ctrl: Enter stores, A toggles the all-pages box outside edits, and PageDown/PageUp jump
    // to the last or first page; Ctrl+E, P, S and N are swallowed without any action, and other
    // Ctrl keys pass on.
    if (control) {
        if (enter)
            OnBnClickedPutIn();
        else if (k == Qt::Key_A && !inEdit) {
            m_chkSelectAll->setChecked(!m_chkSelectAll->isChecked());
            OnBnClickedSelectAllPages();
        } else if (k == Qt::Key_PageDown)
            OnBnClickedLastPage();
        else if (k == Qt::Key_PageUp)
            OnBnClickedFirstPage();
        else
            return k == Qt::Key_E || k == Qt::Key_P || k == Qt::Key_S || k == Qt::Key_N;
        return true;
    }
    // Shift+Delete is swallowed so that it never reaches the delete branch below.
    if (shift && k == Qt::Key_Delete)
        return true;
    switch (k) {
    case Qt::Key_PageDown:
        OnBnClickedNextPage();
        return true;
    case Qt::Key_PageUp:
        OnBnClickedPrevPage();
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (inEdit)
            return false; // editing keys stay with the edits
        if (k == Qt::Key_Delete)
            OnBnClickedDelete();
        return true;
    default:
        break;
    }
    // Only Enter is left to handle; every other key goes on to its widget.
    if (!enter)
        return false;
    if (watched == m_editPage) {
        OnPageEditEnter();
        return true;
    }
    // Enter anywhere other than the page edit submits the barcode edit's text, and the key is
    // still passed on.
    SubmitBarcode(m_editBarcode->text());
    return false;
}

// ---- Columns ----

QMenu* CViewBillInputPurchase::BuildColumnMenu()
{
    // The groups are rebuilt each time, so command offsets match the menu just built.
    m_vecMenuGroups.clear();
    AddColumnMenuGroups(m_vecMenuGroups, g_SystemSetting.vecTitleField, kListSlot);
    return ::BuildColumnMenu(
        this, m_vecMenuGroups, kListSlot, kFirstMenuCommand,
        [this](int command) { OnHeaderMenuCommand(command); }, QStringLiteral("examineState"));
}

void CViewBillInputPurchase::OnHeaderMenuCommand(int id)
{
    // Commands outside the range 50000 to 50500 belong to other menus and are ignored.
    if (id < kFirstMenuCommand || id > kLastMenuCommand)
        return;
    // The offset indexes the groups; for example, command 50003 looks up entry 3.
    const QString name = ColumnMenuCaption(m_vecMenuGroups, id - kFirstMenuCommand);
    // A zero from ToggleColumnShown means nothing changed, so nothing is saved or rebuilt.
    if (name.isEmpty() || ToggleColumnShown(g_SystemSetting.vecTitleField, name, kListSlot, m_nMaxOrder) == 0)
        return;
    PublishSystemSetting();
    BuildListColumns();
    // The column set changed, so every row of the current page is filled again in the new column
    // order.
    m_list->DeleteAllItems();
    for (int i = 0; i < m_vecPageRecords.size(); ++i)
        FillListRow(m_vecPageRecords[i], true, i);
    AutoSizeColumns();
}

void CViewBillInputPurchase::OnSaveColumnOrder()
{
    const QHeaderView* header = m_list->horizontalHeader();
    // Visual positions are counted from 1, so the column at position 0 is never saved.
    for (int position = 1; position < m_list->GetColumnCount(); ++position) {
        // Maps the visual position back to the column, so a column dragged to position 2 is saved
        // as 2 under its trimmed header text.
        const QTableWidgetItem* item = m_list->horizontalHeaderItem(header->logicalIndex(position));
        if (item)
            SaveColumnPosition(g_SystemSetting.vecTitleField, item->text().trimmed(), kListSlot, position);
    }
    PublishSystemSetting();
}
