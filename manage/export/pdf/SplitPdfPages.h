#pragma once

#include "core/records/InvoiceRecord.h"

#include <QString>
#include <QStringList>

class PdfEngine;

// Joins a stored page of an invoice (mergeList[0], a picture or a PDF of earlier pages) and a new
// page (mergeList[1], at page mergeList[2] of a PDF partner) into one PDF named after the new page
// with ".pdf" for its extension; mergeList[3] is the invoice's page count. The inputs are deleted
// only once the PDF is written; any failure returns the empty text and leaves them all in place.
// Sets the record's full-PDF flag when every page is in (or the count is 0).
QString SplitPdfPages(InvoiceRecord& record, PdfEngine& engine, QStringList mergeList);
