#include "CloudInvoiceTest.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/ForcedLogout.h"
#include "core/Conversions.h"
#include "standin/StandinWire.h"
#include "standin/paths/StandinReimbStore.h"
#include "support/Sandbox.h"

#include <QDir>

namespace {

class PurchaseInputTest : public CloudInvoiceTest {
protected:
    // An open form of the signed-in administrator (uid 1): the stand-in files invoices only there.
    void OpenForm(int bid)
    {
        StandinReimbStore& store = ReimbStore(State());
        std::lock_guard lock(store.mutex);
        StandinForm form;
        form.creatorUid = 1;
        form.head["bid"] = bid;
        form.head["uid"] = 1;
        form.SetState(kFormNotSubmitted);
        store.forms[bid] = form;
    }
    QByteArray Scrambled(QByteArray bytes)
    {
        for (char& byte : bytes)
            byte ^= 0x5A;
        return bytes;
    }
};

TEST_F(PurchaseInputTest, ImageUploadsSendAScrambledCopyThatDoesNotStayBehind)
{
    const QString image = CopySample("vat-ordinary.jpg", QStringLiteral("a.b.jpg"));
    QString message = "kept";
    // On success the message is left as it was ("kept").
    ASSERT_EQ(CHttpsCommon::InputInvoicePur(1, 5, image, QStringLiteral("a.b.jpg"), message), 0);
    EXPECT_EQ(message, "kept");
    auto request = Recorder().Last("/invoicepur/inputInvoicePur");
    ASSERT_TRUE(request);
    // The upload has four parts. The first is the scrambled image, named with "_Mi" put before the
    // extension; "a.b.jpg" shows that only the last dot counts.
    ASSERT_EQ(request->parts.size(), 4u);
    EXPECT_EQ(request->parts[0].fileName, "a.b_Mi.jpg");
    EXPECT_EQ(QByteArray::fromStdString(request->parts[0].content), Scrambled(qvtest::ReadFile(image)));
    EXPECT_EQ(request->parts[3].name, "origFileName");

    OpenForm(42);
    // The reimbursement upload adds a fifth part, the form id. It is sent in the wire encoding and
    // decoded here for the check.
    ASSERT_EQ(CHttpsCommon::InputInvoiceReimb(1, 5, image, QStringLiteral("a.b.jpg"), 42, message), 0);
    request = Recorder().Last("/invoicereim/inputInvoiceReimb");
    ASSERT_EQ(request->parts.size(), 5u);
    EXPECT_EQ(request->parts[4].name, "bid");
    EXPECT_EQ(DecodeWireText(request->parts[4].content), "42");

    // Only the source image stays in its folder, so no scrambled copy is left behind by either
    // upload.
    const QStringList left = QDir(QFileInfo(image).path()).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{"a.b.jpg"});
    // An image path that does not exist fails with -1.
    EXPECT_EQ(CHttpsCommon::InputInvoicePur(1, 5, image + "-missing", "x", message), -1);
}

TEST_F(PurchaseInputTest, AForcedLogoutAnswerKeepsTheNoticeThatIsAlreadyPending)
{
    const QString image = WriteCapture(QStringLiteral("p.jpg"), "page");
    QString message;
    // A forced-logout code sets the global flag and the notice. The later code -90017 leaves the
    // notice that is already pending unchanged.
    State().SetForcedCode(-90016);
    EXPECT_EQ(CHttpsCommon::InputInvoicePur(1, 5, image, "p.jpg", message), -90016);
    EXPECT_TRUE(g_bForcedLogout);
    EXPECT_EQ(g_strForcedLogoutMsg, QStringLiteral("账号已在其他地方登陆"));
    State().SetForcedCode(-90017);
    EXPECT_EQ(CHttpsCommon::InputInvoiceReimb(1, 5, image, "p.jpg", 1, message), -90017);
    EXPECT_EQ(g_strForcedLogoutMsg, QStringLiteral("账号已在其他地方登陆"));
}

TEST_F(PurchaseInputTest, HandTypedAndVerifiedInvoicesSendTheirFieldsInOrder)
{
    QString message;
    // The form fields must go out in exactly the order listed below: invId is sent as "0", and
    // collectionType carries the second argument, 4.
    ASSERT_EQ(CHttpsCommon::OtherInvoicePur(1, 4, "2019-10-12", "480.00",
                                            QStringLiteral(R"({"票面金额":"480.00"})"), message),
              0);
    auto request = Recorder().Last("/invoicepur/otherInvoicePur");
    std::vector<std::string> keys;
    for (const auto& [key, value] : request->rawForm)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"invId", "uid", "invoiceType", "collectionType", "billingDate",
                                              "amountTax", "val", "mome", "format"}));
    EXPECT_EQ(request->Field("invId"), "0");
    EXPECT_EQ(request->Field("collectionType"), "4");

    InvoiceElementInfo elements;
    elements.invoiceCode = "1";
    elements.invoiceNumber = "2";
    elements.amount = "3.00";
    elements.salesTaxNo = "not sent";
    // Only the fields this request uses are sent. The amount goes out as totalAmount, and
    // salesTaxNo appears in neither the headers nor the body.
    ASSERT_EQ(CHttpsCommon::VerInvoicePur(3, 1, 0, 4, elements, message), 0);
    request = Recorder().Last("/invoicepur/verInvoicePur");
    EXPECT_EQ(request->Field("totalAmount"), "3.00");
    EXPECT_FALSE(request->HasHeader("salesTaxNo"));
    EXPECT_EQ(request->body.find("salesTaxNo"), std::string::npos);

    OpenForm(9);
    ASSERT_EQ(CHttpsCommon::VerInvoiceReimb(1, 4, 1, 0, "1", "3", "2019-01-01", "3.00", "", "3.00", "差旅", 9,
                                            message),
              0);
    // For a reimbursement, the form id "bid" is the twelfth form field.
    EXPECT_EQ(Recorder().Last("/invoicereim/verInvoiceReimb")->rawForm[11].first, "bid");
}

// An invoice of an Excel list and a hand-typed one are listed with their detail, as an uploaded one
// is: the modify dialog shows their fields.
TEST_F(PurchaseInputTest, ListedAndHandTypedInvoicesKeepTheirDetail)
{
    QString message;
    InvoiceElementInfo row;
    row.invoiceCode = "3200191130";
    row.invoiceNumber = "00000318";
    row.billingDate = "2019-06-01";
    row.amount = "200.00";
    ASSERT_EQ(CHttpsCommon::VerInvoicePur(3, 1, 0, 1, row, message), 0) << message.toStdString();
    ASSERT_EQ(
        CHttpsCommon::OtherInvoicePur(1, 25, "2019-10-12", "36.00",
                                      QStringLiteral(R"({"invoiceCode":"132001782045",)"
                                                     R"("invoiceNumber":"10452999","amountTax":"36.00"})"),
                                      message),
        0);
    QList<InvoiceRecord> records;
    int total = 0, pages = 0;
    // Both entries are listed, and their detail fields can be read through FieldValue.
    ASSERT_EQ(CHttpsCommon::GetPur(1, 11, "", "", 1, 10, records, total, pages, message), 0);
    ASSERT_EQ(records.size(), 2);
    const auto byType = [&](int type) {
        // Dereferencing the find_if result relies on both types being present, which the size
        // check above makes likely but does not prove.
        return *std::find_if(records.begin(), records.end(),
                             [type](const InvoiceRecord& r) { return r.invoiceType == type; });
    };
    const InvoiceRecord listed = byType(1);
    EXPECT_EQ(FieldValue(listed, "invoiceCode"), "3200191130");
    EXPECT_EQ(FieldValue(listed, "invoiceNumber"), "00000318");
    EXPECT_EQ(FieldValue(listed, "billingDate"), "2019-06-01");
    EXPECT_EQ(FieldValue(listed, "totalAmount"), "200.00");
    const InvoiceRecord typed = byType(25);
    EXPECT_EQ(FieldValue(typed, "invoiceNumber"), "10452999");
    EXPECT_EQ(FieldValue(typed, "amountTax"), "36.00");
}

TEST_F(PurchaseInputTest, PurchaseInvoicesAreListedMovedRotatedAndDeleted)
{
    QString message;
    for (const char* sample : {"vat-special.jpg", "taxi.jpg", "quota.jpg"})
        ASSERT_EQ(CHttpsCommon::InputInvoicePur(1, 5, CopySample(sample, QString::fromLatin1(sample)), "x",
                                                message),
                  0);

    // The list starts with one default record, so the checks below show that GetPur replaces it
    // with the page.
    QList<InvoiceRecord> records{InvoiceRecord()};
    int total = -1, pages = -1;
    // Three uploads listed two per page give total 3 and pages 2, since 3/2 rounds up to 2.
    ASSERT_EQ(CHttpsCommon::GetPur(1, 11, "", "", 1, 2, records, total, pages, message), 0);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(pages, 2);
    ASSERT_EQ(records.size(), 2); // replaced by the page
    EXPECT_EQ(records[0].invoiceNumber, "00461218");
    EXPECT_EQ(records[0].annexType, 0);
    EXPECT_LE(records[0].linkInfo.size(), 8);
    EXPECT_EQ(records[0].linkInfo.size(), 8); // with "breakLaw", without "checkCrossYear"
    EXPECT_EQ(FieldValue(records[0], "salesTaxNo"), "91320104MA1MQ8L77X");
    EXPECT_EQ(FieldValue(records[0], "state"), QStringLiteral("正常"));

    const QString first = QString::number(records[0].id);
    EXPECT_EQ(CHttpsCommon::ChangeAngle(first, "90", "5"), 0);
    // Moving the first record out with PutInPur takes it off the purchase list, so the total drops
    // to 2.
    EXPECT_EQ(CHttpsCommon::PutInPur(first, 1001, message), 0);
    ASSERT_EQ(CHttpsCommon::GetPur(1, 11, "", "", 1, 10, records, total, pages, message), 0);
    EXPECT_EQ(total, 2);
    // Several ids go comma-separated in one call.
    EXPECT_EQ(CHttpsCommon::DeletePur(QString::number(records[0].id) + "," + QString::number(records[1].id),
                                      message),
              0);
    message.clear();
    // An id that no record has (the first id with "9" appended) is answered with code 3 and a
    // message.
    EXPECT_EQ(CHttpsCommon::DeletePur(first + "9", message), 3);
    EXPECT_FALSE(message.isEmpty());
}

TEST_F(PurchaseInputTest, AFailedListStillGivesItsCountsAndLeavesTheRecords)
{
    // The route is replaced so that it answers code 3 with zero counts.
    Standin().Router().Add("/invoicepur/getPur", StandinAccess::Session,
                           [](const StandinRequest&, StandinState&) {
                               Json::Value data(Json::objectValue);
                               data["total"] = 0;
                               data["totalPage"] = 0;
                               return StandinReply::Answer(3, "失败", data);
                           });
    QList<InvoiceRecord> records{InvoiceRecord()};
    int total = 5, pages = 5;
    QString message;
    // On failure the counts are still taken from the answer and the message is set, while the
    // records are left as they were passed in.
    EXPECT_EQ(CHttpsCommon::GetPur(1, 11, "", "", 1, 10, records, total, pages, message), 3);
    EXPECT_EQ(message, QStringLiteral("失败"));
    EXPECT_EQ(total, 0);
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(records.size(), 1);
}

} // namespace
