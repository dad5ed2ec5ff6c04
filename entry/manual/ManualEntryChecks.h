#pragma once

#include "cloud/InvoiceElementInfo.h"

#include <QString>

// The checks of hand-typed invoice elements. Each pattern must match the whole text.
bool IsInvoiceCode(const QString& text);   // 10 or 12 digits
bool IsInvoiceNumber(const QString& text); // 8 digits
bool IsBillingDate(const QString& text);   // "yyyy-MM-dd" as four, two and two digits
bool IsCheckCode(const QString& text);     // 6 to 20 digits

// The first refusal for the elements of an invoice of typeCode typed for verification, or "".
QString CheckTypedElements(const InvoiceElementInfo& elements, int typeCode);

// Types whose hand-typed elements go to the opener's verification worker.
bool IsElementEntryType(int typeCode);
