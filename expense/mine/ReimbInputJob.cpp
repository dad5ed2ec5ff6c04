/*
 * Runs the invoice input of reimbursement forms on a worker. It uploads page files, verifies typed
 * invoice elements, and runs the scanner, uploading each page as it is scanned. Each loop checks
 * LongJobsStopping between requests. Failed uploads are logged with the service's code and
 * message, and their files are kept.
 */
#include "expense/mine/ReimbInputJob.h"

#include "cloud/requests/CInputRequests.h"
#include "cloud/requests/CScanReportRequests.h"
#include "core/Folders.h"
#include "platform/scanner/IScannerKit.h"
#include "shell/ScanSettings.h"
#include "shell/controls/LongJobs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void LogFailure(const QString& what, const QString& path, int code, const QString& message)
{
    WriteLog(GetLogFilePath(),
             QStringLiteral("%1失败(%2)：%3 %4\r\n").arg(what).arg(code).arg(path, message));
}

// A fresh page name from the local time to the millisecond; a second page in the same
// millisecond gets a suffix.
QString NewPagePath(const QString& folder, const QString& extension)
{
    // The name is a local timestamp to the millisecond. A clash adds _1, _2 and so on until a free
    // name is found.
    const QString stem = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    QString path = QDir(folder).filePath(stem + extension);
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(extension));
    return path;
}

} // namespace

void RunReimbInputJob(const ReimbInputJob& job)
{
    QString message;
    // Kinds 1 and 5 upload files. A name missing at index i is passed as an empty string, and a
    // file is removed only after its upload returned 0.
    if (job.kind == 1 || job.kind == 5) {
        for (qsizetype i = 0; i < job.paths.size() && !LongJobsStopping(); ++i) {
            const int code = CInputRequests::InputInvoiceReimb(job.uid, job.kind, job.paths[i],
                                                               job.names.value(i), job.bid, message);
            if (code == 0)
                QFile::remove(job.paths[i]);
            else
                LogFailure(QStringLiteral("上传报销发票"), job.paths[i], code, message);
        }
    } else if (job.kind == 2 || job.kind == 4) {
        for (qsizetype i = 0; i < job.elements.size() && !LongJobsStopping(); ++i) {
            const InvoiceElementInfo& e = job.elements[i];
            CInputRequests::VerInvoiceReimb(job.kind, job.invoiceType, job.uid, 0, e.invoiceCode,
                                            e.invoiceNumber, e.billingDate, e.amount, e.checkCode, QString(),
                                            QString(), job.bid, message);
        }
    }
}

int RunReimbScanJob(const ReimbScanJob& job, const std::function<void()>& firstUpload)
{
    IScannerKit& kit = ScannerKit();
    // Opening a session starts the kit and reports this scanner and its serial once. A later run
    // only selects the source again.
    if (job.openSession) {
        kit.Start();
        kit.SelectSource(job.scannerName);
        QString serial;
        GetScannerSerialNumber(serial);
        CScanReportRequests::SaveScanInfo(QString::number(job.orgId), job.scannerName, serial);
    } else {
        kit.SelectSource(job.scannerName);
    }
    ApplyScanSettings();
    int uploaded = 0;
    for (;;) {
        const QString path = NewPagePath(job.folder, job.extension);
        // A page the scanner did not write is not uploaded; the run ends with it.
        if (kit.ScanImage(path) != IScannerKit::kScanDone || !QFileInfo::exists(path)) {
            QFile::remove(path);
            break;
        }
        QString message;
        const int code =
            CInputRequests::InputInvoiceReimb(job.uid, 1, path, QFileInfo(path).fileName(), job.bid, message);
        if (code == 0) {
            // firstUpload runs once, after the first page whose upload returned 0.
            if (++uploaded == 1 && firstUpload)
                firstUpload();
            // A page stays on disk when keepPages is set or when its upload failed.
            if (!job.keepPages)
                QFile::remove(path);
        } else {
            LogFailure(QStringLiteral("上传扫描页"), path, code, message);
        }
        // The run also ends when the feeder reports no more paper. The count returned is the
        // number of pages uploaded successfully.
        if (LongJobsStopping() || !kit.IsHavePaper())
            break;
    }
    return uploaded;
}
