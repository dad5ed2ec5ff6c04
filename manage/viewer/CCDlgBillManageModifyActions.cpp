// Print and save-as of the details viewer.
#include "cloud/requests/DownloadRequests.h"
#include "core/config/SystemSettingInfo.h"
#include "manage/viewer/CCDlgBillManageModify.h"
#include "manage/viewer/CloudInvoicePrinter.h"
#include "manage/viewer/SaveAsNames.h"
#include "shell/controls/CDlgBillManageModifySelect.h"
#include "shell/print/PrinterSeam.h"

#include <QFileDialog>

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
    CloudInvoicePrinter job(*printer, m_pdfEngine, this);
    if (job.PrintRecord(m_record, choice, m_nSource))
        job.Finish();
}

void CCDlgBillManageModify::OnBnClickedSaveAs()
{
    ItemChoice choice;
    if (!ChooseItems(choice))
        return;
    const QString folder = ChooseFolder();
    if (folder.isEmpty())
        return;
    SaveItems(folder, choice);
}

void CCDlgBillManageModify::SaveItems(const QString& folder, const ItemChoice& choice)
{
    const QString invoicePath = InvoiceSavePath(folder, m_record.origFileName, m_record.imgPath);
    if (!LiesInFolder(invoicePath, folder))
        return;
    if (choice.invoice)
        CDownloadRequests::DownloadImg(invoicePath, m_record.imgPath, true);
    if (!m_record.voucherPath.isEmpty() && choice.voucher &&
        g_SystemSetting.invoiceSetups.returnVoucher == 1) {
        const QString voucherPath = FreeFileName(VoucherSavePath(invoicePath, m_record.voucherPath));
        if (LiesInFolder(voucherPath, folder))
            CDownloadRequests::DownloadImg(voucherPath, m_record.voucherPath, true);
    }
    if (m_record.annexid.isEmpty())
        return;
    QStringList paths, names;
    CloudInvoicePrinter::QueryAnnexes(m_record, m_nSource, paths, names, this);
    for (int i = 0; i < paths.size(); ++i) {
        if (!choice.AnnexChosen(i))
            continue;
        const QString annexPath = AnnexSavePath(invoicePath, i, names.value(i), paths[i]);
        if (LiesInFolder(annexPath, folder))
            CDownloadRequests::DownloadImg(annexPath, paths[i], true);
    }
}
