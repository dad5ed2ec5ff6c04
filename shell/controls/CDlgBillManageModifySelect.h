#pragma once

#include "core/records/InvoiceRecord.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// "选择应用项": which images of one invoice an action applies to (the invoice, its verification
// voucher, each attachment), one check box per item built from the record when the dialog
// opens. Accepted only with at least one item ticked; the results are then in the m_b… members.
class CDlgBillManageModifySelect : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdOk = 1615, kIdCancel = 1616, kIdWarning = 1634, kFirstItemId = 1224;

    explicit CDlgBillManageModifySelect(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    InvoiceRecord m_record; // set by the caller before the dialog opens
    int m_nNextCtrlId = kFirstItemId;
    QCheckBox* m_pBtnInvoice = nullptr;
    QCheckBox* m_pBtnVoucher = nullptr; // only when the record has a voucher to show
    std::vector<QCheckBox*> m_vecBtnAnnex;
    bool m_bInvoiceChecked = false;
    bool m_bVoucherChecked = false;
    std::vector<bool> m_vecAnnexChecked; // one per id of the record's annexid, in order

public slots:
    void OnBnClickedOk();
    void OnBnClickedItem();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void BuildItemButtons();
    QCheckBox* AddItemButton(const QString& text, bool checked);
    // Fills the results; true when nothing is ticked.
    bool ReadItems();

    bool m_bInitDone = false;
    QScrollArea* m_items;
    QVBoxLayout* m_itemLayout;
    QLabel* m_pWarning;
};
