// Actions on checked invoices: deleting them with their files, binding attachments, printing.
#include "capture/CViewGetImageScanPro.h"

#include "capture/AttachmentBinding.h"
#include "capture/CaptureDialogs.h"
#include "capture/CapturePrintJob.h"
#include "capture/ImageFileGroup.h"
#include "cloud/CHttpsCommon.h"
#include "core/ScopeExit.h"
#include "core/widgets/MessageBox.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/StoreFailureMessage.h"
#include "shell/account/SessionCheck.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "shell/print/PrinterSeam.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreTransaction.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

QString IdsOf(const QList<InvoiceRecord>& records)
{
    QStringList ids;
    for (const InvoiceRecord& record : records)
        ids << QString::number(record.id);
    return ids.join(u',');
}

// The ticked rows as the store holds them now go with their details and leave their partners'
// links, all in one transaction: 0 with gone naming the rows deleted, else the store's result and
// nothing went (gone then means nothing). A row deleted meanwhile is left out.
int DeleteRowsTogether(DatabaseManage_sqlite& store, const QList<InvoiceRecord>& ticked,
                       QList<InvoiceRecord>& gone)
{
    gone.clear();
    StoreTransaction transaction(store);
    if (const int rc = transaction.BeginResult())
        return rc;
    for (const InvoiceRecord& tick : ticked) {
        InvoiceRecord record;
        const int rc = store.GetInvoiceById(tick.id, record);
        if (rc == DatabaseManage_sqlite::kNoSuchRow)
            continue;
        if (rc != 0)
            return rc;
        gone << record;
    }
    if (const int rc = store.DeleteInvoiceBaseInfo(gone))
        return rc;
    if (const int rc = store.DeleteInvoiceInfo(gone))
        return rc;
    for (const InvoiceRecord& record : gone)
        if (const int rc = store.UpdateAnnexLinksOfRows(record.id, record.annexid))
            return rc;
    return transaction.Commit();
}

} // namespace

bool CViewGetImageScanPro::DeleteImageFiles(const QString& folder, const QString& stem)
{
    if (stem.isEmpty() || !IsInsideImageLibrary(folder))
        return false;
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    bool result = true;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!BelongsToStem(name, stem))
            continue;
        const QString path = dir.filePath(name);
        bool named = false;
        if (m_doc->m_dbManage.IsFileNamedByRows(path, named) != 0 || named)
            continue; // still another invoice's image or voucher
        QFile file(path);
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        Log(path + u'\n');
        if (!file.remove()) {
            Log(QStringLiteral("删除失败, 错误码: %1\n").arg(static_cast<int>(file.error())));
            result = false;
        }
    }
    return result;
}

void CViewGetImageScanPro::OnBnClickedDelete()
{
    if (!m_doc || IsWorkerBusy() || RefuseWhileRecognising(false))
        return;
    if (m_vecCheckedRecords.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("请选择删除数据!"), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    if (ShowMessageBox(this, QStringLiteral("确定删除所选数据?"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Warning) != QMessageBox::Ok)
        return;
    DatabaseManage_sqlite& store = m_doc->m_dbManage;
    QList<InvoiceRecord> gone;
    if (const int rc = DeleteRowsTogether(store, m_vecCheckedRecords, gone)) {
        // Nothing went: the rows keep their files and links, and stay ticked for another try.
        Log(QStringLiteral("删除未能写入数据库(%1): ID=%2\n").arg(rc).arg(IdsOf(m_vecCheckedRecords)));
        ShowStoreFailure(this);
        return;
    }
    // Files go only once their rows are gone.
    QString lastFolder;
    for (const InvoiceRecord& record : gone) {
        QString folder, stem;
        SplitImagePath(record.imgPath, folder, stem);
        DeleteImageFiles(folder, stem);
        lastFolder = folder;
    }
    ReloadAfterDelete(lastFolder);
}

void CViewGetImageScanPro::ReloadAfterDelete(const QString& lastFolder)
{
    if (LoadListPage(1, kQueryTreeKeyOnly) != 0)
        return;
    m_mapCheckedRecords.clear();
    m_vecCheckedRecords.clear();
    if (m_nTotalRows == 0 && !lastFolder.isEmpty() && IsInsideImageLibrary(lastFolder))
        QDir().rmdir(lastFolder); // only when nothing else is left in it
    m_listInvoice->SetHeaderCheckState(false);
    m_checkSelectAll->setChecked(false);
    ResetFilters();
    ReadFilterTexts();
    m_filter.types = FullTypeList();
    UpdatePageLabel();
    if (m_listInvoice->GetItemCount() > 0) {
        if (m_hSelectedNode) {
            const QSignalBlocker quiet(m_treeMonth);
            m_treeMonth->setCurrentItem(m_hSelectedNode);
        }
        m_treeMonth->setFocus();
    } else {
        if (LoadMonthNodes() != 0)
            return; // the view went meanwhile
        FillMonthTree();
    }
    m_checkSelectAll->setChecked(false);
}

bool CViewGetImageScanPro::SessionStillValid()
{
    if (!WaitOffUi(this, [] { CHttpsCommon::CheckLogin(); }))
        return false;
    return !ShowPendingForcedLogout(this);
}

void CViewGetImageScanPro::OnBnClickedAutoBind()
{
    if (!m_doc)
        return;
    if (!SessionStillValid() || IsWorkerBusy() || RefuseWhileRecognising(false))
        return;
    QList<InvoiceRecord> page;
    for (int i = 0; i < LockedGetRecordCount(); ++i) {
        InvoiceRecord record;
        if (LockedGetRecord(i, record))
            page << record;
    }
    const AttachmentBindResult binding = BindPageAttachments(m_doc->m_dbManage, page);
    const bool failed = binding.storeResult != 0;
    if (binding.bound > 0 && !ReloadAfterBinding(failed))
        return; // the view went meanwhile
    const QString boundText = QStringLiteral("关联成功%1张发票").arg(binding.bound);
    if (failed) {
        // The pairs before it stay bound: the count below the store's box says how many.
        Log(QStringLiteral("自动关联未能写入数据库(%1)\n").arg(binding.storeResult));
        if (binding.bound > 0)
            ShowStoreFailure(this, boundText);
        else
            ShowStoreFailure(this);
    } else if (binding.bound > 0) {
        ShowMessageBox(this, boundText, QMessageBox::Ok, QMessageBox::Information);
    } else {
        ShowMessageBox(this, QStringLiteral("当前没有需要自动绑定的附件！"), QMessageBox::Ok,
                       QMessageBox::Information);
    }
}

// The bound attachments leave the page. After a pair the store would not take, the ticks stay; a
// page the store could not read leaves the list and the ticks as they were.
bool CViewGetImageScanPro::ReloadAfterBinding(bool keepTicks)
{
    const int rc = LoadCurrentPage();
    if (rc != 0)
        return rc != kPageLoadGone;
    const QList<InvoiceRecord> ticked = m_vecCheckedRecords;
    m_mapCheckedRecords.clear();
    m_vecCheckedRecords.clear();
    UpdatePageLabel();
    if (keepTicks)
        KeepTicks(ticked);
    return true;
}

void CViewGetImageScanPro::OnBnClickedPrint()
{
    if (!m_doc || IsWorkerBusy())
        return;
    if (m_vecCheckedRecords.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("请选择打印数据!"), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    PrintChoices choices;
    const PrintChoiceRunner& choose = GetPrintChoiceRunner();
    if (!choose || !choose(this, choices))
        return;
    const std::unique_ptr<QPrinter> printer = ChoosePrinter(this);
    if (!printer)
        return;
    // PDF pages are rendered and pictures decoded off the window's thread; the job only draws.
    PdfEngine* engine = &m_doc->m_pdfEngine;
    const std::optional<QList<CapturePrintSheet>> sheets =
        WaitOffUi(this, [records = m_vecCheckedRecords, choices, engine] {
            DatabaseManage_sqlite store;
            store.ConnDataBase();
            return CapturePrintJob::PlanSheets(records, choices, *engine, store);
        });
    if (!sheets)
        return;
    const ScopeExit removeScratch{[copy = *sheets] { CapturePrintJob::RemoveScratch(copy); }};
    CapturePrintJob job(*printer, this);
    for (const CapturePrintSheet& sheet : *sheets) {
        const std::optional<QImage> picture =
            WaitOffUi(this, [sheet] { return CapturePrintJob::LoadPicture(sheet); });
        if (!picture || !job.PrintSheet(sheet, *picture))
            return;
    }
    if (!job.Finish())
        Log(QStringLiteral("print job failed\n"));
}
