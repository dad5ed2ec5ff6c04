#pragma once

#include "core/records/InvoiceRecord.h"
#include "core/records/TimeNodeInfo.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The filters and paging of one archive query, in the order they are sent. An empty text is no
// filter.
struct InvoiceArchiveQuery {
    QString year, month, day, name, billingDate, invoiceType, inputType, collectionType, invoiceCode,
        invoiceNumber, amountTax, endamountTax, salesName, purchaserName, commodityName, page, length,
        veragainState;
};

// The organisation's cloud invoice archive: months and days, pages of invoices, re-verification,
// the form holding an invoice, attachment files, and deletion after an SMS code. Each returns -1
// when the answer is not JSON, otherwise its "code".
class CInvoiceManageRequests {
public:
    // The answer code of a query that found nothing.
    static constexpr int kNoInvoices = -90003;

    // Appends the archive's months.
    static int GetSysTimeNode(int orgId, QList<TimeNodeInfo>& nodes);
    // On success replaces records with the page and sets the counts; kNoInvoices empties records
    // with total 0, totalPage 0 and page 1; other failures change nothing.
    // msg, when given, receives the server's message of a refusal.
    static int GetInvoices(int orgId, const InvoiceArchiveQuery& query, QList<InvoiceRecord>& records,
                           int& total, int& totalPage, int& page, QString* msg = nullptr);
    // msg only when the code is not 0.
    static int VerInvoicesMgt(int orgId, const QString& invIds, QString& msg);
    // msg always; on success bid, billName, userName and the labelled texts of the members present.
    static int GetInvToReimbill(int vid, int& bid, QString& billName, QString& userName,
                                QMap<QString, QString>& labels, QString& msg);
    // msg always; both lists emptied once the answer is JSON, filled on success.
    static int SelAnnexPur(const QString& annexid, QStringList& imgPaths, QStringList& fileNames,
                           QString& msg);
    static int SelAnnexReimb(const QString& annexid, QStringList& imgPaths, QStringList& fileNames,
                             QString& msg);
    static int GetMobile(int orgId, QString& mobile, QString& msg);
    static int GetInvMobileCode(int uid, const QString& mobile, QString& session, QString& msg);
    static int CheckMobileCode(const QString& session, const QString& mobileCode, QString& msg);
    static int DeleteInvoices(int uid, const QString& invIds, const QString& mobileCode,
                              const QString& session, QString& msg);
    static int DelInvByTimenode(int uid, const QString& year, const QString& month, const QString& day,
                                const QString& mobileCode, const QString& session, QString& msg);
    static int UpdateMobile(int uid, const QString& oldMobile, const QString& mobile, const QString& code,
                            const QString& sid, QString& msg);
};
