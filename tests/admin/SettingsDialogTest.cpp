/*
 * Tests the system settings dialog: where it places itself on a fixed screen area, which tabs it
 * offers depending on the session probe made while opening, how it handles Enter and Esc, how
 * pages reload when a tab is selected, and how it opens from section 6 of the main frame. The
 * fixture installs a fake screen area before each test and removes it afterwards. Its helpers find
 * tabs by their shown text rather than by index.
 */
#include "AdminTest.h"

#include "admin/CViewSystemSetting.h"
#include "admin/pages/CPageSysManageScanSet.h"
#include "admin/pages/CPageSysManageUpLoadSet.h"
#include "admin/pages/CViewUserManage.h"
#include "cloud/requests/CSettingsRequests.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/CMainFrame.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/SectionFactory.h"
#include "shell/controls/CListCtrlCl.h"
#include "standin/StandinState.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

class SettingsDialogTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        // The fixed 1920x1040 area is what the geometry check in the first test is derived from.
        // It must be installed before a dialog is initialised.
        CViewSystemSetting::SetScreenAreaSource([] { return QRect(0, 0, 1920, 1040); });
    }
    void TearDown() override
    {
        // Clearing the source stops later tests from inheriting the fake screen area.
        CViewSystemSetting::SetScreenAreaSource(nullptr);
        AdminTest::TearDown();
    }
    static QStringList TabTexts(const CViewSystemSetting& dialog)
    {
        QStringList texts;
        for (int i = 0; i < dialog.TabControl()->count(); ++i)
            texts << dialog.TabControl()->tabText(i);
        return texts;
    }
    static void Select(CViewSystemSetting& dialog, const QString& text)
    {
        // Tabs are found by text because the set of tabs shrinks when the session has ended, so an
        // index from one test does not hold in another.
        dialog.TabControl()->setCurrentIndex(TabTexts(dialog).indexOf(text));
    }
};

TEST_F(SettingsDialogTest, PlacesItselfAndOffersEveryTabWhileTheSessionLives)
{
    CViewSystemSetting dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("系统设置"));
    // The dialog is centred at 90% of the width and 80% of the height: 0.9*1920 = 1728 and
    // 0.8*1040 = 832, giving a left edge of (1920-1728)/2 = 96 and a top edge of (1040-832)/2 =
    // 104.
    EXPECT_EQ(dialog.geometry(), QRect(96, 104, 1728, 832));
    EXPECT_EQ(TabTexts(dialog),
              (QStringList{"扫描", "导出", "发票审核", "数据推送", "自定义字段", "公司信息"}));
    EXPECT_EQ(dialog.TabControl()->objectName(), QStringLiteral("1034"));
    // Tab height follows the dialog height with integer division: (832-20)/25 = 812/25 = 32.
    EXPECT_EQ(dialog.TabControl()->tabBar()->tabRect(0).height(), (832 - 20) / 25);
    EXPECT_EQ(dialog.TabControl()->currentWidget(), dialog.ScanPage());
    // Opening the dialog probes the session exactly once.
    EXPECT_EQ(Recorder().Count("/major/checkLogin"), 1u);

    // Neither Enter nor Esc closes it, on the dialog or inside a page.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    Select(dialog, QStringLiteral("数据推送"));
    // The same keys are also sent to a line edit inside a page, because a focused child could
    // otherwise trigger the dialog's default handling.
    QTest::keyClick(dialog.UpLoadPage()->findChild<QLineEdit*>("1689"), Qt::Key_Return);
    QTest::keyClick(dialog.UpLoadPage()->findChild<QLineEdit*>("1689"), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // A result of 0 shows that nothing accepted the dialog, and the visibility check shows that
    // nothing rejected it either.
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(SettingsDialogTest, OpeningWaitsForTheSessionProbeAndTheUsersWithoutHoldingTheWindow)
{
    // The company setups are fetched once from the test thread before the loop. Inside the loop,
    // only the request named by each pass is held back while the dialog opens.
    FromTestThread(
        [] { g_SystemSetting.vecCompany = CSettingsRequests::SelOrgSetups(g_CurUser.orgId, g_CurUser.uid); });
    for (const char* path : {"/major/checkLogin", "/users/getUsers"}) {
        CViewSystemSetting dialog;
        bool opened = false;
        ReleasedWhileWaiting(path, [&] { opened = dialog.OnInitDialog(); });
        EXPECT_TRUE(opened) << path;
        EXPECT_EQ(TabTexts(dialog).size(), 6) << path;
        EXPECT_GT(dialog.UserPage()->UserList()->GetItemCount(), 0) << path;
    }
}

TEST_F(SettingsDialogTest, AnEndedSessionLeavesOnlyScanAndExport)
{
    // The forced code applies only while the dialog opens. It is reset straight away so that the
    // tab check runs against a normal server.
    State().SetForcedCode(-90017);
    CViewSystemSetting dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    State().SetForcedCode(0);
    EXPECT_EQ(TabTexts(dialog), (QStringList{"扫描", "导出"}));
}

TEST_F(SettingsDialogTest, EachSelectionReloadsThePageFromTheStoredSettings)
{
    CViewSystemSetting dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    auto* twain = dialog.ScanPage()->findChild<QRadioButton*>("1036");
    // The change is made on the control only and never reaches g_SystemSetting.
    twain->setChecked(true); // an unsaved edit
    Select(dialog, QStringLiteral("导出"));
    EXPECT_TRUE(twain->isChecked()); // a page not shown keeps its controls
    Select(dialog, QStringLiteral("扫描"));
    // Selecting the tab again reloads it from g_SystemSetting, so the unsaved check is lost.
    EXPECT_FALSE(twain->isChecked());

    // The stored settings are changed after the dialog opened, which shows that pages read them
    // when selected, not when built.
    g_SystemSetting.upLoadSetting.Url = QStringLiteral("https://erp.example.com");
    g_SystemSetting.upLoadSetting.SelectState = 1;
    Select(dialog, QStringLiteral("数据推送"));
    EXPECT_EQ(dialog.UpLoadPage()->findChild<QLineEdit*>("1689")->text(),
              QStringLiteral("https://erp.example.com"));
}

TEST_F(SettingsDialogTest, ASessionEndedWhileOpenRestartsTheProgramFromInsideTheDialog)
{
    // Registering the runner makes SwitchView(6) open this dialog modally. Clear removes it so
    // that other tests start without it.
    SectionFactory::Instance().SetSettingsDialogRunner(&CViewSystemSetting::Run);
    WhenModalShows<CViewSystemSetting>([&](CViewSystemSetting& dialog) {
        State().SetForcedCode(-90017); // e.g. the account signed in elsewhere meanwhile
        Select(dialog, QStringLiteral("发票审核"));
        // This is a guard so the modal loop cannot hang the test if the restart did not close the
        // dialog.
        if (dialog.isVisible())
            dialog.reject(); // the restart left it open
    });
    CQuorvaneDoc doc;
    CMainFrame frame(&doc);
    frame.show();
    frame.SwitchView(6); // returns once the restart closed the dialog
    SectionFactory::Instance().Clear();
    State().SetForcedCode(0);
    // Exactly one message box is shown: the expired-login notice.
    EXPECT_EQ(m_boxes->Texts(), QStringList{QStringLiteral("账号已登录过期，请重新登录")});
    EXPECT_TRUE(frame.RestartRequested());
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SettingsDialogTest, SectionSixOpensIt)
{
    SectionFactory::Instance().SetSettingsDialogRunner(&CViewSystemSetting::Run);
    QString opened;
    WhenModalShows<CViewSystemSetting>([&](CViewSystemSetting& dialog) {
        opened = dialog.windowTitle();
        dialog.reject();
    });
    {
        CQuorvaneDoc doc;
        CMainFrame frame(&doc);
        // The frame and document live in their own scope so they are destroyed before the runner
        // is cleared.
        frame.SwitchView(6);
    }
    SectionFactory::Instance().Clear();
    EXPECT_EQ(opened, QStringLiteral("系统设置"));
}

TEST_F(SettingsDialogTest, EnterPressesNoButtonEvenWithTheFocus)
{
    CViewSystemSetting dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    // Each button gets its own spy so a failure names the button that reacted.
    for (QPushButton* button : buttons) {
        QSignalSpy clicks(button, &QPushButton::clicked);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter);
        EXPECT_EQ(clicks.count(), 0) << button->text().toStdString();
    }
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
