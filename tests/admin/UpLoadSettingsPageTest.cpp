#include "AdminTest.h"

#include "admin/pages/CPageSysManageUpLoadSet.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "shell/controls/CGdipButton.h"
#include "support/Sandbox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <thread>

namespace {

class UpLoadSettingsPageTest : public AdminTest {
protected:
    QString Endpoint()
    {
        QString base = QString::fromStdString(Standin().HttpBaseUrl());
        base.chop(1);
        return base;
    }
    void AnswerPush(std::string body)
    {
        Standin().Router().Add("/pushData", StandinAccess::Public,
                               [body](const StandinRequest&, StandinState&) {
                                   return StandinReply::Raw(body, "application/json");
                               });
    }
    static QString UpLoadParaOfFile()
    {
        const QString text = QString::fromUtf8(qvtest::ReadFile(SettingsFilePath()));
        // This captures the first self-closing UpLoadPara element, or an empty string if the file
        // has none.
        return QRegularExpression(QStringLiteral("<UpLoadPara[^>]*/>")).match(text).captured(0);
    }
    void Enter(CPageSysManageUpLoadSet& page, bool push, const QString& address)
    {
        page.findChild<QCheckBox*>("1688")->setChecked(push);
        // OnBnClickedUpload reads the checkbox state, so the box must be set before it is called.
        // The address is typed only afterwards.
        page.OnBnClickedUpload();
        page.findChild<QLineEdit*>("1689")->setText(address);
    }
};

TEST_F(UpLoadSettingsPageTest, ATestedAddressIsStoredWithoutBlanks)
{
    CPageSysManageUpLoadSet page;
    // The address gets blanks at both ends and one inside at index 7. The stored Url equals
    // Endpoint(), which shows that every blank is removed, not only the outer ones.
    Enter(page, true, " " + Endpoint().insert(7, ' ') + " ");
    page.findChild<QCheckBox*>("1699")->setChecked(true);
    page.OnBnClickedSave();

    ASSERT_EQ(Recorder().Count("/pushData"), 1u);
    const auto request = Recorder().Last("/pushData");
    // This is the exact form of the trial push: empty data, type 0, no image, json format.
    EXPECT_EQ(request->body, "data=&type=0&hasImg=0&mome=''&format=json");
    // The trial push is sent without the session token.
    EXPECT_FALSE(request->HasHeader("accessToken"));
    EXPECT_EQ(m_boxes->Texts(), QStringList{QStringLiteral("更新已完成！")});
    EXPECT_EQ(UpLoadParaOfFile(),
              QStringLiteral(R"(<UpLoadPara SelectState="1" Url="%1" HasImg="1"/>)").arg(Endpoint()));
    EXPECT_EQ(SystemSettingSnapshot()->upLoadSetting.Url, Endpoint());
}

TEST_F(UpLoadSettingsPageTest, AFailedTestChangesNothing)
{
    const QByteArray fileBefore = qvtest::ReadFile(SettingsFilePath());
    const UpLoadSettingInfo before = g_SystemSetting.upLoadSetting;
    // Both answers carry code 0, yet each counts as a failed test. The first has a success message
    // but 160 characters of padding; the second has a failure message.
    for (const std::string& answer : {R"({"code":0,"msg":"成功","pad":")" + std::string(160, 'x') + R"("})",
                                      std::string(R"({"code":0,"msg":"失败"})")}) {
        AnswerPush(answer);
        CPageSysManageUpLoadSet page;
        Enter(page, true, Endpoint());
        page.OnBnClickedSave();
        EXPECT_EQ(m_boxes->Last(), QStringLiteral("服务器链接失败,请确认"));
        // After a failed test, neither the in-memory settings nor the settings file change.
        EXPECT_EQ(g_SystemSetting.upLoadSetting, before);
        EXPECT_EQ(qvtest::ReadFile(SettingsFilePath()), fileBefore);
    }

    const size_t sent = Recorder().Count("/pushData");
    CPageSysManageUpLoadSet page;
    // A file URL is refused before any request: the push count stays where it was.
    Enter(page, true, QStringLiteral("file:///x"));
    page.OnBnClickedSave();
    EXPECT_EQ(Recorder().Count("/pushData"), sent);
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("服务器链接失败,请确认"));
}

TEST_F(UpLoadSettingsPageTest, EmptyAddressWithPushOnTurnsPushOffInMemoryOnly)
{
    // The initialiser order is SelectState, Url, HasImg, matching the attribute order written to
    // the file.
    g_SystemSetting.upLoadSetting = {1, QStringLiteral("https://erp.example.com"), QStringLiteral("1")};
    const QByteArray fileBefore = qvtest::ReadFile(SettingsFilePath());
    CPageSysManageUpLoadSet page;
    // An address made only of blanks counts as empty once the blanks are removed.
    Enter(page, true, QStringLiteral("   "));
    page.OnBnClickedSave();
    EXPECT_EQ(m_boxes->Texts(), QStringList{QStringLiteral("服务器地址不能为空！")});
    EXPECT_EQ(g_SystemSetting.upLoadSetting.SelectState, 0);
    EXPECT_EQ(g_SystemSetting.upLoadSetting.HasImg, QStringLiteral("0"));
    EXPECT_FALSE(page.findChild<QCheckBox*>("1688")->isChecked());
    EXPECT_FALSE(page.findChild<QCheckBox*>("1699")->isChecked());
    // Push is turned off in memory and in the controls only; the file keeps its old content.
    EXPECT_EQ(qvtest::ReadFile(SettingsFilePath()), fileBefore);
    EXPECT_EQ(Recorder().Count("/pushData"), 0u);
}

TEST_F(UpLoadSettingsPageTest, PushOffSavesAnyAddress)
{
    for (const QString& address : {QStringLiteral("not an address"), QString()}) {
        CPageSysManageUpLoadSet page;
        Enter(page, false, address);
        page.OnBnClickedSave();
        // With push off, the address is saved without a test and with its blanks removed, so "not
        // an address" is stored as "notanaddress".
        EXPECT_EQ(g_SystemSetting.upLoadSetting.Url, QString(address).remove(' '));
        EXPECT_EQ(UpLoadParaOfFile(), QStringLiteral(R"(<UpLoadPara SelectState="0" Url="%1" HasImg="0"/>)")
                                          .arg(QString(address).remove(' ')));
    }
    EXPECT_EQ(Recorder().Count("/pushData"), 0u);
}

TEST_F(UpLoadSettingsPageTest, ReloadAndTheSwitch)
{
    // The stored setting says push is on but has no address.
    g_SystemSetting.upLoadSetting = {1, QString(), QStringLiteral("1")};
    CPageSysManageUpLoadSet page;
    // Building the page corrects the stored state: with no address, SelectState drops to 0.
    EXPECT_EQ(SystemSettingSnapshot()->upLoadSetting.SelectState, 0); // no address: push is off
    EXPECT_FALSE(page.findChild<QLineEdit*>("1689")->isEnabled());
    EXPECT_TRUE(page.findChild<QPushButton*>("1706")->isHidden());

    auto* image = page.findChild<QCheckBox*>("1699");
    page.findChild<QCheckBox*>("1688")->setChecked(true);
    page.OnBnClickedUpload();
    EXPECT_TRUE(image->isEnabled());
    EXPECT_FALSE(page.findChild<QPushButton*>("1706")->isHidden());
    // The image box is unchecked on screen only. Turning push off and on again reloads it from the
    // stored HasImg "1".
    image->setChecked(false);
    page.findChild<QCheckBox*>("1688")->setChecked(false);
    page.OnBnClickedUpload();
    page.findChild<QCheckBox*>("1688")->setChecked(true);
    page.OnBnClickedUpload();
    EXPECT_TRUE(image->isChecked()); // back to the stored "1"
}

TEST_F(UpLoadSettingsPageTest, WithoutTheRightThePageOnlyShows)
{
    // This role lacks the right to edit push settings. The controls still show the stored values
    // but are disabled.
    g_CurUser.userRole = QStringLiteral("审计权限");
    g_SystemSetting.upLoadSetting = {1, QStringLiteral("https://erp.example.com"), QStringLiteral("1")};
    CPageSysManageUpLoadSet page;
    EXPECT_TRUE(page.findChild<QCheckBox*>("1688")->isChecked());
    EXPECT_FALSE(page.findChild<QCheckBox*>("1688")->isEnabled());
    EXPECT_FALSE(page.findChild<QLineEdit*>("1689")->isEnabled());
    EXPECT_FALSE(page.findChild<CGdipButton*>("1686")->isEnabled());
}

TEST_F(UpLoadSettingsPageTest, TheSampleIsWrittenOnSuccessOnly)
{
    const QString target = qvtest::MakeTempFolder(QStringLiteral("sample")) + QStringLiteral("/示例下载.zip");
    QString proposed, filter;
    // The hook stands in for the file dialog. It records the proposed file name and filter, then
    // answers with target as the chosen path.
    SetFileDialogHook([&](QFileDialog& dialog) {
        proposed = QFileInfo(dialog.selectedFiles().value(0)).fileName();
        filter = dialog.nameFilters().join(";;");
        return QStringList{target};
    });
    State().PutFile("pushDemo.zip", std::string(3000, 'z'));
    CPageSysManageUpLoadSet page;
    page.OnBnClickedSampleDownload();
    EXPECT_EQ(proposed, QStringLiteral("示例下载.zip"));
    EXPECT_EQ(filter, QStringLiteral("zip Files (*.zip)"));
    EXPECT_EQ(QFileInfo(target).size(), 3000);
    EXPECT_TRUE(m_boxes->Texts().isEmpty());

    QFile::remove(target);
    // A 500 status on the download path makes the second download fail.
    Standin().Faults().Set("/download/pushDemoDownload", {StandinFault::Kind::Status, 0, 500});
    page.OnBnClickedSampleDownload();
    // The failure is reported asynchronously. Events are pumped until no download is running and a
    // message box has appeared.
    while (CPageSysManageUpLoadSet::RunningDownloads() > 0 || m_boxes->Texts().isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(m_boxes->Texts(), QStringList{QStringLiteral("示例下载失败！")});
    // A failed download leaves no file at the target.
    EXPECT_FALSE(QFileInfo::exists(target));

    SetFileDialogHook([&](QFileDialog&) { return QStringList(); });
    page.OnBnClickedSampleDownload(); // cancelled: nothing starts
    // Only the successful and the failed downloads reached the server; the cancelled one sent
    // nothing.
    EXPECT_EQ(Recorder().Count("/download/pushDemoDownload"), 2u);
}

TEST_F(UpLoadSettingsPageTest, ClosingThePageDuringADownloadIsSafe)
{
    const QString target = qvtest::MakeTempFolder(QStringLiteral("sample")) + QStringLiteral("/示例下载.zip");
    SetFileDialogHook([&](QFileDialog&) { return QStringList{target}; });
    StandinFault slow;
    // A 300 ms delay keeps the download running while the page is destroyed.
    slow.delayMs = 300;
    Standin().Faults().Set("/download/pushDemoDownload", slow);
    {
        CPageSysManageUpLoadSet page;
        // Rejecting the waiting dialog as soon as it shows returns control, so the page goes out
        // of scope mid-download.
        WhenModalShows<CDlgWaitingImg>([](CDlgWaitingImg& waiting) { waiting.reject(); }); // Esc
        page.OnBnClickedSampleDownload();
    }
    // The loop yields without processing events until the download count reaches 0. It then
    // delivers any queued events once.
    while (CPageSysManageUpLoadSet::RunningDownloads() > 0)
        std::this_thread::yield();
    QCoreApplication::processEvents();
    // The file is still written completely after its page has gone.
    EXPECT_TRUE(QFileInfo::exists(target));
}

} // namespace
