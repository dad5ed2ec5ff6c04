#include "StandinTest.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CurlTransfer.h"
#include "core/Conversions.h"

#include <atomic>

namespace {

class DataPushTest : public StandinTest {
protected:
    QString Endpoint() const
    {
        QString base = QString::fromStdString(m_base);
        base.chop(1); // the organisation's address, without the closing "/"
        return base;
    }
    void SetUp() override
    {
        StandinTest::SetUp();
        SignInAs(QString::fromLatin1(kAdmin));
        m_base = Standin().HttpBaseUrl();
    }
    void Answer(std::string body)
    {
        Standin().Router().Add("/pushData", StandinAccess::Public,
                               [body](const StandinRequest&, StandinState&) {
                                   return StandinReply::Raw(body, "application/json");
                               });
    }
    std::string m_base;
};

TEST_F(DataPushTest, TheInvoiceGoesAsStandardBase64WithoutTheCloudToken)
{
    // Chosen so that its Base64 holds both "+" and "/".
    const QString data = QStringLiteral(R"({"invoiceNumber":"00461218","备注":"~~~???>>>"})");
    QString message;
    ASSERT_EQ(CHttpsCommon::PushData(Endpoint(), data, "1", "0", message), 0);
    EXPECT_EQ(message, QStringLiteral("成功"));

    const auto request = Recorder().Last("/pushData");
    ASSERT_TRUE(request);
    const std::string encoded = Base64Encode(UniToUTF8(data));
    ASSERT_NE(encoded.find_first_of("+/"), std::string::npos);
    EXPECT_EQ(request->body, "data=" + encoded + "&type=1&hasImg=0&mome=''&format=json");
    EXPECT_FALSE(request->HasHeader("accessToken"));
    EXPECT_FALSE(request->HasHeader("cookie"));
}

TEST_F(DataPushTest, AnswersAreAcceptedOnlyWhenShortAndSuccessful)
{
    struct Case {
        std::string answer;
        int code;
        QString message;
    };
    const std::string padded = R"({"code":0,"msg":"成功","pad":")";
    const Case cases[] = {
        {padded + std::string(128 - padded.size() - 2, 'x') + "\"}", 0, QStringLiteral("成功")},
        {padded + std::string(129 - padded.size() - 2, 'x') + "\"}", -1, "UpLoad Error!"},
        {R"({"code":3,"msg":"成功?"})", 3, ""},
        {R"({"code":0,"msg":"ok"})", -1, "UpLoad Error!"},
        {"成功 but not JSON", -1, "before"},
    };
    for (const Case& c : cases) {
        Answer(c.answer);
        QString message = "before";
        EXPECT_EQ(CHttpsCommon::PushData(Endpoint(), QString(), "0", "0", message), c.code) << c.answer;
        EXPECT_EQ(message, c.message) << c.answer;
    }
}

// A refused address fails the push before any transfer: it is no cut, even right after a push the
// close did cut on the same thread.
TEST_F(DataPushTest, OnlyHttpAndHttpsAddressesAreUsedAndARefusedOneIsNoCut)
{
    const std::atomic<bool> closing{true};
    for (const char* address : {"file:///tmp/push", "ftp://127.0.0.1/x", "not an address"}) {
        QString message;
        CurlTransfer::SetThreadAbortFlag(&closing);
        EXPECT_EQ(CHttpsCommon::PushData(Endpoint(), "{}", "1", "0", message), -1);
        EXPECT_TRUE(CurlTransfer::LastTransferCut());
        CurlTransfer::SetThreadAbortFlag(nullptr);
        EXPECT_EQ(CHttpsCommon::PushData(QString::fromLatin1(address), "{}", "1", "0", message), -1);
        EXPECT_EQ(message, "UpLoad Error!");
        EXPECT_FALSE(CurlTransfer::LastTransferCut()) << address;
    }
    EXPECT_EQ(Recorder().Count("/pushData"), 0u);
}

} // namespace
