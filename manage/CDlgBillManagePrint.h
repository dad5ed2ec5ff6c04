#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

// "选择界面": what a print or an export of invoices contains (the invoice image, its attachments,
// its verification voucher). The caller sets the title and the OK caption, runs it and, when
// accepted, reads the three choices; at least one must be ticked.
class CDlgBillManagePrint : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdInvoice = 1608, kIdAnnex = 1609, kIdVoucher = 1610, kIdOk = 1611,
                         kIdCancel = 1612, kIdWarning = 1633;

    explicit CDlgBillManagePrint(QWidget* parent = nullptr);

    void SetTitle(QString title) { m_strTitle = std::move(title); }
    void SetOkText(QString text) { m_strOkText = std::move(text); }
    int DoModal() { return exec(); }

    bool m_bInvoice = false;
    bool m_bAnnex = false;
    bool m_bVoucher = false;
    QString m_strOkText = QStringLiteral("打  印");
    QString m_strTitle;

public slots:
    void OnBnClickedOk();
    void OnBnClickedChoice();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // True when at least one box is ticked.
    bool ReadChoices();
    QCheckBox* AddChoice(int id, const QString& text);

    QCheckBox* m_pInvoice;
    QCheckBox* m_pAnnex;
    QCheckBox* m_pVoucher;
    QPushButton* m_pOk;
    QLabel* m_pWarning;
};
