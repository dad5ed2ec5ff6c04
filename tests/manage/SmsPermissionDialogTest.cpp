/*
 * Tests the SMS code dialog CDlgBillManageGetLevelDelete against the StandinTest server. It covers
 * the get-code countdown, the empty-code warning, deletion grants, the mobile-change mode, refused
 * code requests and signing out. SetUp pins the server clock to m_nowMs so only AdvanceSeconds
 * moves time. It also signs in as kAdmin, primes the next SMS code and clears the CDeleteGrant
 * singleton, and TearDown undoes each of these. Controls are found by object name, which is the
 * dialog's numeric id written as text.
 */
#include "cloud/StandinTest.h"

#include "manage/HeldAnswer.h"

#include "cloud/DeleteGrant.h"
#include "cloud/requests/SessionRequests.h"
#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "manage/CDlgBillManageGetLevelDelete.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"
#include "support/UiThreadTransfers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Dlg = CDlgBillManageGetLevelDelete;
// The code the server is told to send next; tests type it to be accepted, then check it never
// shows up in the log.
constexpr const char* kCode = "468024";

class SmsPermissionDialogTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // The counter returns m_nowMs, so the countdown and grant expiry only move when a test
        // calls AdvanceSeconds; TearDown passes nullptr to undo this.
        SetServerClockCounterForTest([this] { return m_nowMs; });
        // Logging is switched on and published so LogText has traces to search; TearDown publishes
        // default settings again.
        g_SystemSetting.IsWriteLog = 1;
        PublishSystemSetting();
        g_CurUser = SignInAs(kAdmin);
        State().SetNextSmsCode(kCode);
        // The grant is one process-wide instance, so it is cleared at both ends to keep one test's
        // grant out of the next.
        CDeleteGrant::Instance().Clear();
        m_uiThreadCheck.emplace();
    }
    void TearDown() override
    {
        CDeleteGrant::Instance().Clear();
        SetServerClockCounterForTest(nullptr);
        g_SystemSetting = SystemSettingInfo();
        PublishSystemSetting();
        StandinTest::TearDown();
    }

    // Each child is named after its id, so findChild with the id as text finds it; a wrong type or
    // id gives null.
    template <class W> static W* Control(Dlg& dialog, int id)
    {
        return dialog.findChild<W*>(QString::number(id));
    }
    static QPushButton* GetCode(Dlg& dialog) { return Control<QPushButton>(dialog, Dlg::kIdGetCode); }
    static QLabel* Warning(Dlg& dialog) { return Control<QLabel>(dialog, Dlg::kIdWarning); }
    // The code field is filled and Return is pressed in it, which is how these tests confirm the
    // dialog.
    static void TypeAndConfirm(Dlg& dialog, const QString& code)
    {
        Control<QLineEdit>(dialog, Dlg::kIdCode)->setText(code);
        QTest::keyClick(Control<QLineEdit>(dialog, Dlg::kIdCode), Qt::Key_Return);
    }
    // The clock is in milliseconds: AdvanceSeconds(118) adds 118000.
    void AdvanceSeconds(int seconds) { m_nowMs += seconds * 1000LL; }
    static QString LogText()
    {
        // The log is read as UTF-16 after skipping its first two bytes, e.g. a 10-byte file gives
        // 4 code units; a file under two bytes gives an empty string.
        const QByteArray raw = qvtest::ReadFile(GetLogFilePath());
        return raw.size() < 2 ? QString()
                              : QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2),
                                                   (raw.size() - 2) / 2);
    }

    qint64 m_nowMs = 1'000'000;
    // Set up last: a transfer the screen starts on the UI thread fails the test.
    std::optional<qvtest::FailUiThreadTransfers> m_uiThreadCheck;
};

// OnTimer is called by hand, so the label follows the pinned clock: 120s at the click, 119s after
// 1 second, 1s after 119 seconds, and back to its first label and enabled at 120.
TEST_F(SmsPermissionDialogTest, TheGetCodeButtonCountsDownOnTheSteadyClock)
{
    Dlg dialog;
    dialog.SetMobile(kAdmin);
    dialog.show();
    GetCode(dialog)->click();
    EXPECT_EQ(GetCode(dialog)->text(), QStringLiteral("重新获取(120s)"));
    EXPECT_FALSE(GetCode(dialog)->isEnabled());
    AdvanceSeconds(1);
    dialog.OnTimer();
    EXPECT_EQ(GetCode(dialog)->text(), QStringLiteral("重新获取(119s)"));
    AdvanceSeconds(118);
    dialog.OnTimer();
    EXPECT_EQ(GetCode(dialog)->text(), QStringLiteral("重新获取(1s)"));
    AdvanceSeconds(1);
    dialog.OnTimer();
    EXPECT_EQ(GetCode(dialog)->text(), QStringLiteral("点击获取"));
    EXPECT_TRUE(GetCode(dialog)->isEnabled());
}

TEST_F(SmsPermissionDialogTest, EnterWithoutACodeAsksForIt)
{
    Dlg dialog;
    dialog.SetPromptText(QStringLiteral("请谨慎执行删除操作,发票删除后,难以恢复！"));
    dialog.show();
    EXPECT_EQ(Control<QLabel>(dialog, Dlg::kIdPrompt)->text(),
              QStringLiteral("请谨慎执行删除操作,发票删除后,难以恢复！"));
    // No mobile was set here, and the mobile field is expected to be read-only anyway.
    EXPECT_FALSE(Control<QLineEdit>(dialog, Dlg::kIdMobile)->isEnabled());
    EXPECT_FALSE(Warning(dialog)->isVisible());
    // An empty code keeps the dialog open and shows the warning without sending any check request.
    TypeAndConfirm(dialog, QString());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(Warning(dialog)->isVisible());
    EXPECT_EQ(Warning(dialog)->text(), QStringLiteral("请输入验证码"));
    EXPECT_EQ(Recorder().Count("/invoices/checkMobileCode"), 0u);
}

TEST_F(SmsPermissionDialogTest, ARightDeletionCodeGrantsTenMinutes)
{
    Dlg dialog;
    dialog.SetMobile(kAdmin);
    dialog.show();
    GetCode(dialog)->click();
    // A wrong code leaves the dialog open with a warning and gives no grant.
    TypeAndConfirm(dialog, QStringLiteral("000000"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Warning(dialog)->text(), QStringLiteral("验证码错误"));
    EXPECT_FALSE(CDeleteGrant::Instance().IsValid());

    // A refused code is used up at the stand-in, so ask again.
    State().SetNextSmsCode(kCode);
    // The countdown has disabled the button, so it is enabled by hand to ask for the second code.
    GetCode(dialog)->setEnabled(true);
    GetCode(dialog)->click();
    TypeAndConfirm(dialog, kCode);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const CDeleteGrant& grant = CDeleteGrant::Instance();
    const QString session = grant.Session();
    EXPECT_EQ(grant.Code(), kCode);
    // The grant keeps the code and the very session the check request sent.
    EXPECT_EQ(session,
              QString::fromStdString(Recorder().Last("/invoices/checkMobileCode")->Field("session")));
    EXPECT_FALSE(session.isEmpty());
    // The grant lasts 600 seconds: after 599 it has 1 left, and at 601 it has lapsed and its code
    // is cleared.
    AdvanceSeconds(599);
    EXPECT_TRUE(grant.IsValid());
    EXPECT_EQ(grant.SecondsLeft(), 1);
    AdvanceSeconds(2);
    EXPECT_FALSE(grant.IsValid());
    EXPECT_EQ(grant.Code(), QString());

    // The log must show the traced answers but neither the code nor the session.
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("YantoroAPIDataRead"))); // the answers were traced
    EXPECT_FALSE(log.contains(QString::fromUtf8(kCode)));
    EXPECT_FALSE(log.contains(session));
}

TEST_F(SmsPermissionDialogTest, CodeRequestAndCheckWaitOffTheUiThread)
{
    Dlg dialog;
    dialog.SetMobile(kAdmin);
    dialog.show();
    // The inner check runs while the answer for that path is held back. The countdown has already
    // started by then, so the click did not wait for the answer.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/invoices/getMobileCode", [&] { GetCode(dialog)->click(); },
        [&] { EXPECT_EQ(GetCode(dialog)->text(), QStringLiteral("重新获取(120s)")); }));
    // While the check answer is held the dialog is still open with no grant; it is accepted only
    // once the answer arrives.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/invoices/checkMobileCode", [&] { TypeAndConfirm(dialog, kCode); },
        [&] {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_FALSE(CDeleteGrant::Instance().IsValid());
        }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(CDeleteGrant::Instance().IsValid());
}

TEST_F(SmsPermissionDialogTest, AMobileChangeStoresTheNumberAndGrantsNothing)
{
    const QString newMobile = QStringLiteral("13900000009");
    Dlg dialog;
    // Mode and title are set directly on the members before the dialog is shown.
    dialog.m_nMode = Dlg::kModeMobileChange;
    dialog.m_strTitle = QStringLiteral("获得修改手机号权限");
    dialog.SetMobile(newMobile);
    dialog.SetMobileChange(kAdmin, newMobile);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("获得修改手机号权限"));
    GetCode(dialog)->click();
    // In this mode the code request goes to the users path with template field "6".
    EXPECT_EQ(Recorder().Last("/users/getMobileCode")->Field("tmpl"), "6");
    TypeAndConfirm(dialog, kCode);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const StandinRequest sent = *Recorder().Last("/users/updateMobile");
    QStringList names;
    for (const auto& [name, value] : sent.rawForm)
        names << QString::fromStdString(name);
    // Only the order of the first five form fields is checked; later fields may follow.
    EXPECT_EQ(names.mid(0, 5), (QStringList{"uid", "oldMobile", "mobile", "code", "sid"}));
    EXPECT_EQ(sent.Field("mobile"), newMobile.toStdString());
    EXPECT_EQ(QString::fromStdString(sent.Field("sid")), dialog.m_strSid);
    // The server now finds a user under the new number, while no deletion grant is made.
    EXPECT_TRUE(State().UserByMobile(newMobile.toStdString()).has_value());
    EXPECT_FALSE(CDeleteGrant::Instance().IsValid());
    EXPECT_EQ(CDeleteGrant::Instance().Code(), QString());

    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("YantoroAPIDataRead")));
    EXPECT_FALSE(log.contains(QString::fromUtf8(kCode)));
    EXPECT_FALSE(log.contains(dialog.m_strSid));
}

TEST_F(SmsPermissionDialogTest, ARefusedCodeRequestIsReportedAndTheCountdownRuns)
{
    qvtest::MessageBoxRecorder boxes;
    Dlg dialog;
    dialog.SetMobile(QStringLiteral("13800000004")); // not the deletion number
    dialog.show();
    GetCode(dialog)->click();
    // Exactly one message box with some text reports the refusal, and the button still ends up
    // disabled because the countdown starts anyway.
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_FALSE(boxes.Last().isEmpty());
    EXPECT_FALSE(GetCode(dialog)->isEnabled());
}

TEST_F(SmsPermissionDialogTest, SigningOutForgetsTheGrant)
{
    CDeleteGrant::Instance().Grant(QStringLiteral("1"), QStringLiteral("s"));
    EXPECT_TRUE(CDeleteGrant::Instance().IsValid());
    m_uiThreadCheck.reset(); // no screen signs out here
    // After logout the grant is invalid and its session is emptied.
    CSessionRequests::LogoutUser(g_CurUser.uid);
    EXPECT_FALSE(CDeleteGrant::Instance().IsValid());
    EXPECT_EQ(CDeleteGrant::Instance().Session(), QString());
}

} // namespace
