/*
 * Runs one print job sheet by sheet on a single painter. The first StartSheet opens the painter on
 * the printer, and each later call asks for a new page. Finish or the destructor ends the painter.
 * Failure is sticky: once a sheet fails, every later call reports it.
 */
#include "shell/print/PrintSheetJob.h"

#include "core/widgets/MessageBox.h"

#include <QPrinter>

PrintSheetJob::PrintSheetJob(QPrinter& printer, QWidget* messageParent)
    : m_printer(printer), m_messageParent(messageParent)
{
}

PrintSheetJob::~PrintSheetJob()
{
    Finish();
}

bool PrintSheetJob::StartSheet()
{
    if (m_bFailed)
        return false;
    if (!m_painter.isActive()) {
        if (!m_painter.begin(&m_printer)) {
            ShowMessageBox(m_messageParent, QStringLiteral("请安装PDF相应软件驱动!"), QMessageBox::Ok,
                           QMessageBox::Critical);
            m_bFailed = true;
        }
    } else if (!m_printer.newPage()) {
        m_bFailed = true;
    }
    // Both failure paths end here. The painter is closed and the printer aborted, so nothing
    // half-drawn is sent.
    if (m_bFailed) {
        if (m_painter.isActive())
            m_painter.end();
        m_printer.abort();
    }
    return !m_bFailed;
}

bool PrintSheetJob::Finish()
{
    if (m_painter.isActive() && !m_painter.end())
        m_bFailed = true;
    return !m_bFailed;
}
