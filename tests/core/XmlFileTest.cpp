/*
 * Checks how CXmlDocument reads and writes XML files: how it picks the text encoding from a
 * byte-order mark, a declaration or a guess, and whether saving gives back the same bytes. Each
 * Load and Save leaves a report of small tags in GetResult, and the tests match parts of that
 * report. Every test writes its input bytes with the sandbox helpers, loads them, and then
 * compares the parsed text, the report and the saved file.
 */
#include "core/xml/CXmlDocument.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

QString Path(const char* name)
{
    // The static is set up once per process, so every test shares one folder and each file name
    // must differ across tests.
    static const QString folder = qvtest::MakeTempFolder(QStringLiteral("xml"));
    return folder + u'/' + QString::fromLatin1(name);
}

QByteArray Utf16LE(const QString& text)
{
    // Copies the QString's 16-bit code units as raw bytes in host order, two bytes for each QChar.
    return QByteArray(reinterpret_cast<const char*>(text.constData()), text.size() * 2);
}

} // namespace

TEST(XmlFile, GbkDeclaredFileLoadsAndSavesByteIdentical)
{
    // "<a n="发票"/>" in GBK: 发 = B7 A2, 票 = C6 B1.
    const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<a n=\"\xB7\xA2\xC6\xB1\"/>\r\n";
    ASSERT_TRUE(qvtest::WriteFile(Path("gbk.xml"), bytes));
    CXmlDocument doc;
    ASSERT_TRUE(doc.Load(Path("gbk.xml")));
    ASSERT_TRUE(doc.FindElem(QStringLiteral("a")));
    EXPECT_EQ(doc.GetAttrib(QStringLiteral("n")), QStringLiteral("发票"));
    // The length is the raw file size: 36 bytes of declaration, 2 of CRLF, 13 for the element with
    // its two 2-byte GBK characters, and a final CRLF, which makes 53.
    EXPECT_TRUE(doc.GetResult().contains(QStringLiteral("<read encoding=\"GBK\" length=\"53\"/>")))
        << doc.GetResult().toStdString();
    ASSERT_TRUE(doc.Save(Path("gbk-out.xml")));
    EXPECT_EQ(qvtest::ReadFile(Path("gbk-out.xml")), bytes);
    // In memory the same text is 51 UTF-16 units, because each 2-byte GBK pair becomes one unit
    // (53 − 2). Save converts it back to the declared GBK and writes the 53 original bytes.
    EXPECT_EQ(doc.GetResult(), QStringLiteral("<converted_from encoding=\"UTF-16\" length=\"51\"/>"
                                              "<write encoding=\"GBK\" length=\"53\"/>"))
        << doc.GetResult().toStdString();

    // A character GBK cannot hold is written as "?" and reported.
    ASSERT_TRUE(doc.SetAttrib(QStringLiteral("n"), QStringLiteral("😀")));
    ASSERT_TRUE(doc.Save(Path("gbk-loss.xml")));
    // The emoji has no GBK form, so the save still succeeds but reports the loss.
    EXPECT_TRUE(doc.GetResult().contains(QStringLiteral("<conversion_loss/>")));
    EXPECT_TRUE(qvtest::ReadFile(Path("gbk-loss.xml")).contains("n=\"?\""));
}

TEST(XmlFile, ByteOrderMarksAreReadAndWrittenBack)
{
    const QString text = QStringLiteral("<a n=\"中\"/>");
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* firstResult;
    };
    QByteArray be = Utf16LE(text);
    // Swapping each byte pair turns the little-endian bytes into UTF-16BE.
    for (qsizetype i = 0; i + 1 < be.size(); i += 2)
        std::swap(be[i], be[i + 1]);
    // For the UTF-16LE file the length is 10: the 20 bytes after the mark are counted as 10 code
    // units.
    const Case cases[] = {
        {"utf8bom.xml", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), "<bom/><read encoding=\"UTF-8\""},
        {"utf16le.xml", QByteArray("\xFF\xFE") + Utf16LE(text),
         "<bom/><read encoding=\"UTF-16LE\" length=\"10\"/>"},
        {"utf16be.xml", QByteArray("\xFE\xFF") + be, "<bom/><read encoding=\"UTF-16BE\""},
        {"plain.xml", text.toUtf8(), "<read encoding=\"UTF-8\""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(qvtest::WriteFile(Path(c.name), c.bytes));
        CXmlDocument doc;
        ASSERT_TRUE(doc.Load(Path(c.name))) << c.name;
        EXPECT_TRUE(doc.GetResult().startsWith(QString::fromLatin1(c.firstResult))) << c.name;
        ASSERT_TRUE(doc.FindElem()) << c.name;
        EXPECT_EQ(doc.GetAttrib(QStringLiteral("n")), QStringLiteral("中")) << c.name;
        const QString out = Path(c.name) + QStringLiteral(".out");
        ASSERT_TRUE(doc.Save(out));
        // Save writes the mark again, so each file comes back byte for byte.
        EXPECT_EQ(qvtest::ReadFile(out), c.bytes) << c.name;
    }
}

TEST(XmlFile, NulsAreDroppedAndUnmarkedTextIsGuessed)
{
    ASSERT_TRUE(
        qvtest::WriteFile(Path("nul16.xml"), QByteArray("\xFF\xFE") + Utf16LE(QStringLiteral("<a>x")) +
                                                 QByteArray(2, '\0') + Utf16LE(QStringLiteral("y</a>"))));
    CXmlDocument doc;
    ASSERT_TRUE(doc.Load(Path("nul16.xml")));
    // The two zero bytes are one UTF-16 NUL unit. It is dropped, and x and y join.
    EXPECT_EQ(doc.GetDoc(), QStringLiteral("<a>xy</a>"));
    EXPECT_TRUE(doc.GetResult().contains(QStringLiteral("<nulls_removed count=\"1\"/>")));

    // No mark, no declaration, no leading "<": valid UTF-8 is detected, anything else is GBK.
    ASSERT_TRUE(qvtest::WriteFile(Path("guess8.xml"), QStringLiteral(" <a n=\"中\"/>").toUtf8()));
    ASSERT_TRUE(doc.Load(Path("guess8.xml")));
    // 13 is the UTF-8 byte count: 10 ASCII bytes plus 3 for the one CJK character.
    EXPECT_TRUE(doc.GetResult().startsWith(
        QStringLiteral("<read encoding=\"UTF-8\" length=\"13\"/><utf8_detection/>")))
        << doc.GetResult().toStdString();
    EXPECT_EQ(doc.GetDoc(), QStringLiteral(" <a n=\"中\"/>"));
    // Byte 0x81 cannot start a UTF-8 sequence, so detection fails and GBK is used. The length is
    // the 12 raw bytes.
    ASSERT_TRUE(qvtest::WriteFile(Path("guessgbk.xml"), QByteArray(" <a n=\"\x81\x40\"/>")));
    ASSERT_TRUE(doc.Load(Path("guessgbk.xml")));
    EXPECT_TRUE(
        doc.GetResult().startsWith(QStringLiteral("<read encoding=\"\" length=\"12\"/><utf8_detection/>")));
    EXPECT_EQ(doc.GetDoc(), QStringLiteral(" <a n=\"丂\"/>"));

    ASSERT_TRUE(qvtest::WriteFile(Path("empty.xml"), QByteArray()));
    // An empty file still loads, with a zero length reported.
    ASSERT_TRUE(doc.Load(Path("empty.xml")));
    EXPECT_TRUE(doc.GetDoc().isEmpty());
    EXPECT_TRUE(doc.GetResult().contains(QStringLiteral("length=\"0\"")));
}

TEST(XmlFile, MissingFileGivesFalseAndFileError)
{
    // The document starts with text, and a failed Load must clear it.
    CXmlDocument doc(QStringLiteral("<old/>"));
    EXPECT_FALSE(doc.Load(Path("missing.xml")));
    EXPECT_TRUE(doc.GetDoc().isEmpty());
    EXPECT_FALSE(doc.FindElem());
    // The message and n="2" are the system's error for a missing file.
    EXPECT_TRUE(
        doc.GetResult().startsWith(QStringLiteral("<file_error msg=\"No such file or directory\" n=\"2\"/>")))
        << doc.GetResult().toStdString();
    // Saving into a folder that does not exist fails and is reported as a file error.
    EXPECT_FALSE(doc.Save(Path("no-such-folder/x.xml")));
    EXPECT_TRUE(doc.GetResult().startsWith(QStringLiteral("<file_error")));
}

TEST(XmlFile, DeclaredEncodingComesFromTheDeclarationOrAnHtmlMeta)
{
    EXPECT_EQ(
        CXmlDocument::GetDeclaredEncoding(QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?><a/>")),
        QStringLiteral("GBK"));
    // The declaration counts only at the very start, so a leading space means no encoding is
    // found.
    EXPECT_EQ(
        CXmlDocument::GetDeclaredEncoding(QStringLiteral(" <?xml version=\"1.0\" encoding=\"GBK\"?><a/>")),
        QString());
    EXPECT_EQ(CXmlDocument::GetDeclaredEncoding(QStringLiteral(
                  "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\">")),
              QStringLiteral("big5"));
    // The same meta after a body tag, without the html and head tags, gives no encoding.
    EXPECT_EQ(CXmlDocument::GetDeclaredEncoding(QStringLiteral("<body><meta http-equiv=\"Content-Type\" "
                                                               "content=\"text/html; charset=big5\">")),
              QString());
}
