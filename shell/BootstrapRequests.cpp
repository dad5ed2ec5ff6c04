/*
 * Keeps one process-wide set of bootstrap request callbacks, built on first use from CHttpsCommon
 * and the export-template loaders. SetBootstrapRequests replaces the whole set, and
 * RestoreCloudBootstrapRequests rebuilds the cloud set.
 */
#include "shell/BootstrapRequests.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/ExportTemplates.h"
#include "core/config/SystemSettingInfo.h"

namespace {

// The cloud client's requests.
BootstrapRequests CloudRequests()
{
    BootstrapRequests requests;
    requests.getTitleField = CHttpsCommon::GetTitleField;
    requests.getInvoiceField = CHttpsCommon::GetInvoiceField;
    requests.getAnnexField = CHttpsCommon::GetAnnexField;
    // The tax-rate and deduction wrappers throw the message text away, so callers see only what
    // the calls leave in g_SystemSetting.
    requests.getTaxRate = [] {
        QString message;
        CHttpsCommon::GetTaxRate(message, &g_SystemSetting.vecTaxRate);
    };
    requests.loadExportTemplates = [] {
        // The templates are loaded first and then reloaded, in this order.
        LoadExportTemplates(g_SystemSetting);
        ReloadExportTemplates(g_SystemSetting);
    };
    requests.selInvoiceSetups = [](int orgId) { CHttpsCommon::SelInvoiceSetups(orgId); };
    requests.selOrgSetups = CHttpsCommon::SelOrgSetups;
    requests.getDepartments = CHttpsCommon::GetDepartments;
    requests.getDeduct = [] {
        QString message;
        CHttpsCommon::GetDeduct(&message);
    };
    return requests;
}

BootstrapRequests& Requests()
{
    // This function-local static is built on the first call to any of the three public functions
    // below.
    static BootstrapRequests requests = CloudRequests();
    return requests;
}

} // namespace

void SetBootstrapRequests(BootstrapRequests requests) { Requests() = std::move(requests); }

const BootstrapRequests& GetBootstrapRequests() { return Requests(); }

void RestoreCloudBootstrapRequests() { Requests() = CloudRequests(); }
