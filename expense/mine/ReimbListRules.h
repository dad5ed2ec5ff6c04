#pragma once

#include "cloud/InvoiceElementInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The decisions of the employee's invoice list that need no window.

// A reimbursed amount as typed: a non-negative decimal with at most two decimals. On success
// value holds it.
bool ParseReimbAmount(const QString& text, double& value);

// The amount to store for a typed amount: capped at the face value (amountTax; an air itinerary
// adds its "insurance" item), always with two decimals. capped tells whether the cap applied.
QString CapReimbAmount(const InvoiceRecord& row, double typed, bool& capped);

// An invoice QR text ("01,10,code,number,amount,yyyymmdd,check,..."): false when it has fewer
// than 7 parts or its date is not 8 digits.
bool ParseInvoiceQr(const QString& text, InvoiceElementInfo& element);

// Splits files into the two upload batches: the first ceil(n/2), then the rest.
QList<QStringList> SplitIntoHalves(const QStringList& files);

// Binds each ride-hailing invoice (type 10, no attachments, seller containing "滴滴") to the first
// unbound attachment row of the same amountTax text; bind(invId, annexId) answers 0 on success,
// and a failure tries the next attachment of equal amount. True when any pair matched.
bool AutoBindRideHailing(const QList<InvoiceRecord>& rows, const std::function<int(int, int)>& bind);

// Whether any row is still being checked by the service (examine state 4).
bool AnyInReview(const QList<InvoiceRecord>& rows);
