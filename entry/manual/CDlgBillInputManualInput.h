#pragma once

#include "cloud/InvoiceElementInfo.h"
#include "core/config/InvoiceTypeFields.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class CGdipButton;
class IManualEntryOwner;
class QComboBox;
class QLabel;

// "手动录入": the user types the elements of invoices by hand, one after another, into a form laid
// out for the chosen type. VAT-like types go to the opener's verification worker; every other
// type is sent to the cloud service as an element text. The dialog stays open for the next
// invoice until "退 出".
class CDlgBillInputManualInput : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDC_STATIC_TYPE = 1199,
        IDC_COMBO_TYPE = 1200,
        IDC_BUTTON_EXIT = 1166,
        IDC_BUTTON_OK = 1167,
        IDC_BUTTON_CLEAR = 1168,
    };
    static constexpr int kFirstInputId = 12020;
    static constexpr int kFirstMarkId = 13000;

    explicit CDlgBillInputManualInput(QWidget* parent = nullptr);
    ~CDlgBillInputManualInput() override;

    // Set by the opener before the dialog runs.
    void SetOwner(IManualEntryOwner* owner) { m_pOwner = owner; }
    void SetOpenMode(int mode) { m_nOpenMode = mode; }

    void LayoutFields();
    void DestroyFieldControls();
    void UpdateButtons();

public slots:
    void OnBnClickedOk();
    void OnBnClickedClear();
    void OnCbnSelchangeType();

private:
    // One shown field: its definition, label, input and required mark.
    struct FieldRow {
        InvoiceFieldItem definition;
        QPointer<QLabel> label;
        QPointer<QWidget> input;
        QPointer<QLabel> mark;
    };

    void OnInitDialog();
    bool IsRequired(const InvoiceFieldItem& definition, int typeCode) const;
    QString InputText(const FieldRow& row) const;
    void Submit();
    bool SubmitElements(const InvoiceTypeFields& type);
    // False when refused, or when the dialog went while the service was asked.
    bool SubmitText(const InvoiceTypeFields& type);
    void HandOver(int typeCode, const InvoiceElementInfo& elements);
    void Refuse(const QString& message);

    IManualEntryOwner* m_pOwner = nullptr;
    int m_nOpenMode = 1;
    bool m_bSubmitting = false; // the text path waits for the service
    QLabel* m_lblType = nullptr;
    QComboBox* m_cmbType = nullptr;
    CGdipButton* m_btnOk = nullptr;
    CGdipButton* m_btnClear = nullptr;
    CGdipButton* m_btnExit = nullptr;
    QList<FieldRow> m_rows;
};
