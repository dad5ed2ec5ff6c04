#pragma once

#include "core/records/CompanyInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

struct OrgInvoiceSetups;

// The settings an organisation keeps on the cloud service: companies, check and input switches,
// blacklists, fee types, the custom-field memo and the employee import template.
class CSettingsRequests {
public:
    // Hands back "msg" whenever the answer is JSON.
    static int SetMome(int setId, int openMome, const QString& mome, QString& message);
    // The organisation's companies; empty on any failure.
    static QList<CompanyInfo> SelOrgSetups(int orgId, int uid);
    // Creates a company; on success company.orgId is the new id.
    static int SaveOrgSetups(QString& message, CompanyInfo& company, int uid);
    static int UpdOrgSetups(QString& message, int uid, const CompanyInfo& company);
    static int DelOrgSetups(QString& message, int uid, int orgId, int setId);
    // Reloads the organisation's invoice settings into g_SystemSetting; a failed answer changes
    // nothing.
    static int SelInvoiceSetups(int orgId);
    // The same into `into` alone (a copy, for a caller off the UI thread).
    static int SelInvoiceSetups(int orgId, OrgInvoiceSetups& into);
    // Hands back "msg" whenever the answer is JSON.
    static int UpdVerInvoiceSetups(int crossOrgInput, int openOrgBlacklist, int setId, int uid, int disHead,
                                   int openGoodsBlacklist, int redChapterDetection, int repeatEntry,
                                   int openCheckLaw, const QString& checkCrossYear, int falsePrint,
                                   QString& message);
    static int UpdInputInvoiceSetups(int openVererrorAgain, int payeeSwitch, int setId, int uid,
                                     int openVersuccessClear, int subsidyTicket, int returnVoucher,
                                     QString& message);
    static int UpdOrgBlacklist(int uid, int setId, const QStringList& names);
    static int UpdGoodsBlacklist(int uid, int setId, const QStringList& names);
    static int UpdFeeTypelist(int setId, int uid, const QString& feeTypeJson);
    static int UpdateFeeType(int uid, const QString& oldName, const QString& newName);
    // The employee import template, written to target only when the whole file arrived: 0 then,
    // else -1 with the target untouched.
    static int DownloadExcelTemplate(const QString& target);
};
