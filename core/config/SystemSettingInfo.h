#pragma once

#include "core/config/InvoiceTypeFields.h"
#include "core/config/LoginSettingInfo.h"
#include "core/config/OrgInvoiceSetups.h"
#include "core/config/ScanSettingInfo.h"
#include "core/config/TitleFieldInfo.h"
#include "core/config/UpLoadSettingInfo.h"
#include "core/records/CompanyInfo.h"
#include "core/records/DeductInfo.h"
#include "core/records/DepartmentInfo.h"
#include "core/records/ExportTemplateInfo.h"
#include "core/records/InvoiceFieldItem.h"
#include "core/records/TaxFieldInfo.h"
#include "core/records/TaxRateInfo.h"

#include <QList>
#include <QString>

#include <memory>

// Everything the program remembers or learns about its configuration.
class SystemSettingInfo {
public:
    LoginSettingInfo loginSetting;   // "LumdrakeSettingInfo.xml" LoginInfo
    ScanSettingInfo scanSetting;     // "LumdrakeSettingInfo.xml" ScanPara
    UpLoadSettingInfo upLoadSetting; // "LumdrakeSettingInfo.xml" UpLoadPara

    QList<CompanyInfo> vecCompany;
    QList<DepartmentInfo> vecDepartment;
    OrgInvoiceSetups invoiceSetups; // "/setups/selInvoiceSetups"

    QList<InvoiceTypeFields> vecInvoiceType;   // "InvoiceField.xml" or the server's copy
    QList<InvoiceTypeFields> vecAnnexType;     // "InvoiceAnnexField.xml" or the server's copy
    QList<TitleFieldInfo> vecTitleField;       // "TitleField.xml" merged with the server's copy
    QList<TitleFieldInfo> vecCustomTitleField; // "CustomTitleField.xml" plus the custom fields

    // "SystemLog.ini" switches
    int IsWriteLog = 0;
    int IsSaveImage = 0;
    int IsRepairSQL = 0;
    int IsShowSections = 0; // 1: the section buttons this edition hides are shown

    QList<ExportTemplateInfo> vecExportTemplate;       // kind 1
    QList<InvoiceFieldItem> vecExportField;            // fields of the first kind-1 template
    QList<ExportTemplateInfo> vecExportTemplateByType; // kind 2
    QList<InvoiceFieldItem> vecExportFieldByType;
    int isByGoodsExport = 0;

    QList<TaxRateInfo> vecTaxRate;
    QList<TaxFieldInfo> vecTaxField;
    QString g_strAccessToken;
    QList<DeductInfo> vecDeduct;

    // Password of the legacy Access database that is migrated once into the store.
    QString legacyDbPassword = QStringLiteral("zqv");

    bool operator==(const SystemSettingInfo&) const = default;
};

// The one settings object. Only the user-interface thread reads or writes it directly; after a
// change it calls PublishSystemSetting so that workers see the new state.
extern SystemSettingInfo g_SystemSetting;

// Makes the current state of g_SystemSetting the snapshot that workers read. Lists are shared,
// not copied, so this is cheap.
void PublishSystemSetting();

// Publishes only when `settings` is g_SystemSetting; the file readers call it after filling.
void PublishIfGlobal(const SystemSettingInfo& settings);

// The last published state, for any thread. A worker keeps the pointer for as long as it needs a
// consistent view; the user-interface thread never changes what it points to.
std::shared_ptr<const SystemSettingInfo> SystemSettingSnapshot();
