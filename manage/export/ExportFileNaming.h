#pragma once

#include "core/records/InvoiceFieldItem.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>

// The file names the export dialog proposes. Every name carries the server date as eight digits.

// text made fit to name a file in a folder: | / * ? : " \ < > and control characters removed and
// leading dots stripped, so that the name is neither hidden nor a way out of its folder.
QString CleanFileName(QString text);

// "<template name>_<date>", the name (it comes from the cloud service) cleaned.
QString TemplateFileName(const QString& templateName);
// "未选择模板_<date>".
QString NoTemplateFileName();
// "货物明细_<date>" and "发票明细_<date>".
QString GoodsDetailFileName();
QString InvoiceDetailFileName();
// "发票影像_<date>": one file holding every image.
QString MultiPageFileName();

// The name of one invoice made from the values of fields (the naming template's fields of its
// type), joined by "_", each value at most 30 characters; cleaned (CleanFileName) and fitted to a
// file system's 255 bytes. Empty when no field has a value.
QString BuildFileNameFromFields(const InvoiceRecord& record, const QList<InvoiceFieldItem>& fields);

// The names of the records for one file per invoice, joined by "、": the custom name of the
// organisation's naming template where it gives one, else "发票影像_<date><nnnn>" by position.
// The list stops after the name that takes it beyond 50 characters.
QString BuildSingleFileNames(const QList<InvoiceRecord>& records);
