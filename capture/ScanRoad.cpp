/*
 * Builds the invoice record a captured page holds until it is recognised: pending examination,
 * zero amounts, the pending-image invoice type, and the page's path, original name and input way.
 */
#include "capture/ScanRoad.h"

#include "core/CodeTables.h"
#include "core/ServerClock.h"

InvoiceRecord PlaceholderRecord(const QString& path, const QString& origName, int inputWay)
{
    InvoiceRecord record;
    record.examineState = kExaminePending;
    record.createTime = FormatServerTime(8);
    record.imgPath = path;
    record.origFileName = origName;
    record.amountTax = QStringLiteral("0.00");
    record.totalAmount = QStringLiteral("0.00");
    record.invoiceType = kInvoicePendingImage;
    record.collectionType = inputWay;
    return record;
}
