#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QWidget>

class CGdipButton;
class IToolBarHost;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

// The strip across the top of the main window: logo and title (with the network state), the
// action buttons, the section buttons, the signed-in user's name with the user menu, and the
// minimise and close buttons of the caption-less main window.
class CViewToolBar : public QWidget {
    Q_OBJECT
public:
    enum {
        IDC_LOGO = 1333,
        IDC_TITLE = 1334,
        IDC_PURCHASE = 1007,
        IDC_BILLMANAGE = 1002,
        IDC_MYREIMB = 1214,
        IDC_APPROVAL = 1003,
        IDC_USERMANAGE = 1004,
        IDC_SCAN = 1642,
        IDC_IMPORT = 1643,
        IDC_EXPORT = 1644,
        IDC_SETTING = 1005,
        IDC_ABOUT = 1008,
        IDC_USERNAME_LABEL = 1006,
        IDC_USERNAME = 1139,
        IDC_MINIMIZE = 1330,
        IDC_MAXIMIZE = 1331,
        IDC_CLOSE = 1332,
        IDC_TEMP = 1335,
    };
    enum { ID_MENU_CHANGEPWD = 32776, ID_MENU_LOGOUT = 32777, ID_MENU_USERINFO = 32778 };
    enum { kNetworkTimer = 2 };
    static constexpr int kNetworkPeriodMs = 5000;

    CViewToolBar(IToolBarHost* host, QWidget* parent = nullptr);
    void SetHost(IToolBarHost* host) { m_host = host; }

    // Runs once when the main frame is ready: lays out, checks for a newer version, hides the
    // sections of other editions and switches to the capture section.
    void OnInitialUpdate();
    // Re-reads the approval badge off the UI thread (approval views call it after a change).
    void RefreshWaitBadge();
    // Places the signed-in user's name and its label at the right.
    void LayoutUserNameLabel();

    int m_nCurSection = 0;
    bool m_bWaitNotice = false;   // forms wait for approval (badge of 1003)
    bool m_bUpdateNotice = false; // the update server offers a newer version (About button)
    QColor m_clrTitle = QColor(255, 255, 255);

    QString TitleText() const;
    QMenu* UserMenu() const { return m_menuUser; }

public slots:
    void OnTimer(int id);
    void OnBnClickedScan();
    void OnBnClickedImport();
    void OnBnClickedExport();
    void OnBnClickedSystemSetting();
    void OnBnClickedUserManage();
    // Shown only with the hidden-sections switch on.
    void OnBnClickedBillManage();
    void OnBnClickedUserName();
    void OnBnClickedMinimize();
    void OnBnClickedClose();
    void OnBnClickedAbout();
    void OnMenuChangePassword();
    void OnMenuLogout();
    void OnMenuUserInfo();

signals:
    // The signed-in user's details changed (the expense section redraws its form).
    void UserInfoChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CGdipButton* AddButton(int id, const QString& caption, int png = 0, int altPng = 0);
    CGdipButton* Button(int id) const { return m_buttons.value(id); }
    void LayoutControls();
    void LayoutActionRow();
    // With the hidden-sections switch on: the section buttons show and open their sections.
    void ShowHiddenSections();
    void LayoutSectionRow();
    void ShareCaptionSize();
    // Asks the update server off the UI thread; the answer marks the About button.
    void CheckNewVersion();
    void OnVersionAnswer(const QString& answer);
    void SetAboutLook(bool newer);
    void OnWaitAnswer(int code, bool waiting);
    void ShowWaitBadge(bool waiting);
    void SelectNavButton(int section);
    // The session probe of the settings, scan and import buttons: false after a forced logout,
    // which also restarts the program.
    bool CheckSignIn();
    void ShowReady();
    void StyleLabel(QLabel* label, const QColor& colour, int weight, bool underline);

    IToolBarHost* m_host;
    QMap<int, CGdipButton*> m_buttons;
    QLabel* m_title;
    QLabel* m_userLabel;
    QLabel* m_userName;
    QPushButton* m_temp;
    QMenu* m_menuUser;
    QTimer* m_networkTimer;
    QImage m_imgBackground;
    bool m_bScanBusy = false;
    enum class BadgeRefresh { Idle, InFlight, Again };
    BadgeRefresh m_badgeRefresh = BadgeRefresh::Idle;
};
