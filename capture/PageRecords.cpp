/*
 * Holds a mutex-guarded list of invoice records where each call locks only for its own step,
 * ignores out-of-range indices (Get reports them by returning false), and Snapshot returns a copy.
 * Since no lock spans two calls, an index read by one call may name a different record by the
 * next.
 */
#include "capture/PageRecords.h"

void PageRecords::Add(const InvoiceRecord& record)
{
    std::lock_guard lock(m_mutex);
    m_records.append(record);
}

void PageRecords::Set(int i, const InvoiceRecord& record)
{
    std::lock_guard lock(m_mutex);
    if (i >= 0 && i < m_records.size())
        m_records[i] = record;
}

bool PageRecords::Get(int i, InvoiceRecord& out) const
{
    std::lock_guard lock(m_mutex);
    if (i < 0 || i >= m_records.size())
        return false;
    out = m_records[i];
    return true;
}

void PageRecords::Remove(int i)
{
    std::lock_guard lock(m_mutex);
    // An index outside the list removes nothing, as in Set.
    if (i >= 0 && i < m_records.size())
        m_records.removeAt(i);
}

void PageRecords::Clear()
{
    std::lock_guard lock(m_mutex);
    m_records.clear();
}

int PageRecords::Count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_records.size());
}

void PageRecords::Assign(const QList<InvoiceRecord>& records)
{
    std::lock_guard lock(m_mutex);
    m_records = records;
}

QList<InvoiceRecord> PageRecords::Snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}
