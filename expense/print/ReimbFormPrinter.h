#pragma once

#include "cloud/records/ReimbBillRecord.h"
#include "expense/print/ReimbPrintChoice.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QSize>
#include <functional>

class QObject;
class QPrinter;
class QWidget;

// Prints one reimbursement form: the user chooses tables and rows in the print selection dialog,
// then a printer; the form's tables come from the PDF the cloud service makes, each row's image
// (or its virtual invoice) gets a sheet of its own. The employee's tables view and the approver's
// title strip both print through this class. Requests, PDF pages and pictures are made ready off
// the UI thread one sheet at a time, in the order they print, while the window keeps painting.
class ReimbFormPrinter {
public:
    // form: the record (its bid); items: every row of the form, each invoice followed by its
    // attachment rows; invoices: the form's own list (invoices and unbound attachments).
    ReimbFormPrinter(ReimbBillRecord form, QList<InvoiceRecord> items, QList<InvoiceRecord> invoices);

    // The selection dialog replaced in tests: returns false when the user cancelled.
    using ChoiceRunner = std::function<bool(QWidget* parent, const QList<InvoiceRecord>& items,
                                            const QList<InvoiceRecord>& invoices, ReimbPrintChoice& choice)>;
    static void SetChoiceRunner(ChoiceRunner runner);

    // The whole flow: the selection dialog, the printer, the job. A second print while one runs
    // does nothing.
    void Run(QWidget* parent);

    // The job alone on a chosen printer; owner's window waits for each sheet. False when the job
    // could not start or a sheet failed, and when a wait did not end (owner went, a close is
    // pending or the program quits): the job is then aborted.
    bool PrintJob(QPrinter& printer, QObject* owner, const ReimbPrintChoice& choice);

    // Whether the organisation's vouchers are printed ("returnVoucher" 1); the selection dialog
    // offers "查验凭证" exactly then.
    static bool PrintsVouchers();

    // The box of an invoice type in millimetres (width first); empty for the types without one.
    static QSizeF InvoiceBoxMillimetres(int invoiceType);

private:
    bool StartSheet();
    // These return false when a wait did not end.
    bool PrintFormPages(const ReimbPrintChoice& choice);
    bool PrintItem(const InvoiceRecord& item, bool voucher);
    void Abort();
    void DrawBoxed(const QImage& image, const QSize& box);
    void DrawFullSheet(const QImage& image);

    ReimbBillRecord m_form;
    QList<InvoiceRecord> m_items;
    QList<InvoiceRecord> m_invoices;
    QPrinter* m_printer = nullptr;
    QObject* m_owner = nullptr;
    QPainter m_painter;
    bool m_bStarted = false;
    bool m_bFailed = false;
};
