#pragma once

#include "core/records/InvoiceRecord.h"

#include <QString>
#include <QStringList>

class PdfEngine;

// Joins a stored page of an invoice (mergeList[0], a picture or a PDF of earlier pages) and a new
// page (mergeList[1], at page mergeList[2] of a PDF partner) into one PDF named after the new page
// with ".pdf" for its extension; mergeList[3] is the invoice's page count. The inputs are deleted
// only once the PDF is written, or, when consumed is given, listed there for the caller to delete
// once the merge is stored; any failure returns the empty text and leaves them all in place.
// Sets the record's full-PDF flag when every page is in (or the count is 0): pages are counted by
// their distinct numbers in the record's merged-page list, so a page captured twice counts once.
QString SplitPdfPages(InvoiceRecord& record, PdfEngine& engine, QStringList mergeList,
                      QStringList* consumed = nullptr);

// The number of distinct pages a merged-page list ("1/3&2/3") names; a page of unknown number
// ("?") counts on its own.
int DistinctMergedPages(const QString& mergePage);
