#include "StandinTest.h"

#include "QvTreePaths.h"
#include "cloud/CHttpsCommon.h"
#include "cloud/CloudEndpoints.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>

namespace {

class DownloadTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // A new folder for each test keeps FolderEntries from seeing files written by other tests.
        m_dir = qvtest::MakeTempFolder();
        m_target = m_dir + "/voucher.jpg";
    }

    // The file as the service keeps it: scrambled.
    std::string Scrambled(const std::string& plain)
    {
        std::string bytes = plain;
        // XOR with the endpoints' scrambler byte undoes itself, so this one helper both scrambles
        // and unscrambles.
        for (char& c : bytes)
            c ^= static_cast<char>(GetCloudEndpoints().scramblerByte);
        return bytes;
    }

    // Hidden files are listed too, so a leftover dot-named temporary file would also fail the
    // entry checks.
    QStringList FolderEntries() const { return QDir(m_dir).entryList(QDir::Files | QDir::Hidden); }

    QString m_dir;
    QString m_target;
};

} // namespace

TEST_F(DownloadTest, WritesTheTargetUnscrambledWhenAsked)
{
    // A large body of one repeated byte means that any byte left scrambled makes the written file
    // differ from the plain text.
    const std::string plain(300000, 'v');
    State().PutFile("v1.jpg", Scrambled(plain));
    ASSERT_EQ(CHttpsCommon::DownloadVoucher(m_target, "v1.jpg", true), 0);
    EXPECT_EQ(qvtest::ReadFile(m_target).toStdString(), plain);
    EXPECT_EQ(Recorder().Last("/major/downloadVoucher")->body, "voucherName=v1.jpg");
    EXPECT_EQ(Recorder().Last("/major/downloadVoucher")->Header("Content-Type"),
              "application/x-www-form-urlencoded;");

    // With false, the image is written as the service stores it, still scrambled. It overwrites
    // the voucher written above at the same path.
    ASSERT_EQ(CHttpsCommon::DownloadImg(m_target, "v1.jpg", false), 0);
    EXPECT_EQ(qvtest::ReadFile(m_target).toStdString(), Scrambled(plain));
    EXPECT_EQ(FolderEntries(), QStringList{"voucher.jpg"});
}

TEST_F(DownloadTest, FailuresLeaveAnEarlierGoodFileUntouched)
{
    State().PutFile("good.jpg", "good");
    // A first good download gives each failure case below a file that it must leave exactly as it
    // was.
    ASSERT_EQ(CHttpsCommon::DownloadImg(m_target, "good.jpg", false), 0);
    const struct {
        const char* what;
        std::optional<StandinFault> fault;
        const char* name;
    } cases[] = {
        {"404", std::nullopt, "missing.jpg"},
        {"empty body", StandinFault{StandinFault::Kind::Empty}, "good.jpg"},
        {"broken transfer", StandinFault{StandinFault::Kind::Drop}, "good.jpg"},
        {"server error", StandinFault{StandinFault::Kind::Status, 0, 500}, "good.jpg"},
        {"path outside the folder", std::nullopt, "../ca.pem"},
    };
    for (const auto& c : cases) {
        // Faults are cleared on every round so that only this case's fault applies; the 404 case
        // and the path case run with no fault at all.
        Standin().Faults().Clear();
        if (c.fault)
            Standin().Faults().Set("/download/downloadImg", *c.fault);
        EXPECT_EQ(CHttpsCommon::DownloadImg(m_target, c.name, false), -1) << c.what;
        EXPECT_EQ(qvtest::ReadFile(m_target), QByteArray("good")) << c.what;
        EXPECT_EQ(FolderEntries(), QStringList{"voucher.jpg"}) << c.what;
    }
}

TEST_F(DownloadTest, EmptyNames)
{
    // An empty voucher name fails before any request is made. An empty image name is still sent,
    // as "fileName=", and then fails.
    EXPECT_EQ(CHttpsCommon::DownloadVoucher(m_target, "", true), -1);
    EXPECT_EQ(Recorder().Count("/major/downloadVoucher"), 0u);
    EXPECT_EQ(CHttpsCommon::DownloadImg(m_target, "", false), -1);
    EXPECT_EQ(Recorder().Last("/download/downloadImg")->body, "fileName=");
}

TEST_F(DownloadTest, TheInvoiceTemplate)
{
    EXPECT_EQ(CHttpsCommon::DownloadInvoiceTemplate(m_dir + "/t.xlsx"), 0);
    EXPECT_EQ(qvtest::ReadFile(m_dir + "/t.xlsx"),
              qvtest::ReadFile(QStringLiteral(QV_SOURCE_DIR "/standin/seed/invoiceTemplate.xlsx")));
    State().PutFile("invoiceTemplate.xlsx", "PK template");
    EXPECT_EQ(CHttpsCommon::DownloadInvoiceTemplate(m_dir + "/t.xlsx"), 0);
    EXPECT_EQ(qvtest::ReadFile(m_dir + "/t.xlsx"), QByteArray("PK template"));
    EXPECT_EQ(Recorder().Last("/download/invoiceTemplate")->body, "");
}

TEST_F(DownloadTest, HttpsDownloadsCheckThePeer)
{
    UseHttps();
    State().PutFile("a.jpg", "A");
    EXPECT_EQ(CHttpsCommon::DownloadImg(m_target, "a.jpg", false), 0);
    CloudEndpoints endpoints = GetCloudEndpoints();
    endpoints.extraCaFile.clear();
    SetCloudEndpoints(endpoints);
    EXPECT_EQ(CHttpsCommon::DownloadImg(m_dir + "/b.jpg", "a.jpg", false), -1);
}
