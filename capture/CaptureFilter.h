#pragma once

#include "core/config/InvoiceTypeFields.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>

class DatabaseManage_sqlite;

// The filter values of the capture list, in the order the store query takes them.
struct CaptureFilter {
    QString year, month, day; // the tree date key
    QString code;
    QString number;
    QString seller;
    QString buyer;
    QString types;  // type codes joined by ","
    QString states; // examine states joined by ","
    QString amountMin, amountMax;
    QString dateFrom, dateTo;
    QString goods;
    QString inputter;
    QString upload;
};

// Query modes: the tree date key only, or every filter value.
inline constexpr int kQueryTreeKeyOnly = 1;
inline constexpr int kQueryAllFilters = 2;
inline constexpr int kCapturePageSize = 50;
// The current page that asks for every matching row at once.
inline constexpr int kAllPages = -1;

// Runs the store query of one page (or of every row with kAllPages) on the given connection; the
// store's own result.
int QueryCapturePage(DatabaseManage_sqlite& store, int mode, const CaptureFilter& filter,
                     QList<InvoiceRecord>& records, int& totalRows, int& pageCount, int page);

// Every type code the list can hold, joined by ",": the type table's in table order, then the
// pages waiting for recognition or failed (99) and the attachments (101) unless the table has them.
QString AllTypeCodes(const QList<InvoiceTypeFields>& types);

// The type-code list of the type combo's text (checked names joined by ",", blanks around them
// ignored): the codes of the names; the full list when the last name is empty or unknown
// (as "全部" is).
QString TypeCodesOfComboText(const QString& text, const QList<InvoiceTypeFields>& types);

// The examine-state list of an item of the state combo; the combo's text for no item (-1).
QString ExamineStatesOfItem(int item, const QString& text);
inline constexpr const char* kAllExamineStates = "1,2,3,4,5,6,7";
// Every type the capture list can hold: the type list of a list reloaded before a capture.
inline constexpr const char* kCaptureTypeCodes = "1,2,3,4,8,9,10,11,14,15,20,21,22,23,24,25,26,27,28,31,33,"
                                                 "34,35,36,37,38,39,40,41,42,61,62,99,83,91,92,93,"
                                                 "94,99,101";

// The page count of a number of rows: 50 a page, at least 1.
int PageCountOf(int totalRows);
