/*
 * Tests SplitPdfPages, which merges a partner file (a picture or a PDF) with a newly captured
 * picture into one PDF. Each call passes two paths, the new page's number and the page count. Page
 * writes a JPEG whose width in inches tags its source, and PdfOf turns such pages into a PDF.
 * PageWidths reads the widths back from the MediaBox entries, so page order is checked as a list
 * of widths. The tests also check record.pdfHasText, which is true only when every page is in. On
 * success the inputs are deleted, unless the caller asks for them in a consumed list; on failure
 * every input is kept.
 */
#include "manage/export/pdf/SplitPdfPages.h"
#include "platform/pdf/PdfEngine.h"
#include "platform/pdf/PdfWriter.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace qvtest;

// A 300 dpi picture whose page is width x 72 points wide and 72 points high, so pages tell
// their source by their width.
QString Page(const QString& folder, const QString& name, int widthInches)
{
    // 300 pixels per inch: width 2 gives a 600x300 picture.
    QImage image(300 * widthInches, 300, QImage::Format_RGB32);
    image.fill(Qt::gray);
    // 11811 dots per metre is 300 dpi (300 / 0.0254), so 600 pixels print as 2 inches, or 144
    // points.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    const QString path = folder + u'/' + name;
    EXPECT_TRUE(image.save(path, "JPEG"));
    return path;
}

// The widths of the PDF's pages in inches, in page order.
QList<int> PageWidths(const QString& pdf)
{
    QList<int> widths;
    // Captures the first MediaBox number (the width in points) of boxes that start at 0 0;
    // dividing by 72 and rounding gives inches, e.g. 144 gives 2.
    auto it = QRegularExpression(QStringLiteral(R"(/MediaBox \[ ?0 0 ([\d.]+) )"))
                  .globalMatch(QString::fromLatin1(ReadFile(pdf)));
    while (it.hasNext())
        widths.append(qRound(it.next().captured(1).toDouble() / 72));
    return widths;
}

QString PdfOf(const QString& folder, const QString& name, const QList<int>& widths)
{
    PdfWriter writer;
    for (int i = 0; i < widths.size(); ++i)
        EXPECT_TRUE(writer.AddImagePage(Page(folder, QStringLiteral("src%1.jpg").arg(i), widths[i])));
    const QString path = folder + u'/' + name;
    EXPECT_TRUE(writer.SaveToFile(path));
    // The source JPEGs are removed so only the PDF stays, which the empty-folder check below
    // relies on.
    for (int i = 0; i < widths.size(); ++i)
        QFile::remove(folder + QStringLiteral("/src%1.jpg").arg(i));
    return path;
}

class SplitPdfPagesTest : public ::testing::Test {
protected:
    QString folder = MakeTempFolder();
    PdfEngine engine;
    InvoiceRecord record;
};

TEST_F(SplitPdfPagesTest, TwoPicturesBecomeOnePdfNamedAfterTheNewPage)
{
    const QString a = Page(folder, QStringLiteral("A.jpg"), 1);
    const QString b = Page(folder, QStringLiteral("B.JPG"), 2);
    // The result is named after the new page B.JPG with a .pdf ending, holds both pictures in
    // order, and replaces both inputs.
    const QString merged = SplitPdfPages(record, engine, {a, b, QStringLiteral("-1"), QStringLiteral("2")});
    EXPECT_EQ(merged, folder + QStringLiteral("/B.pdf"));
    EXPECT_EQ(PageWidths(merged), QList<int>({1, 2}));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(record.pdfHasText);
}

TEST_F(SplitPdfPagesTest, ANewPageGoesInAtItsNumber)
{
    const struct {
        QList<int> partner;
        const char* number;
        const char* count;
        QList<int> widths;
        bool full;
    } cases[] = {
        {{1, 2}, "3", "3", {1, 2, 3}, true},
        {{1, 2}, "1", "3", {3, 1, 2}, true},
        {{1}, "1", "3", {3, 1}, false}, // two of three pages in
        {{1, 2}, "9", "0", {1, 2, 3}, true},
    };
    // Each case gets a fresh record so pdfHasText can't carry over, and the merged file is removed
    // so the folder ends empty.
    for (const auto& c : cases) {
        InvoiceRecord fresh;
        const QString pdf = PdfOf(folder, QStringLiteral("P.pdf"), c.partner);
        const QString page = Page(folder, QStringLiteral("C.jpg"), 3);
        const QString merged = SplitPdfPages(fresh, engine, {pdf, page, c.number, c.count});
        EXPECT_EQ(PageWidths(merged), c.widths) << c.number;
        EXPECT_EQ(fresh.pdfHasText, c.full) << c.number;
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_FALSE(QFile::exists(page));
        QFile::remove(merged);
    }
    // Nothing but the merged PDFs ever lay in the folder.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(SplitPdfPagesTest, APageCapturedTwiceCountsOnceAndTheInputsCanWaitForTheCaller)
{
    // Page 1 came twice: three pages placed, but only two of the three numbers.
    const QString pdf = PdfOf(folder, QStringLiteral("P.pdf"), {1, 1});
    const QString page = Page(folder, QStringLiteral("C.jpg"), 2);
    // Entries are separated by &: page 1 appears twice, so only two of three numbers are in even
    // after three pages are placed.
    record.mergePage = QStringLiteral("1/3&1/3&2/3");
    QStringList consumed;
    // With a consumed list the inputs are listed for the caller rather than deleted; the new page,
    // number 2, goes in second, giving widths 1, 2, 1.
    const QString merged = SplitPdfPages(record, engine, {pdf, page, "2", "3"}, &consumed);
    EXPECT_EQ(PageWidths(merged), QList<int>({1, 2, 1}));
    EXPECT_FALSE(record.pdfHasText);
    EXPECT_EQ(consumed, QStringList({pdf, page}));
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(QFile::exists(page));

    // Adding 3/3 completes the set of numbers, so the next merge marks the record full.
    record.mergePage = QStringLiteral("1/3&1/3&2/3&3/3");
    EXPECT_FALSE(SplitPdfPages(record, engine, {merged, Page(folder, "D.jpg", 3), "3", "3"}).isEmpty());
    EXPECT_TRUE(record.pdfHasText);
    EXPECT_EQ(DistinctMergedPages("?&1/2&01/2&?"), 3);
}

TEST_F(SplitPdfPagesTest, AFailureKeepsEveryInput)
{
    const QString pdf = PdfOf(folder, QStringLiteral("P.pdf"), {1});
    const QString broken = folder + QStringLiteral("/C.jpg");
    ASSERT_TRUE(WriteFile(broken, "not a picture"));
    // An unreadable picture makes the merge return an empty path, leaving both inputs, writing no
    // PDF and leaving the flag unset.
    EXPECT_EQ(SplitPdfPages(record, engine, {pdf, broken, QStringLiteral("2"), QStringLiteral("2")}),
              QString());
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(QFile::exists(broken));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/C.pdf")));
    EXPECT_FALSE(record.pdfHasText);
    // An empty argument list also gives an empty path.
    EXPECT_EQ(SplitPdfPages(record, engine, {}), QString());
}

} // namespace
