#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// "费用类型编辑": the name of a new fee type, or the new name of one. Refuses an empty name, the
// reserved names and a name the organisation already has, in a red line inside the dialog.
class CDlgSysMgrFeeTypeFeeAdd : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSysMgrFeeTypeFeeAdd(QWidget* parent = nullptr);

    QString m_strName; // shown at start; the accepted name after OK

    int DoModal();
    QString MessageText() const;

public slots:
    void OnBnClickedOK();
    void OnEnChangeName();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_editName;  // 1406
    QLabel* m_labelMessage; // 1409
};
