/*
 * Connects the shell's hooks to the concrete dialogs and views. Each Set or Register call stores a
 * function or lambda that other screens call later, so those screens open these dialogs without
 * including them. main calls RegisterScreens once, before the application object is built and run.
 * ShowFormInvoiceDetails serves both the approver's panes and the employee's form list.
 */
#include "app/ScreenRegistry.h"

#include "admin/CViewSystemSetting.h"
#include "capture/CViewGetImageScanPro.h"
#include "capture/CaptureDialogs.h"
#include "capture/ImageLibrary.h"
#include "entry/manual/CDlgBillInputManualInput.h"
#include "entry/modify/CDlgBillInputModify.h"
#include "entry/purchase/CViewBillInputPurchase.h"
#include "expense/ExpenseSections.h"
#include "expense/approval/ApprovalPanes.h"
#include "expense/mine/ReimbListHooks.h"
#include "manage/CDlgBillManageGetLevelDelete.h"
#include "manage/CDlgBillManagePrint.h"
#include "manage/billmanage/CViewBillManage.h"
#include "manage/export/CCDlgBillManageExportField.h"
#include "manage/export/pdf/SplitPdfPages.h"
#include "manage/export/run/CaptureExportRun.h"
#include "manage/viewer/CCDlgBillManageModify.h"
#include "shell/CDlgLoginUser.h"
#include "shell/CQuorvaneApp.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/CToolBarFrameHost.h"
#include "shell/ScreenHooks.h"
#include "shell/SectionFactory.h"

namespace {

// The cloud invoice viewer over a form's rows (the approver's panes and the employee's list).
bool ShowFormInvoiceDetails(QWidget* parent, const InvoiceRecord& invoice, const QList<InvoiceRecord>& rows,
                            const QList<InvoiceRecord>& invoices)
{
    CCDlgBillManageModify viewer(parent);
    viewer.m_nSource = 2;
    viewer.m_record = invoice;
    viewer.m_vecAnnexRecords = rows;
    viewer.m_vecRecords = invoices;
    // Reports true only when the viewer closes as accepted.
    return viewer.DoModal() == QDialog::Accepted;
}

// The dialogs the employee's form list opens from the entry, management and capture screens.
void RegisterReimbListHooks()
{
    ReimbListHooks& hooks = GetReimbListHooks();
    hooks.modify = [](QWidget* parent, const InvoiceRecord& row, const ReimbBillRecord& form,
                      const QList<InvoiceRecord>& shown, const QList<InvoiceRecord>& all) {
        // With no application instance or no document, the edit dialog is not opened and the hook
        // returns quietly.
        CQuorvaneDoc* doc = CQuorvaneApp::Instance() ? CQuorvaneApp::Instance()->Document() : nullptr;
        if (!doc)
            return;
        CDlgBillInputModify dialog(*doc, parent);
        dialog.m_nOpenMode = 2;
        dialog.m_CurRecord = row;
        dialog.m_vecRecords = shown;
        dialog.m_vecFormRecords = all;
        // indexOf gives -1 when row is not among the shown rows; the clamp then opens the dialog
        // at the first row, index 0, rather than at -1.
        dialog.m_nCurIndex = std::max(0, static_cast<int>(shown.indexOf(row)));
        dialog.m_nFormId = form.bid;
        // A travel form passes 1 and any other form type passes 2.
        dialog.m_nAllowTravelLegs = form.reimbursementType == ReimbTravelForm ? 1 : 2;
        dialog.DoModal();
    };
    hooks.details = &ShowFormInvoiceDetails;
    hooks.manual = [](QWidget* parent, IManualEntryOwner& owner) {
        CDlgBillInputManualInput dialog(parent);
        dialog.SetOpenMode(2);
        dialog.SetOwner(&owner);
        dialog.exec();
    };
    // Only the stored path is passed back. The import's status is not looked at, so the caller
    // learns of a failure only from what stored holds.
    hooks.importFile = [](const QString& source) {
        QString stored;
        int status = 0;
        ImportFileToImageLibrary(source, stored, status);
        return stored;
    };
}

} // namespace

void RegisterScreens()
{
    // The screens register here as they are added to the build: SectionFactory::Instance()
    // .Register(...) for the section windows, SetToolbarFactory, SetSettingsDialogRunner, and
    // CQuorvaneApp::SetSignInRunner for the sign-in dialog.
    RegisterToolBar();
    CViewGetImageScanPro::Register();
    CViewGetImageScanPro::SetExportHooks(&CaptureExportRun::ExportSelected,
                                         &CaptureExportRun::ExportTimeNode);
    // This adapts the hook's reference to consumed into the pointer that SplitPdfPages takes.
    CViewGetImageScanPro::SetPageMerger(
        [](InvoiceRecord& record, PdfEngine& engine, const QStringList& pages, QStringList& consumed) {
            return SplitPdfPages(record, engine, pages, &consumed);
        });
    SetReviewDialogRunner(&CDlgBillInputModify::RunForReview);
    SetPrintChoiceRunner([](QWidget* parent, PrintChoices& choices) {
        CDlgBillManagePrint dialog(parent);
        dialog.SetTitle(QStringLiteral("打印选择项界面"));
        dialog.SetOkText(QStringLiteral("打  印"));
        // On cancel, choices is left as it was and false tells the caller not to print.
        if (dialog.DoModal() != QDialog::Accepted)
            return false;
        // The three flags are copied in this order: invoice, annex, voucher.
        choices = {dialog.m_bInvoice, dialog.m_bAnnex, dialog.m_bVoucher};
        return true;
    });
    CViewBillInputPurchase::Register();
    CViewBillManage::Register();
    RegisterExpenseSections();
    ApprovalHooks approval;
    // The shared viewer's accepted-or-not result is dropped, since this lambda returns nothing.
    approval.showDetails = [](QWidget* parent, const InvoiceRecord& invoice, const QList<InvoiceRecord>& rows,
                              const QList<InvoiceRecord>& invoices) {
        ShowFormInvoiceDetails(parent, invoice, rows, invoices);
    };
    SetApprovalHooks(std::move(approval));
    // Sets the employee list's modify, details, manual-entry and import hooks together.
    RegisterReimbListHooks();
    SectionFactory::Instance().SetSettingsDialogRunner(&CViewSystemSetting::Run);
    SectionFactory::Instance().SetNamingFieldDialogRunner([](QWidget* parent, int namingMode) {
        CCDlgBillManageExportField dialog(parent);
        dialog.m_nNamingMode = namingMode;
        dialog.DoModal();
    });
    // The confirmer shows both the old and the new mobile number and returns true only on
    // acceptance.
    SetMobileChangeConfirmer(
        [](QWidget* parent, const QString& prompt, const QString& oldMobile, const QString& newMobile) {
            CDlgBillManageGetLevelDelete dialog(parent);
            dialog.m_nMode = CDlgBillManageGetLevelDelete::kModeMobileChange;
            dialog.SetPromptText(prompt);
            dialog.SetMobile(newMobile);
            dialog.SetMobileChange(oldMobile, newMobile);
            return dialog.DoModal() == QDialog::Accepted;
        });
    // The dialog has no parent. Sign-in counts as successful only when the dialog is accepted.
    CQuorvaneApp::SetSignInRunner([] {
        CDlgLoginUser dialog;
        return dialog.exec() == QDialog::Accepted;
    });
}
