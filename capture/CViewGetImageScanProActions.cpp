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
#include "shell/account/SessionCheck.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "shell/print/PrinterSeam.h"
#include "store/DatabaseManage_sqlite.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSignalBlocker>
#include <QTreeWidget>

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
    const QList<InvoiceRecord> doomed = m_vecCheckedRecords;
    // Files and links go only with their rows: a failed delete leaves everything as it was.
    if (store.DeleteInvoiceBaseInfo(doomed) != 0) {
        Log(QStringLiteral("DeleteInvoiceBaseInfo failed\n"));
        return;
    }
    if (store.DeleteInvoiceInfo(doomed) != 0)
        Log(QStringLiteral("DeleteInvoiceInfo failed\n"));
    QString lastFolder;
    for (const InvoiceRecord& record : doomed) {
        store.UpdateAnnexLinksOfRows(record.id, record.annexid);
        QString folder, stem;
        SplitImagePath(record.imgPath, folder, stem);
        DeleteImageFiles(folder, stem);
        lastFolder = folder;
    }
    ReloadAfterDelete(lastFolder);
}

void CViewGetImageScanPro::ReloadAfterDelete(const QString& lastFolder)
{
    LockedClearRecords();
    m_mapCheckedRecords.clear();
    m_vecCheckedRecords.clear();
    m_nCurPage = 1;
    QList<InvoiceRecord> records;
    const int rc =
        GetPutInInvoices(kQueryTreeKeyOnly, m_filter, records, m_nTotalRows, m_nPageCount, m_nCurPage);
    if (!PageLoadLanded(rc))
        return;
    LockedAssignRecords(records);
    if (rc != 0)
        return;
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
    const int bound = BindPageAttachments(m_doc->m_dbManage, page);
    if (bound > 0) {
        LockedClearRecords();
        m_mapCheckedRecords.clear();
        m_vecCheckedRecords.clear();
        const int rc = LoadCurrentPage();
        if (rc == kPageLoadGone)
            return;
        if (rc != 0 && rc != kPageLoadSuperseded) {
            m_listInvoice->DeleteAllItems();
            LockedClearRecords();
        }
        if (rc != kPageLoadSuperseded)
            UpdatePageLabel();
        ShowMessageBox(this, QStringLiteral("关联成功%1张发票").arg(bound), QMessageBox::Ok,
                       QMessageBox::Information);
    } else {
        ShowMessageBox(this, QStringLiteral("当前没有需要自动绑定的附件！"), QMessageBox::Ok,
                       QMessageBox::Information);
    }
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
