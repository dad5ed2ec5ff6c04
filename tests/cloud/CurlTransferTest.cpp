#include "StandinTest.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/CurlTransfer.h"
#include "support/Sandbox.h"

#include <QFile>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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

struct Outcome {
    CurlTransfer::Failure failure;
    long newConnections;
};

// Posts to url with a stall limit of one second.
Outcome Post(const QString& url)
{
    CurlTransfer transfer("test", 1);
    transfer.SetUrl(url);
    transfer.SetPostBody("a=1");
    transfer.SetReceiver([](const char*, size_t) { return true; });
    const CURLcode code = transfer.Perform();
    long connects = -1;
    curl_easy_getinfo(transfer.Handle(), CURLINFO_NUM_CONNECTS, &connects);
    return {transfer.Classify(code), connects};
}

// A loopback listener whose queue one connection fills: the system drops every later connection
// request unanswered, so a transfer to it never connects.
class FullListener {
public:
    FullListener()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), size);
        listen(m_listen, 0);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_queued = connect(m_filler, reinterpret_cast<sockaddr*>(&address), size) == 0;
    }
    ~FullListener()
    {
        close(m_filler);
        close(m_listen);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    bool Queued() const { return m_queued; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/x").arg(m_port); }

private:
    int m_listen = socket(AF_INET, SOCK_STREAM, 0);
    int m_filler = socket(AF_INET, SOCK_STREAM, 0);
    int m_port = 0;
    bool m_queued = false;
};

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

// A stall is the read failure once the request had its connection, whether new or kept from the
// thread's last transfer; only a transfer that never connected failed to connect.
TEST_F(CurlTransferTest, AStallCountsAsAConnectFailureOnlyWhenTheTransferNeverConnected)
{
    const QString base = GetCloudEndpoints().cloudBaseUrl;
    const QString held = base + QStringLiteral("common/getTime");
    Standin().Faults().Hold("/common/getTime");

    CurlTransfer::ReleaseThreadHandle();
    const Outcome fresh = Post(held);
    EXPECT_EQ(fresh.newConnections, 1);
    EXPECT_EQ(fresh.failure, CurlTransfer::Failure::Other);

    CurlTransfer::ReleaseThreadHandle();
    EXPECT_EQ(NewConnections(base + QStringLiteral("update/")), 1);
    const Outcome reused = Post(held);
    EXPECT_EQ(reused.newConnections, 0);
    EXPECT_EQ(reused.failure, CurlTransfer::Failure::Other);
    Standin().Faults().Release("/common/getTime", 0);

    const CloudTransferLimits limits = GetCloudTransferLimits();
    SetCloudTransferLimits({300, limits.stallSeconds, limits.uploadStallSeconds});
    const FullListener full;
    ASSERT_TRUE(full.Queued());
    EXPECT_EQ(Post(full.Url()).failure, CurlTransfer::Failure::Connect);
    SetCloudTransferLimits(limits);
    CurlTransfer::ReleaseThreadHandle();
}
