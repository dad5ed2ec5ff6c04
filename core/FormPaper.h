#pragma once

#include <QSizeF>

// The paper size of an invoice type's printed form, in inches: the VAT form's 240 x 140 mm for
// every type without a paper of its own.
QSizeF FormPaperInches(int invoiceType);
