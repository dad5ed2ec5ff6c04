#pragma once

#include "cloud/records/ReimbBillRecord.h"
#include "core/config/TitleFieldInfo.h"

#include <QList>
#include <QWidget>

class CDlgExpenseManageInvoiceReject;
class CDlgExpenseMgrWorkArea;
class CListCtrlCl;
class QMenu;

// The invoices of the form the approver selected, one row each, with the approval list's
// columns. A selected row shows its invoice in the review popup; each decision there rewrites the
// row and moves on to the next invoice waiting for review. A double click opens the details
// viewer; the header's context menu shows and hides columns, a header drag reorders them.
class CViewExpenseManageList : public QWidget {
    Q_OBJECT
public:
    enum { IDC_LIST = 1283 };
    static constexpr int kListNumber = 4;
    static constexpr int kFirstMenuCommand = 6000;

    CViewExpenseManageList(CDlgExpenseMgrWorkArea* area, QWidget* parent = nullptr);
    ~CViewExpenseManageList() override;

    void InitColumns();
    // Shows a form with all its rows; an empty form hides the list.
    void SetBill(ReimbBillRecord form, QList<InvoiceRecord> rows);
    // Writes one row from an invoice (appended with insert); returns the row.
    int FillRow(const InvoiceRecord& invoice, bool insert, int row);
    // Selects the first row after `from` whose invoice waits for review, or hides the popup.
    void SelectNextWaiting(int from);
    // Selects a row of the form's invoices (others are ignored).
    void SelectRow(int row);
    // A decision of the review popup: stored in the form's record of that invoice, shown in its
    // row and in the result pane, then the next waiting invoice is selected.
    void ApplyReviewDecision(const InvoiceRecord& invoice);
    // A turn stored by the review popup, kept so the invoice shows turned when it is reopened.
    void UpdateInvoiceAngle(int id, int angle);
    void HideReview();
    // The review popup floats above every window while the program is the active application,
    // and stops floating when another application becomes active.
    void OnActivateApp(bool active);

    const ReimbBillRecord& Bill() const { return m_form; }
    const QList<InvoiceRecord>& Rows() const { return m_rows; }
    CListCtrlCl* List() const { return m_list; }
    CDlgExpenseManageInvoiceReject* Review() const { return m_review; }
    const QList<TitleFieldInfo>& ColumnDefs() const { return m_columns; }
    // The header's column menu (tests inspect and trigger it).
    QMenu* BuildColumnMenu();
    void OnColumnMenuCommand(int id);
    void OnSaveColumnOrder();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ShowReviewFor(int row);
    void OnDoubleClick(int row);
    void RefillRows();
    void AutoSizeColumns();
    QString CellText(const TitleFieldInfo& column, const InvoiceRecord& invoice, int row) const;

    CDlgExpenseMgrWorkArea* m_area;
    CListCtrlCl* m_list;
    QList<TitleFieldInfo> m_columns;
    ReimbBillRecord m_form;
    QList<InvoiceRecord> m_rows;
    CDlgExpenseManageInvoiceReject* m_review = nullptr;
    bool m_bFilling = false;
    int m_nMaxOrder = 0;
    QList<QList<TitleFieldInfo>> m_menuGroups;
};
