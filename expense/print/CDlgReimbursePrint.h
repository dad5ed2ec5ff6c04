/*
 * Declares the print selection dialog: the numeric control ids it uses as object names, the
 * accessors for its list, check boxes and preview, and the choice that callers read once the
 * dialog is accepted.
 */
#pragma once

#include "core/config/TitleFieldInfo.h"
#include "expense/mine/ShownCloudPicture.h"
#include "expense/print/ReimbPrintChoice.h"

#include <QDialog>

class CListCtrlCl;
class CPageBillInputShowImage;
class QCheckBox;
class QGroupBox;
class QPushButton;

// "报销单打印界面": which tables of the form and which rows' images are printed, with a preview of
// the selected row.
class CDlgReimbursePrint : public QDialog {
    Q_OBJECT
public:
    // CheckBox maps only the four check-box ids to their boxes; any other id gives null.
    enum {
        IDC_FORM_TABLE = 1584,
        IDC_DETAIL_TABLE = 1585,
        IDC_ATTACHMENTS = 1586,
        IDC_VOUCHER = 1613,
        IDC_GROUP_CHECKS = 1577,
        IDC_GROUP_LIST = 1580,
        IDC_LIST = 1582,
        IDOK_PRINT = 1575,
        IDCANCEL_PRINT = 1576,
    };

    explicit CDlgReimbursePrint(QWidget* parent = nullptr);
    ~CDlgReimbursePrint() override;

    // Copies both lists and refills the view: items are shown while the attachments box is
    // checked, invoices otherwise.
    void SetPrintLists(const QList<InvoiceRecord>& items, const QList<InvoiceRecord>& invoices);
    // The choice after Accepted.
    const ReimbPrintChoice& Choice() const { return m_choice; }

    CListCtrlCl* List() const { return m_list; }
    QCheckBox* CheckBox(int id) const;
    CPageBillInputShowImage* Preview() const { return m_preview; }

public slots:
    void OnBnClickedOk();
    void OnBnClickedAttachment();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutControls();
    void FillRows();
    const QList<InvoiceRecord>& ShownList() const;
    void OnRowSelected(int row);

    // The column descriptions from InitReimbList, passed to every row FillRows adds.
    QList<TitleFieldInfo> m_columns;
    QList<InvoiceRecord> m_items;
    QList<InvoiceRecord> m_invoices;
    ReimbPrintChoice m_choice;
    ShownCloudPicture m_picture; // kept while the preview shows it
    // Set on the first show so the window is placed only once.
    bool m_placed = false;

    // Children of the dialog, all created in the constructor and never null afterwards.
    QCheckBox* m_checkForm;
    QCheckBox* m_checkDetail;
    QCheckBox* m_checkAttachments;
    QCheckBox* m_checkVoucher;
    QGroupBox* m_groupChecks;
    QGroupBox* m_groupList;
    CListCtrlCl* m_list;
    CPageBillInputShowImage* m_preview;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
};
