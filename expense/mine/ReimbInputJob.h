#pragma once

#include "cloud/InvoiceElementInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One input run of the employee's invoice list, fixed when the user starts it: every page, file
// and element goes to the form shown at that moment, whatever is selected later.
struct ReimbInputJob {
    int kind = 0; // 1 scanner, 2 barcode gun, 4 manual, 5 image file
    int invoiceType = 0;
    int bid = 0;
    int uid = 0;
    QStringList paths;
    QStringList names;
    QList<InvoiceElementInfo> elements;
};

// Uploads the job's files (kinds 1 and 5; a file is deleted after its successful upload) or
// verifies its elements (kinds 2 and 4). Runs on a worker thread; once the shut-down began it
// uploads no further file.
void RunReimbInputJob(const ReimbInputJob& job);

// A scan run: the scanner's name, whether its session is still to be opened (the scanner is then
// registered with the service), the organisation, and where pages go.
struct ReimbScanJob {
    QString scannerName;
    bool openSession = true;
    int orgId = 0;
    int uid = 0;
    int bid = 0;
    QString folder;
    QString extension;
    bool keepPages = false;
};

// Scans pages until the feeder is empty, the scanner fails or the shut-down began; each page it
// produced is uploaded to the job's form. firstUpload runs (on the worker thread) after the first successful
// upload. Returns the number of pages uploaded.
int RunReimbScanJob(const ReimbScanJob& job, const std::function<void()>& firstUpload);
