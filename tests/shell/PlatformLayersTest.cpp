/*
 * Checks the single-instance lock kept through a lock file under the sandbox, including taking
 * over a lock left by a dead process. It also checks that a crashing helper process prints a fatal
 * error and writes a backtrace file that only its owner can read.
 */
#include "platform/instance/InstanceLock.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include "QvTreePaths.h"

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstReleases)
{
    EXPECT_TRUE(InstanceLockPath().startsWith(qvtest::SandboxRoot()));
    EXPECT_TRUE(InstanceLockPath().endsWith(QStringLiteral("/Tessovar")));

    // Held by the test, this QLockFile makes the file look owned by another holder, so
    // AcquireInstanceLock must fail.
    QLockFile other(InstanceLockPath()); // another process's hold, as far as the file says
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_FALSE(AcquireInstanceLock());
    other.unlock();

    ASSERT_TRUE(AcquireInstanceLock());
    EXPECT_TRUE(HoldsInstanceLock());
    QLockFile second(InstanceLockPath());
    EXPECT_FALSE(second.tryLock(0));
    ReleaseInstanceLock();
    // A second release must do nothing and leave the file free for a new holder.
    ReleaseInstanceLock();
    EXPECT_FALSE(HoldsInstanceLock());
    EXPECT_TRUE(second.tryLock(0));
}

TEST(InstanceLock, ALockLeftByADeadProcessIsTakenOver)
{
    // A lock file naming a process that no longer exists.
    ASSERT_TRUE(qvtest::WriteFile(InstanceLockPath(),
                                  "99999999\nquorvane\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
    EXPECT_TRUE(AcquireInstanceLock());
    ReleaseInstanceLock();
}

TEST(CrashHandler, FatalSignalsLeaveAPrivateBacktraceAndFatalError)
{
    for (const char* how : {"segv", "abort", "throw"}) {
        const QString folder = qvtest::MakeTempFolder();
        QProcess probe;
        probe.start(QStringLiteral(QV_BIN_DIR "/qv-crash-probe"), {folder, QString::fromLatin1(how)});
        ASSERT_TRUE(probe.waitForFinished(20000)) << how;
        EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit) << how;
        EXPECT_TRUE(probe.readAllStandardError().contains("Fatal Error")) << how;

        const QString dump = folder + QStringLiteral("/CrashDumpFile.dmp");
        const QByteArray text = qvtest::ReadFile(dump);
        EXPECT_TRUE(text.contains("Backtrace:")) << how;
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(dump).constData(), &info), 0) << how;
        // Masking with 0777 keeps only the permission bits; 0600 is read and write for the owner
        // alone.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << how;
    }
}
