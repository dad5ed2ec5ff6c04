/*
 * Maps a comma-joined list of invoice type names to their type codes, also joined by commas.
 */
#include "manage/billmanage/InvoiceTypeFilter.h"

#include "core/CodeTables.h"

#include <QStringList>

QString InvoiceTypeFilter(const QString& comboText)
{
    const QStringList names = comboText.split(u',');
    QString codes;
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        if (const int code = GetInvoiceTypeCode(names[i]); code != 0)
            codes += QString::number(code) + u',';
    // split gives at least one part even for empty text, so last() exists; "A,B" with codes 3 and
    // 5 gives "3,5".
    const int last = GetInvoiceTypeCode(names.last());
    return last == 0 ? QString() : codes + QString::number(last);
}
