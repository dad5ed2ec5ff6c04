/*
 * Reads and refreshes the companies and departments held by the global settings object. The
 * look-ups are linear scans of its lists. RefetchDepartments is the only function here that
 * writes: it replaces each company's department entries and then publishes the settings.
 */
#include "admin/users/OrgDirectory.h"

#include "cloud/requests/CRegistrationRequests.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/OffUiCall.h"

#include <utility>

int CompanyIndexOf(int orgId)
{
    const QList<CompanyInfo>& companies = g_SystemSetting.vecCompany;
    // The first match wins here, unlike the name look-ups.
    for (int i = 0; i < companies.size(); ++i)
        if (companies[i].orgId == orgId)
            return i;
    return -1;
}

QString CompanyNameOf(int orgId)
{
    QString name;
    for (const CompanyInfo& company : g_SystemSetting.vecCompany)
        if (company.orgId == orgId)
            name = company.orgName;
    return name;
}

QString DepartmentNameOf(int depId)
{
    QString name;
    for (const DepartmentInfo& department : g_SystemSetting.vecDepartment)
        if (department.depId == depId)
            name = department.department;
    return name;
}

bool IsKnownDepartment(const QString& name)
{
    for (const DepartmentInfo& department : g_SystemSetting.vecDepartment)
        if (department.department == name)
            return true;
    return false;
}

QString CompanyIdList()
{
    QString ids;
    for (const CompanyInfo& company : g_SystemSetting.vecCompany)
        ids += QString::number(company.orgId) + QLatin1Char(',');
    return ids;
}

int OrganisationSetId()
{
    if (g_SystemSetting.vecCompany.isEmpty())
        return g_SystemSetting.invoiceSetups.setId;
    // The last company's setId is taken.
    return g_SystemSetting.vecCompany.last().setId;
}

bool RefetchDepartments(QObject* owner)
{
    // The orgIds are copied on the UI thread; the lambda gets the copy and never reads the
    // settings object.
    QList<int> orgIds;
    for (const CompanyInfo& company : g_SystemSetting.vecCompany)
        orgIds.append(company.orgId);
    const auto fetched = WaitOffUi(owner, [orgIds] {
        QList<std::pair<int, QList<DepartmentInfo>>> answers; // in the companies' order
        for (const int orgId : orgIds) {
            QList<DepartmentInfo> departments;
            // A failed fetch keeps what the company had: an empty list would blank every department.
            if (CRegistrationRequests::QueryDepartments(departments, orgId) == 0)
                answers.append({orgId, departments});
        }
        return answers;
    });
    // Nothing changes and nothing is published.
    if (!fetched)
        return false;
    for (const auto& [orgId, departments] : *fetched) {
        // Removing before appending replaces a company's entries. Companies whose fetch failed
        // have no answer and keep theirs, as do entries of orgIds outside the company list.
        g_SystemSetting.vecDepartment.removeIf([orgId](const DepartmentInfo& d) { return d.orgId == orgId; });
        g_SystemSetting.vecDepartment += departments;
    }
    // Published once, after all companies are replaced.
    PublishSystemSetting();
    return true;
}
