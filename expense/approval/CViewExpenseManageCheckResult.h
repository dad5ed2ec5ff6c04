#pragma once

#include "cloud/CloudReply.h"
#include "cloud/records/ReimbBillRecord.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class CDlgExpenseMgrWorkArea;
class CGdipButton;
class CListCtrlCl;
class QLabel;
class QLineEdit;

// Where the approver decides a whole form: one row per fee type with the claimed sum against the
// claimant's quota and a reason cell, the form's reason, the previous review's reasons, and the
// buttons that reject the form or pass it (or undo the approval of an approved form).
class CViewExpenseManageCheckResult : public QWidget {
    Q_OBJECT
public:
    enum {
        IDC_FEE_LABEL = 1285,
        IDC_BILL_LABEL = 1286,
        IDC_REJECT = 1288,
        IDC_PASS = 1289,
        IDC_BILL_REASON = 1290,
        IDC_FEE_GRID = 1291,
        IDC_OLD_BILL_REASON = 1303,
        IDC_OLD_BILL_LABEL = 1304,
        IDC_CELL_EDIT = 1305,
    };
    enum FeeColumn { ColFeeType, ColReason, ColOldReason, ColSum, ColQuota };

    CViewExpenseManageCheckResult(CDlgExpenseMgrWorkArea* area, QWidget* parent = nullptr);

    // Shows a form; an empty record hides the controls. The form already shown keeps the reasons
    // typed so far (a review decision only changes its sums and buttons).
    void SetBill(ReimbBillRecord form);
    // A form not waiting for approval is locked: no fee rows, no reasons, and only the pass
    // button, which undoes an approval.
    void LockForm(bool locked);
    void UpdateButtons();
    // Ctrl+Enter: passes while the pass button is enabled.
    void PassFromShortcut();

    const ReimbBillRecord& Bill() const { return m_form; }
    CListCtrlCl* FeeGrid() const { return m_grid; }
    QLineEdit* BillReason() const { return m_editReason; }
    QLineEdit* OldBillReason() const { return m_editOldReason; }
    QLineEdit* CellEditor() const { return m_cellEdit; }
    CGdipButton* PassButton() const { return m_btnPass; }
    CGdipButton* RejectButton() const { return m_btnReject; }
    // Opens the reason editor on a grid cell, as a click does.
    void OnNMClickFeeGrid(int row, int column);

public slots:
    void OnBnClickedPass();
    void OnBnClickedReject();
    void OnEnKillfocusCellEdit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void LayoutControls();
    void FillFeeGrid(const QMap<QString, QString>& typedReasons);
    QMap<QString, QString> TypedFeeReasons() const;
    void AutoSizeColumns();
    void ShowControls(bool shown);
    static void EnableButton(CGdipButton* button, bool enabled);
    // Sends a decision of the form off the UI thread; nothing when the wait ended early.
    std::optional<CloudReply> SendDecision(std::function<int(QString& msg)> request);
    void AfterDecision(int bid, bool succeeded, bool reselect);

    CDlgExpenseMgrWorkArea* m_area;
    CListCtrlCl* m_grid;
    QLineEdit* m_cellEdit;
    QLineEdit* m_editReason;
    QLineEdit* m_editOldReason;
    QLabel* m_labelFee;
    QLabel* m_labelBill;
    QLabel* m_labelOldBill;
    CGdipButton* m_btnReject;
    CGdipButton* m_btnPass;
    QStringList m_feeTypes;
    ReimbBillRecord m_form;
    bool m_bLocked = true;
    bool m_bDeciding = false; // a pass, undo or reject waits for the service
    int m_nEditRow = -1;
    int m_nEditColumn = -1;
};
