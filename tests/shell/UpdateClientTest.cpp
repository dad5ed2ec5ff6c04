/*
 * Exercises the update client against a local HTTP server whose update state each test sets
 * through server.update: the version query, the release text, the installer download with its name
 * and size checks, the progress arithmetic and the update dialog. Several tests install server
 * faults, such as broken downloads, held paths or stalls, that remain until they are cleared, so
 * the order of steps within a test matters. LauncherRecorder replaces the installer launcher so
 * that starts are recorded instead of run.
 */
#include "StandinFixture.h"

#include "cloud/CloudEndpoints.h"

#include "core/Folders.h"
#include "shell/controls/OffUiCall.h"
#include "shell/update/CCUpdateDlg.h"
#include "shell/update/UpdateClient.h"
#include "shell/update/UpdateState.h"
#include "support/HeldAnswer.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"
#include "support/UiThreadTransfers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Hidden files are listed too, so a leftover partial or temporary file still makes a folder count
// as not empty.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Records installer starts in place of the configured launcher.
struct LauncherRecorder {
    QStringList started;
    LauncherRecorder()
    {
        // The lambda captures this, so the recorder must outlive any dialog that may start the
        // installer. Returning true reports the start as successful.
        SetInstallerLauncher([this](const QString& path) {
            started << path;
            return true;
        });
    }
    // Setting an empty launcher puts the configured one back for later tests.
    ~LauncherRecorder() { SetInstallerLauncher({}); }
};

} // namespace

TEST(UpdateClient, QueryAndReleaseTextSpeakToTheServer)
{
    StandinFixture server;
    server.update.announcedVersion = "2.0.5.8";
    server.update.forced = true;
    // With forced set, the answer carries flag 1. The small test installer is under one megabyte,
    // so the size reads 0.
    const QString answer = QueryUpdateVersion(GetAppVersion());
    EXPECT_EQ(answer, QStringLiteral("V2.0.5.8_1#0")); // megabytes: the small installer has none whole

    server.update.releaseNotes = "第一&&&第二&&&第三";
    // The release notes are split at "&&&" and follow a header line that names the announced
    // version.
    EXPECT_EQ(GetUpdateReleaseText(), QStringLiteral("   发现新版本:V2.0.5.8.\r\n第一\r\n第二\r\n第三"));
}

TEST(UpdateClient, UnreachableServerGivesAnEmptyAnswer)
{
    CloudEndpoints endpoints = GetCloudEndpoints();
    // Nothing listens on loopback port 1, so the connection is refused and the query returns an
    // empty string instead of an error.
    endpoints.updateBaseUrl = QStringLiteral("http://127.0.0.1:1/update/");
    SetCloudEndpoints(endpoints);
    EXPECT_TRUE(QueryUpdateVersion(GetAppVersion()).isEmpty());
    // Plain http is refused for anything but loopback.
    endpoints.updateBaseUrl = QStringLiteral("http://example.invalid/update/");
    SetCloudEndpoints(endpoints);
    EXPECT_TRUE(QueryUpdateVersion(GetAppVersion()).isEmpty());
}

TEST(UpdateClient, DownloadKeepsOnlyACompleteInstallerOfTheAnnouncedSize)
{
    StandinFixture server;
    const QString folder = qvtest::MakeTempFolder();
    const QString name = QStringLiteral("setupV2.0.5.8_1.exe");

    std::atomic<qint64> received{0}; // what the dialog's progress shows
    // Announcing 0 MB makes any nonzero body acceptable. The received counter must end at the full
    // installer size.
    EXPECT_EQ(DownloadUpdateInstaller(folder, name, 0, nullptr, &received), DownloadResult::Ok);
    EXPECT_EQ(received.load(), qint64(server.update.installer.size()));
    EXPECT_EQ(FilesIn(folder), QStringList{name});
    EXPECT_EQ(qvtest::ReadFile(folder + u'/' + name).toStdString(), server.update.installer);
    QFile::remove(folder + u'/' + name);

    struct Case {
        const char* what;
        int status;
        bool breakOff;
        qint64 announcedMb;
        DownloadResult result;
    };
    // The broken transfer comes last: the fault stays for the rest of the test.
    for (const Case& c : {Case{"404", 404, false, 0, DownloadResult::HttpError},
                          Case{"smaller than announced", 200, false, 1, DownloadResult::SizeMismatch},
                          Case{"broken transfer", 200, true, 0, DownloadResult::Failed}}) {
        server.update.installerStatus = c.status;
        if (c.breakOff)
            server.BreakDownloads();
        // Every failure must leave the folder empty, so no partial or rejected file is kept. In
        // the middle case the real installer is under 1 MB while 1 MB is announced.
        EXPECT_EQ(DownloadUpdateInstaller(folder, name, c.announcedMb), c.result) << c.what;
        EXPECT_TRUE(FilesIn(folder).isEmpty()) << c.what;
    }
    // Puts the server's status back to 200 after the 404 case.
    server.update.installerStatus = 200;
}

TEST(UpdateClient, AnEmptyBodyNeverReplacesAnEarlierInstaller)
{
    StandinFixture server;
    const std::string installer = server.update.installer;
    server.update.installer.clear();
    const QString folder = qvtest::MakeTempFolder();
    const QString name = QStringLiteral("setupV2.0.5.8_1.exe");
    QFile earlier(folder + u'/' + name);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    // The empty body fails the size check because zero bytes never match, even when 0 MB is
    // announced. The earlier file must survive byte for byte, and no second file may remain next
    // to it.
    EXPECT_EQ(DownloadUpdateInstaller(folder, name, 0), DownloadResult::SizeMismatch);
    EXPECT_EQ(qvtest::ReadFile(folder + u'/' + name), QByteArray("earlier"));
    EXPECT_EQ(FilesIn(folder), QStringList{name});
    // Puts the installer bytes back on the fixture's state.
    server.update.installer = installer;
}

TEST(UpdateClient, AServerThatNeverAnswersDoesNotHoldTheQuery)
{
    StandinFixture server;
    const CloudTransferLimits limits = GetCloudTransferLimits();
    // The limits are global, so they are saved at the start and restored at the end of the test.
    SetCloudTransferLimits({2000, 1, 1});
    // The query path is made to stall far longer than the limits allow, and the query must give up
    // with an empty answer.
    server.Server().Faults().Set(kUpdateQueryPath, {StandinFault::Kind::None, 30000});
    EXPECT_TRUE(QueryUpdateVersion(GetAppVersion()).isEmpty()); // ends after the stall limit
    SetCloudTransferLimits(limits);
    server.Server().Faults().Clear();
}

TEST(UpdateClient, UnsafeNamesWriteNothing)
{
    StandinFixture server;
    const QString root = qvtest::MakeTempFolder();
    const QString folder = root + QStringLiteral("/a/b");
    QDir().mkpath(folder);
    // The name holds "../../", which from root/a/b would reach root. It is refused before any
    // request, so the download counter stays 0 and neither folder gets a file.
    EXPECT_EQ(DownloadUpdateInstaller(folder, QStringLiteral("setupV../../x_1.exe"), 1),
              DownloadResult::BadName);
    EXPECT_EQ(server.update.downloads, 0);
    EXPECT_TRUE(FilesIn(root).isEmpty());
    EXPECT_TRUE(FilesIn(folder).isEmpty());
}

TEST(UpdateClient, ProgressCountsMegabytesAndStaysWithinZeroAndAHundred)
{
    constexpr qint64 kMb = 1024 * 1024;
    struct Case {
        qint64 received, announcedMb;
        int percent;
    };
    // Examples: 5 MB of 10 gives 50; 1 MB of 3 truncates to 33; 30 MB of 10 is clamped to 100; an
    // announced size of 0 or below gives 0; 1023 bytes of 1 MB gives 0.
    for (const Case& c :
         {Case{0, 0, 0}, Case{10, 0, 0}, Case{10, -5, 0}, Case{5 * kMb, 10, 50}, Case{10 * kMb, 10, 100},
          Case{30 * kMb, 10, 100}, Case{kMb, 3, 33}, Case{kMb + 1023, 100, 1}, Case{1023, 1, 0}})
        EXPECT_EQ(DownloadPercent(c.received, c.announcedMb), c.percent)
            << c.received << "/" << c.announcedMb;

    // As the cases show, a size matches when it is nonzero and lies in [mb MB, (mb+1) MB). So 1
    // byte matches 0 MB and 3 MB + 5000 matches 3, while 0 bytes, 3 MB − 1 and 4 MB do not.
    EXPECT_TRUE(MatchesAnnouncedSize(1, 0));
    EXPECT_TRUE(MatchesAnnouncedSize(3 * kMb + 5000, 3));
    EXPECT_FALSE(MatchesAnnouncedSize(0, 0));
    EXPECT_FALSE(MatchesAnnouncedSize(3 * kMb - 1, 3));
    EXPECT_FALSE(MatchesAnnouncedSize(4 * kMb, 3));
}

TEST(UpdateDialog, ForcedUpdateDownloadsAndStartsTheInstallerOnce)
{
    StandinFixture server;
    server.update.announcedVersion = "2.0.5.8";
    server.update.forced = true;
    // The live answer is applied first; the Forced result confirms that the server state took
    // effect.
    ASSERT_EQ(ApplyUpdateAnswer(QueryUpdateVersion(GetAppVersion())), UpdateCheck::Forced);
    LauncherRecorder launcher;
    qvtest::FailUiThreadTransfers uiThreadCheck;

    // A forced dialog begins the download as soon as it is shown, with no click. It then accepts
    // and starts the installer exactly once.
    CCUpdateDlg dlg(true);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    // Lets the work left off the UI thread finish before the launcher and the file are checked.
    WaitForOffUiCalls();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The path handed to the launcher lies in the temporary work folder, and that file must still
    // exist.
    EXPECT_EQ(launcher.started, QStringList{GetTempWorkDir() + QStringLiteral("setupV2.0.5.8_1.exe")});
    EXPECT_TRUE(QFile::exists(launcher.started.value(0)));
    EXPECT_TRUE(dlg.findChild<QPlainTextEdit*>(QStringLiteral("editRelease"))
                    ->toPlainText()
                    .contains(QStringLiteral("发现新版本:V2.0.5.8")));
}

TEST(UpdateDialog, FailedForcedDownloadShowsAMessageAndStartsNothing)
{
    StandinFixture server;
    server.update.announcedVersion = "2.0.5.8";
    server.update.forced = true;
    server.update.installerStatus = 404;
    ASSERT_EQ(ApplyUpdateAnswer(QueryUpdateVersion(GetAppVersion())), UpdateCheck::Forced);
    LauncherRecorder launcher;
    qvtest::MessageBoxRecorder boxes;
    qvtest::FailUiThreadTransfers uiThreadCheck;

    CCUpdateDlg dlg(true);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    // The 404 rejects the dialog and shows exactly one message with the text for HttpError. No
    // installer file may remain.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_EQ(boxes.Texts(), QStringList{DownloadFailureText(DownloadResult::HttpError)});
    EXPECT_FALSE(QFile::exists(CCUpdateDlg::InstallerPath()));
}

TEST(UpdateDialog, OfferedUpdateStaysOpenAfterAFailedDownload)
{
    StandinFixture server;
    server.update.announcedVersion = "2.1.0";
    server.BreakDownloads();
    ASSERT_EQ(ApplyUpdateAnswer(QueryUpdateVersion(GetAppVersion())), UpdateCheck::Newer);
    LauncherRecorder launcher;
    qvtest::MessageBoxRecorder boxes;
    qvtest::FailUiThreadTransfers uiThreadCheck;

    // An offered, non-forced dialog sends no request until OnBnClickedOK is called.
    CCUpdateDlg dlg(false);
    dlg.show();
    EXPECT_EQ(server.update.downloads, 0); // nothing starts before "下载"
    dlg.OnBnClickedOK();
    // The broken transfer shows the text for Failed, and the dialog stays visible so the download
    // can be tried again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return boxes.Texts().contains(DownloadFailureText(DownloadResult::Failed)); }, 10000));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_EQ(server.update.downloads, 1);
}

TEST(UpdateDialog, ReleaseNotesArriveWithoutHoldingTheWindow)
{
    StandinFixture server;
    server.update.announcedVersion = "2.1.0";
    ASSERT_EQ(ApplyUpdateAnswer(QueryUpdateVersion(GetAppVersion())), UpdateCheck::Newer);
    qvtest::FailUiThreadTransfers uiThreadCheck;

    std::unique_ptr<CCUpdateDlg> dlg;
    QPlainTextEdit* release = nullptr;
    // The dialog is built and its calls off the UI thread are awaited while the release-text
    // answer is held. It must not block, and in the meantime the field stays empty with a
    // placeholder.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        server.Server(), kUpdateReleaseTextPath,
        [&] {
            dlg = std::make_unique<CCUpdateDlg>(false);
            release = dlg->findChild<QPlainTextEdit*>(QStringLiteral("editRelease"));
            WaitForOffUiCalls();
        },
        [&] {
            EXPECT_TRUE(release->toPlainText().isEmpty());
            EXPECT_FALSE(release->placeholderText().isEmpty()); // says what it waits for
        }));
    // Once the answer is released, the field shows the notes broken with \n.
    EXPECT_EQ(release->toPlainText(),
              QStringLiteral("   发现新版本:V2.1.0.\n修复了若干问题\n提升了识别速度"));
}

TEST(UpdateDialog, ClosingDuringADownloadCancelsItAndANewOneStartsClean)
{
    StandinFixture server;
    server.update.announcedVersion = "2.1.0";
    ASSERT_EQ(ApplyUpdateAnswer(QueryUpdateVersion(GetAppVersion())), UpdateCheck::Newer);
    LauncherRecorder launcher;
    qvtest::MessageBoxRecorder boxes;
    qvtest::FailUiThreadTransfers uiThreadCheck;
    StandinFaults& faults = server.Server().Faults();

    // Holds the installer request on the server so that the download is still open when the dialog
    // closes.
    faults.Hold(kUpdateInstallerPath);
    {
        CCUpdateDlg closed(false);
        closed.show();
        closed.OnBnClickedOK();
        // Waits until the request has reached the server, so the close really interrupts a
        // transfer in progress.
        ASSERT_TRUE(faults.AwaitHeld(kUpdateInstallerPath));
        closed.reject(); // does not wait for the transfer to notice
    }
    // The release happens after the dialog is gone. The cancelled transfer must write no file,
    // start no installer and show no message.
    EXPECT_TRUE(faults.Release(kUpdateInstallerPath));
    WaitForOffUiCalls();
    EXPECT_TRUE(FilesIn(QFileInfo(CCUpdateDlg::InstallerPath()).absolutePath()).isEmpty());
    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_TRUE(boxes.Texts().isEmpty());

    // A new dialog in the same process downloads to completion and starts the installer from
    // InstallerPath, so the cancelled one left nothing behind.
    CCUpdateDlg again(false);
    QSignalSpy finished(&again, &QDialog::finished);
    again.show();
    again.OnBnClickedOK();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(launcher.started, QStringList{CCUpdateDlg::InstallerPath()});
}
