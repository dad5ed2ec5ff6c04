/*
 * Checks the save-as name functions on a scratch folder. Names that clash get the (副) mark,
 * numbered once that is taken too. Voucher and attachment names follow the invoice's stem. Names
 * from the server lose path parts and characters a file name cannot hold, and a missing original
 * name falls back to the server time.
 */
#include "manage/viewer/SaveAsNames.h"

#include "support/Sandbox.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(SaveAsNamesTest, ClashesGetTheCopyMarkAndCompanionsFollowTheStem)
{
    const QString folder = qvtest::MakeTempFolder();
    qvtest::WriteFile(folder + "/a.jpg", "x");
    qvtest::WriteFile(folder + QStringLiteral("/a(副).jpg"), "x");
    // a.jpg and a(副).jpg are both taken, so the name goes to a(副2).jpg. The extension comes from
    // the original name, not from p/q.png.
    const QString invoice = InvoiceSavePath(folder, QStringLiteral("a.jpg"), QStringLiteral("p/q.png"));
    EXPECT_EQ(invoice, folder + QStringLiteral("/a(副2).jpg"));
    EXPECT_EQ(VoucherSavePath(invoice, QStringLiteral("v/y.pdf")),
              folder + QStringLiteral("/a(副2)_凭证.pdf"));
    // An attachment without a name is numbered from its index: 0 gives 0001, with x.jpg's
    // extension. A named one keeps its own name and extension, not x.bin.
    EXPECT_EQ(AnnexSavePath(invoice, 0, {}, QStringLiteral("x.jpg")),
              folder + QStringLiteral("/a(副2)_附件_0001.jpg"));
    EXPECT_EQ(AnnexSavePath(invoice, 1, QStringLiteral("合同.pdf"), QStringLiteral("x.bin")),
              folder + QStringLiteral("/a(副2)_附件_合同.pdf"));
    qvtest::WriteFile(folder + QStringLiteral("/a(副2)_附件_合同.pdf"), "x");
    // A clash on an attachment name puts (副) before its extension.
    EXPECT_EQ(AnnexSavePath(invoice, 1, QStringLiteral("合同.pdf"), QStringLiteral("x.bin")),
              folder + QStringLiteral("/a(副2)_附件_合同(副).pdf"));
}

TEST(SaveAsNamesTest, ServerNamesCannotLeaveTheFolder)
{
    const QString folder = qvtest::MakeTempFolder();
    // Both kinds of slash drop everything up to the last one, and characters such as ?, < and >
    // are removed. For example, "a.j/p?g" keeps "p?g" and then becomes "pg".
    const struct {
        QString orig, img, expected;
    } cases[] = {
        {QStringLiteral("../../evil.sh"), {}, QStringLiteral("evil.sh")},
        {QStringLiteral("..\\..\\x.jpg"), {}, QStringLiteral("x.jpg")},
        {QStringLiteral("a.j/p?g"), {}, QStringLiteral("pg")},
        {QStringLiteral("scan.t<i>f"), {}, QStringLiteral("scan.tif")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orig.toStdString());
        const QString path = InvoiceSavePath(folder, c.orig, c.img);
        EXPECT_EQ(path, folder + u'/' + c.expected);
        EXPECT_TRUE(LiesInFolder(path, folder));
    }
    // An extension that is too long, or none at all, becomes bin.
    EXPECT_EQ(SafeExtension(QStringLiteral("a.verylongextension")), QStringLiteral("bin"));
    EXPECT_EQ(SafeExtension(QStringLiteral("noext")), QStringLiteral("bin"));
    EXPECT_FALSE(LiesInFolder(folder + "/../x.jpg", folder));
    // 300 of these characters take 900 bytes in UTF-8. The file name is cut to at most 255 bytes.
    EXPECT_LE(InvoiceSavePath(folder, QString(300, u'名') + ".jpg", {}).section(u'/', -1).toUtf8().size(),
              255);
}

TEST(SaveAsNamesTest, WithoutAnOriginalNameTheServerTimeNamesTheFile)
{
    const QString folder = qvtest::MakeTempFolder();
    // With no original name, the name comes from the server time and the extension from the image
    // path.
    const QString name = InvoiceSavePath(folder, {}, QStringLiteral("dir/p.png")).section(u'/', -1);
    EXPECT_TRUE(name.endsWith(QStringLiteral(".png")));
    EXPECT_GE(name.size(), 18);
}

} // namespace
