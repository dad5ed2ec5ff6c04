#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: the product title, the version, "更新" when a newer version is known and "退出".
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

public slots:
    // Asks the update server again and offers the update, or says the program is current.
    void OnBnClickedCheckUpdate();

private:
    QLabel* m_labelTitle;
    QLabel* m_labelVersion;
    QPushButton* m_btnUpdate;
    QPushButton* m_btnExit;
};
