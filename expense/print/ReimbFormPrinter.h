#pragma once

#include "cloud/records/ReimbBillRecord.h"
#include "expense/print/ReimbPrintChoice.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QSize>
#include <functional>

class PdfEngine;
class QPrinter;
class QWidget;

// Prints one reimbursement form: the user chooses tables and rows in the print selection dialog,
// then a printer; the form's tables come from the PDF the cloud service makes, each row's image
// (or its virtual invoice) gets a sheet of its own. The employee's tables view and the approver's
// title strip both print through this class.
class ReimbFormPrinter {
public:
    // form: the record (its bid); items: every row of the form, each invoice followed by its
    // attachment rows; invoices: the form's own list (invoices and unbound attachments).
    ReimbFormPrinter(ReimbBillRecord form, QList<InvoiceRecord> items, QList<InvoiceRecord> invoices);

    // The selection dialog replaced in tests: returns false when the user cancelled.
    using ChoiceRunner = std::function<bool(QWidget* parent, const QList<InvoiceRecord>& items,
                                            const QList<InvoiceRecord>& invoices, ReimbPrintChoice& choice)>;
    static void SetChoiceRunner(ChoiceRunner runner);

    // The whole flow on the UI thread: the selection dialog, the printer, the job.
    void Run(QWidget* parent);

    // The job alone on a chosen printer. False when the job could not start or a sheet failed.
    bool PrintJob(QPrinter& printer, PdfEngine& engine, const ReimbPrintChoice& choice);

    // Whether the organisation's vouchers are printed ("returnVoucher" 1); the selection dialog
    // offers "查验凭证" exactly then.
    static bool PrintsVouchers();

    // The box of an invoice type in millimetres (width first); empty for the types without one.
    static QSizeF InvoiceBoxMillimetres(int invoiceType);

private:
    bool StartSheet();
    void PrintFormPages(const ReimbPrintChoice& choice);
    void PrintItem(const InvoiceRecord& item, bool voucher);
    void DrawBoxed(const QImage& image, const QSize& box);
    void DrawFullSheet(const QImage& image);
    QImage FetchImage(const QString& cloudName);

    ReimbBillRecord m_form;
    QList<InvoiceRecord> m_items;
    QList<InvoiceRecord> m_invoices;
    QPrinter* m_printer = nullptr;
    PdfEngine* m_engine = nullptr;
    QPainter m_painter;
    bool m_bStarted = false;
    bool m_bFailed = false;
};
