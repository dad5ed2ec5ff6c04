#include "CloudInvoiceTest.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/requests/CApprovalRequests.h"
#include "core/AmountText.h"
#include "core/config/SystemSettingInfo.h"
#include "standin/StandinState.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinReimbStore.h"
#include "support/Sandbox.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace {

// What an independent reader says of a PDF: empty when the file is sound.
QString PdfComplaints(const QString& path)
{
    QString complaints;
    // Each reader runs in turn. One that fails or runs past 30 s adds its name and all its output.
    // One that passes adds only its stderr.
    for (const QStringList& command : {QStringList{"qpdf", "--check", path}, QStringList{"pdfinfo", path}}) {
        QProcess reader;
        reader.start(command[0], command.mid(1));
        if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
            complaints += command[0] + ": " + reader.readAllStandardOutput() + reader.readAllStandardError();
        else
            complaints += QString::fromUtf8(reader.readAllStandardError()); // Poppler's syntax errors
    }
    return complaints.trimmed();
}

class StandinFilesTest : public CloudInvoiceTest {
protected:
    void SetUp() override
    {
        CloudInvoiceTest::SetUp();
        for (const char* reader : {"qpdf", "pdfinfo"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(reader)).isEmpty())
                GTEST_SKIP() << reader << " is not installed (packages qpdf, poppler-utils)";
    }
    InvoiceRecord RecogniseSample()
    {
        QList<InvoiceRecord> records;
        QString msg;
        const QString image = CopySample("vat-special.jpg", QStringLiteral("page.jpg"));
        EXPECT_EQ(CHttpsCommon::AddInvoiceImagePur_Pro(msg, 1, image, QStringLiteral("page.jpg"), 1, records),
                  0);
        // value(0) yields a default record when nothing was recognised, so callers fail on empty
        // fields instead of reading past the list.
        return records.value(0);
    }
    QString Served(const std::string& name)
    {
        const std::optional<std::string> bytes = State().GetFile(name);
        const QString path = m_library + QString::fromStdString(name);
        EXPECT_TRUE(bytes) << name;
        // An empty file is still written when the state lacks the name, so the test goes on with
        // the failed expectation recorded.
        qvtest::WriteFile(path, QByteArray::fromStdString(bytes.value_or(std::string())));
        return path;
    }
};

} // namespace

TEST_F(StandinFilesTest, VouchersAndFormPdfsAreSoundPdfs)
{
    const InvoiceRecord record = RecogniseSample();
    ASSERT_FALSE(record.voucherPath.isEmpty());
    EXPECT_EQ(PdfComplaints(record.voucherPath), QString());

    SignInAs(QString::fromLatin1(kManager));
    QString msg;
    QString pdfPath;
    ASSERT_EQ(CApprovalRequests::CreatePdf(401, msg, pdfPath), 0) << msg.toStdString();
    // Only the part before the first '#' names the served file; for example "form.pdf#page"
    // becomes "form.pdf".
    const QString pdf = Served(pdfPath.section(u'#', 0, 0).toStdString());
    EXPECT_EQ(PdfComplaints(pdf), QString());
}

TEST_F(StandinFilesTest, SeededRowsHavePicturesAndFormRowsTheirRecognisedValues)
{
    StandinReimbStore& store = ReimbStore(State());
    // The store's mutex is held while the archive and forms are read.
    std::lock_guard lock(store.mutex);
    for (const Json::Value& row : store.archive) {
        const QString path = Served(row["imgPath"].asString());
        QImage picture;
        // The stored bytes pass through Scramble before decoding. A row passes if they load as an
        // image or begin with "%PDF".
        const QByteArray bytes =
            QByteArray::fromStdString(Scramble(State(), qvtest::ReadFile(path).toStdString()));
        EXPECT_TRUE(picture.loadFromData(bytes) || bytes.startsWith("%PDF")) << row["imgPath"].asString();
    }
    const StandinForm& form = store.forms.at(401);
    for (const Json::Value& row : form.invoices) {
        // Rows of invoice type 101 are skipped.
        if (row["invoiceType"]["value"].asInt() == 101)
            continue;
        // The nested "val" object must hold the same invoiceNumber and amountTax as the row
        // itself.
        EXPECT_EQ(row["val"]["invoiceNumber"], row["invoiceNumber"]) << row["reimbId"].asInt();
        EXPECT_EQ(row["val"]["amountTax"], row["amountTax"]) << row["reimbId"].asInt();
    }
}

TEST_F(StandinFilesTest, RecognisedInvoicesCarryTheirAmountInWords)
{
    const InvoiceRecord record = RecogniseSample();
    const QString amount = FieldValue(record, "amountTax");
    ASSERT_NE(amount, QStringLiteral("<none>"));
    // The words must match AmountToChineseCapital applied to the amount read as a number.
    EXPECT_EQ(FieldValue(record, "amountTaxCN"), AmountToChineseCapital(amount.toDouble()));
}

TEST_F(StandinFilesTest, OnlyTheKeyFieldsOfAnInvoiceTypeAreRequired)
{
    const struct {
        int type;
        QStringList required;
    } cases[] = {
        {1, {"invoiceCode", "invoiceNumber", "billingDate", "totalAmount"}},
        {4, {"invoiceCode", "invoiceNumber", "billingDate", "checkCode"}},
        {20, {"invoiceNumber", "billingDate", "amountTax"}},
    };
    for (const auto& c : cases) {
        QStringList required;
        // This collects the CloudName of each field with nImperSort above zero, in vecFields
        // order. The comparison is order-sensitive, so each expected list also fixes the order.
        for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType)
            if (type.InvoiceTypeIndex == c.type)
                for (const InvoiceFieldItem& field : type.vecFields)
                    if (field.nImperSort > 0)
                        required.append(field.CloudName);
        EXPECT_EQ(required, c.required) << c.type;
    }
}
