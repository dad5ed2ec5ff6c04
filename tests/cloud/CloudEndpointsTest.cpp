/*
 * Checks how ReadConfiguredEndpoints layers its sources. A missing ini file gives the default
 * endpoints. A [Cloud] section sets the addresses, an extra CA file and a byte value. QV_
 * environment variables then take precedence over the file. EnvironmentGuard clears the run's own
 * URL variables first so they cannot leak into the results, and puts them back at the end of the
 * test.
 */
#include "cloud/CloudEndpoints.h"
#include "support/Sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Sets the variables of a test and restores the test run's values afterwards.
struct EnvironmentGuard {
    // Member initializers run before the constructor body, so these capture the run's values
    // before they are unset.
    const QByteArray cloud = qgetenv("QV_CLOUD_URL");
    const QByteArray update = qgetenv("QV_UPDATE_URL");
    EnvironmentGuard()
    {
        qunsetenv("QV_CLOUD_URL");
        qunsetenv("QV_UPDATE_URL");
    }
    ~EnvironmentGuard()
    {
        qputenv("QV_CLOUD_URL", cloud);
        qputenv("QV_UPDATE_URL", update);
        qunsetenv("QV_CA_FILE");
        qunsetenv("QV_SCRAMBLER_BYTE");
    }
};

// EXPECT rather than ASSERT lets a failed open still return the path. The file is closed, and so
// written out, when it goes out of scope.
QString WriteIni(const QByteArray& text)
{
    const QString path = qvtest::MakeTempFolder() + QStringLiteral("/CloudEndpoints.ini");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

} // namespace

TEST(CloudEndpoints, TheUsersFileSetsTheAddressesAndTheEnvironmentOverridesIt)
{
    EnvironmentGuard guard;
    const CloudEndpoints defaults;
    const CloudEndpoints none =
        ReadConfiguredEndpoints(qvtest::MakeTempFolder() + QStringLiteral("/none.ini"));
    EXPECT_EQ(none.cloudBaseUrl, defaults.cloudBaseUrl);
    EXPECT_EQ(none.updateBaseUrl, defaults.updateBaseUrl);
    EXPECT_EQ(none.scramblerByte, defaults.scramblerByte);

    const QString ini =
        WriteIni("[Cloud]\r\nBaseUrl=https://cloud.example:8443\r\nUpdateBaseUrl=https://up.example/\r\n"
                 "CaFile=/etc/ca.pem\r\nScramblerByte=0x33\r\n");
    CloudEndpoints read = ReadConfiguredEndpoints(ini);
    // A base URL without a trailing slash gets one added. An update URL that already ends in one
    // is not doubled.
    EXPECT_EQ(read.cloudBaseUrl, QStringLiteral("https://cloud.example:8443/"));
    EXPECT_EQ(read.updateBaseUrl, QStringLiteral("https://up.example/"));
    EXPECT_EQ(read.extraCaFile, QStringLiteral("/etc/ca.pem"));
    EXPECT_EQ(read.scramblerByte, 0x33);

    qputenv("QV_CLOUD_URL", "http://127.0.0.1:20001");
    qputenv("QV_SCRAMBLER_BYTE", "300"); // no byte: the file's value stays
    read = ReadConfiguredEndpoints(ini);
    EXPECT_EQ(read.cloudBaseUrl, QStringLiteral("http://127.0.0.1:20001/"));
    // Only QV_CLOUD_URL is set, so the update address still comes from the file.
    EXPECT_EQ(read.updateBaseUrl, QStringLiteral("https://up.example/"));
    EXPECT_EQ(read.scramblerByte, 0x33);
}
