#include "app/ScreenRegistry.h"

#include "admin/CViewSystemSetting.h"
#include "capture/CViewGetImageScanPro.h"
#include "expense/ExpenseSections.h"
#include "expense/approval/ApprovalPanes.h"
#include "manage/CDlgBillManageGetLevelDelete.h"
#include "manage/billmanage/CViewBillManage.h"
#include "manage/export/CCDlgBillManageExportField.h"
#include "manage/export/pdf/SplitPdfPages.h"
#include "manage/export/run/CaptureExportRun.h"
#include "manage/viewer/CCDlgBillManageModify.h"
#include "shell/CDlgLoginUser.h"
#include "shell/CQuorvaneApp.h"
#include "shell/CToolBarFrameHost.h"
#include "shell/ScreenHooks.h"
#include "shell/SectionFactory.h"

void RegisterScreens()
{
    // The screens register here as they are added to the build: SectionFactory::Instance()
    // .Register(...) for the section windows, SetToolbarFactory, SetSettingsDialogRunner, and
    // CQuorvaneApp::SetSignInRunner for the sign-in dialog.
    RegisterToolBar();
    CViewGetImageScanPro::Register();
    CViewGetImageScanPro::SetExportHooks(&CaptureExportRun::ExportSelected,
                                         &CaptureExportRun::ExportTimeNode);
    CViewGetImageScanPro::SetPageMerger(&SplitPdfPages);
    CViewBillManage::Register();
    RegisterExpenseSections();
    ApprovalHooks approval;
    approval.showDetails = [](QWidget* parent, const InvoiceRecord& invoice, const QList<InvoiceRecord>& rows,
                              const QList<InvoiceRecord>& invoices) {
        CCDlgBillManageModify viewer(parent);
        viewer.m_nSource = 2;
        viewer.m_record = invoice;
        viewer.m_vecAnnexRecords = rows;
        viewer.m_vecRecords = invoices;
        viewer.DoModal();
    };
    SetApprovalHooks(std::move(approval));
    SectionFactory::Instance().SetSettingsDialogRunner(&CViewSystemSetting::Run);
    SectionFactory::Instance().SetNamingFieldDialogRunner([](QWidget* parent, int namingMode) {
        CCDlgBillManageExportField dialog(parent);
        dialog.m_nNamingMode = namingMode;
        dialog.DoModal();
    });
    SetMobileChangeConfirmer(
        [](QWidget* parent, const QString& prompt, const QString& oldMobile, const QString& newMobile) {
            CDlgBillManageGetLevelDelete dialog(parent);
            dialog.m_nMode = CDlgBillManageGetLevelDelete::kModeMobileChange;
            dialog.SetPromptText(prompt);
            dialog.SetMobile(newMobile);
            dialog.SetMobileChange(oldMobile, newMobile);
            return dialog.DoModal() == QDialog::Accepted;
        });
    CQuorvaneApp::SetSignInRunner([] {
        CDlgLoginUser dialog;
        return dialog.exec() == QDialog::Accepted;
    });
}
