#include "support/Sandbox.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include "QvTreePaths.h"

namespace {
const QString kProgram = QStringLiteral(QV_BIN_DIR "/quorvane-standin");
}

TEST(StandinProgram, SaysHowToStartIt)
{
    QProcess help;
    help.start(kProgram, {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("--state DIR"));

    QProcess bare;
    bare.start(kProgram, {});
    ASSERT_TRUE(bare.waitForFinished(10000));
    EXPECT_EQ(bare.exitCode(), 2);
}

TEST(StandinProgram, ListensOnLoopbackAndStopsOnTerm)
{
    const QString state = qvtest::MakeTempFolder();
    QProcess server;
    server.start(kProgram, {"--state", state, "--port", "0", "--tls-port", "0"});
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray banner;
    // Collects output for up to 100 waits of 100 ms each, until the banner holds its first full
    // line.
    for (int i = 0; i < 100 && !banner.contains('\n'); ++i)
        if (server.waitForReadyRead(100))
            banner += server.readAllStandardOutput();
    EXPECT_TRUE(banner.contains("http://127.0.0.1:")) << banner.toStdString();
    EXPECT_TRUE(banner.contains("https://localhost:")) << banner.toStdString();
    EXPECT_TRUE(QFile::exists(state + "/ca.pem"));
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(10000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
}
