#pragma once

#include "core/records/InvoiceRecord.h"

#include <QString>
#include <QStringList>

// One recognised invoice of a page on its way into the store, with what follows once the page's
// transaction is committed: the list shows it, the files a merge replaced go, the push runs.
struct StoredAnswer {
    InvoiceRecord record;
    int index = 0;              // its place among the page's invoices
    bool foldedIntoRow = false; // a further page merged into the stored row of its invoice
    QStringList pages;          // the pages a merge joins, as the duplicate check named them
    QString scratchMerged;      // the merged PDF, built before the transaction
    QString mergedPath;         // where the merged PDF goes in the image library
    QStringList consumed;       // files the merge replaced, deleted after the commit
};
