#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// A one-line editor for the text of one list cell. Blanks are removed; an empty or unchanged
// text is refused with a message and the dialog stays open.
class CDlgListCellEdit : public QDialog {
    Q_OBJECT
public:
    explicit CDlgListCellEdit(QWidget* parent = nullptr);

    static constexpr int kIdEdit = 1571;
    static constexpr int kIdOk = 1570;

    int DoModal() { return exec(); }
    QString GetEditText() const { return m_strText; }

    QString m_strText;

public slots:
    void OnBnClickedBtnListCellEditOk();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_pEdit;
    QPushButton* m_pOk;
};
