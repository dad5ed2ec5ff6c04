/*
 * Turns the capture list's filter values and combo choices into the strings the store query takes,
 * and derives page counts from row counts at 50 rows a page.
 */
#include "capture/CaptureFilter.h"

#include "core/CodeTables.h"
#include "store/DatabaseManage_sqlite.h"

int QueryCapturePage(DatabaseManage_sqlite& store, int mode, const CaptureFilter& f,
                     QList<InvoiceRecord>& records, int& totalRows, int& pageCount, int page)
{
    // The filter fields are passed one by one in the order the store call lists them; a field out
    // of place would silently filter on the wrong column.
    return store.GetQueryInvoiceInfo(mode, f.year, f.month, f.day, f.code, f.number, f.seller, f.buyer,
                                     f.types, f.states, f.amountMin, f.amountMax, f.dateFrom, f.dateTo,
                                     f.goods, f.inputter, f.upload, records, totalRows, pageCount, page);
}

// Starts with the type table's codes in table order, then adds the pending-image and attachment
// codes only if the table does not already hold them.
QString AllTypeCodes(const QList<InvoiceTypeFields>& types)
{
    QStringList codes;
    for (const InvoiceTypeFields& type : types)
        codes.append(QString::number(type.InvoiceTypeIndex));
    // The type table names neither, yet the store holds both kinds of rows.
    for (const int own : {kInvoicePendingImage, kInvoiceAttachment})
        if (!codes.contains(QString::number(own)))
            codes.append(QString::number(own));
    return codes.join(u',');
}

// Every name except the last is converted on its own, and unknown names (code 0) are skipped. The
// last name decides the result: empty or unknown gives the full list. For example, with codes 3
// and 5, "X,Y" gives "3,5", while "X,Y," gives AllTypeCodes.
QString TypeCodesOfComboText(const QString& text, const QList<InvoiceTypeFields>& types)
{
    const QStringList names = text.split(u',');
    QString codes;
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        if (const int code = GetInvoiceTypeCode(names[i]))
            codes += QString::number(code) + u',';
    }
    const QString last = names.constLast();
    const int lastCode = last.trimmed().isEmpty() ? 0 : GetInvoiceTypeCode(last);
    if (lastCode == 0)
        return AllTypeCodes(types);
    return codes + QString::number(lastCode);
}

QString ExamineStatesOfItem(int item, const QString& text)
{
    switch (item) {
    case 0:
        return QString::fromLatin1(kAllExamineStates);
    case 1:
        return QStringLiteral("1,6,7");
    case 2:
        return QStringLiteral("2");
    case 3:
        return QStringLiteral("3");
    case 4:
        return QStringLiteral("5");
    case 5:
        return QStringLiteral("7");
    default:
        return text;
    }
}

int PageCountOf(int totalRows)
{
    // Rounds up and never returns less than 1: 101 rows give 2 + 1 = 3 pages, and 0 rows give 1.
    const int pages = totalRows / kCapturePageSize + (totalRows % kCapturePageSize ? 1 : 0);
    return pages < 1 ? 1 : pages;
}
