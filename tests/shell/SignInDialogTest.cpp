#include "AccountTestSupport.h"

#include "cloud/CloudSession.h"
#include "cloud/InternetState.h"
#include "cloud/UserInfo.h"
#include "core/Folders.h"
#include "core/config/SettingsFile.h"
#include "core/secrets/FakeSecretStore.h"
#include "shell/CDlgLoginUser.h"
#include "shell/account/CCDlgLoginRegistrOrg.h"
#include "support/Sandbox.h"
#include "support/UiThreadTransfers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using shelltest::AccountTest;
using shelltest::TypeInto;

namespace {

// SetUp writes this file and SettingsFileText reads it, both through GetConfigFilePath, so both
// resolve to the same per-user settings file.
const QString kSettingsName = QStringLiteral("LumdrakeSettingInfo.xml");

// Adds a fake secret store and a per-user settings file with an empty
// remembered login.
class SignInDialog : public AccountTest {
protected:
  // The base SetUp runs first. The fake store is then in place before any test builds a dialog, so
  // every remembered password is read and written through it.
  void SetUp() override {
    AccountTest::SetUp();
    m_secrets = std::make_shared<FakeSecretStore>();
    SetSecretStore(m_secrets);
    // If the write fails, the test stops here. The file's login entry has empty names and both
    // save flags at 0, so no test starts with a remembered account or password.
    ASSERT_TRUE(qvtest::WriteFile(
        GetConfigFilePath(kSettingsName),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Settings>\r\n"
        "<LoginInfo UserName=\"\" PassWord=\"\" SaveUserName=\"0\" "
        "SavePassWord=\"0\" LoginState=\"0\"/>\r\n<ConfigVersion "
        "Version=\"1\"/>\r\n</Settings>\r\n"));
  }
  // The store is unset before the base tears down, so nothing outside this fixture can reach this
  // test's fake.
  void TearDown() override {
    SetSecretStore(nullptr);
    AccountTest::TearDown();
  }
  static QByteArray SettingsFileText() {
    return qvtest::ReadFile(GetConfigFilePath(kSettingsName));
  }

  // Fills the two edits and signs in.
  static void SignIn(CDlgLoginUser &dialog, const QString &account,
                     const QString &password) {
    TypeInto(dialog, CDlgLoginUser::IDC_ACCOUNT, account);
    TypeInto(dialog, CDlgLoginUser::IDC_PASSWORD, password);
    dialog.OnBnClickedLogin();
  }
  // findChild returns null when no child carries that id. EditText dereferences the result without
  // a check, so it only suits ids the dialog is known to create.
  static QCheckBox *Box(CDlgLoginUser &dialog, int id) {
    return dialog.findChild<QCheckBox *>(QString::number(id));
  }
  static QString EditText(CDlgLoginUser &dialog, int id) {
    return dialog.findChild<QLineEdit *>(QString::number(id))->text();
  }

  std::shared_ptr<FakeSecretStore> m_secrets;
  // As a member it lives from SetUp to TearDown, so it covers every dialog and sign-in that a test
  // makes.
  qvtest::FailUiThreadTransfers m_uiThreadTransfers;
};

} // namespace

// " 138 0000 0003 " loses every blank and becomes the 11 digits 13800000003, both in the one
// recorded request and in g_CurUser. The password with a leading blank still signs in.
TEST_F(SignInDialog, BlanksAreRemovedAndOneSignInIsSent) {
  CDlgLoginUser dialog;
  SignIn(dialog, QStringLiteral(" 138 0000 0003 "),
         QStringLiteral(" demo1234"));
  EXPECT_EQ(dialog.result(), QDialog::Accepted)
      << dialog.TipText().toStdString();
  ASSERT_EQ(Recorder().Count("/users/login"), 1u);
  EXPECT_EQ(Recorder().Last("/users/login")->Field("mobile"), "13800000003");
  EXPECT_EQ(g_CurUser.mobile, "13800000003");
  EXPECT_EQ(g_CurUser.userRole, "财务权限");
  EXPECT_FALSE(CloudAccessToken().isEmpty());
}

// A fresh dialog per case keeps an earlier case's tip out of the check. The three format cases
// start with 12, have 10 digits, or have 12 digits. Zero recorded requests over all cases shows
// that each check fails before anything is sent.
TEST_F(SignInDialog, InputErrorsShowInTheTipLineAndSendNothing) {
  struct Case {
    const char *account;
    const char *password;
    const char *tip;
  } cases[] = {
      {"", "demo1234", "用户名不能为空！"},
      {"   ", "demo1234", "用户名不能为空！"},
      {"12800138000", "demo1234", "手机号格式不正确"},
      {"1380013800", "demo1234", "手机号格式不正确"},
      {"138001380001", "demo1234", "手机号格式不正确"},
      {"13800000001", "", "密码不能为空!"},
      {"13800000001", "  ", "密码不能为空!"},
  };
  for (const Case &c : cases) {
    CDlgLoginUser dialog;
    SignIn(dialog, QString::fromUtf8(c.account), QString::fromUtf8(c.password));
    EXPECT_EQ(dialog.TipText(), QString::fromUtf8(c.tip)) << c.account;
    EXPECT_NE(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(Recorder().Count("/users/login"), 0u);
}

// One dialog is used for both attempts. The offline override then turns the second, otherwise
// valid sign-in into the network message, and no user is set.
TEST_F(SignInDialog, ServerRefusalAndOfflineShowTheirMessages) {
  CDlgLoginUser dialog;
  SignIn(dialog, QStringLiteral("13800000001"), QStringLiteral("wrong-pass"));
  EXPECT_TRUE(dialog.TipText().contains(QStringLiteral("密码错误")))
      << dialog.TipText().toStdString();
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  SetInternetConnectedOverride(false);
  SignIn(dialog, QStringLiteral("13800000001"), QStringLiteral("demo1234"));
  EXPECT_EQ(dialog.TipText(), QStringLiteral("网络异常,请检查当前网络！"));
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(g_CurUser.uid, 0);
}

// The server accepts the employee, yet the dialog sends one sign-out and clears the token, uid and
// role. The same dialog then still accepts the admin account.
TEST_F(SignInDialog, EmployeeRoleIsRefusedAndSignedOut) {
  CDlgLoginUser dialog;
  SignIn(dialog, QString::fromLatin1(kEmployee), QStringLiteral("demo1234"));
  EXPECT_EQ(dialog.TipText(), QStringLiteral("该账户没有登录权限!"));
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Recorder().Count("/users/logout"), 1u);
  EXPECT_TRUE(CloudAccessToken().isEmpty());
  EXPECT_EQ(g_CurUser.uid, 0);
  EXPECT_TRUE(g_CurUser.userRole.isEmpty());

  // The dialog stays usable for another account.
  SignIn(dialog, QString::fromLatin1(kAdmin), QStringLiteral("demo1234"));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Three dialogs in turn. The first saves the account to the settings file but puts the password
// only in the store, under PasswordSecretKey. The second reads both back, and signing in with the
// box unticked removes the stored password. The third shows the account with an empty password.
TEST_F(SignInDialog, RememberedPasswordLivesInTheSecretStore) {
  const QString mobile = QString::fromLatin1(kAdmin);
  {
    CDlgLoginUser dialog;
    Box(dialog, CDlgLoginUser::IDC_SAVE_ACCOUNT)->setChecked(true);
    Box(dialog, CDlgLoginUser::IDC_SAVE_PASSWORD)->setChecked(true);
    SignIn(dialog, mobile, QStringLiteral("demo1234"));
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
  }
  const QByteArray xml = SettingsFileText();
  EXPECT_TRUE(xml.contains("PassWord=\"\"")) << xml.toStdString();
  EXPECT_FALSE(xml.contains("demo1234"));
  EXPECT_TRUE(xml.contains("UserName=\"13800000001\""));
  EXPECT_EQ(m_secrets->secrets.value(PasswordSecretKey(mobile)), "demo1234");

  {
    CDlgLoginUser next;
    EXPECT_EQ(EditText(next, CDlgLoginUser::IDC_ACCOUNT), mobile);
    EXPECT_EQ(EditText(next, CDlgLoginUser::IDC_PASSWORD), "demo1234");
    EXPECT_TRUE(Box(next, CDlgLoginUser::IDC_SAVE_PASSWORD)->isChecked());
    // Signing in without the box forgets the password.
    Box(next, CDlgLoginUser::IDC_SAVE_PASSWORD)->setChecked(false);
    next.OnBnClickedLogin();
    ASSERT_EQ(next.result(), QDialog::Accepted);
  }
  EXPECT_FALSE(m_secrets->secrets.contains(PasswordSecretKey(mobile)));
  CDlgLoginUser third;
  EXPECT_EQ(EditText(third, CDlgLoginUser::IDC_ACCOUNT), mobile);
  EXPECT_TRUE(EditText(third, CDlgLoginUser::IDC_PASSWORD).isEmpty());
}

// With no store available, the box starts unticked but enabled and carries a tooltip. Clicking its
// caption leaves it unticked and copies the tooltip into the tip line. Signing in still works, and
// the password never reaches the settings file.
TEST_F(SignInDialog, WithoutASecretStoreThePasswordBoxIsOffAndSaysWhy) {
  m_secrets->available = false;
  CDlgLoginUser dialog;
  QCheckBox *box = Box(dialog, CDlgLoginUser::IDC_SAVE_PASSWORD);
  EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(box->isEnabled()); // not greyed before the user touches it
  EXPECT_FALSE(box->toolTip().isEmpty());
  dialog.findChild<QAbstractButton*>(QString::number(CDlgLoginUser::IDC_SAVE_PASSWORD_CAPTION))->click();
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(dialog.TipText(), box->toolTip());
  SignIn(dialog, QString::fromLatin1(kAdmin), QStringLiteral("demo1234"));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(SettingsFileText().contains("demo1234"));
}

// Both sizes come from the screen width: on a 1920 wide screen, w = 960, the height is
// 1920*0.5*0.64 = 614.4 truncated to 614, and x = (1920-960)/2 = 480.
TEST_F(SignInDialog, SizedAndCentredByTheScreenWidth) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  CDlgLoginUser dialog;
  const int w = static_cast<int>(screen.width() * 0.5);
  EXPECT_EQ(dialog.size(),
            QSize(w, static_cast<int>(screen.width() * 0.5 * 0.64)));
  EXPECT_EQ(dialog.pos().x(), (screen.width() - w) / 2);
}

TEST_F(SignInDialog, TheRegistrationLinkOpensTheOrganisationDialogModally)
{
    CDlgLoginUser dialog;
    bool seen = false;
    // The timer is queued before the click, so it runs inside the event loop of whatever the click
    // opens. Only a modal registration dialog makes it the active modal widget, and reject ends
    // that loop so the click returns.
    QTimer::singleShot(0, [&seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* registration = qobject_cast<CCDlgLoginRegistrOrg*>(modal)) {
            seen = true;
            registration->reject();
        }
    });
    dialog.findChild<QAbstractButton*>(QString::number(CDlgLoginUser::IDC_REGISTER_ORG))->click();
    EXPECT_TRUE(seen);
}

// The server holds the login request. The outer timer runs inside the sign-in's wait and queues an
// inner timer. Once the request is seen held, processEvents proves the inner timer can run while
// the dialog is not yet accepted. Release then lets the sign-in finish.
TEST_F(SignInDialog, TheSignInWaitsOffTheWindowsThread) {
  CDlgLoginUser dialog;
  Standin().Faults().Hold("/users/login");
  bool ranMeanwhile = false;
  QTimer::singleShot(0, &dialog, [&] {
    QTimer::singleShot(0, &dialog, [&] { ranMeanwhile = true; });
    // A failed ASSERT here only leaves the lambda, and the request is then never released.
    ASSERT_TRUE(Standin().Faults().AwaitHeld("/users/login"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    Standin().Faults().Release("/users/login");
  });
  SignIn(dialog, QString::fromLatin1(kAdmin), QStringLiteral("demo1234"));
  EXPECT_TRUE(ranMeanwhile);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(CloudAccessToken().isEmpty());
}

// The client's own failure texts are wider than the tip line's place.
TEST_F(SignInDialog, ALongFailureTextShowsWhole) {
  CDlgLoginUser dialog;
  dialog.show();
  // A dropped answer makes the client produce its own long failure text. The dialog is shown
  // first, so the tip label has a real laid-out geometry to measure.
  Standin().Faults().Set("/users/login", {StandinFault::Kind::Drop});
  SignIn(dialog, QString::fromLatin1(kAdmin), QStringLiteral("demo1234"));
  ASSERT_EQ(dialog.TipText(), QStringLiteral("客户端数据解析异常,请联系客服！"));
  const QLabel *tip = dialog.findChild<QLabel *>(
      QString::number(CDlgLoginUser::IDC_TIP));
  ASSERT_TRUE(tip);
  EXPECT_GE(tip->width(),
            QFontMetrics(tip->font()).horizontalAdvance(tip->text()));
  // With a 700 wide dialog the label must start at x 380 or beyond, and its right edge must stay
  // within the dialog.
  EXPECT_GE(tip->x(), dialog.width() * 380 / 700); // inside the sign-in panel
  EXPECT_LE(tip->geometry().right(), dialog.width());
}
