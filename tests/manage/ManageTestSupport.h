#pragma once

#include "core/config/InvoiceTypeFields.h"
#include "core/records/ExportTemplateInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>
#include <utility>

namespace qvtest {

// 2025-08-08 10:00 in China, the server time the export names are made on.
inline constexpr qint64 kExportDayMs = 1754618400000;

// Makes the server clock read kExportDayMs without asking anyone.
void FixServerDate();
// Forgets the fixed time and every setting the export dialogs use.
void ResetExportSettings();

InvoiceFieldItem Field(const QString& key, const QString& label, const QString& value = QString());
// A type whose fields are given as (key, label); a key "invoiceLists" gets the sub-fields given.
InvoiceTypeFields InvoiceType(const QString& name, int code, const QList<InvoiceFieldItem>& fields);
InvoiceFieldItem GoodsList(const QList<std::pair<QString, QString>>& subFields);
ExportTemplateInfo ColumnTemplate(const QString& name, const QList<InvoiceFieldItem>& columns);
// A naming template (custom naming) with one item per (type code, fields).
ExportTemplateInfo NamingTemplate(const QList<std::pair<int, QList<InvoiceFieldItem>>>& items);

// Answers the export dialog once it is up: the file type, then OK with the name "book" in the
// folder, or cancel; the content boxes "发票", "附件", "凭证" ticked as contents says, when given.
void AnswerExportDialog(int type, const QString& folder, bool accept = true, QList<bool> contents = {});

} // namespace qvtest
