#pragma once

#include "cloud/records/ReimbBillRecord.h"
#include "expense/titles/ReimbTitleStrip.h"

#include <QList>

// The approver's title strip: the form's name, the number of its review in red and a "打印"
// link that asks for the form to be printed; empty without a form.
class CViewExpenseManageTitle : public ReimbTitleStrip {
    Q_OBJECT
public:
    explicit CViewExpenseManageTitle(QWidget* parent = nullptr);

    void SetExamineCount(int count);
    int ExamineCount() const { return m_examineCount; }
    // The form the print link prints: the record, its invoices and all its rows.
    void SetBill(const ReimbBillRecord& form, const QList<InvoiceRecord>& invoices,
                 const QList<InvoiceRecord>& rows);
    const ReimbBillRecord& Bill() const { return m_form; }
    const QList<InvoiceRecord>& Invoices() const { return m_invoices; }
    const QList<InvoiceRecord>& Rows() const { return m_rows; }
    // Where the link was last drawn; empty while it is not drawn.
    QRect PrintLinkRect() const { return m_printLink; }
    // The review text drawn beside the title.
    static QString CountText(int count) { return QStringLiteral("（第%1次审核）").arg(count); }

signals:
    void PrintRequested();

protected:
    void PaintTitle(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_examineCount = 0;
    QRect m_printLink;
    ReimbBillRecord m_form;
    QList<InvoiceRecord> m_invoices;
    QList<InvoiceRecord> m_rows;
};
