#include "AdminTest.h"

#include "admin/pages/CPageSysManageScanSet.h"
#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "core/widgets/QtTranslations.h"
#include "platform/scanner/SaneSession.h"
#include "platform/scanner/ScannerLibraryLock.h"
#include "platform/scanner/ScannerOptionMemory.h"
#include "shell/controls/CDlgScannerOptions.h"
#include "support/HeldScannerLibrary.h"
#include "support/Sandbox.h"
#include "support/SaneTestConfig.h"
#include "support/WindowSystemClose.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

#include <clocale>
#include <optional>
#include <thread>

namespace {

using ScanSettingsPageTest = AdminTest;

QString ScanParaOfFile()
{
    const QString text = QString::fromUtf8(qvtest::ReadFile(AdminTest::SettingsFilePath()));
    return QRegularExpression(QStringLiteral("<ScanPara[^>]*/>")).match(text).captured(0);
}

// Ends the scanner library on the UI thread, as a scan worker ends it when its scan is over, as
// soon as a device is open: before a wait that opened one has come back. The library is held until
// the first check, which runs in the wait; each check posts the next while it holds the library, so
// an opening falls between two checks and the wait's end comes after both.
class LibraryEndOnOpen {
public:
    LibraryEndOnOpen() : m_state(std::make_shared<State>()) { Post(m_state); }
    ~LibraryEndOnOpen()
    {
        m_state->stopped = true;
        m_state->held.reset();
    }
    LibraryEndOnOpen(const LibraryEndOnOpen&) = delete;
    LibraryEndOnOpen& operator=(const LibraryEndOnOpen&) = delete;
    bool Ended() const { return m_state->ended; }

private:
    struct State {
        std::optional<ScannerLibraryLock> held{std::in_place};
        bool ended = false;
        bool stopped = false;
    };
    static void Post(std::shared_ptr<State> state)
    {
        QMetaObject::invokeMethod(
            qApp,
            [state] {
                if (state->stopped)
                    return;
                const ScannerLibraryLock lock;
                state->held.reset();
                if (SaneSession::Instance().Source()) {
                    WT_TwainScanEnd();
                    state->ended = true;
                    return;
                }
                Post(state);
            },
            Qt::QueuedConnection);
    }
    std::shared_ptr<State> m_state;
};

// Rejects the scanner's settings dialog once it shows; the flag tells whether it did.
std::shared_ptr<const bool> RejectScannerOptionsWhenShown()
{
    auto shown = std::make_shared<bool>(false);
    qvtest::WhenModalShows<CDlgScannerOptions>([shown](CDlgScannerOptions& dialog) {
        *shown = true;
        dialog.reject();
    });
    return shown;
}

TEST_F(ScanSettingsPageTest, SaveWritesEveryParameterKeepingTheHiddenOnes)
{
    ScanSettingInfo& scan = g_SystemSetting.scanSetting;
    scan.Bright = 37;
    scan.FilterColor = 2;
    scan.Resolution = 3; // no entry of the combo box: saved back as none
    scan.TwoSidedScan = 1;
    const QString folder = scan.ImagePath;
    CPageSysManageScanSet page;
    page.findChild<QRadioButton*>("1036")->setChecked(true);
    page.OnBnClickedSave();

    EXPECT_EQ(m_boxes->Texts(), QStringList{QStringLiteral("更新已完成！")});
    EXPECT_EQ(ScanParaOfFile(),
              QStringLiteral(R"(<ScanPara ShowScanUI="1" ImageFormat="0" ScannerFileType="0" Bright="37" )"
                             R"(Contrast="0" Resolution="-1" FilterColor="2" Rotate="0" ImageInvert="0" )"
                             R"(TwoSidedScan="1" ManuscriptSize="0" AutoRotate="0" AutoScanImageRec="0" )"
                             R"(FilterBlankPage="0" ImagePath=")") +
                  folder + QStringLiteral(R"("/>)"));
    EXPECT_EQ(SystemSettingSnapshot()->scanSetting.ShowScanUI, 1);
}

TEST_F(ScanSettingsPageTest, ABrowsedFolderIsStoredOnlyBySave)
{
    const QString chosen = qvtest::MakeTempFolder(QStringLiteral("library"));
    SetFileDialogHook([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择路径"));
        return QStringList{chosen};
    });
    const QString before = g_SystemSetting.scanSetting.ImagePath;
    CPageSysManageScanSet page;
    page.OnBnClickedBrowse();
    EXPECT_EQ(page.findChild<QLineEdit*>("1091")->text(), chosen + "/");
    EXPECT_EQ(g_SystemSetting.scanSetting.ImagePath, before);
    page.ReloadPage(); // a new selection of the tab keeps the chosen folder for the save
    page.OnBnClickedSave();
    EXPECT_EQ(g_SystemSetting.scanSetting.ImagePath, chosen + "/");
    EXPECT_TRUE(ScanParaOfFile().contains("ImagePath=\"" + chosen + "/\""));
}

TEST_F(ScanSettingsPageTest, ResetUsesTheDefaultFolderAtOnce)
{
    g_SystemSetting.scanSetting.ImagePath = QStringLiteral("/elsewhere/");
    const QString defaultFolder = GetImageDataDir();
    QDir(defaultFolder).removeRecursively();
    CPageSysManageScanSet page;
    page.OnBnClickedReset();
    EXPECT_TRUE(QDir(defaultFolder).exists());
    EXPECT_EQ(SystemSettingSnapshot()->scanSetting.ImagePath, defaultFolder);
    EXPECT_EQ(page.findChild<QLineEdit*>("1091")->text(), defaultFolder);
    EXPECT_TRUE(m_boxes->Texts().isEmpty());
}

TEST_F(ScanSettingsPageTest, AWriteProtectedFileIsReported)
{
    CPageSysManageScanSet page;
    page.OnBnClickedSave(); // the file exists from here on
    const QByteArray before = qvtest::ReadFile(SettingsFilePath());
    QFile::setPermissions(SettingsFilePath(), QFileDevice::ReadOwner);
    page.findChild<QRadioButton*>("1036")->setChecked(true);
    page.OnBnClickedSave();
    QFile::setPermissions(SettingsFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("设置保存失败，请检查文件权限！"));
    EXPECT_EQ(qvtest::ReadFile(SettingsFilePath()), before);
}

// The scanner is looked for and opened off the window's thread; its dialog or the message follows.
TEST_F(ScanSettingsPageTest, AdvancedSettingsLookForTheScannerOffTheWindow)
{
    CPageSysManageScanSet page;
    qvtest::UseSaneTestBackend(1);
    const std::shared_ptr<const bool> shown = RejectScannerOptionsWhenShown();
    EXPECT_TRUE(
        qvtest::RunWhileScannerHeld([&] { page.OnBnClickedAdvanced(); }, [&] { EXPECT_FALSE(*shown); }));
    EXPECT_TRUE(*shown);

    qvtest::UseSaneTestBackend(0);
    EXPECT_TRUE(qvtest::RunWhileScannerHeld([&] { page.OnBnClickedAdvanced(); },
                                            [&] { EXPECT_TRUE(m_boxes->Texts().isEmpty()); }));
    EXPECT_EQ(m_boxes->Texts(), QStringList{QStringLiteral("扫描仪不在线，请正确连接扫描仪！")});
    EXPECT_FALSE(SaneSession::Instance().IsStarted());
}

// The device the lookup opened is gone before the page gets it: the scanner counts as offline.
TEST_F(ScanSettingsPageTest, AScanEndingAfterTheLookupOpenedTheScannerLeavesItOffline)
{
    CPageSysManageScanSet page;
    qvtest::UseSaneTestBackend(1);
    const std::shared_ptr<const bool> shown = RejectScannerOptionsWhenShown();
    const LibraryEndOnOpen scanEnd;
    page.OnBnClickedAdvanced();
    EXPECT_TRUE(scanEnd.Ended());
    EXPECT_FALSE(*shown);
    EXPECT_EQ(m_boxes->Texts(), QStringList{QStringLiteral("扫描仪不在线，请正确连接扫描仪！")});
}

// Closing the settings while the lookup waits: the page never comes to the device the lookup opened.
TEST_F(ScanSettingsPageTest, AnAbandonedLookupClosesTheScannerItOpened)
{
    CPageSysManageScanSet page;
    page.show();
    qvtest::UseSaneTestBackend(1);
    const std::shared_ptr<const bool> shown = RejectScannerOptionsWhenShown();
    EXPECT_TRUE(qvtest::RunWhileScannerHeld([&] { page.OnBnClickedAdvanced(); },
                                            [&] { qvtest::RequestWindowSystemClose(&page); }));
    QCoreApplication::processEvents(); // the close, kept while the lookup ran
    EXPECT_FALSE(page.isVisible());
    EXPECT_FALSE(*shown);
    EXPECT_EQ(SaneSession::Instance().Source(), nullptr);
    EXPECT_TRUE(m_boxes->Texts().isEmpty());
    WT_TwainScanEnd();
}

// A scan that ends on its own thread while the scanner's settings are open closes the device under
// the dialog: its OK reaches no device, says so, and keeps what the model's next opening starts from.
TEST_F(ScanSettingsPageTest, AScanEndingWhileTheScannersSettingsAreOpenLeavesThemOffline)
{
    qvtest::UseSaneTestBackend(1);
    ScannerOption colour;
    colour.name = QStringLiteral("mode");
    colour.value = QStringLiteral("Color");
    ASSERT_TRUE(RememberScannerOptions(QStringLiteral("frontend-tester"), {colour}));
    CPageSysManageScanSet page;
    bool shown = false;
    WhenModalShows<CDlgScannerOptions>([&](CDlgScannerOptions& dialog) {
        shown = true;
        std::thread([] { WT_TwainScanEnd(); }).join();
        auto* mode = qobject_cast<QComboBox*>(dialog.Editor("mode"));
        mode->setCurrentIndex(mode->findData(QStringLiteral("Gray")));
        dialog.accept();
    });
    page.OnBnClickedAdvanced();
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_boxes->Texts(), QStringList{QStringLiteral("扫描仪不在线，请正确连接扫描仪！")});
    EXPECT_EQ(RememberedScannerOptions(QStringLiteral("frontend-tester")),
              (QVariantMap{{QStringLiteral("mode"), QStringLiteral("Color")}}));
    EXPECT_EQ(SaneSession::Instance().Source(), nullptr);
}

// The titles, words and hints come through SANE's own message catalogue, in Chinese.
TEST_F(ScanSettingsPageTest, TheScannersOwnSettingsHoldAtTheNextOpening)
{
    const bool catalogue =
        QFile::exists(QStringLiteral("/usr/share/locale/zh_CN/LC_MESSAGES/sane-backends.mo"));
    const QByteArray language = qgetenv("LANGUAGE");
    const std::string messages = std::setlocale(LC_MESSAGES, nullptr);
    UseChineseMessageCatalogues();
    qvtest::UseSaneTestBackend(1);
    CPageSysManageScanSet page;
    QStringList offered;
    QString modeTitle, colour;
    WhenModalShows<CDlgScannerOptions>([&](CDlgScannerOptions& dialog) {
        for (const char* name : {"mode", "depth", "resolution"})
            if (dialog.Editor(name))
                offered << name;
        const auto* rows = dialog.findChild<QFormLayout*>();
        modeTitle = qobject_cast<QLabel*>(rows->labelForField(dialog.Editor("mode")))->text();
        auto* mode = qobject_cast<QComboBox*>(dialog.Editor("mode"));
        mode->setCurrentIndex(mode->findData(QStringLiteral("Color")));
        colour = mode->currentText();
        dialog.accept();
    });
    page.OnBnClickedAdvanced();
    std::setlocale(LC_MESSAGES, messages.c_str());
    if (language.isNull())
        qunsetenv("LANGUAGE");
    else
        qputenv("LANGUAGE", language);
    EXPECT_EQ(offered, (QStringList{"mode", "depth", "resolution"}));
    if (catalogue) {
        EXPECT_EQ(modeTitle, QStringLiteral("扫描模式"));
        EXPECT_EQ(colour, QStringLiteral("彩色"));
    }
    EXPECT_EQ(SaneSession::Instance().Source(), nullptr); // closed with the dialog

    QString shown;
    WhenModalShows<CDlgScannerOptions>([&](CDlgScannerOptions& dialog) {
        shown = qobject_cast<QComboBox*>(dialog.Editor("mode"))->currentData().toString();
        dialog.reject();
    });
    page.OnBnClickedAdvanced();
    EXPECT_EQ(shown, QStringLiteral("Color"));
    ASSERT_TRUE(WT_SelectSourceEx(QStringLiteral("frontend-tester"))); // the device opens again
    WT_TwainScanEnd();
    EXPECT_TRUE(m_boxes->Texts().isEmpty());
}

} // namespace
