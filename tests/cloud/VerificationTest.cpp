/*
 * Checks how CHttpsCommon builds invoice verification requests and how it fills an InvoiceRecord
 * from the answers. The first test calls BuildVerificationRequest directly and compares the path
 * and wire-encoded body for each variant. The other tests go through AddInvoiceElementPur_Pro or
 * AddInvoiceImagePur_Pro against the Standin server that the CloudInvoiceTest fixture provides. To
 * shape an answer, a test sets a fault or swaps a route handler, then clears the fault or puts the
 * kept handler back. Voucher PDFs are written under m_library, and the tests check which folder
 * and file name each one gets.
 */
#include "CloudInvoiceTest.h"

#include "cloud/CHttpsCommon.h"
#include "core/Conversions.h"
#include "core/ServerClock.h"
#include "standin/StandinWire.h"
#include "support/Sandbox.h"

#include <QDir>

namespace {

// Every test here starts from this one set of invoice elements and changes only the type, code,
// number or val it needs.
InvoiceElementInfo Elements()
{
    InvoiceElementInfo e;
    e.invoiceCode = "3200192130";
    e.invoiceNumber = "07815599";
    e.billingDate = "2019-10-12";
    e.amount = "452.83";
    e.checkCode = "108624";
    e.salesTaxNo = "91320508MA1P0K2H6T";
    e.invoiceType = 34;
    e.orderNo = "A-1";
    // val holds JSON text, and in the bodies below only the fiscal variant sends it.
    e.val = QStringLiteral(R"({"备注":"x"})");
    return e;
}

QString W(const QString& text)
{
    return EncodeWireValue(text);
}

TEST(VerificationBodyTest, TheFourVariantsAndTheirPrecedence)
{
    const InvoiceElementInfo e = Elements();
    // The tail goes into the body literally, not wire-encoded. It sits in the middle of three
    // bodies and at the end of the fiscal one.
    const QString tail = QStringLiteral("mome=''&format=json");
    // Every variant except the fiscal one opens with this prefix. The uid here is the third
    // argument, 7, wire-encoded.
    const QString common =
        "uid=" + W("7") + "&invoiceCode=" + W(e.invoiceCode) + "&invoiceNumber=" + W(e.invoiceNumber);
    struct Case {
        int isBlockchain, isGeneral, fiscalType;
        const char* path;
        QString body;
    };
    // The bodies also pin field names and order. The general variant sends the amount as amountTax
    // and the plain one as totalAmount. The blockchain variant sends no date or amount, and only
    // the general one sends orderNo. All but the fiscal variant add collectionType, which is the
    // first argument 3, and createVoucher=1.
    const Case cases[] = {
        {1, 1, 38, "/major/generalInvoicePur",
         common + "&billingDate=" + W(e.billingDate) + "&amountTax=" + W(e.amount) + "&checkCode=" +
             W(e.checkCode) + "&collectionType=" + W("3") + "&" + tail + "&createVoucher=" + W("1") +
             "&invoiceType=" + W("34") + "&salesTaxNo=" + W(e.salesTaxNo) + "&orderNo=" + W(e.orderNo)},
        {1, 0, 38, "/major/verBlockchainInvoicePur",
         common + "&salesTaxNo=" + W(e.salesTaxNo) + "&checkCode=" + W(e.checkCode) + "&collectionType=" +
             W("3") + "&" + tail + "&createVoucher=" + W("1") + "&invoiceType=" + W("34")},
        {0, 0, 38, "/major/fiscalInvoicePur",
         "invoiceCode=" + W(e.invoiceCode) + "&invoiceNumber=" + W(e.invoiceNumber) +
             "&billingDate=" + W(e.billingDate) + "&amountTax=" + W(e.amount) +
             "&checkCode=" + W(e.checkCode) + "&val=" + W(e.val) + "&invoiceType=" + W("34") + "&" + tail},
        {0, 0, 37, "/major/verInvoicePur",
         common + "&billingDate=" + W(e.billingDate) + "&totalAmount=" + W(e.amount) +
             "&checkCode=" + W(e.checkCode) + "&collectionType=" + W("3") + "&" + tail +
             "&createVoucher=" + W("1") + "&invoiceType=" + W("34")},
    };
    for (const Case& c : cases) {
        // With both flags set, the general path wins over the blockchain one. With both clear,
        // fiscalType 38 picks fiscalInvoicePur and 37 falls to verInvoicePur.
        const auto request =
            CHttpsCommon::BuildVerificationRequest(3, c.isBlockchain, 7, c.isGeneral, c.fiscalType, e);
        EXPECT_STREQ(request.path, c.path);
        // Streaming the path names the failing row when a body differs.
        EXPECT_EQ(request.body, c.body) << c.path;
    }
}

class VerificationTest : public CloudInvoiceTest {};

TEST_F(VerificationTest, AVerifiedInvoiceFillsTheRecordAndItsVoucherLiesBesideTheImage)
{
    InvoiceElementInfo e = Elements();
    e.invoiceType = 4;
    // The voucher is expected in this image's folder, named after the image's base name with the
    // _凭证.pdf suffix.
    e.imgPath = WriteCapture(QStringLiteral("typed.jpg"), "image");
    InvoiceRecord record;
    QString message;
    ASSERT_EQ(CHttpsCommon::AddInvoiceElementPur_Pro(5, record, 0, 1, message, 0, 0, e), 0)
        << message.toStdString();
    EXPECT_EQ(record.invoiceNumber, e.invoiceNumber);
    EXPECT_EQ(record.invoiceType, 4);
    // Only the length of createTime is fixed here, not its format.
    EXPECT_EQ(record.createTime.size(), 10);
    EXPECT_EQ(record.voucherPath, m_library + QStringLiteral("2019-12-01/typed_凭证.pdf"));
    EXPECT_TRUE(qvtest::ReadFile(record.voucherPath).startsWith("%PDF"));
    EXPECT_EQ(FieldValue(record, "invoiceNumber"), e.invoiceNumber);
    // FieldValue still finds the number even though invoiceInfo is left empty.
    EXPECT_TRUE(record.invoiceInfo.isEmpty());
    ASSERT_FALSE(record.linkInfo.isEmpty());
    EXPECT_EQ(record.linkInfo[0].name, QStringLiteral("OCR识别"));
}

TEST_F(VerificationTest, ExcelRowsGetTheirVoucherInTheDaysFolder)
{
    InvoiceElementInfo e = Elements();
    e.invoiceType = 4;
    InvoiceRecord record;
    QString message;
    // Collection type 3 without an imgPath gives a voucher whose name carries the Excel_ prefix in
    // the day's folder.
    ASSERT_EQ(CHttpsCommon::AddInvoiceElementPur_Pro(3, record, 0, 1, message, 0, 0, e), 0);
    EXPECT_TRUE(record.voucherPath.contains(QStringLiteral("/Excel_")));
    EXPECT_TRUE(record.voucherPath.endsWith(QStringLiteral("_凭证.pdf")));
    EXPECT_TRUE(QFile::exists(record.voucherPath));
}

TEST_F(VerificationTest, RecordsWithoutAnImageGetVouchersOfTheirOwnInTheDaysFolder)
{
    // The day's folder is m_library plus what FormatServerTime(5) returns, followed by a slash.
    const QString today = m_library + FormatServerTime(5) + u'/';
    QStringList vouchers;
    for (int collectionType : {5, 5, 3, 3}) {
        InvoiceElementInfo e = Elements();
        e.invoiceType = 4;
        InvoiceRecord record;
        QString message;
        ASSERT_EQ(CHttpsCommon::AddInvoiceElementPur_Pro(collectionType, record, 0, 1, message, 0, 0, e), 0);
        EXPECT_TRUE(record.voucherPath.startsWith(today)) << record.voucherPath.toStdString();
        EXPECT_TRUE(QFile::exists(record.voucherPath));
        vouchers << record.voucherPath;
    }
    vouchers.removeDuplicates();
    // Four calls give four paths only if no call reuses or overwrites another's voucher.
    EXPECT_EQ(vouchers.size(), 4);
}

TEST_F(VerificationTest, NoAnswerAServerFailureAndAnAnswerThatIsNotJson)
{
    InvoiceRecord record;
    QString message;
    // An empty reply makes the call return -1 and set the generic failure text.
    Standin().Faults().Set("/major/verInvoicePur", {StandinFault::Kind::Empty});
    EXPECT_EQ(CHttpsCommon::AddInvoiceElementPur_Pro(5, record, 0, 1, message, 0, 0, Elements()), -1);
    EXPECT_EQ(message, QStringLiteral("审核失败!"));

    Standin().Faults().Clear();
    // The original handler is kept so it can be put back once the raw-text step is done, and the
    // route answers normally again.
    const auto verify = Standin().Router().Find("/major/verInvoicePur");
    Standin().Router().Add("/major/verInvoicePur", StandinAccess::Session,
                           [](const StandinRequest&, StandinState&) {
                               return StandinReply::Raw(EncodeWireText("not JSON at all"));
                           });
    message = "untouched";
    // A reply that is not JSON also returns -1 but leaves message unchanged, so a caller cannot
    // rely on message to explain this failure.
    EXPECT_EQ(CHttpsCommon::AddInvoiceElementPur_Pro(5, record, 0, 1, message, 0, 0, Elements()), -1);
    EXPECT_EQ(message, "untouched");
    Standin().Router().Add("/major/verInvoicePur", StandinAccess::Session, verify->handler);

    InvoiceElementInfo noNumber = Elements();
    noNumber.invoiceNumber.clear();
    // An empty invoice number returns 1 with its own message. Because the same record went through
    // all three calls, the final equality shows that none of these failures wrote into it.
    EXPECT_EQ(CHttpsCommon::AddInvoiceElementPur_Pro(5, record, 0, 1, message, 0, 0, noNumber), 1);
    EXPECT_EQ(message, QStringLiteral("发票号码不能为空"));
    EXPECT_EQ(record, InvoiceRecord());
}

// An invoice the service does not know is answered as sent: its amount only under the key it is,
// seller, buyer and goods from the detail sent. A sample of its catalogue is answered whole, as
// recognising it gives it, also before anyone uploaded it.
TEST_F(VerificationTest, UnknownInvoicesAreAnsweredAsSentAndCatalogueSamplesWhole)
{
    struct Case {
        int type, fiscal;
        const char* code;
        const char* number;
        const char* val;
        const char* expected; // total | with tax | seller | buyer | goods
    };
    // Type 4 puts the amount only into totalAmount, and type 15 only into amountTax. Type 38, with
    // fiscal 38, takes seller, buyer and goods from the val JSON. The last row's code and number
    // are a catalogue sample, so all five fields come back even though the amount sent differs.
    const Case cases[] = {
        {4, 0, "3200192130", "07815599", "", "452.83||||"},
        {15, 0, "3200192130", "07815598", "", "|452.83|||"},
        {38, 38, "3200192130", "07815597",
         R"({"salesName":"苏州某店","purchaserName":"苏州示范贸易有限公司","invoiceLists":[{"commodityName":"纸"}]})",
         "|452.83|苏州某店|苏州示范贸易有限公司|纸"},
        {1, 0, "3200191130", "00461218", "",
         "8849.56|10000.00|南京凯泽办公设备有限公司|苏州示范贸易有限公司|激光打印机"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        InvoiceElementInfo e = Elements();
        e.invoiceType = c.type;
        e.invoiceCode = c.code;
        e.invoiceNumber = c.number;
        e.val = QString::fromUtf8(c.val);
        InvoiceRecord record;
        QString message;
        // The seventh argument is the fiscal type, and only the third row passes 38.
        ASSERT_EQ(CHttpsCommon::AddInvoiceElementPur_Pro(5, record, 0, 1, message, 0, c.fiscal, e), 0)
            << message.toStdString();
        // Joining with '|' checks all five fields in one comparison, in the order given by the
        // expected column.
        EXPECT_EQ(QStringList({record.totalAmount, record.amountTax, record.salesName, record.purchaserName,
                               record.commodityName})
                      .join('|'),
                  QString::fromUtf8(c.expected));
    }
}

// An answer whose detail leaves a member out keeps its own value of that member in the field, on
// the recognition and on the verification: the row written from the fields does not lose it. A
// member the detail holds stays as it says.
TEST_F(VerificationTest, FieldsTheDetailLeavesOutTakeTheAnswersOwnValues)
{
    // The top level carries totalAmount, salesName and purchaserName. The detail in invoiceInfo
    // holds amountTax and an empty purchaserName but lacks totalAmount and salesName. So 200.00
    // and the seller come from the top level, 226.00 comes from the detail, and the detail's empty
    // purchaserName wins over the top-level one.
    const auto answer = [](const StandinRequest&, StandinState&) {
        Json::Value invoice;
        invoice["invoiceType"]["value"] = 4;
        invoice["invoiceNumber"] = "07815599";
        invoice["totalAmount"] = "200.00";
        invoice["salesName"] = "苏州某店";
        invoice["purchaserName"] = "苏州示范贸易有限公司";
        invoice["invoiceInfo"] = R"({"invoiceNumber":"07815599","amountTax":"226.00","purchaserName":""})";
        Json::Value data(Json::arrayValue);
        data.append(invoice);
        return StandinReply::Success(data);
    };
    const QString image = WriteCapture(QStringLiteral("page.jpg"), "image");
    // The same answer is served on the recognition route and then on the verification route. The
    // kept handler goes back before the checks, so the second path starts from the original
    // handler of its own route.
    for (const char* path : {"/major/invoicePur", "/major/verInvoicePur"}) {
        SCOPED_TRACE(path);
        const auto kept = Standin().Router().Find(path);
        Standin().Router().Add(path, StandinAccess::Session, answer);
        QList<InvoiceRecord> records;
        QString message;
        if (std::string_view(path) == "/major/invoicePur") {
            ASSERT_EQ(CHttpsCommon::AddInvoiceImagePur_Pro(message, 1, image, "page.jpg", 5, records), 0);
        } else {
            InvoiceElementInfo e = Elements();
            e.invoiceType = 4;
            // AddInvoiceElementPur_Pro fills one record in place, so a default record is appended
            // first and both branches share the checks on records[0].
            records.append(InvoiceRecord());
            ASSERT_EQ(CHttpsCommon::AddInvoiceElementPur_Pro(5, records[0], 0, 1, message, 0, 0, e), 0);
        }
        Standin().Router().Add(path, StandinAccess::Session, kept->handler);
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(FieldValue(records[0], "totalAmount"), "200.00");
        EXPECT_EQ(FieldValue(records[0], "salesName"), QStringLiteral("苏州某店"));
        EXPECT_EQ(FieldValue(records[0], "amountTax"), "226.00");
        EXPECT_EQ(FieldValue(records[0], "purchaserName"), "");
    }
}

} // namespace
