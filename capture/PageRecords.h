#pragma once

#include "core/records/InvoiceRecord.h"

#include <QList>
#include <mutex>

// The records of the rows of the current page, shared by the view and its workers. Every
// operation holds the lock for its one step only.
class PageRecords {
public:
    void Add(const InvoiceRecord& record);
    // Replaces record i; nothing when i is outside the list.
    void Set(int i, const InvoiceRecord& record);
    // Copies record i out; false (out untouched) when i is outside the list.
    bool Get(int i, InvoiceRecord& out) const;
    void Remove(int i);
    void Clear();
    int Count() const;
    void Assign(const QList<InvoiceRecord>& records);
    QList<InvoiceRecord> Snapshot() const;

private:
    mutable std::mutex m_mutex;
    QList<InvoiceRecord> m_records;
};
