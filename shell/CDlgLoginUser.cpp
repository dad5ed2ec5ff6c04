/*
 * Runs the sign-in. It builds the controls and scales them to the screen. It fills in the saved
 * account, and the saved password only when the desktop secret store works. A click on the login
 * button, or Enter, checks the fields and asks the server off the user-interface thread through
 * WaitOffUi. It then shows the server's message in the tip line, signs an employee-role account
 * straight out again, or stores what the ticked boxes ask to keep and accepts. The frameless
 * window paints its own two-part panel and is dragged with the mouse.
 */
#include "shell/CDlgLoginUser.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CloudSession.h"
#include "cloud/UserInfo.h"
#include "core/TextUtils.h"
#include "core/config/SettingsFile.h"
#include "core/config/SystemSettingInfo.h"
#include "core/secrets/SecretStore.h"
#include "shell/account/AccountRules.h"
#include "shell/account/ButtonPictures.h"
#include "shell/account/CCDlgLoginRegistrOrg.h"
#include "shell/account/CDlgLoginForgetPWD.h"
#include "shell/account/CDlgLoginRegisterUser.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/DialogControls.h"
#include "shell/controls/OffUiCall.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace {

// A signed-in user whose role equals this string is refused and signed out again at once.
const QString kEmployeeRole = QStringLiteral("员工权限");
// The right-hand panel colour, also given to the check boxes' background so that they blend into
// the panel.
const QColor kPanelColour(229, 230, 241);
const QString kNoStoreTip = QStringLiteral("本机没有可用的密钥存储，无法记住密码");
// kTipMargin keeps the tip off the panel edges and pads the measured text width; FitTip stops
// shrinking the font at kSmallestTipPixels even if the message still overflows.
constexpr int kTipMargin = 4;
constexpr int kSmallestTipPixels = 8;

// True when the desktop secret store takes and removes a secret.
bool SecretStoreAnswers()
{
    // Only a successful write counts as a working store; the result of Remove is not looked at.
    const QString probe = QStringLiteral("probe/available");
    SecretStore& store = GetSecretStore();
    if (!store.Write(probe, QStringLiteral("1")))
        return false;
    store.Remove(probe);
    return true;
}

} // namespace

CDlgLoginUser::CDlgLoginUser(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Wendaro"));
    // The order matters: LayoutControls sets fonts and geometry on the widgets CreateControls
    // made, and LoadRememberedLogin fills them.
    CreateControls();
    LayoutControls();
    LoadRememberedLogin();
}

void CDlgLoginUser::CreateControls()
{
    m_labelAccount = MakeIdLabel(this, IDC_ACCOUNT_LABEL, QStringLiteral("账号名:"));
    m_labelPassword = MakeIdLabel(this, IDC_PASSWORD_LABEL, QStringLiteral("密  码:"));
    m_tip = MakeIdLabel(this, IDC_TIP, QString());
    m_tip->setAlignment(Qt::AlignCenter);
    QPalette tipPalette = m_tip->palette();
    tipPalette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_tip->setPalette(tipPalette);

    m_editAccount = new QLineEdit(this);
    m_editAccount->setObjectName(QString::number(IDC_ACCOUNT));
    m_editAccount->setPlaceholderText(QStringLiteral("  请输入手机号..."));
    m_editPassword = new QLineEdit(this);
    m_editPassword->setObjectName(QString::number(IDC_PASSWORD));
    m_editPassword->setEchoMode(QLineEdit::Password);
    m_editPassword->setPlaceholderText(QStringLiteral("  请输入密码..."));

    m_checkAccount = new QCheckBox(this);
    m_checkAccount->setObjectName(QString::number(IDC_SAVE_ACCOUNT));
    m_checkPassword = new QCheckBox(this);
    m_checkPassword->setObjectName(QString::number(IDC_SAVE_PASSWORD));
    for (QCheckBox* check : {m_checkAccount, m_checkPassword}) {
        QPalette palette = check->palette();
        palette.setColor(QPalette::Window, kPanelColour);
        check->setPalette(palette);
        check->setAutoFillBackground(true);
    }

    m_btnSaveAccount = MakePictureButton(this, IDC_SAVE_ACCOUNT_CAPTION, 463, QStringLiteral("记住账户"),
                                         PictureStyle::Link);
    m_btnSavePassword = MakePictureButton(this, IDC_SAVE_PASSWORD_CAPTION, 468, QStringLiteral("记住密码"),
                                          PictureStyle::Link);
    m_btnForget = MakePictureButton(this, IDC_FORGET, 461, QStringLiteral("忘记密码"), PictureStyle::Link);
    m_btnLogin = MakePictureButton(this, IDC_LOGIN, 459, QStringLiteral("登录"));
    m_btnRegisterOrg =
        MakePictureButton(this, IDC_REGISTER_ORG, 462, QStringLiteral("企业账号注册"), PictureStyle::Link);
    m_btnActivate =
        MakePictureButton(this, IDC_ACTIVATE, 465, QStringLiteral("员工账号激活"), PictureStyle::Link);
    m_btnClose = MakePictureButton(this, IDC_CLOSE, 457, QStringLiteral("关闭"), PictureStyle::Link);

    // The captions beside the boxes tick them like their own labels.
    connect(m_btnSaveAccount, &QAbstractButton::clicked, m_checkAccount, &QCheckBox::toggle);
    connect(m_btnSavePassword, &QAbstractButton::clicked, m_checkPassword, &QCheckBox::toggle);
    connect(m_btnLogin, &QAbstractButton::clicked, this, &CDlgLoginUser::OnBnClickedLogin);
    connect(m_btnActivate, &QAbstractButton::clicked, this, &CDlgLoginUser::OnBnClickedRegisterUser);
    connect(m_btnForget, &QAbstractButton::clicked, this, &CDlgLoginUser::OnBnClickedForgetPassword);
    connect(m_btnRegisterOrg, &QAbstractButton::clicked, this, &CDlgLoginUser::OnBnClickedRegisterOrg);
    connect(m_btnClose, &QAbstractButton::clicked, this, &QDialog::reject);
    offui::MarkAsCloseControl(m_btnClose); // kept, not dropped, while a sign-in waits
}

// Sized by the screen width alone and laid out on a grid of 700 by 450.
void CDlgLoginUser::LayoutControls()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a 1920 by 1080 area is assumed. Example: a screen 1920 wide gives a
    // 960 by 614 dialog (960 × 0.64 = 614.4, truncated), centred in the screen geometry.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    const double half = area.width() * 0.5;
    const int W = static_cast<int>(half);
    const int H = static_cast<int>(half * 0.64);
    setFixedSize(W, H);
    move(area.x() + (area.width() - W) / 2, area.y() + (area.height() - H) / 2);

    m_fontText = QFont(QStringLiteral("宋体"));
    // The font scales from 14 pixels at the 700-wide grid, so 960 wide gives 13440 / 700 = 19;
    // qMax keeps it at least 1.
    m_fontText.setPixelSize(qMax(1, W * 14 / 700));
    m_fontText.setWeight(QFont::Normal);
    m_fontPassword = m_fontText;
    for (QWidget* w : {static_cast<QWidget*>(m_checkAccount), static_cast<QWidget*>(m_checkPassword),
                       static_cast<QWidget*>(m_editAccount), static_cast<QWidget*>(m_labelAccount),
                       static_cast<QWidget*>(m_labelPassword), static_cast<QWidget*>(m_tip)})
        w->setFont(m_fontText);
    m_editPassword->setFont(m_fontPassword);

    const QFontMetrics metrics(m_fontText);
    // Label heights (1.2 ×) and edit heights (1.5 ×) follow these text heights rather than the
    // grid, so the rows grow with the font.
    const int ty = metrics.boundingRect(QStringLiteral("用户名:")).height();
    const int py = metrics.boundingRect(QStringLiteral("密码:")).height();
    // x(n) maps n out of 700 to the dialog width and y(n) maps n out of 450 to its height; qint64
    // keeps the product from overflowing. With W = 960, x(411) = 563.
    auto x = [W](int n) { return static_cast<int>(static_cast<qint64>(W) * n / 700); };
    auto y = [H](int n) { return static_cast<int>(static_cast<qint64>(H) * n / 450); };
    const int X0 = x(411), BW = x(219), LW = x(60), CW = x(12), CH = y(20), LBW = x(48), LBH = y(12);
    const int CY = y(229), LY = y(232), RY = y(349), RW = x(72);
    // gap spreads the two boxes and three captions of the row over the login button's width. X2
    // puts the second box after the first box, half a box of space, one gap and one caption.
    const int gap = (BW - 2 * CW - 3 * LBW) / 3;
    const int X2 = X0 + CW + CW / 2 + gap + LBW;

    m_btnLogin->setGeometry(X0, y(290), BW, y(35));
    // The original rectangle is kept so that FitTip always measures and recentres from it, never
    // from a size that an earlier message widened.
    m_tipHome = QRect(x(425), y(90), x(200), static_cast<int>(ty * 1.2));
    m_tip->setGeometry(m_tipHome);
    m_labelAccount->setGeometry(X0, y(112), LW, static_cast<int>(ty * 1.2));
    m_editAccount->setGeometry(X0, y(130), BW, static_cast<int>(ty * 1.5));
    m_labelPassword->setGeometry(X0, y(172), LW, static_cast<int>(py * 1.2));
    m_editPassword->setGeometry(X0, y(190), BW, static_cast<int>(ty * 1.5));
    m_checkAccount->setGeometry(X0, CY, CW, CH);
    m_btnSaveAccount->setGeometry(X0 + CW, LY, LBW, LBH);
    m_checkPassword->setGeometry(X2, CY, CW, CH);
    m_btnSavePassword->setGeometry(X2 + CW, LY, LBW, LBH);
    m_btnForget->setGeometry(x(579), LY, LBW, LBH);
    m_btnRegisterOrg->setGeometry(X0, RY, RW, LBH);
    m_btnActivate->setGeometry(X0 + BW - RW, RY, RW, LBH);
    m_btnClose->setGeometry(x(650), 0, x(50), y(30));
}

void CDlgLoginUser::LoadRememberedLogin()
{
    // LoadLoginInfo fills the global settings first; the account is restored whatever the secret
    // store answers.
    LoadLoginInfo(g_SystemSetting);
    const LoginSettingInfo& login = g_SystemSetting.loginSetting;
    if (login.SaveUserName) {
        m_editAccount->setText(login.UserName);
        m_checkAccount->setChecked(true);
    }
    if (!SecretStoreAnswers()) {
        // Passwords are kept only in the desktop's secret store. The box keeps its normal look;
        // ticking it says why it cannot stay ticked.
        m_checkPassword->setChecked(false);
        m_checkPassword->setToolTip(kNoStoreTip);
        m_btnSavePassword->setToolTip(kNoStoreTip);
        connect(m_checkPassword, &QCheckBox::toggled, this, [this](bool on) {
            // Unticking emits toggled(false) again; this return stops that from recursing. The
            // handler exists only when the store failed, so normal ticking is untouched.
            if (!on)
                return;
            m_checkPassword->setChecked(false);
            ShowTip(kNoStoreTip);
        });
        // Returning here also leaves any saved password unloaded.
        return;
    }
    if (login.SavePassWord) {
        m_editPassword->setText(login.PassWord);
        m_checkPassword->setChecked(true);
    }
}

void CDlgLoginUser::SaveRememberedLogin()
{
    LoginSettingInfo& login = g_SystemSetting.loginSetting;
    // Stores the blank-stripped values taken at the login click, not the edit texts; an unticked
    // box clears its stored value.
    login.SaveUserName = m_checkAccount->isChecked() ? 1 : 0;
    login.UserName = login.SaveUserName ? m_strUserName : QString();
    login.SavePassWord = m_checkPassword->isChecked() ? 1 : 0;
    login.PassWord = login.SavePassWord ? m_strPassword : QString();
    SaveLoginInfo(g_SystemSetting);
}

QString CDlgLoginUser::TipText() const
{
    return m_tip->text();
}

void CDlgLoginUser::ShowTip(const QString& text)
{
    m_tip->setText(text);
    FitTip();
    m_tip->update();
}

// The tip line keeps its centre; a message wider than its place grows it sideways within the
// sign-in panel, then takes a smaller font, so that no character is cut off at either end.
void CDlgLoginUser::FitTip()
{
    const int centre = m_tipHome.center().x();
    const int panelLeft = width() * 380 / 700 + kTipMargin;
    // Worked example for W = 960: panelLeft = 521 + 4 = 525, the tip's home is x 582, width 274,
    // so centre = 718 and room = 2 × min(193, 238) = 386. A message 500 wide loses a pixel of font
    // at a time until it fits in 386 or reaches 8 pixels.
    const int room = 2 * std::min(centre - panelLeft, width() - kTipMargin - centre);
    QFont font = m_fontText;
    int needed = QFontMetrics(font).horizontalAdvance(m_tip->text()) + kTipMargin;
    while (needed > room && font.pixelSize() > kSmallestTipPixels) {
        font.setPixelSize(font.pixelSize() - 1);
        needed = QFontMetrics(font).horizontalAdvance(m_tip->text()) + kTipMargin;
    }
    // Never narrower than the home width, and never wider than room, even when the smallest font
    // still overflows.
    const int w = std::max(m_tipHome.width(), std::min(needed, room));
    m_tip->setFont(font);
    // Recentred on the same centre, so the tip grows equally to both sides.
    m_tip->setGeometry(centre - w / 2, m_tipHome.y(), w, m_tipHome.height());
}

void CDlgLoginUser::OnBnClickedLogin()
{
    // Blanks are stripped before any check; these members are also what SaveRememberedLogin
    // stores.
    m_strUserName = RemoveBlanks(m_editAccount->text());
    m_strPassword = RemoveBlanks(m_editPassword->text());
    // The checks run in order: empty account, mobile-number format (with the message from
    // CheckMobileNumber), empty password. The first failure is shown and nothing is sent.
    if (m_strUserName.isEmpty())
        return ShowTip(QStringLiteral("用户名不能为空！"));
    QString message;
    if (!CheckMobileNumber(m_strUserName, message))
        return ShowTip(message);
    if (m_strPassword.isEmpty())
        return ShowTip(QStringLiteral("密码不能为空!"));
    struct SignIn {
        int code = -1;
        UserInfo user;
        QString message;
    };
    // The lambda captures copies of the account and password, so the work off the user-interface
    // thread never reads the dialog's members.
    const std::optional<SignIn> signIn = WaitOffUi(this, [mobile = m_strUserName, password = m_strPassword] {
        SignIn answer;
        answer.code = CHttpsCommon::LoginUser(mobile, password, answer.user, answer.message);
        return answer;
    });
    if (!signIn)
        return; // the dialog is closing
    // Any nonzero code is a failure, and the server's message is shown as it comes.
    if (signIn->code != 0)
        return ShowTip(signIn->message);
    // g_CurUser is set before the role check because SignOutRefusedUser reads its uid.
    g_CurUser = signIn->user;
    if (g_CurUser.userRole == kEmployeeRole) {
        // The refusal tip is shown only when the sign-out wait finished; a closing dialog gets
        // none.
        if (SignOutRefusedUser())
            ShowTip(QStringLiteral("该账户没有登录权限!"));
        return;
    }
    // Clears any earlier tip and saves the remembered login before accept() ends the modal run.
    ShowTip(QString());
    SaveRememberedLogin();
    accept();
}

// A role that may not use the program leaves no session behind. False when the dialog is closing.
bool CDlgLoginUser::SignOutRefusedUser()
{
    // done is false when the wait was cut short; the token and the current user are cleared either
    // way.
    const bool done = WaitOffUi(this, [uid = g_CurUser.uid] { CHttpsCommon::LogoutUser(uid); });
    SetCloudAccessToken(QString());
    g_CurUser = UserInfo();
    return done;
}

void CDlgLoginUser::OnBnClickedRegisterUser()
{
    // Runs modally over the sign-in dialog; its result is not used here.
    CDlgLoginRegisterUser dialog(this);
    dialog.exec();
}

void CDlgLoginUser::OnBnClickedForgetPassword()
{
    CDlgLoginForgetPWD dialog(this);
    dialog.exec();
}

void CDlgLoginUser::OnBnClickedRegisterOrg()
{
    CCDlgLoginRegistrOrg dialog(this);
    dialog.exec();
}

void CDlgLoginUser::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, kPanelColour);
    // The same 380-of-700 split that FitTip uses as the panel's left edge. The left part gets the
    // blue gradient and the centred title, the rest keeps the panel colour.
    const int split = r.width() * 380 / 700;
    QLinearGradient gradient(0, 0, split, r.height());
    gradient.setColorAt(0, QColor(32, 96, 196));
    gradient.setColorAt(1, QColor(20, 60, 140));
    painter.fillRect(QRect(0, 0, split, r.height()), gradient);
    QFont title(QStringLiteral("黑体"));
    title.setPixelSize(qMax(12, r.width() / 20));
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, split, r.height()), Qt::AlignCenter, QStringLiteral("Wendaro"));
}

void CDlgLoginUser::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Only the left button starts a drag. The offset from the frame's top-left keeps the
        // window from jumping under the cursor.
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void CDlgLoginUser::mouseMoveEvent(QMouseEvent* event)
{
    // The window moves only while the left button is still held.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void CDlgLoginUser::keyPressEvent(QKeyEvent* event)
{
    // Both Return keys sign in from anywhere in the dialog and are not passed on, so QDialog's own
    // default-button handling never runs.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnBnClickedLogin();
        return;
    }
    QDialog::keyPressEvent(event);
}
