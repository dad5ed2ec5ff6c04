#include "StandinTest.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/CurlTransfer.h"
#include "support/Sandbox.h"

#include <QFile>
#include <thread>

namespace {

class CurlTransferTest : public StandinTest {};

// Fetches url; the number of connections the transfer had to open for it.
long NewConnections(const QString& url)
{
    CurlTransfer transfer("test", 15);
    transfer.SetUrl(url);
    transfer.SetReceiver([](const char*, size_t) { return true; });
    EXPECT_EQ(transfer.Perform(), CURLE_OK) << url.toStdString();
    long connects = -1;
    curl_easy_getinfo(transfer.Handle(), CURLINFO_NUM_CONNECTS, &connects);
    return connects;
}

} // namespace

TEST_F(CurlTransferTest, AThreadsTransfersShareOneConnectionCheckedAgainstTheSameAuthorities)
{
    for (const bool https : {false, true}) {
        if (https)
            UseHttps();
        const QString url = GetCloudEndpoints().cloudBaseUrl + QStringLiteral("update/");
        EXPECT_EQ(NewConnections(url), 1) << https;
        EXPECT_EQ(NewConnections(url), 0) << https;
        // Another worker has a connection of its own.
        long other = -1;
        std::thread([&] {
            other = NewConnections(url);
            CurlTransfer::ReleaseThreadHandle();
        }).join();
        EXPECT_EQ(other, 1) << https;

        // Other authorities to trust: the connection checked against the former ones is not used.
        CloudEndpoints endpoints = GetCloudEndpoints();
        const QString copy = qvtest::MakeTempFolder() + QStringLiteral("/ca.pem");
        ASSERT_TRUE(QFile::copy(endpoints.extraCaFile, copy));
        endpoints.extraCaFile = copy;
        SetCloudEndpoints(endpoints);
        EXPECT_EQ(NewConnections(url), 1) << https;
        EXPECT_EQ(NewConnections(url), 0) << https;
    }
}
