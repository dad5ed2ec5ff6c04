#pragma once

#include "core/config/InvoiceTypeFields.h"
#include "core/records/ExportTemplateInfo.h"
#include "core/records/ExportTemplateItem.h"

#include <QList>
#include <QString>
#include <json/json.h>

// The two textual forms in which an export template's "template" member travels.

// The sub-fields of the goods lines: those of the field keyed "invoiceLists" of the first invoice
// type, or else of the first type that has one; none when no type has it.
QList<InvoiceFieldDetail> GoodsLineDetails(const QList<InvoiceTypeFields>& types);

// Column form: "key#label" pairs joined by ",". Every column gets the goods-line sub-fields of
// the published field-definition table.
QList<InvoiceFieldItem> ParseColumnTemplate(const QString& text);

// Naming form: a JSON array of {"invoiceType","name","fields":[{"index","field","name"}]}.
QList<ExportTemplateItem> ParseNamingTemplate(const QString& text);

// The naming form of items, members in the order above, no blanks, every text escaped.
QString BuildNamingTemplateJson(const QList<ExportTemplateItem>& items);

// One template object of an answer ("isByGoodsExport", "exportRules", "id", "orgId", "isWhat",
// "name", "invTypeList" for kind 1, "template" in the form of its kind).
ExportTemplateInfo ReadExportTemplate(const Json::Value& object);

inline constexpr int kColumnTemplate = 1;
inline constexpr int kNamingTemplate = 2;
