/*
 * Drives CHttpsCommon::AddInvoiceImagePur_Pro through the Upload helper against the service of the
 * CloudInvoiceTest fixture. Each test checks the multipart request sent (read back with Recorder),
 * the InvoiceRecord list filled in, and the files left in the image library m_library: cut-outs,
 * vouchers and the temporary work folder. Each case is steered by Standin() faults or scripted
 * replies, by a fixed clock or forced code from State(), or by a changed g_SystemSetting made
 * visible with PublishSystemSetting. Every test builds its input files first and uploads last.
 */
#include "CloudInvoiceTest.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CloudSession.h"
#include "core/Conversions.h"
#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "support/Sandbox.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {

class RecognitionUploadTest : public CloudInvoiceTest {
protected:
    // Returns the call's code unchanged and passes the path's own file name as the original name.
    // The message starts from the caller's text and is written back only when a pointer is given,
    // which lets a test prove the call left it alone.
    int Upload(const QString& path, QList<InvoiceRecord>& records, QString* message = nullptr)
    {
        QString msg = message ? *message : QString();
        const int code =
            CHttpsCommon::AddInvoiceImagePur_Pro(msg, 1, path, QFileInfo(path).fileName(), 1, records);
        if (message)
            *message = msg;
        return code;
    }
};

TEST_F(RecognitionUploadTest, OneInvoiceOnOneImage)
{
    // The voucher name is built from this image name: 20191201101010123 becomes
    // 20191201101010123_凭证.pdf.
    const QString image = CopySample("vat-special.jpg", QStringLiteral("20191201101010123.jpg"));
    QList<InvoiceRecord> records;
    ASSERT_EQ(Upload(image, records), 0);

    // Last returns the latest request to the path. The part names are compared in wire order: the
    // first part carries a file name, and the second "file" part carries the encoded local path as
    // text.
    const auto request = Recorder().Last("/major/invoicePur");
    ASSERT_TRUE(request);
    std::vector<std::string> names;
    for (const StandinPart& part : request->parts)
        names.push_back(part.name);
    EXPECT_EQ(names, (std::vector<std::string>{"file", "collectionType", "file", "uid", "origFileName",
                                               "createVoucher"}));
    EXPECT_FALSE(request->parts[0].fileName.empty());
    EXPECT_EQ(request->parts[2].content, EncodeWireValue(image).toStdString());
    EXPECT_EQ(request->parts[5].content, EncodeWireValue(QStringLiteral("1")).toStdString());
    // The token header is the Base64 of the access token's UTF-8 bytes.
    EXPECT_EQ(request->Header("accessToken"), Base64Encode(UniToUTF8(CloudAccessToken())));

    ASSERT_EQ(records.size(), 1);
    const InvoiceRecord& r = records[0];
    EXPECT_EQ(r.invoiceType, 1);
    EXPECT_EQ(r.invoiceTypeDesc, QStringLiteral("增值税专用发票"));
    EXPECT_EQ(r.invoiceCode, "3200191130");
    EXPECT_EQ(r.invoiceNumber, "00461218");
    EXPECT_EQ(r.amountTax, "10000.00");
    // The seeded organisation checks cross-year invoices: this one is of 2019.
    EXPECT_EQ(r.examineState, 1);
    EXPECT_EQ(Check(r, QStringLiteral("跨年发票检测"))->msg, QStringLiteral("跨年发票"));
    EXPECT_EQ(r.collectionType, 1);
    EXPECT_EQ(r.angle, 0);
    // Nineteen characters fit a time such as 2019-12-01 10:10:10.
    EXPECT_EQ(r.createTime.size(), 19);
    EXPECT_EQ(r.imgPath, image);
    EXPECT_GT(r.id, 0);
    EXPECT_EQ(FieldValue(r, "salesTaxNo"), "91320104MA1MQ8L77X");
    EXPECT_TRUE(FieldValue(r, "invoiceLists")
                    .startsWith(QStringLiteral("commodityName:*计算机外部设备*激光打印机&0_0&")));
    // This sample's joined goods text holds exactly one "&&".
    EXPECT_EQ(FieldValue(r, "invoiceLists").count(QStringLiteral("&&")), 1);
    QStringList checkNames;
    for (const InvoiceCheckResult& check : r.linkInfo)
        checkNames << check.name;
    // The check names are compared as a list, so their order is part of what the upload keeps.
    EXPECT_EQ(checkNames, (QStringList{"OCR识别", "红章检测", "税收违法失信企业", "自动查验", "购方名称检测",
                                       "企业黑名单检测", "货物黑名单检测", "重复录入检测", "跨年发票检测"}));

    // The voucher lies beside the image, unscrambled.
    EXPECT_EQ(r.voucherPath, m_library + QStringLiteral("2019-12-01/20191201101010123_凭证.pdf"));
    EXPECT_TRUE(qvtest::ReadFile(r.voucherPath).startsWith("%PDF"));
    // The private upload copy is gone.
    EXPECT_TRUE(QDir(GetTempWorkDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(RecognitionUploadTest, TwoInvoicesOnOneImageAreCutOutWithTheirOwnVouchers)
{
    const QString image = CopySample("two-invoices.jpg", QStringLiteral("page.jpg"));
    QList<InvoiceRecord> records;
    ASSERT_EQ(Upload(image, records), 0);
    ASSERT_EQ(records.size(), 2);

    // Cut-outs come back in order: the first invoice is 800×480, the second 640×420.
    const QSize expected[] = {{800, 480}, {640, 420}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(records[i].imgPath, image);
        EXPECT_TRUE(records[i].imgPath.endsWith(".jpg"));
        // Each cut-out is reported under its own file name, not the page's.
        EXPECT_EQ(records[i].origFileName, QFileInfo(records[i].imgPath).fileName());
        EXPECT_EQ(QImage(records[i].imgPath).size(), expected[i]);
        EXPECT_TRUE(qvtest::ReadFile(records[i].voucherPath).startsWith("%PDF"));
    }
    EXPECT_NE(records[0].imgPath, records[1].imgPath);
    EXPECT_NE(records[0].voucherPath, records[1].voucherPath);

    // Nothing of the first invoice leaks into the second.
    EXPECT_EQ(Check(records[0], QStringLiteral("红章检测"))->code, 2);
    // The first invoice carries a red-stamp code of 2 and an ignored check with code 5. The second
    // must show neither, so check results are kept per invoice.
    EXPECT_EQ(Check(records[0], QStringLiteral("套打发票检测[已忽略]"))->code, 5);
    EXPECT_EQ(Check(records[1], QStringLiteral("红章检测"))->code, 0);
    EXPECT_EQ(Check(records[1], QStringLiteral("红章检测"))->msg, "");
    // Check gives nullptr when the named check is absent.
    EXPECT_EQ(Check(records[1], QStringLiteral("套打发票检测[已忽略]")), nullptr);
    EXPECT_EQ(records[1].invoiceType, 25);
    EXPECT_EQ(FieldValue(records[1], "invoiceLists"), "<none>");
}

TEST_F(RecognitionUploadTest, AVoucherNameThatAnotherUploadHoldsIsLeftToIt)
{
    const QString image = CopySample("vat-special.jpg", QStringLiteral("20191201101010123.jpg"));
    // Occupies the exact name the voucher would get, so the upload has to pick another.
    const QString taken = m_library + QStringLiteral("2019-12-01/20191201101010123_凭证.pdf");
    ASSERT_TRUE(qvtest::WriteFile(taken, "another upload's voucher"));
    QList<InvoiceRecord> records;
    ASSERT_EQ(Upload(image, records), 0);
    ASSERT_EQ(records.size(), 1);
    // The clash is resolved by adding _1 before the extension, and the other file's content stays
    // as written.
    EXPECT_EQ(records[0].voucherPath, m_library + QStringLiteral("2019-12-01/20191201101010123_凭证_1.pdf"));
    EXPECT_TRUE(qvtest::ReadFile(records[0].voucherPath).startsWith("%PDF"));
    EXPECT_EQ(qvtest::ReadFile(taken), QByteArray("another upload's voucher"));
}

TEST_F(RecognitionUploadTest, AFailedCutOutKeepsTheImageAndAFailedVoucherKeepsNoLocalPath)
{
    const QString image = CopySample("two-invoices.jpg", QStringLiteral("page.jpg"));
    // The day's folder of the library cannot be made: no cut-out can be written.
    ASSERT_TRUE(qvtest::WriteFile(m_library + QStringLiteral("blocker"), "x"));
    // A plain file named blocker sits where the image path's folder must be, so no day folder can
    // be created under it.
    g_SystemSetting.scanSetting.ImagePath = m_library + QStringLiteral("blocker/");
    PublishSystemSetting();
    QList<InvoiceRecord> records;
    ASSERT_EQ(Upload(image, records), 0);
    ASSERT_EQ(records.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // A cut-out that cannot be written leaves the record pointing at the original page.
        EXPECT_EQ(records[i].imgPath, image);
        // Vouchers are still named by position, page_1 and page_2, and still lie in the library's
        // day folder.
        EXPECT_EQ(records[i].voucherPath,
                  m_library + QStringLiteral("2019-12-01/page_%1_凭证.pdf").arg(i + 1));
    }

    // From here on, every voucher download answers HTTP 500.
    Standin().Faults().Set("/major/downloadVoucher", {StandinFault::Kind::Status, 0, 500});
    const QString single = CopySample("vat-special.jpg", QStringLiteral("single.jpg"));
    QList<InvoiceRecord> one;
    ASSERT_EQ(Upload(single, one), 0);
    ASSERT_EQ(one.size(), 1);
    // A failed voucher leaves a path outside the library and no file inside it.
    EXPECT_FALSE(one[0].voucherPath.startsWith(m_library)) << one[0].voucherPath.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_library + QStringLiteral("2019-12-01/single_凭证.pdf")));
}

TEST_F(RecognitionUploadTest, APdfKeepsOnlyItsFirstInvoiceWhateverTheCaseOfItsExtension)
{
    // A JPEG saved under an upper-case .PDF name: the extension alone decides, and only one of its
    // two invoices is kept.
    const QString pdf = CopySample("two-invoices.jpg", QStringLiteral("scan.PDF"));
    QList<InvoiceRecord> records;
    ASSERT_EQ(Upload(pdf, records), 0);
    ASSERT_EQ(records.size(), 1);
    // A PDF is not cut up, so the record keeps the PDF itself as its image.
    EXPECT_EQ(records[0].imgPath, pdf);
    EXPECT_EQ(records[0].voucherPath, m_library + QStringLiteral("2019-12-01/scan_凭证.pdf"));
}

TEST_F(RecognitionUploadTest, AnOfdCaptureGetsTheImageTheServiceRendered)
{
    const QString ofd = WriteCapture(QStringLiteral("e-invoice.OFD"), "OFD bytes of one invoice");
    QList<InvoiceRecord> records;
    ASSERT_EQ(Upload(ofd, records), 0);
    ASSERT_EQ(records.size(), 1);
    // The rendered image is saved as PNG in the library's day folder, under the capture's base
    // name.
    EXPECT_EQ(records[0].imgPath, m_library + QStringLiteral("2019-12-01/e-invoice.png"));
    EXPECT_FALSE(QImage(records[0].imgPath).isNull());
    EXPECT_EQ(records[0].invoiceType, 10);
}

TEST_F(RecognitionUploadTest, TheSamePageUploadedTwiceFailsTheDuplicateCheck)
{
    // Bytes the catalogue does not know, uploaded twice unchanged, so both answers describe the
    // same invoice.
    const QString page = WriteCapture(QStringLiteral("any.jpg"), "a page the catalogue does not know");
    QList<InvoiceRecord> first, second;
    ASSERT_EQ(Upload(page, first), 0);
    ASSERT_EQ(Upload(page, second), 0);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].invoiceCode, first[0].invoiceCode);
    EXPECT_EQ(second[0].invoiceNumber, first[0].invoiceNumber);
    // The duplicate check passes with code 1 on the first upload and fails with code 2 on the
    // second, which also gives the second record examineState 1.
    EXPECT_EQ(Check(first[0], QStringLiteral("重复录入检测"))->code, 1);
    EXPECT_EQ(Check(second[0], QStringLiteral("重复录入检测"))->code, 2);
    EXPECT_EQ(second[0].examineState, 1);
}

// The service judges every invoice it recognises or verifies by the organisation's cross-year
// setting at its own clock; the pages the catalogue does not know and the typed invoice are of 2019.
TEST_F(RecognitionUploadTest, TheOrganisationsCrossYearSettingJudgesRecognisedAndVerifiedInvoices)
{
    // One row: the deadline setting and service clock, then the check code, message and
    // examineState that both the recognised and the typed answer must carry.
    struct Case {
        const char* setting; // the organisation's deadline; empty: the check is off
        QDateTime now;
        int code;
        const char* msg;
        int examineState;
    };
    const QTime midnight(0, 0);
    // An empty setting turns the check off whatever the date. With 01-15 and an invoice of 2019,
    // the deadline is 2020-01-15: at 2020-01-14 23:59 it is still not cross-year (code 1, state
    // 2), and from 00:00 on the 15th it is (code 2, state 1).
    const Case cases[] = {
        {"", QDateTime(QDate(2026, 6, 1), midnight), 0, "不检测", 2},
        {"", QDateTime(QDate(2019, 12, 20), midnight), 0, "不检测", 2},
        {"01-15", QDateTime(QDate(2019, 12, 20), midnight), 1, "非跨年发票", 2},
        {"01-15", QDateTime(QDate(2020, 1, 14), QTime(23, 59)), 1, "非跨年发票", 2},
        {"01-15", QDateTime(QDate(2020, 1, 15), midnight), 2, "跨年发票", 1},
        {"01-15", QDateTime(QDate(2026, 6, 1), midnight), 2, "跨年发票", 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SetServiceCrossYear(c.setting);
        State().SetFixedTimeMs(c.now.toMSecsSinceEpoch());
        // Printed with each failure to tell the rows apart.
        const std::string label = std::string(c.setting) + " " + c.now.toString(Qt::ISODate).toStdString();
        ++n;
        QList<InvoiceRecord> recognised;
        // A new name and new bytes for each row keep the duplicate check from marking later rows.
        const QString page =
            WriteCapture(QStringLiteral("page%1.jpg").arg(n), "page " + QByteArray::number(n));
        ASSERT_EQ(Upload(page, recognised), 0);
        ASSERT_EQ(recognised.size(), 1);
        InvoiceElementInfo typed;
        typed.invoiceType = 4;
        typed.invoiceCode = "3200192130";
        // Padded to four digits, so row 3 gives 07810003 and each typed invoice is new to the
        // service.
        typed.invoiceNumber = QStringLiteral("0781%1").arg(n, 4, 10, QLatin1Char('0'));
        typed.billingDate = "2019-10-12";
        typed.amount = "452.83";
        typed.checkCode = "108624";
        InvoiceRecord verified;
        QString message;
        ASSERT_EQ(CHttpsCommon::AddInvoiceElementPur_Pro(5, verified, 0, 1, message, 0, 0, typed), 0);
        // Both ways of entering an invoice must be judged alike.
        for (const InvoiceRecord* answer : {&recognised[0], &verified}) {
            const InvoiceCheckResult* check = Check(*answer, QStringLiteral("跨年发票检测"));
            ASSERT_TRUE(check) << label;
            EXPECT_EQ(check->code, c.code) << label;
            EXPECT_EQ(check->msg, QString::fromUtf8(c.msg)) << label;
            EXPECT_EQ(answer->examineState, c.examineState) << label;
        }
    }
}

TEST_F(RecognitionUploadTest, AReEncodedSampleIsKnownByItsName)
{
    QList<InvoiceRecord> records;
    // The bytes are not the sample's, yet the name taxi.jpg alone brings back the taxi receipt's
    // type and number.
    ASSERT_EQ(Upload(WriteCapture(QStringLiteral("taxi.jpg"), "the taxi receipt, saved again"), records), 0);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].invoiceType, 25);
    EXPECT_EQ(records[0].invoiceNumber, "10452210");
}

TEST_F(RecognitionUploadTest, FailuresReturnTheirCodeOrMinusOne)
{
    QList<InvoiceRecord> records;
    QString message = QStringLiteral("untouched");
    // A missing file fails with -1 before any request is sent.
    EXPECT_EQ(Upload(m_library + QStringLiteral("missing.jpg"), records, &message), -1);
    EXPECT_EQ(Recorder().Count("/major/invoicePur"), 0u);

    const QString page = WriteCapture(QStringLiteral("p.jpg"), "page");
    // A forced service code comes back as the return value together with a message; it is reset
    // afterwards so the next call can reach the service.
    State().SetForcedCode(-90017);
    EXPECT_EQ(Upload(page, records, &message), -90017);
    EXPECT_FALSE(message.isEmpty());
    State().SetForcedCode(0);

    // A reply that is not JSON gives -1, leaves the message as given and adds no records.
    Standin().Faults().Set("/major/invoicePur", {StandinFault::Kind::NonJson});
    message = QStringLiteral("untouched");
    EXPECT_EQ(Upload(page, records, &message), -1);
    EXPECT_EQ(message, "untouched");
    EXPECT_TRUE(records.isEmpty());
}

} // namespace

TEST_F(RecognitionUploadTest, CodeZeroWithoutSuccessIsAFailure)
{
    const QString image = CopySample("vat-special.jpg", QStringLiteral("20191201101010124.jpg"));
    // A code of 0 whose message is not the success text still fails with -1, and that message is
    // handed back.
    Standin().Script().Add("/major/invoicePur", {0, "处理中", Json::Value(), 1});
    QList<InvoiceRecord> records;
    QString message;
    EXPECT_EQ(Upload(image, records, &message), -1);
    EXPECT_EQ(message, "处理中");
    EXPECT_TRUE(records.isEmpty());
}

// Without an image path in the scan settings, cut-outs and vouchers go to the default library,
// never to the folder the program happens to run in.
TEST_F(RecognitionUploadTest, WithoutAnImagePathTheCutOutsGoToTheDefaultLibrary)
{
    const QString image = CopySample("two-invoices.jpg", QStringLiteral("page.jpg"));
    // Cleared and then published so the upload reads the empty path.
    g_SystemSetting.scanSetting.ImagePath.clear();
    PublishSystemSetting();
    QList<InvoiceRecord> records;
    ASSERT_EQ(Upload(image, records), 0);
    ASSERT_EQ(records.size(), 2);
    for (const InvoiceRecord& record : records) {
        EXPECT_TRUE(record.imgPath.startsWith(GetImageDataDir())) << record.imgPath.toStdString();
        EXPECT_TRUE(record.voucherPath.startsWith(GetImageDataDir())) << record.voucherPath.toStdString();
    }
}
