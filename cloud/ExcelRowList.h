#pragma once

#include "cloud/InvoiceElementInfo.h"

#include <QList>
#include <initializer_list>
#include <vector>

// Rows of an invoice list workbook in sheet order. Equal rows that follow each other are held
// once with their count: a value a million rows down makes a million refused blank rows, and
// they cost one entry, not a million.
class ExcelRowList {
public:
    ExcelRowList() = default;
    ExcelRowList(std::initializer_list<InvoiceElementInfo> rows);
    ExcelRowList(const QList<InvoiceElementInfo>& rows); // NOLINT: a plain list is a list of rows

    void append(const InvoiceElementInfo& row) { Append(row, 1); }
    // The row count times over.
    void Append(const InvoiceElementInfo& row, qsizetype count);
    ExcelRowList& operator<<(const InvoiceElementInfo& row);
    ExcelRowList& operator<<(const ExcelRowList& rows);

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    void clear();
    // The row at index (0 to size() - 1), found among the runs; an empty row past the end.
    InvoiceElementInfo value(qsizetype index) const;

    // Calls f(row, count) for each run of equal rows, in order.
    template <typename F> void ForEachRun(F f) const
    {
        for (const Run& run : m_runs)
            f(run.row, run.count);
    }
    // Calls f(row) for every row, a repeated one as often as it repeats.
    template <typename F> void ForEach(F f) const
    {
        for (const Run& run : m_runs)
            for (qsizetype i = 0; i < run.count; ++i)
                f(run.row);
    }

    bool operator==(const ExcelRowList& other) const;

private:
    struct Run {
        InvoiceElementInfo row;
        qsizetype count = 0;
        qsizetype end = 0; // one past the run's last index in the list
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> m_runs;
    qsizetype m_size = 0;
};
