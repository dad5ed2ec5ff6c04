// Print and save-as of the details viewer.
#include "cloud/requests/DownloadRequests.h"
#include "core/config/SystemSettingInfo.h"
#include "manage/viewer/CCDlgBillManageModify.h"
#include "manage/viewer/CloudInvoicePrinter.h"
#include "manage/viewer/SaveAsNames.h"
#include "shell/controls/CDlgBillManageModifySelect.h"
#include "shell/controls/OffUiCall.h"
#include "shell/print/PrinterSeam.h"

#include <QFileDialog>

namespace {

// Carries the worker's result back to the UI thread, where the failure message and the second
// download run.
struct SavedInvoice {
    QString invoicePath; // empty when the name would leave the folder: nothing was saved
    CloudInvoicePrinter::AnnexList annexes;
};

// The invoice and its voucher downloaded into folder, and the attachments listed; off the UI
// thread.
SavedInvoice SaveInvoiceAndVoucher(const InvoiceRecord& record, int source, const QString& folder,
                                   const ItemChoice& choice, bool withVoucher)
{
    // The invoice path is computed even when the invoice is not chosen, because the voucher and
    // attachment names derive from it.
    SavedInvoice saved;
    const QString invoicePath = InvoiceSavePath(folder, record.origFileName, record.imgPath);
    if (!LiesInFolder(invoicePath, folder))
        return saved;
    saved.invoicePath = invoicePath;
    if (choice.invoice)
        CDownloadRequests::DownloadImg(invoicePath, record.imgPath, true); // the result is not examined
    if (withVoucher) {
        // VoucherSavePath does not rename on a clash, so FreeFileName is applied here.
        const QString voucherPath = FreeFileName(VoucherSavePath(invoicePath, record.voucherPath));
        if (LiesInFolder(voucherPath, folder))
            CDownloadRequests::DownloadImg(voucherPath, record.voucherPath, true);
    }
    // Only the list is fetched here; the attachments download in a second wait, after any failure
    // has been reported.
    if (!record.annexid.isEmpty())
        saved.annexes = CloudInvoicePrinter::FetchAnnexList(record, source);
    return saved;
}

void SaveAttachments(const SavedInvoice& saved, const QString& folder, const ItemChoice& choice)
{
    // names.value(i) gives an empty string when names is shorter, and AnnexSavePath then falls
    // back to a numbered name.
    for (int i = 0; i < saved.annexes.paths.size(); ++i) {
        if (!choice.AnnexChosen(i))
            continue;
        const QString& path = saved.annexes.paths[i];
        const QString annexPath = AnnexSavePath(saved.invoicePath, i, saved.annexes.names.value(i), path);
        if (LiesInFolder(annexPath, folder))
            CDownloadRequests::DownloadImg(annexPath, path, true);
    }
}

} // namespace

// A cancelled select dialog leaves choice untouched and returns false. choice.annexes keeps its
// default of true.
bool CCDlgBillManageModify::ChooseItems(ItemChoice& choice)
{
    CDlgBillManageModifySelect dialog(this);
    dialog.m_record = m_record;
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    choice.invoice = dialog.m_bInvoiceChecked;
    choice.voucher = dialog.m_bVoucherChecked;
    choice.annex = dialog.m_vecAnnexChecked;
    return true;
}

QString CCDlgBillManageModify::ChooseFolder()
{
    return QFileDialog::getExistingDirectory(this, QStringLiteral("请选择需要另存为的目录："));
}

void CCDlgBillManageModify::OnBnClickedPrint()
{
    ItemChoice choice;
    if (!ChooseItems(choice))
        return;
    const std::unique_ptr<QPrinter> printer = ChoosePrinter(this);
    if (!printer)
        return;
    CloudInvoicePrinter job(*printer, this);
    // Finish runs only after a successful PrintRecord; a false result means the job was already
    // aborted.
    if (job.PrintRecord(m_record, choice, m_nSource))
        job.Finish();
}

void CCDlgBillManageModify::OnBnClickedSaveAs()
{
    ItemChoice choice;
    if (!ChooseItems(choice))
        return;
    const QString folder = ChooseFolder();
    // A cancelled folder dialog returns an empty string, so nothing is saved.
    if (folder.isEmpty())
        return;
    SaveItems(folder, choice);
}

void CCDlgBillManageModify::SaveItems(const QString& folder, const ItemChoice& choice)
{
    const bool withVoucher =
        !m_record.voucherPath.isEmpty() && choice.voucher && g_SystemSetting.invoiceSetups.returnVoucher == 1;
    // The lambda copies the record, source, folder and choice, so the worker never reads the
    // dialog's members. nullopt means the wait did not end.
    const std::optional<SavedInvoice> saved =
        WaitOffUi(this, [record = m_record, source = m_nSource, folder, choice, withVoucher] {
            return SaveInvoiceAndVoucher(record, source, folder, choice, withVoucher);
        });
    // An empty invoicePath means the name would have left the folder, so nothing was downloaded
    // and nothing is reported.
    if (!saved || saved->invoicePath.isEmpty())
        return;
    // A failed list is reported before whatever came back is fetched.
    CloudInvoicePrinter::ReportAnnexFailure(saved->annexes, this);
    if (!saved->annexes.paths.isEmpty())
        WaitOffUi(this, [saved = *saved, folder, choice] { SaveAttachments(saved, folder, choice); });
}
