#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

class ICaptureSection;

// The scanning half of the attachment editor's scan: every page in the feeder into today's
// library folder, then the pages merged into one PDF there. Runs on a worker thread (the scanner
// kit's calls all belong to it); the editor shows the outcome on its own thread.
class AnnexScanJob {
public:
    enum Outcome {
        kDone,      // pdfPath names the new PDF
        kNoFolder,  // the day's folder cannot be made
        kNoFile,    // the kit wrote no file for a page
        kKitError,  // the kit reported an error: no PDF, the pages stay
        kPdfFailed, // the PDF could not be written: the pages stay
    };

    // capture: the capture view, whose scanner session the job shares; may be null.
    AnnexScanJob(QString scanner, QString extension, ICaptureSection* capture);

    // goOn cleared (the wait abandoned) ends the feed after the page in hand.
    void Run(const std::atomic<int>& goOn);

    Outcome outcome = kDone;
    QStringList pages;   // page files in feeding order
    int failedPages = 0; // pages that could not be placed (left blank in the PDF)
    QString pdfPath;
    QString createTime; // the server's date when the PDF was made

private:
    bool SessionOpen() const;
    void SetSessionOpen(bool open);
    void EndSession();
    bool ScanPages(const QString& folder, const std::atomic<int>& goOn);
    void MergePages(const QString& folder);

    QString m_strScanner;
    QString m_strExtension;
    ICaptureSection* m_pCapture;
};
