/*
 * Checks how voucher names found in service answers are classified and used. KindOfVoucher sorts a
 * name, with the row's picture, into a file the program wrote, a name of the service, or neither.
 * The two invoice senders keep only service names, and a service voucher that can be fetched is
 * stored beside the picture. FetchVoucher copies only program files and asks the service for its
 * names. SetUp builds a capture library, a folder outside it holding secret files, a link leading
 * out, and a voucher kept in the standin's state.
 */
#include "CloudInvoiceTest.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/VoucherFiles.h"
#include "standin/StandinState.h"
#include "standin/paths/PathSupport.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Distinct contents let each read show which file a copy came from.
const QByteArray kSecret = "%PDF secret of this machine";
const QByteArray kWritten = "%PDF written by the program";
const QByteArray kFromService = "%PDF kept by the service";

// Voucher names that an answer of the service may carry, some naming files here.
class ServiceVoucherTest : public CloudInvoiceTest {
protected:
    void SetUp() override
    {
        CloudInvoiceTest::SetUp();
        m_outside = qvtest::MakeTempFolder(QStringLiteral("outside"));
        for (const char* name : {"/secret.pdf", "/invoiceimg-secret.pdf"})
            ASSERT_TRUE(qvtest::WriteFile(m_outside + QLatin1String(name), kSecret));
        ASSERT_TRUE(qvtest::WriteFile(m_outside + QStringLiteral("/scan.jpg"), "image"));
        // m_picture is a capture inside the library; beside it is a PDF named in the same
        // timestamp form as the picture, which the program counts as its own.
        m_picture = WriteCapture(QStringLiteral("20191201101010123.jpg"), "image");
        WriteCapture(QStringLiteral("20191201101010100_凭证.pdf"), kWritten);
        WriteCapture(QStringLiteral("invoiceimg-library.pdf"), kWritten);
        // A link inside the library that points at the outside secret, so a path check on the name
        // alone would pass it.
        ASSERT_TRUE(QFile::link(m_outside + QStringLiteral("/secret.pdf"),
                                m_library + QStringLiteral("2019-12-01/linked_凭证.pdf")));
        // The service's voucher is stored scrambled, as the standin keeps its files.
        State().PutFile("invoiceimg-v.pdf", Scramble(State(), kFromService.toStdString()));
    }

    struct Case {
        const char* what;
        QString name;    // the answer's voucher name, kept in the row when it is the service's
        QString picture; // the row's picture
        VoucherKind kind;
        QByteArray fetched; // what FetchVoucher brings for a row naming it; empty: nothing
    };

    // The same outside secret.pdf is None with the library picture but Written beside scan.jpg, so
    // the check depends on the picture's folder. An invoiceimg- name counts as Written inside the
    // library and as Service elsewhere, and only the bare service name fetches content.
    QList<Case> Cases() const
    {
        const QString day = m_library + QStringLiteral("2019-12-01/");
        const QString outsideName = QFileInfo(m_outside).fileName();
        return {
            {"a file of another folder",
             m_outside + QStringLiteral("/secret.pdf"),
             m_picture,
             VoucherKind::None,
             {}},
            {"a system file", QStringLiteral("/etc/passwd"), m_picture, VoucherKind::None, {}},
            {"a way up out of the library",
             day + QStringLiteral("../../") + outsideName + QStringLiteral("/secret.pdf"),
             m_picture,
             VoucherKind::None,
             {}},
            {"a relative way up", QStringLiteral("../../etc/passwd"), m_picture, VoucherKind::None, {}},
            {"a link in the library leading out",
             day + QStringLiteral("linked_凭证.pdf"),
             m_picture,
             VoucherKind::None,
             {}},
            {"the program's file in the library", day + QStringLiteral("20191201101010100_凭证.pdf"),
             m_picture, VoucherKind::Written, kWritten},
            {"the program's file beside a picture elsewhere", m_outside + QStringLiteral("/secret.pdf"),
             m_outside + QStringLiteral("/scan.jpg"), VoucherKind::Written, kSecret},
            {"the service's form naming a library file", day + QStringLiteral("invoiceimg-library.pdf"),
             m_picture, VoucherKind::Written, kWritten},
            {"the service's form naming a file elsewhere",
             m_outside + QStringLiteral("/invoiceimg-secret.pdf"),
             m_picture,
             VoucherKind::Service,
             {}},
            {"the service's name", QStringLiteral("invoiceimg-v.pdf"), m_picture, VoucherKind::Service,
             kFromService},
        };
    }

    // Scripts one reply for path whose data array holds a single element carrying the given
    // voucherPath.
    void Answer(const char* path, const QString& voucherName)
    {
        Json::Value element;
        element["voucherPath"] = voucherName.toStdString();
        Json::Value data(Json::arrayValue);
        data.append(element);
        Standin().Script().Add(path, {0, "成功", data, 1});
    }

    QString m_outside;
    QString m_picture;
};

TEST_F(ServiceVoucherTest, OnlyTheServicesFormIsKeptAndOnlyTheProgramsFilesAreCopied)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KindOfVoucher(c.name, c.picture), c.kind);

        // An answer keeps only the service's form, never a name that reads as a file here; the
        // service's voucher arrives beside the picture.
        const auto expectKept = [&](const QString& voucherPath) {
            // Non-service kinds must leave the path empty; a service name with nothing fetched is
            // kept as it came; a fetched one becomes a file beside the picture with the service's
            // content.
            if (c.kind != VoucherKind::Service) {
                EXPECT_EQ(voucherPath, QString());
            } else if (c.fetched.isEmpty()) {
                EXPECT_EQ(voucherPath, c.name);
            } else {
                EXPECT_EQ(QFileInfo(voucherPath).path(), QFileInfo(c.picture).path());
                EXPECT_EQ(qvtest::ReadFile(voucherPath), kFromService);
            }
        };
        Answer("/major/invoicePur", c.name);
        QList<InvoiceRecord> recognised;
        QString message;
        // Both senders must succeed and return one record, so only the voucher handling decides
        // each case.
        ASSERT_EQ(CHttpsCommon::AddInvoiceImagePur_Pro(message, 1, c.picture, QFileInfo(c.picture).fileName(),
                                                       1, recognised),
                  0);
        ASSERT_EQ(recognised.size(), 1);
        expectKept(recognised[0].voucherPath);

        Answer("/major/verInvoicePur", c.name);
        InvoiceElementInfo elements;
        elements.invoiceType = 4;
        elements.imgPath = c.picture;
        InvoiceRecord verified;
        ASSERT_EQ(CHttpsCommon::AddInvoiceElementPur_Pro(5, verified, 0, 1, message, 0, 0, elements), 0);
        expectKept(verified.voucherPath);

        // A row naming it: the fetch copies only the program's file and asks the service for its
        // names, so nothing of this machine leaves its place.
        InvoiceRecord row;
        row.imgPath = c.picture;
        row.voucherPath = c.name;
        // A fresh folder for each case, so an empty read proves that nothing was written.
        const QString target = qvtest::MakeTempFolder(QStringLiteral("fetched")) + QStringLiteral("/v.pdf");
        // FetchVoucher succeeds only when content is expected, and the target must then hold
        // exactly that content.
        EXPECT_EQ(FetchVoucher(row, target), !c.fetched.isEmpty());
        EXPECT_EQ(qvtest::ReadFile(target), c.fetched);
    }
    // Only the names in the service's form went to the service.
    EXPECT_EQ(Recorder().Count("/major/downloadVoucher"), 4u);
}

} // namespace
