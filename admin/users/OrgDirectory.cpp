#include "admin/users/OrgDirectory.h"

#include "cloud/requests/CRegistrationRequests.h"
#include "core/config/SystemSettingInfo.h"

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
    return g_SystemSetting.vecCompany.last().setId;
}

void RefetchDepartments()
{
    for (const CompanyInfo& company : g_SystemSetting.vecCompany) {
        QList<DepartmentInfo> fetched;
        // A failed fetch keeps what the company had: an empty list would blank every department.
        if (CRegistrationRequests::QueryDepartments(fetched, company.orgId) != 0)
            continue;
        g_SystemSetting.vecDepartment.removeIf(
            [&](const DepartmentInfo& d) { return d.orgId == company.orgId; });
        g_SystemSetting.vecDepartment += fetched;
    }
    PublishSystemSetting();
}
