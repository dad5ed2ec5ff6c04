#pragma once

#include <QPainter>

class QPrinter;
class QWidget;

// One print job of sheets: the first sheet begins the job, every further one starts a new page.
// A printer that does not start shows "请安装PDF相应软件驱动!"; a failed page aborts the job, and
// every sheet after a failure is refused.
class PrintSheetJob {
public:
    PrintSheetJob(QPrinter& printer, QWidget* messageParent);
    ~PrintSheetJob();
    PrintSheetJob(const PrintSheetJob&) = delete;
    PrintSheetJob& operator=(const PrintSheetJob&) = delete;

    // Starts the next sheet; false when the job failed.
    bool StartSheet();
    // Ends the job; false when it failed.
    bool Finish();

protected:
    QPrinter& m_printer;
    QWidget* m_messageParent;
    QPainter m_painter;

private:
    bool m_bFailed = false;
};
