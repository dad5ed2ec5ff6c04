/*
 * Stores rows as runs of equal neighbours, each with its row, its length and the index one past
 * its end; Append either extends the last run or opens a new one, and value binary-searches the
 * ends.
 */
#include "cloud/ExcelRowList.h"

#include <algorithm>

ExcelRowList::ExcelRowList(std::initializer_list<InvoiceElementInfo> rows)
{
    for (const InvoiceElementInfo& row : rows)
        append(row);
}

ExcelRowList::ExcelRowList(const QList<InvoiceElementInfo>& rows)
{
    for (const InvoiceElementInfo& row : rows)
        append(row);
}

void ExcelRowList::Append(const InvoiceElementInfo& row, qsizetype count)
{
    if (count <= 0)
        return;
    m_size += count;
    if (!m_runs.empty() && m_runs.back().row == row) {
        m_runs.back().count += count;
        m_runs.back().end = m_size;
        return;
    }
    m_runs.push_back({row, count, m_size});
}

ExcelRowList& ExcelRowList::operator<<(const InvoiceElementInfo& row)
{
    append(row);
    return *this;
}

ExcelRowList& ExcelRowList::operator<<(const ExcelRowList& rows)
{
    // Copies itself first, since Append alters m_runs during the walk.
    if (&rows == this) {
        const ExcelRowList copy = rows;
        return *this << copy;
    }
    rows.ForEachRun([this](const InvoiceElementInfo& row, qsizetype count) { Append(row, count); });
    return *this;
}

void ExcelRowList::clear()
{
    m_runs.clear();
    m_size = 0;
}

InvoiceElementInfo ExcelRowList::value(qsizetype index) const
{
    // With runs A×3 (end 3) and B×2 (end 5), index 3 gives B and index 5 gives no run; a negative
    // index would land on A without the check below.
    const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                      [](qsizetype wanted, const Run& r) { return wanted < r.end; });
    return index < 0 || run == m_runs.end() ? InvoiceElementInfo{} : run->row;
}

bool ExcelRowList::operator==(const ExcelRowList& other) const
{
    return m_size == other.m_size && m_runs == other.m_runs;
}
