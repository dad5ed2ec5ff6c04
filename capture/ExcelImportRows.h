#pragma once

#include "cloud/ExcelRowList.h"
#include "cloud/InvoiceElementInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// Reading an invoice list workbook and writing back the rows that failed.

// The texts of columns A to E of every row of the first sheet after its two heading rows up to the
// last row with a value in those columns, blank rows between included, each with invoice type -1: number
// cells as whole numbers (the amount with two decimals), date cells as yyyy-MM-dd, a number in the date
// column that is no date and an empty cell as "". Blank rows in a row come as one run. 0 when the
// workbook was read, -1 when it cannot be opened.
int ReadExcelCellRows(const QString& path, ExcelRowList& rows);
// True when none of the five texts is set.
bool IsBlankExcelRow(const InvoiceElementInfo& row);

// The rows of the first sheet after its two heading rows: code, number, date, amount and check
// code from columns A to E, each row with its rule failure in errorText (empty when it passed)
// and invoice type -1; rows without any of the five texts are skipped. 0 when the workbook was
// read, -1 when it cannot be opened.
int ReadExcelImportRows(const QString& path, QList<InvoiceElementInfo>& rows);

// The first rule an Excel row breaks, or empty when it passes them all.
QString ExcelRowError(const InvoiceElementInfo& row);
// The same against the server's two-digit year, read once for a whole list.
QString ExcelRowError(const InvoiceElementInfo& row, int currentTwoDigitYear);

// The note and headings that open both the failed-rows workbook and the import template.
QString ExcelImportNote();
QStringList ExcelImportHeadings();

// Writes rows (with their reasons) as a workbook that imports again. path is used as it stands;
// false when the workbook could not be saved, which leaves no file.
bool WriteFailedRowsFile(const ExcelRowList& rows, const QString& path);
// The same with note in place of the import note in A1.
bool WriteFailedRowsFile(const ExcelRowList& rows, const QString& path, const QString& note);
