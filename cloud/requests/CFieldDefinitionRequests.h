#pragma once

#include "core/config/InvoiceTypeFields.h"
#include "core/config/TitleFieldInfo.h"
#include "core/records/TaxRateInfo.h"

#include <QList>
#include <QString>

// The reference data the document loads at every start: list columns, field definitions of the
// invoice and attachment types, tax rates with their fields, and deduction rules.
class CFieldDefinitionRequests {
public:
    static int GetTitleField(QString& serverVersion, const QString& localVersion,
                             QList<TitleFieldInfo>* columns);
    static int GetInvoiceField(QString& serverVersion, const QString& localVersion,
                               QList<InvoiceTypeFields>* types);
    static int GetAnnexField(QString& serverVersion, const QString& localVersion,
                             QList<InvoiceTypeFields>* types);
    // Fills rates and the settings object's tax fields; hands back "msg" whenever the answer is JSON.
    static int GetTaxRate(QString& message, QList<TaxRateInfo>* rates);
    // Appends to the settings object's deduction rules; hands back "msg" whenever it is JSON.
    static int GetDeduct(QString* message);
};
