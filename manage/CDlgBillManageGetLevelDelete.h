#pragma once

#include <QDialog>
#include <QString>

class CSmsCountdown;
class QLabel;
class QLineEdit;
class QPushButton;

// "获得删除权限界面": confirms a protected action with an SMS code. Mode 0 sends the code to the
// organisation's deletion number and a right code grants deletions for ten minutes (CDeleteGrant);
// mode 1 sends it to a super administrator's new number and a right code makes the cloud service
// store that number.
class CDlgBillManageGetLevelDelete : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdPrompt = 1597, kIdMobile = 1599, kIdCode = 1601, kIdGetCode = 1602,
                         kIdConfirm = 1603, kIdCancel = 1604, kIdWarning = 1605;
    enum Mode { kModeDeleteGrant = 0, kModeMobileChange = 1 };

    explicit CDlgBillManageGetLevelDelete(QWidget* parent = nullptr);

    void SetPromptText(QString prompt) { m_strPrompt = std::move(prompt); }
    void SetMobile(QString mobile) { m_strMobile = std::move(mobile); }
    void SetMobileChange(QString oldMobile, QString newMobile);
    int DoModal() { return exec(); }

    QString m_strMobile;
    QString m_strPrompt;
    QString m_strSid; // mode 1: the SMS session of the code request
    int m_nMode = kModeDeleteGrant;
    QString m_strTitle;
    QString m_strOldMobile;
    QString m_strNewMobile;

public slots:
    void OnBnClickedGetCode();
    void OnBnClickedConfirm();
    void OnEnSetfocusCode();
    // One tick of the countdown of the get-code button.
    void OnTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();

    QLabel* m_pPrompt;
    QLineEdit* m_pMobile;
    QLineEdit* m_pCode;
    QPushButton* m_pGetCode;
    QLabel* m_pWarning;
    CSmsCountdown* m_pCountdown;
    QString m_strSession; // mode 0: the SMS session of the code request
};
