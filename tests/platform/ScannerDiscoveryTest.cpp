/*
 * Tests scanner discovery against the SANE test backend set up with a chosen number of devices.
 * The tests list the devices with their vendor and model, match a connected model against the
 * supported list, and map a model to its device name. Models must match whole and with the same
 * case, and a failed lookup leaves the caller's name as it was.
 */
#include "platform/scanner/ScannerDiscovery.h"
#include "platform/scanner/SaneSession.h"
#include "support/SaneTestConfig.h"

#include <gtest/gtest.h>

TEST(ScannerDiscovery, ListsTheTestDevicesWithTheirModel)
{
    qvtest::UseSaneTestBackend(2);
    const QList<ScannerDevice> devices = SaneSession::Instance().Devices();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].name, "test:0");
    EXPECT_EQ(devices[1].name, "test:1");
    EXPECT_EQ(devices[0].vendor, "Noname");
    EXPECT_EQ(devices[0].model, "frontend-tester");
    // Ending the scan session stops the shared SaneSession.
    WT_TwainScanEnd();
    EXPECT_FALSE(SaneSession::Instance().IsStarted());
}

TEST(ScannerDiscovery, FindsASupportedModelAndItsDeviceName)
{
    qvtest::UseSaneTestBackend(2);
    ASSERT_TRUE(DefaultSupportedScannerModels().contains("frontend-tester"));
    QString name;
    EXPECT_EQ(FindConnectedScanner(name), 1);
    EXPECT_EQ(name, "frontend-tester");
    // The first test device with that model, test:0, is the one returned.
    EXPECT_EQ(FindScannerDeviceName(name), "test:0");
}

TEST(ScannerDiscovery, ComparesModelsWholeAndCaseSensitively)
{
    qvtest::UseSaneTestBackend(2);
    for (const QStringList& models : {QStringList{"Frontend-Tester"}, QStringList{"frontend"},
                                      QStringList{"frontend-tester "}, QStringList{}}) {
        SetSupportedScannerModels(models);
        QString name = "unchanged";
        EXPECT_EQ(FindConnectedScanner(name), 0) << models.join('|').toStdString();
        EXPECT_EQ(name, "unchanged");
    }
    SetSupportedScannerModels({"fi-7160", "frontend-tester"});
    QString name;
    EXPECT_EQ(FindConnectedScanner(name), 1);
    EXPECT_EQ(name, "frontend-tester");
}

TEST(ScannerDiscovery, NoDeviceConnected)
{
    qvtest::UseSaneTestBackend(0);
    QString name;
    EXPECT_EQ(FindConnectedScanner(name), 0);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_TRUE(FindScannerDeviceName("frontend-tester").isEmpty());
}
