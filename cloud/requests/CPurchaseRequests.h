#pragma once

#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>

// The invoices of the purchase-invoice input in the cloud, and the stored rotation of an image.
class CPurchaseRequests {
public:
    // One page of purchase invoices. On success records is replaced by the page; on failure it is
    // left alone (total and totalPage still come from a failure answer's "data").
    static int GetPur(int uid, int setId, const QString& examineState, const QString& collectionType,
                      int page, int length, QList<InvoiceRecord>& records, int& total, int& totalPage,
                      QString& message);
    static int DeletePur(const QString& invIds, QString& message);
    static int PutInPur(const QString& invIds, int orgId, QString& message);
    static int ChangeAngle(const QString& invId, const QString& angle, const QString& inputType);
};
