#pragma once

#include "manage/export/excel/ExcelExportJob.h"
#include "platform/workbook/WorkbookReader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>

namespace qvtest {

// A flattened detail text: one list of "name:value" cells per line.
QString FlatLines(std::initializer_list<QStringList> lines);

InvoiceRecord Invoice(int type, const QList<InvoiceFieldItem>& fields, int vid = 0, int inputType = 1);

// A column of an export template; "invoiceLists" gets the goods sub-columns given.
QList<InvoiceFieldItem> Columns(std::initializer_list<std::pair<const char*, const char*>> keysAndHeaders);

// A job over the records with its own settings (tax rates, deduction rules and one type table).
ExcelExportJob MakeJob(const QList<InvoiceRecord>& records, const QList<InvoiceFieldItem>& columns,
                       const QString& invTypeList, const QList<TaxRateInfo>& rates = {},
                       const QList<DeductInfo>& rules = {}, bool byGoods = false);

TaxRateInfo Rate(int type, const char* proportion, double factor);
DeductInfo Rule(int use, const char* one, QStringList two);

// Runs the capture export (or the management one) into a fresh folder and reads the book back;
// null when nothing was saved.
std::unique_ptr<WorkbookReader> ExportAndRead(const ExcelExportJob& job, bool management = false);

// The name of the first sheet of an .xlsx book.
QString FirstSheetName(const QString& path);

} // namespace qvtest
