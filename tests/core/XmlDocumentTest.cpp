/*
 * Tests CXmlDocument, a text-backed XML document walked with a cursor. FindElem steps through
 * siblings at the current level, IntoElem and OutOfElem move down and up, and the ChildElem calls
 * act on the level below the current element. Bad markup never stops indexing: SetDoc returns
 * false and GetResult lists each problem as small XML elements with offsets, yet the elements seen
 * stay navigable. Edits rewrite the text and must keep the index in step. Tests check this by
 * comparing a walk of the edited document with a walk of a fresh parse of its text.
 */
#include "core/xml/CXmlDocument.h"

#include <gtest/gtest.h>

namespace {

// The element tree as navigation sees it: names, attribute "v" and nesting.
QString Dump(CXmlDocument& doc)
{
    // Dump recurses once per level, and relies on OutOfElem putting FindElem back on the element
    // it left, so the loop continues with the next sibling; a childless element prints "[]".
    QString out;
    while (doc.FindElem()) {
        out += doc.GetTagName() + u'(' + doc.GetAttrib(QStringLiteral("v")) + u')';
        doc.IntoElem();
        out += u'[' + Dump(doc) + u']';
        doc.OutOfElem();
    }
    return out;
}

QString DumpText(const QString& text)
{
    CXmlDocument doc(text);
    return Dump(doc);
}

} // namespace

TEST(XmlDocument, BuildsSettingsFilesWithOneElementPerLine)
{
    CXmlDocument doc(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // Each added element lands on its own line with CRLF. An empty element is self-closed, and its
    // parent gets a separate end tag once it has a child.
    ASSERT_TRUE(doc.AddElem(QStringLiteral("BasicInfo")));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.AddElem(QStringLiteral("ConfigVersion")));
    ASSERT_TRUE(doc.SetAttrib(QStringLiteral("Version"), QStringLiteral("V1")));
    EXPECT_EQ(doc.GetDoc(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BasicInfo>\r\n"
                                           "<ConfigVersion Version=\"V1\"/>\r\n</BasicInfo>\r\n"));
    EXPECT_TRUE(doc.IsWellFormed());
}

TEST(XmlDocument, ReportsMalformedMarkupAndStillIndexesIt)
{
    struct Case {
        const char* text;
        const char* result;
        const char* tree;
    };
    // The offset is where the bad start tag begins and offset2 is where the scan gave up: the
    // enclosing end tag, or the end of the text. An unclosed element keeps the elements that
    // follow it as its own siblings, e.g. c becomes b's sibling under a. Several unended tags are
    // listed innermost first. A lone end tag is ignored, and a truncated start tag yields no
    // element.
    const Case cases[] = {
        {"<a><b></a>", "<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"7\"/>", "a()[b()[]]"},
        {"<a></b></a>", "<lone_end_tag tagname=\"b\" offset=\"3\"/>", "a()[]"},
        {"<a/><b/>", "<root_has_sibling/>", "a()[]b()[]"},
        {"<a><b><c/></a>", "<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"11\"/>",
         "a()[b()[]c()[]]"},
        {"<a><1/></a>", "<first_tag_syntax offset=\"3\"/>", "a()[]"},
        {"<a v=\"1\">", "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"9\"/>", "a(1)[]"},
        {"<a", "<unterminated_tag_syntax type=\"start_tag\" offset=\"0\"/><no_root_element/>", ""},
        {"<a v=\"1", "<unterminated_tag_syntax type=\"start_tag\" offset=\"0\"/><no_root_element/>", ""},
        {"<r><a v='1>",
         "<unterminated_tag_syntax type=\"start_tag\" offset=\"3\"/>"
         "<unended_start_tag tagname=\"r\" offset=\"0\" offset2=\"11\"/>",
         "r()[]"},
        {"<a><b><c></a>",
         "<unended_start_tag tagname=\"c\" offset=\"6\" offset2=\"10\"/>"
         "<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"10\"/>",
         "a()[b()[]c()[]]"},
        {"<a><x/><b><y/><c>",
         "<unended_start_tag tagname=\"c\" offset=\"14\" offset2=\"17\"/>"
         "<unended_start_tag tagname=\"b\" offset=\"7\" offset2=\"17\"/>"
         "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"17\"/><root_has_sibling/>",
         "a()[]x()[]b()[]y()[]c()[]"},
        {"hello", "<no_root_element/>", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        CXmlDocument doc;
        // Every case fails, even the empty text, whose result is empty.
        EXPECT_FALSE(doc.SetDoc(QString::fromUtf8(c.text))) << c.text;
        EXPECT_EQ(doc.GetResult(), QString::fromUtf8(c.result)) << c.text;
        EXPECT_EQ(Dump(doc), QString::fromUtf8(c.tree)) << c.text;
    }
}

TEST(XmlDocument, AHundredThousandUnclosedStartTagsAllBecomeSiblings)
{
    constexpr int kTags = 100000;
    QString text;
    for (int i = 0; i < kTags; ++i)
        text += QStringLiteral("<e>");
    CXmlDocument doc;
    EXPECT_FALSE(doc.SetDoc(text));
    // The innermost tag is reported first: it starts at 3 × 99999 and reaches the end of the text
    // at 300000.
    EXPECT_TRUE(doc.GetResult().startsWith(
        QStringLiteral("<unended_start_tag tagname=\"e\" offset=\"%1\" offset2=\"%2\"/>")
            .arg(3 * (kTags - 1))
            .arg(3 * kTags)));
    int count = 0;
    while (doc.FindElem()) {
        // None of the unclosed tags ends up with a child; all of them sit at the top level.
        EXPECT_FALSE(doc.IntoElem() && doc.FindElem()) << count;
        doc.OutOfElem();
        ++count;
    }
    EXPECT_EQ(count, kTags);
}

TEST(XmlDocument, EmptyTagsQuotedValuesAndOverlongNames)
{
    EXPECT_TRUE(CXmlDocument(QStringLiteral("<a v=\"x\"/>")).IsWellFormed());
    EXPECT_TRUE(CXmlDocument(QStringLiteral("<a/>")).IsWellFormed());
    EXPECT_FALSE(CXmlDocument(QStringLiteral("<a v=x/>")).IsWellFormed()); // the "/" belongs to the value

    // A quoted value may contain ">" without ending the tag.
    CXmlDocument quoted(QStringLiteral("<r><a v=\"1>2\"/></r>"));
    EXPECT_TRUE(quoted.IsWellFormed());
    EXPECT_EQ(Dump(quoted), QStringLiteral("r()[a(1>2)[]]"));

    const QString longName(1100, u'n');
    CXmlDocument doc(QStringLiteral("<r><") + longName + QStringLiteral("/><b/></r>"));
    EXPECT_FALSE(doc.IsWellFormed());
    // The 1100-character name is rejected at its offset. The element is skipped, while its sibling
    // b is still indexed, and AddElem refuses the same name.
    EXPECT_TRUE(doc.GetResult().startsWith(QStringLiteral("<tag_too_long offset=\"3\"/>")));
    EXPECT_EQ(Dump(doc), QStringLiteral("r()[b()[]]"));
    EXPECT_FALSE(doc.AddElem(longName));
}

TEST(XmlDocument, AttributesAreEscapedAndReadBack)
{
    const QString value = QStringLiteral("say \"hi\" <b> & 'x' 中文");
    CXmlDocument doc(QStringLiteral("<a/>"));
    ASSERT_TRUE(doc.FindElem(QStringLiteral("a")));
    ASSERT_TRUE(doc.SetAttrib(QStringLiteral("t"), value));
    // Quote, angle brackets, ampersand and apostrophe are escaped, and non-ASCII is written as is.
    EXPECT_EQ(doc.GetDoc(),
              QStringLiteral("<a t=\"say &quot;hi&quot; &lt;b&gt; &amp; &apos;x&apos; 中文\"/>"));
    EXPECT_EQ(doc.GetAttrib(QStringLiteral("t")), value);
    ASSERT_TRUE(doc.SetAttrib(QStringLiteral("t"), 42));
    // The integer overload replaces the value with its decimal text.
    EXPECT_EQ(doc.GetDoc(), QStringLiteral("<a t=\"42\"/>"));

    CXmlDocument reread(
        QStringLiteral("<a x='1' t=\"&Agrave;&agrave;&#x1F600;&#65;&prime;&bogus;&amp\" f/>"));
    ASSERT_TRUE(reread.FindElem());
    // Named, hex and decimal references are decoded. An unknown name or a reference without ";"
    // stays literal text.
    EXPECT_EQ(reread.GetAttrib(QStringLiteral("t")), QStringLiteral("ÀÀ😀A″&bogus;&amp"));
    EXPECT_EQ(reread.GetAttrib(QStringLiteral("x")), QStringLiteral("1"));
    // An attribute with no value reads back as its own name, and a missing one as a null QString.
    EXPECT_EQ(reread.GetAttrib(QStringLiteral("f")), QStringLiteral("f"));
    EXPECT_EQ(reread.GetAttrib(QStringLiteral("missing")), QString());

    // A reference to a surrogate is no character: it stays text, like one to 0.
    CXmlDocument surrogates(QStringLiteral("<a t=\"&#xD800;&#56320;&#0;&#xDBFF;x\"/>"));
    ASSERT_TRUE(surrogates.FindElem());
    EXPECT_EQ(surrogates.GetAttrib(QStringLiteral("t")), QStringLiteral("&#xD800;&#56320;&#0;&#xDBFF;x"));
}

TEST(XmlDocument, EditsKeepTheIndexInStepWithTheText)
{
    CXmlDocument doc(QStringLiteral("<r>\r\n<p/>\r\n<q v=\"1\"><s/></q>\r\n</r>\r\n"));
    ASSERT_TRUE(doc.FindElem(QStringLiteral("r")));
    ASSERT_TRUE(doc.FindChildElem(QStringLiteral("p")));
    ASSERT_TRUE(doc.IntoElem());
    // p was self-closed; its first child turns it into a start and end tag pair, each on its own
    // line.
    ASSERT_TRUE(doc.AddChildElem(QStringLiteral("c")));
    ASSERT_TRUE(doc.AddChildElem(QStringLiteral("d"), QStringLiteral("x<y")));
    ASSERT_TRUE(doc.SetAttrib(QStringLiteral("v"), QStringLiteral("long value")));
    EXPECT_EQ(doc.GetDoc(), QStringLiteral("<r>\r\n<p v=\"long value\">\r\n<c/>\r\n<d>x&lt;y</d>\r\n</p>\r\n"
                                           "<q v=\"1\"><s/></q>\r\n</r>\r\n"));
    ASSERT_TRUE(doc.FindElem(QStringLiteral("q")));
    EXPECT_EQ(doc.GetAttrib(QStringLiteral("v")), QStringLiteral("1"));
    // AddBefore puts e ahead of q at the current level, as the later text shows.
    ASSERT_TRUE(doc.AddElem(QStringLiteral("e"), QString(), CXmlDocument::AddBefore));
    doc.ResetPos();
    EXPECT_EQ(Dump(doc), DumpText(doc.GetDoc()));

    // Removing the only child takes its line with it.
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElem());
    ASSERT_TRUE(doc.FindChildElem(QStringLiteral("q")));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindChildElem(QStringLiteral("s")));
    ASSERT_TRUE(doc.RemoveChildElem());
    // After the removal no child is current, and s was the only one, so nothing further is found.
    EXPECT_FALSE(doc.FindChildElem());
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElem());
    ASSERT_TRUE(doc.FindChildElem(QStringLiteral("p")));
    ASSERT_TRUE(doc.IntoElem());
    // After each removal FindChildElem finds the next remaining child, so the loop empties p.
    while (doc.FindChildElem())
        ASSERT_TRUE(doc.RemoveChildElem());
    EXPECT_EQ(doc.GetDoc(),
              QStringLiteral("<r>\r\n<p v=\"long value\">\r\n</p>\r\n<e/>\r\n<q v=\"1\"></q>\r\n</r>\r\n"));
    doc.ResetPos();
    EXPECT_EQ(Dump(doc), DumpText(doc.GetDoc()));
}

TEST(XmlDocument, FindChildElemOnAFreshDocumentStartsAtTheRoot)
{
    CXmlDocument doc(QStringLiteral("<anything><x v=\"1\"/><y v=\"2\"/><x v=\"3\"/></anything>"));
    // With no position yet, the root is the current element whatever its name. Repeated calls step
    // through the children named x and skip y.
    ASSERT_TRUE(doc.FindChildElem(QStringLiteral("x")));
    EXPECT_EQ(doc.GetChildAttrib(QStringLiteral("v")), QStringLiteral("1"));
    ASSERT_TRUE(doc.FindChildElem(QStringLiteral("x")));
    EXPECT_EQ(doc.GetChildAttrib(QStringLiteral("v")), QStringLiteral("3"));
    EXPECT_FALSE(doc.FindChildElem(QStringLiteral("x")));
}

TEST(XmlDocument, IndexesLargeDocumentsAcrossSegments)
{
    // 70000 children, each carrying its index as "v".
    QString text = QStringLiteral("<r>");
    for (int i = 0; i < 70000; ++i)
        text += QStringLiteral("<e v=\"%1\"/>").arg(i);
    text += QStringLiteral("</r>");
    CXmlDocument doc(text);
    ASSERT_TRUE(doc.IsWellFormed());
    int count = 0;
    while (doc.FindChildElem(QStringLiteral("e")))
        ++count;
    EXPECT_EQ(count, 70000);
    // IntoElem still succeeds after the loop's failing FindChildElem. AddElem then places f among
    // r's children, where FindChildElem finds it after ResetPos.
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.AddElem(QStringLiteral("f")));
    ASSERT_TRUE(doc.SetAttrib(QStringLiteral("v"), QStringLiteral("last")));
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElem());
    ASSERT_TRUE(doc.FindChildElem(QStringLiteral("f")));
    EXPECT_EQ(doc.GetChildAttrib(QStringLiteral("v")), QStringLiteral("last"));
}
