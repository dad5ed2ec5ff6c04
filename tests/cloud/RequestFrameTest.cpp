/*
 * Exercises the cloud request path from form body to decoded answer. CHttpsCommon senders post to
 * a RawHttpPeer, which records each raw request, or to the standin service set up by StandinTest.
 * The tests check the request line, header order, body encoding, token and cookie headers, and the
 * JSON answers the senders make up when a transfer fails. Further tests cover loopback hosts, URL
 * joining, a forced-logout notice raised only once across threads, HTTPS certificate checks,
 * parser depth, proxy bypass and stalls. Several tests change process-wide state such as the
 * token, internet override, endpoints and environment proxies, and only some of them restore it.
 */
#include "RawHttpPeer.h"
#include "StandinTest.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CloudEndpoints.h"
#include "cloud/CloudUrl.h"
#include "cloud/ForcedLogout.h"
#include "cloud/InternetState.h"
#include "cloud/requests/CloudForm.h"
#include "core/Conversions.h"
#include "core/config/SystemSettingInfo.h"
#include "standin/StandinWire.h"

#include <algorithm>

#include <atomic>
#include <thread>

namespace {

// Gives the wire form of a UTF-8 text, so a peer can be handed the bytes the service would send
// and expected header values can be built the same way the sender encodes them.
std::string Encoded(const std::string& utf8)
{
    return EncodeWireValue(QString::fromUtf8(utf8)).toStdString();
}

// The default body is CloudForm::Tail() alone; the result is whatever GetYantoroAPIData answers
// for the base joined with /users/login.
std::string Post(const std::string& base, const QString& body = CloudForm::Tail())
{
    return CHttpsCommon::GetYantoroAPIData(JoinCloudUrl(QString::fromStdString(base), "/users/login"), body);
}

// The header lines of a raw request, without the request line.
std::vector<std::string> HeaderLines(const std::string& request)
{
    std::vector<std::string> lines;
    // Starts after the first CRLF so the request line is skipped; the loop stops at the empty line
    // ending the headers (end equals start) or when no later CRLF is found.
    size_t start = request.find("\r\n") + 2;
    for (size_t end; (end = request.find("\r\n", start)) != start && end != std::string::npos;
         start = end + 2)
        lines.push_back(request.substr(start, end - start));
    return lines;
}

// Fixture for tests that need the standin service; it adds nothing to StandinTest.
class RequestFrameTest : public StandinTest {};

} // namespace

TEST(RequestFrame, SendsTheBodyAndHeadersInOrderAndDecodesTheAnswer)
{
    // The peer answers in wire form, so the equality below shows that the sender decodes the
    // answer back to plain UTF-8.
    RawHttpPeer peer(Encoded(R"({"code":0,"msg":"成功","data":"中"})"));
    const QString body =
        CloudForm().Add("mobile", QStringLiteral("13800000000")).Add("password", QStringLiteral("中")).Body();
    // The expected body below shows both values encoded and the CloudForm tail appended after
    // them.
    EXPECT_EQ(Post(peer.BaseUrl(), body), R"({"code":0,"msg":"成功","data":"中"})");

    ASSERT_EQ(peer.Requests().size(), 1u);
    const std::string request = peer.Requests().front();
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "POST /users/login HTTP/1.1");
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4),
              "mobile=MTM4MDAwMDAwMDA=&password=5Lit&mome=''&format=json");
    // Only the headers the sender sets itself are kept, so headers the HTTP library adds do not
    // matter; comparing a vector pins their order, and the token header is expected even with an
    // empty value.
    std::vector<std::string> ours;
    for (const std::string& line : HeaderLines(request))
        if (line.rfind("Accept", 0) == 0 || line.rfind("Content-Type", 0) == 0 ||
            line.rfind("accessToken", 0) == 0 || line.rfind("cookie", 0) == 0)
            ours.push_back(line);
    EXPECT_EQ(ours,
              (std::vector<std::string>{"Accept: *,*/*", "Accept-Encoding:*,*", "Accept-Language: zh-cn",
                                        "Content-Type:application/x-www-form-urlencoded", "accessToken:"}));
}

TEST(RequestFrame, SendsTheEncodedTokenAndTheSmsCookieOfOneRequest)
{
    RawHttpPeer peer(Encoded(R"({"code":0,"msg":"成功"})"));
    // The token mixes '+', '/' and non-ASCII text, so the header must carry its encoded form;
    // PublishSystemSetting makes the new value visible to the senders.
    g_SystemSetting.g_strAccessToken = QStringLiteral("tok+/中");
    PublishSystemSetting();
    // The third argument becomes a cookie:sid= header; the second call passes none and must send
    // no cookie at all.
    CHttpsCommon::GetYantoroAPIData(QString::fromStdString(peer.BaseUrl()) + "a", CloudForm::Tail(), "s1d");
    CHttpsCommon::GetYantoroAPIData(QString::fromStdString(peer.BaseUrl()) + "b", CloudForm::Tail());
    // A value carrying CRLF and a header of its own must not split into a second header line.
    CHttpsCommon::GetYantoroAPIData(QString::fromStdString(peer.BaseUrl()) + "c", CloudForm::Tail(),
                                    "x\r\nX-Evil: 1");
    ASSERT_EQ(peer.Requests().size(), 3u);
    EXPECT_EQ(peer.Requests()[2].find("X-Evil:"), std::string::npos);
    // Tracing "x\r\nX-Evil: 1": CR, LF, the colon and the space are dropped, leaving the single
    // header cookie:sid=xX-Evil1.
    EXPECT_NE(peer.Requests()[2].find("cookie:sid=xX-Evil1\r\n"), std::string::npos);
    const std::vector<std::string> first = HeaderLines(peer.Requests()[0]);
    // The token is expected exactly as Encoded produces it, the same encoding used for answers.
    EXPECT_NE(std::find(first.begin(), first.end(), "accessToken:" + Encoded("tok+/中")), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "cookie:sid=s1d"), first.end());
    EXPECT_EQ(peer.Requests()[1].find("cookie"), std::string::npos);
}

TEST(RequestFrame, MakesItsOwnAnswersForFailedTransfers)
{
    SetCloudTransferLimits({500, 1, 1});
    // One peer serves both the offline case, where the override reports no connection, and the
    // receive-stall case.
    RawHttpPeer silent("", false);
    struct Case {
        const char* what;
        std::string url;
        // The value given to SetInternetConnectedOverride; nullopt leaves the real connection
        // check in place.
        std::optional<bool> online;
        std::string answer;
    } cases[] = {
        {"offline", silent.BaseUrl() + "x", false, R"({"msg":"网络异常,请检查当前网络！","code":-100})"},
        {"server down", "http://127.0.0.1:" + std::to_string(RawHttpPeer::ClosedPort()) + "/x", std::nullopt,
         R"({"msg":"连接服务器失败,请重试！","code":-101})"},
        {"malformed URL", "http://[::1/x", std::nullopt, R"({"msg":"网络请求中断,请重试！","code":-101})"},
        {"no host", "users/login", std::nullopt, R"({"msg":"网络请求中断,请重试！","code":-101})"},
        {"plain http off loopback", "http://cloud.example/x", true,
         R"({"msg":"访问云端接口失败,请重试！","code":-101})"},
        {"receive stall", silent.BaseUrl() + "x", std::nullopt,
         R"({"msg":"客户端数据解析异常,请联系客服！","code":-101})"},
        {"other scheme", "ftp://127.0.0.1/x", std::nullopt, ""},
    };
    // Each case sets its override first; an unsupported scheme is the only case whose answer is
    // empty rather than JSON.
    for (const Case& c : cases) {
        SetInternetConnectedOverride(c.online);
        EXPECT_EQ(CHttpsCommon::GetYantoroAPIData(QString::fromStdString(c.url), CloudForm::Tail()), c.answer)
            << c.what;
    }
    // Clears the override so later tests see the real connection state.
    SetInternetConnectedOverride(std::nullopt);
}

// What the clerk reads when the service cannot be reached or breaks off, and a gateway's error page.
TEST(RequestFrame, ConnectionFailuresAndBrokenReadsKeepTheirMessages)
{
    RawHttpPeer peer("");
    const QString url = QString::fromStdString(peer.BaseUrl()) + "common/getTime";
    // The server-down URL: nothing is expected to accept on ClosedPort, so this tests the connect
    // failure.
    const QString closed = QStringLiteral("http://127.0.0.1:%1/x").arg(RawHttpPeer::ClosedPort());
    EXPECT_EQ(CHttpsCommon::GetYantoroAPIData(closed, CloudForm::Tail()),
              R"({"msg":"连接服务器失败,请重试！","code":-101})");
    peer.SetRawResponse(""); // accepted, then closed without a byte
    EXPECT_EQ(CHttpsCommon::GetYantoroAPIData(url, CloudForm::Tail()),
              R"({"msg":"客户端数据解析异常,请联系客服！","code":-101})");
    peer.SetRawResponse(
        "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 11\r\nConnection: close\r\n\r\nBad Gateway");
    // GetServerTime takes no URL and reads the configured cloud base, so the endpoints are pointed
    // at the peer and put back afterwards.
    const CloudEndpoints before = GetCloudEndpoints();
    CloudEndpoints gateway;
    gateway.cloudBaseUrl = QString::fromStdString(peer.BaseUrl());
    SetCloudEndpoints(gateway);
    QString time;
    qint64 mark = 0;
    EXPECT_EQ(CHttpsCommon::GetServerTime(time, mark), -1); // read whole, but no answer of the service
    SetCloudEndpoints(before);
}

TEST(RequestFrame, TheProbeAndPushSendersAnswerEmptyOnTransportFailures)
{
    const QString down = QStringLiteral("http://127.0.0.1:%1/x").arg(RawHttpPeer::ClosedPort());
    // Unlike GetYantoroAPIData, the probe and push senders answer an empty string on transport
    // failure, and the push sender does the same for a file URL.
    EXPECT_EQ(CHttpsCommon::GetYantoroAPIData_Pro(down, CloudForm::Tail()), "");
    EXPECT_EQ(CHttpsCommon::GetPushAPIData(down, CloudForm::Tail()), "");
    EXPECT_EQ(CHttpsCommon::GetPushAPIData(QStringLiteral("file:///etc/passwd"), CloudForm::Tail()), "");
    // When offline, the probe sender still answers with the -100 JSON message instead of an empty
    // string.
    SetInternetConnectedOverride(false);
    EXPECT_EQ(CHttpsCommon::GetYantoroAPIData_Pro(down, CloudForm::Tail()),
              R"({"msg":"网络异常,请检查当前网络！","code":-100})");
    SetInternetConnectedOverride(std::nullopt);
}

TEST(RequestFrame, PushAnswersArePlainJsonAndCarryNoToken)
{
    // This answer is not wire-encoded, so the equality shows that push answers are read as plain
    // JSON.
    RawHttpPeer peer(R"({"code":0,"msg":"成功"})");
    g_SystemSetting.g_strAccessToken = QStringLiteral("secret");
    PublishSystemSetting();
    EXPECT_EQ(CHttpsCommon::GetPushAPIData(QString::fromStdString(peer.BaseUrl()) + "pushData", "data=x"),
              R"({"code":0,"msg":"成功"})");
    ASSERT_EQ(peer.Requests().size(), 1u);
    // The token published above must not appear anywhere in the push request.
    EXPECT_EQ(peer.Requests()[0].find("accessToken"), std::string::npos);
}

TEST(RequestFrame, LoopbackIsNeverOffline)
{
    for (const char* host : {"localhost", "127.0.0.1", "127.8.9.10", "::1", "[::1]"})
        EXPECT_TRUE(IsLoopbackHost(host) && IsOnlineForHost(host)) << host;
    for (const char* host : {"128.0.0.1", "example.com", "localhost.example", ""})
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
}

TEST(RequestFrame, JoinsPathsWithOneSlash)
{
    // The base's trailing slash and the path's leading slash merge into one; a path part of the
    // base such as /api/ is kept.
    EXPECT_EQ(JoinCloudUrl("https://h:1/", "/users/login"), "https://h:1/users/login");
    EXPECT_EQ(JoinCloudUrl("https://h:1/", "common/getDeduct"), "https://h:1/common/getDeduct");
    EXPECT_EQ(JoinCloudUrl("https://h:1/api/", "/x"), "https://h:1/api/x");
}

namespace {
// The notice is process-wide: each test starts without one and leaves none behind.
struct ForcedLogout : ::testing::Test {
    // Resetting both on construction and destruction keeps one test's notice from reaching the
    // next.
    ForcedLogout() { ResetForcedLogoutForTest(); }
    ~ForcedLogout() override { ResetForcedLogoutForTest(); }
};
} // namespace

TEST_F(ForcedLogout, TheParsedCodeRaisesTheFirstNoticeOnly)
{
    // The code text inside a nested string value must not count; only the parsed top-level code
    // does.
    CheckForcedLogout(R"({"code":0,"msg":"成功","data":{"note":"\"code\":-90016"}})");
    EXPECT_FALSE(g_bForcedLogout);
    // A space after the colon still parses as code -90017, which raises the notice.
    CheckForcedLogout(R"({"code": -90017, "msg":"x"})");
    ASSERT_TRUE(g_bForcedLogout);
    EXPECT_EQ(g_strForcedLogoutMsg, QStringLiteral("账号已登录过期，请重新登录"));
    // A later logout code leaves the first notice's message in place.
    CheckForcedLogout(R"({"code":-90016})");
    EXPECT_EQ(g_strForcedLogoutMsg, QStringLiteral("账号已登录过期，请重新登录"));
}

TEST_F(ForcedLogout, RacingThreadsSetExactlyOneNotice)
{
    // Sixteen threads share three logout codes and wait on go, so all of them race into
    // RaiseForcedLogout together; raised counts the calls that returned true.
    const int codes[] = {-90016, -90017, -90020};
    std::atomic<int> raised{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            if (RaiseForcedLogout(codes[i % 3]))
                ++raised;
        });
    go = true;
    for (std::thread& t : threads)
        t.join();
    // Exactly one raise wins however many threads try, and its message is set.
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(g_bForcedLogout);
    EXPECT_FALSE(g_strForcedLogoutMsg.isEmpty());
}

TEST_F(RequestFrameTest, TheStandinsForcedCodesEndTheSession)
{
    // CheckLogin returns the code the standin is set to give, and after -90016 the notice must be
    // raised with the expected message.
    SignInAs(kFinance);
    State().SetForcedCode(-90017);
    EXPECT_EQ(CHttpsCommon::CheckLogin(), -90017);
    State().SetForcedCode(-90016);
    EXPECT_EQ(CHttpsCommon::CheckLogin(), -90016);
    EXPECT_TRUE(g_bForcedLogout);
    EXPECT_EQ(g_strForcedLogoutMsg, QStringLiteral("账号已登录过期，请重新登录"));
}

TEST_F(RequestFrameTest, HttpsNeedsTheStandinsAuthority)
{
    // With the standin's CA the call succeeds with 0; clearing extraCaFile makes verification fail
    // and gives -101.
    UseHttps();
    QString time;
    qint64 mark = 0;
    EXPECT_EQ(CHttpsCommon::GetServerTime(time, mark), 0);

    CloudEndpoints withoutCa = GetCloudEndpoints();
    withoutCa.extraCaFile.clear();
    SetCloudEndpoints(withoutCa);
    EXPECT_EQ(CHttpsCommon::GetServerTime(time, mark), -101);
}

TEST_F(RequestFrameTest, HttpsRefusesACertificateForAnotherHost)
{
    StandinOptions options;
    // The standin presents a certificate for another host, so even with its CA the check must
    // fail, and no getTime request may reach it.
    options.certHost = "other.example";
    const auto other = StartStandin(options);
    ASSERT_TRUE(other);
    CloudEndpoints endpoints = GetCloudEndpoints();
    endpoints.cloudBaseUrl = QStringLiteral("https://localhost:%1/").arg(other->HttpsPort());
    endpoints.extraCaFile = QString::fromStdString(other->CaFile());
    SetCloudEndpoints(endpoints);
    QString time;
    qint64 mark = 0;
    EXPECT_EQ(CHttpsCommon::GetServerTime(time, mark), -101);
    EXPECT_EQ(other->Recorder().Count("/common/getTime"), 0u);
}

TEST_F(RequestFrameTest, AnswersThatAreNotJsonGiveMinusOne)
{
    QString time;
    qint64 mark = 0;
    // A non-JSON answer and an empty answer both give -1, the code for an answer that was read but
    // could not be used.
    for (StandinFault::Kind kind : {StandinFault::Kind::NonJson, StandinFault::Kind::Empty}) {
        Standin().Faults().Set("/common/getTime", {kind});
        EXPECT_EQ(CHttpsCommon::GetServerTime(time, mark), -1);
    }
}

TEST_F(RequestFrameTest, AnAnswerNestedBeyondTheParsersLimitGivesMinusOne)
{
    // Nests 5000 arrays inside data; the raw wire text skips the standin's usual reply building.
    const std::string deep =
        R"({"code":0,"msg":"成功","data":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
    Standin().Router().Add("/common/getTime", StandinAccess::Public,
                           [deep](const StandinRequest&, StandinState&) {
                               return StandinReply::Raw(EncodeWireText(deep), "text/plain;charset=UTF-8");
                           });
    QString time;
    qint64 mark = 0;
    EXPECT_EQ(CHttpsCommon::GetServerTime(time, mark), -1);
}

TEST_F(RequestFrameTest, LoopbackNeverGoesThroughAProxyOfTheEnvironment)
{
    RawHttpPeer proxy("");
    // Both proxy variables point at a recording peer; the environment is restored before the
    // results are checked.
    qputenv("http_proxy", QByteArray::fromStdString(proxy.BaseUrl()));
    qputenv("all_proxy", QByteArray::fromStdString(proxy.BaseUrl()));
    QString time;
    qint64 mark = 0;
    const int rc = CHttpsCommon::GetServerTime(time, mark);
    qunsetenv("http_proxy");
    qunsetenv("all_proxy");
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(proxy.Requests().empty()); // the password would have passed through it
}

TEST_F(RequestFrameTest, AStalledAnswerEndsTheRequest)
{
    // With these transfer limits, the fault set on getTime must end the call with -101, the same
    // code given to transport failures above.
    SetCloudTransferLimits({2000, 1, 1});
    Standin().Faults().Set("/common/getTime", {StandinFault::Kind::None, 5000});
    QString time;
    qint64 mark = 0;
    EXPECT_EQ(CHttpsCommon::GetServerTime(time, mark), -101);
}
