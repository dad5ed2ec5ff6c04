/*
 * Reads and edits the per-list three-digit slices of a column's OrderIndex and the per-list bits
 * of bShow, and builds the column menu's category groups. All position writes go through
 * SetColumnPosition, which pads the code so the slice exists. The toggle renumbers the remaining
 * shown columns to close the gap a hidden one leaves.
 */
#include "core/config/ColumnOrder.h"

#include <algorithm>

namespace {

constexpr int kHiddenPosition = 999;

int SliceStart(int listNumber)
{
    // List 1 starts at character 0, list 2 at 3 and list 4 at 9.
    return 3 * (listNumber - 1);
}

} // namespace

int ColumnPosition(const TitleFieldInfo& column, int listNumber)
{
    if (listNumber < 1)
        return 0;
    bool ok = false;
    const int position = column.OrderIndex.mid(SliceStart(listNumber), 3).toInt(&ok);
    return ok ? position : 0;
}

void SetColumnPosition(TitleFieldInfo& column, int listNumber, int position)
{
    if (listNumber < 1)
        return;
    const int start = SliceStart(listNumber);
    // For example, a six-character code is padded with '0' to nine characters before list 3's
    // slice (characters 6 to 8) is replaced.
    if (column.OrderIndex.size() < start + 3)
        column.OrderIndex = column.OrderIndex.leftJustified(start + 3, u'0');
    // The modulo keeps three digits: 1234 is written as "234" and 7 as "007".
    const QString code = QStringLiteral("%1").arg(position % 1000, 3, 10, QLatin1Char('0'));
    column.OrderIndex.replace(start, 3, code);
}

int SaveColumnPosition(QList<TitleFieldInfo>& columns, const QString& caption, int listNumber, int position)
{
    int changed = 0;
    for (TitleFieldInfo& column : columns) {
        if (column.FieldNameCN != caption)
            continue;
        SetColumnPosition(column, listNumber, position);
        ++changed;
    }
    return changed;
}

int ToggleColumnShown(QList<TitleFieldInfo>& columns, const QString& caption, int listNumber,
                      int maxShownPosition)
{
    if (listNumber < 1)
        return 0;
    const int bit = 1 << (listNumber - 1);
    int changed = 0;
    for (TitleFieldInfo& column : columns) {
        if (column.FieldNameCN != caption)
            continue;
        column.bShow ^= bit;
        ++changed;
        if (column.bShow & bit) {
            SetColumnPosition(column, listNumber, maxShownPosition + 1);
            continue;
        }
        // The old position is read before 999 is written, so every shown, numbered column behind
        // it in this list moves up by exactly one.
        const int old = ColumnPosition(column, listNumber);
        SetColumnPosition(column, listNumber, kHiddenPosition);
        for (TitleFieldInfo& other : columns) {
            const int position = ColumnPosition(other, listNumber);
            if ((other.bShow & bit) && (other.bVisible & bit) && position > old)
                SetColumnPosition(other, listNumber, position - 1);
        }
    }
    return changed;
}

void AddColumnMenuGroups(QList<QList<TitleFieldInfo>>& groups, const QList<TitleFieldInfo>& columns,
                         int listNumber)
{
    for (const TitleFieldInfo& column : columns) {
        // A column is offered in list n only when character n-1 of strVisible is '1'; a shorter
        // strVisible leaves it out.
        if (listNumber < 1 || column.strVisible.size() < listNumber ||
            column.strVisible[listNumber - 1] != u'1')
            continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const QList<TitleFieldInfo>& group) {
            return group.constFirst().CategoryID == column.CategoryID;
        });
        if (it == groups.end())
            groups.append({column});
        else
            it->append(column);
    }
}

QString ColumnMenuCaption(const QList<QList<TitleFieldInfo>>& groups, int k)
{
    if (k < 0)
        return QString();
    for (const QList<TitleFieldInfo>& members : groups) {
        if (k < members.size())
            return members[k].FieldNameCN;
        // With groups of 3 and 2 columns, k = 4 passes the first group (k becomes 1) and returns
        // the second group's second caption.
        k -= static_cast<int>(members.size());
    }
    return QString();
}
