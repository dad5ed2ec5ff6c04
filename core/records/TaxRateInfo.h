#pragma once

#include <QString>

// One tax rate of an invoice type.
struct TaxRateInfo {
    int value = 0; // InvoiceTypeCode the rate belongs to
    QString proportion;
    double formulaResults = 0.0;

    bool operator==(const TaxRateInfo&) const = default;
};
