// Starts the real program offscreen.
#include "core/Folders.h"
#include "platform/instance/InstanceLock.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>

#include <gtest/gtest.h>
#include "QvTreePaths.h"

namespace {

QProcess* StartProgram(const QString& program)
{
    auto* process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QV_TEST_ANSWER_MESSAGE_BOXES"), QStringLiteral("1"));
    process->setProcessEnvironment(env);
    process->start(program, {});
    return process;
}

QString LogText()
{
    const QByteArray bytes = qvtest::ReadFile(GetLogFilePath());
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

} // namespace

TEST(Program, SecondInstanceEndsAtOnceWithoutAWindow)
{
    QLockFile running(InstanceLockPath()); // the first instance's hold
    ASSERT_TRUE(running.tryLock(0));
    // It ends by itself: the bound only keeps a hang from stalling the run (a loaded machine is slow).
    std::unique_ptr<QProcess> second(StartProgram(QStringLiteral(QV_BIN_DIR "/quorvane")));
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(second->readAllStandardError().contains("MessageBox:"));
    EXPECT_TRUE(LogText().endsWith(QStringLiteral(" ExitInstance\r\n")));
}

TEST(Program, MissingDatabaseTemplateEndsWithTheProvisioningMessage)
{
    // The program alone in a folder: no template beside it.
    const QString folder = qvtest::MakeTempFolder(QStringLiteral("bare"));
    const QString program = folder + QStringLiteral("/quorvane");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_BIN_DIR "/quorvane"), program));
    std::unique_ptr<QProcess> process(StartProgram(program));
    ASSERT_TRUE(process->waitForFinished(20000));
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_TRUE(process->readAllStandardError().contains("MessageBox: 缺失数据库，请联系客服"));
    EXPECT_FALSE(QFile::exists(GetAppDataDir() + QStringLiteral("/LumdrakePro.db")));
}
