#pragma once

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QRect>

class CGdipButton;
class QCheckBox;
class QLabel;
class QLineEdit;

// The sign-in dialog that start-up runs before the main window exists. Accepted
// only after a successful sign-in of a role that may use the program; start-up
// ends the program otherwise.
class CDlgLoginUser : public QDialog {
    Q_OBJECT
public:
    enum {
        IDC_ACCOUNT_LABEL = 1347,
        IDC_ACCOUNT = 1023,
        IDC_PASSWORD_LABEL = 1348,
        IDC_PASSWORD = 1024,
        IDC_TIP = 1030,
        IDC_SAVE_ACCOUNT = 1031,
        IDC_SAVE_ACCOUNT_CAPTION = 1033,
        IDC_SAVE_PASSWORD = 1032,
        IDC_SAVE_PASSWORD_CAPTION = 1089,
        IDC_FORGET = 1028,
        IDC_LOGIN = 1025,
        IDC_REGISTER_ORG = 1346,
        IDC_ACTIVATE = 1029,
        IDC_CLOSE = 1343,
    };

    explicit CDlgLoginUser(QWidget* parent = nullptr);

    QString m_strUserName;
    QString m_strPassword;

    QString TipText() const;

public slots:
    void OnBnClickedLogin();
    void OnBnClickedRegisterUser();
    void OnBnClickedForgetPassword();
    void OnBnClickedRegisterOrg();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void LayoutControls();
    void LoadRememberedLogin();
    void SaveRememberedLogin();
    void ShowTip(const QString& text);
    void FitTip();
    bool SignOutRefusedUser();

    QLineEdit* m_editAccount;
    QLineEdit* m_editPassword;
    QLabel* m_tip;
    QLabel* m_labelAccount;
    QLabel* m_labelPassword;
    QCheckBox* m_checkAccount;
    QCheckBox* m_checkPassword;
    CGdipButton* m_btnLogin;
    CGdipButton* m_btnActivate;
    CGdipButton* m_btnRegisterOrg;
    CGdipButton* m_btnForget;
    CGdipButton* m_btnClose;
    CGdipButton* m_btnSaveAccount;
    CGdipButton* m_btnSavePassword;
    QRect m_tipHome; // the tip line's place before a long message widens it
    QFont m_fontText;
    QFont m_fontPassword;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
