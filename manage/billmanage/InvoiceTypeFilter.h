#pragma once

#include <QString>

// The invoice-type filter of a type combo's text ("全部", or the ticked names joined by ","): the
// codes of the names found in the type table joined by ","; empty (all types) when the last name
// is empty or unknown.
QString InvoiceTypeFilter(const QString& comboText);
