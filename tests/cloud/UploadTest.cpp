#include "RawHttpPeer.h"
#include "StandinTest.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CloudEndpoints.h"
#include "cloud/CloudUrl.h"
#include "core/Conversions.h"
#include "core/config/SystemSettingInfo.h"
#include "support/Sandbox.h"

#include <QFile>
#include <thread>

namespace {

class UploadTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // Answers with the value of the part "n", so each caller can tell its own answer.
        Standin().Router().Add("/test/upload", StandinAccess::Session,
                               [](const StandinRequest& request, StandinState&) {
                                   return StandinReply::Success(Json::Value(request.Field("n")));
                               });
        // A name with a space and non-ASCII letters checks that it reaches the part's fileName
        // unchanged.
        m_file = qvtest::MakeTempFolder() + "/发票 1.jpg";
        // The explicit length 16 keeps the bytes after the embedded zero, which a plain C string
        // would cut off.
        qvtest::WriteFile(m_file, QByteArray("\xff\xd8 image \x00 bytes", 16));
    }

    static std::string Url() { return CloudUrl("/test/upload").toStdString(); }

    QString m_file;
};

} // namespace

TEST_F(UploadTest, SendsTheFileThenTheFieldsWithThePlainBase64Token)
{
    SignInAs(kFinance);
    CHttpsCommon client;
    const int size = CHttpsCommon::Http_file_upload(Url(), client, m_file, CHttpsCommon::UploadTokenHeader(),
                                                    {{"n", "1"}, {"name", "中"}, {"empty", ""}});
    // The returned size is the length of the answer, and the buffer holds a zero byte just past
    // it.
    ASSERT_GT(size, 0);
    EXPECT_EQ(static_cast<size_t>(size), client.ResponseSize());
    EXPECT_EQ(client.ResponseData()[size], '\0');
    EXPECT_EQ(UniToUTF8(DecodeWireValue(client.Response())), R"({"code":0,"data":"1","msg":"成功"})");

    const StandinRequest request = *Recorder().Last("/test/upload");
    // Four parts: the file plus the three fields, the empty one included.
    ASSERT_EQ(request.parts.size(), 4u);
    EXPECT_EQ(request.parts[0].name, "file");
    EXPECT_EQ(request.parts[0].fileName, "发票 1.jpg");
    EXPECT_EQ(request.parts[0].content, std::string("\xff\xd8 image \x00 bytes", 16));
    EXPECT_EQ(request.parts[1].name, "n");
    EXPECT_EQ(request.parts[2].content, "中");
    EXPECT_EQ(request.parts[3].name, "empty");
    const std::string token = g_SystemSetting.g_strAccessToken.toStdString();
    EXPECT_EQ(request.Header("accessToken"), Base64Encode(token));
}

TEST_F(UploadTest, EachClientObjectKeepsItsOwnAnswer)
{
    SignInAs(kFinance);
    const std::string header = CHttpsCommon::UploadTokenHeader();
    // Eight concurrent uploads, each with its own client and its own n, must each read back their
    // own number.
    std::vector<std::string> answers(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            CHttpsCommon client;
            CHttpsCommon::Http_file_upload(Url(), client, m_file, header, {{"n", std::to_string(i)}});
            answers[i] = UniToUTF8(DecodeWireValue(client.Response()));
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(answers[i], R"({"code":0,"data":")" + std::to_string(i) + R"(","msg":"成功"})");

    // A reused object holds only the last answer, not both answers joined.
    CHttpsCommon reused;
    CHttpsCommon::Http_file_upload(Url(), reused, m_file, header, {{"n", "first"}});
    CHttpsCommon::Http_file_upload(Url(), reused, m_file, header, {{"n", "2"}});
    EXPECT_EQ(UniToUTF8(DecodeWireValue(reused.Response())), R"({"code":0,"data":"2","msg":"成功"})");
}

TEST_F(UploadTest, FailedTransfersGiveMinusOne)
{
    CHttpsCommon client;
    // A closed loopback port and a host under the reserved example domain both fail as transfers;
    // a missing file fails as well.
    const std::string down = "http://127.0.0.1:" + std::to_string(RawHttpPeer::ClosedPort()) + "/x";
    EXPECT_EQ(CHttpsCommon::Http_file_upload(down, client, m_file, "accessToken:", {}), -1);
    EXPECT_EQ(CHttpsCommon::Http_file_upload("http://upload.example/x", client, m_file, "accessToken:", {}),
              -1);
    EXPECT_EQ(CHttpsCommon::Http_file_upload(Url(), client, m_file + ".missing", "accessToken:", {}), -1);
    // An empty reply still counts as a completed transfer: the size is 0 and a terminating zero
    // sits at the start of the buffer.
    Standin().Faults().Set("/test/upload", {StandinFault::Kind::Empty});
    EXPECT_EQ(CHttpsCommon::Http_file_upload(Url(), client, m_file, "accessToken:", {}), 0);
    EXPECT_EQ(client.ResponseSize(), 0u);
    EXPECT_EQ(client.ResponseData()[0], '\0');
}

TEST(Scrambler, IsItsOwnInverseAndRefusesEmptyFiles)
{
    const QString dir = qvtest::MakeTempFolder();
    const QByteArray plain("plain \x00\xff bytes", 14);
    qvtest::WriteFile(dir + "/a", plain);
    ASSERT_EQ(CHttpsCommon::ScrambleFile(dir + "/a", dir + "/b"), 0);
    const QByteArray scrambled = qvtest::ReadFile(dir + "/b");
    ASSERT_EQ(scrambled.size(), plain.size());
    // The first byte differs from the plain byte by exactly the endpoints' scrambler byte.
    EXPECT_EQ(static_cast<quint8>(scrambled[0] ^ plain[0]), GetCloudEndpoints().scramblerByte);
    // Scrambling in place, with the same path as source and target, restores the original bytes.
    ASSERT_EQ(CHttpsCommon::ScrambleFile(dir + "/b", dir + "/b"), 0);
    EXPECT_EQ(qvtest::ReadFile(dir + "/b"), plain);

    qvtest::WriteFile(dir + "/empty", {});
    EXPECT_EQ(CHttpsCommon::ScrambleFile(dir + "/empty", dir + "/c"), -1);
    // A refused empty file leaves no target file behind.
    EXPECT_FALSE(QFile::exists(dir + "/c"));
    EXPECT_EQ(CHttpsCommon::ScrambleFile(dir + "/missing", dir + "/c"), -1);
    EXPECT_EQ(CHttpsCommon::ScrambleFile(dir + "/a", dir + "/no/such/folder/c"), -1);
}
