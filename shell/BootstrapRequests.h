#pragma once

#include "core/config/InvoiceTypeFields.h"
#include "core/config/TitleFieldInfo.h"
#include "core/records/CompanyInfo.h"
#include "core/records/DepartmentInfo.h"

#include <QList>
#include <QString>
#include <functional>

// The cloud requests the document's bootstrap makes: the cloud client's, unless a test puts
// others in their place. A request left empty counts as failed: the local definitions stay.
struct BootstrapRequests {
    std::function<int(QString& serverVersion, const QString& localVersion, QList<TitleFieldInfo>* columns)>
        getTitleField;
    std::function<int(QString& serverVersion, const QString& localVersion, QList<InvoiceTypeFields>* types)>
        getInvoiceField;
    std::function<int(QString& serverVersion, const QString& localVersion, QList<InvoiceTypeFields>* types)>
        getAnnexField;
    std::function<void()> getTaxRate;          // fills the settings object's tax rates and tax fields
    std::function<void()> loadExportTemplates; // the export-template lists
    std::function<void(int orgId)> selInvoiceSetups;
    std::function<QList<CompanyInfo>(int orgId, int uid)> selOrgSetups;
    std::function<QList<DepartmentInfo>(int orgId)> getDepartments;
    std::function<void()> getDeduct; // appends the deduction rules
};

void SetBootstrapRequests(BootstrapRequests requests);
const BootstrapRequests& GetBootstrapRequests();
// Puts the cloud client's requests back.
void RestoreCloudBootstrapRequests();
