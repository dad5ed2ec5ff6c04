/*
 * Checks that ConvertImageToPdf turns a picture file into a one-picture PDF, and that it deletes
 * the source on success. Picture writes a white test image of a chosen pixel size and resolution
 * into a temp folder, and the converter runs on that file. Read then pulls the page box and the
 * embedded image size back out of the PDF text with regular expressions. The tests therefore
 * compare numbers, not bytes, except where a JPEG must appear verbatim.
 */
#include "manage/export/pdf/ConvertImageToPdf.h"
#include "core/image/CRawImage.h"
#include "core/image/TiffCodec.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace qvtest;

// A picture of the given size and resolution written in the given format.
QString Picture(int width, int height, int dpi, const char* format = "JPEG", const QString& name = "p.jpg")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // QImage stores resolution per meter, so 300 dpi becomes qRound(300 / 0.0254) = 11811 dots per
    // meter, set the same on both axes.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    const QString path = MakeTempFolder() + u'/' + name;
    EXPECT_TRUE(image.save(path, format));
    return path;
}

// Page size in PDF points and pixel size of the embedded image; a field stays zero when its
// pattern is not found.
struct PdfFacts {
    double width = 0, height = 0;
    int imageWidth = 0, imageHeight = 0;
};

PdfFacts Read(const QByteArray& pdf)
{
    PdfFacts facts;
    // match returns only the first hit of each pattern, so a PDF with several pages or images
    // reports the first one. Latin-1 decoding maps each byte to one character, so binary stream
    // data cannot stop the text search.
    const auto box = QRegularExpression(QStringLiteral(R"(/MediaBox \[ ?0 0 ([\d.]+) ([\d.]+) ?\])"))
                         .match(QString::fromLatin1(pdf));
    facts.width = box.captured(1).toDouble();
    facts.height = box.captured(2).toDouble();
    facts.imageWidth = QRegularExpression(QStringLiteral(R"(/Width (\d+))"))
                           .match(QString::fromLatin1(pdf))
                           .captured(1)
                           .toInt();
    facts.imageHeight = QRegularExpression(QStringLiteral(R"(/Height (\d+))"))
                            .match(QString::fromLatin1(pdf))
                            .captured(1)
                            .toInt();
    return facts;
}

TEST(ConvertImageToPdf, PageFollowsTheResolutionOrTheForm)
{
    // Each case gives the form type, picture size and dpi, then the expected page in points and
    // the embedded image size. Type 1 at 300 dpi follows the resolution: 2400 / 300 × 72 = 576 and
    // 1680 / 300 × 72 = 403.2. The 96 dpi portrait case instead expects a fixed 680.31 × 396.85
    // page, with the picture lying as 1400 × 1000. Type 25 expects 124.72 × 360 and 300 × 800 from
    // either orientation, and type 101 gives 960 / 96 × 72 = 720.
    const struct {
        int type, width, height, dpi;
        double pageWidth, pageHeight;
        int imageWidth, imageHeight;
    } cases[] = {
        {1, 2400, 1680, 300, 576, 403.2, 2400, 1680}, {1, 1000, 1400, 96, 680.31, 396.85, 1400, 1000},
        {25, 800, 300, 96, 124.72, 360, 300, 800},    {25, 300, 800, 96, 124.72, 360, 300, 800},
        {101, 960, 480, 96, 720, 360, 960, 480},
    };
    for (const auto& c : cases) {
        const QString source = Picture(c.width, c.height, c.dpi);
        const QString target = source + QStringLiteral(".pdf");
        ASSERT_TRUE(ConvertImageToPdf(c.type, false, source, target)) << c.type << " " << c.width;
        // A successful conversion removes the source picture.
        EXPECT_FALSE(QFile::exists(source));
        const PdfFacts facts = Read(ReadFile(target));
        EXPECT_NEAR(facts.width, c.pageWidth, 0.01) << c.type << " " << c.width;
        EXPECT_NEAR(facts.height, c.pageHeight, 0.01) << c.type << " " << c.width;
        EXPECT_EQ(facts.imageWidth, c.imageWidth) << c.type << " " << c.width;
        EXPECT_EQ(facts.imageHeight, c.imageHeight) << c.type << " " << c.width;
    }
}

TEST(ConvertImageToPdf, JpegGoesInUnchangedAndOtherPicturesAreEncoded)
{
    const QString jpeg = Picture(600, 400, 300);
    const QByteArray bytes = ReadFile(jpeg);
    ASSERT_TRUE(ConvertImageToPdf(1, false, jpeg, jpeg + QStringLiteral(".pdf")));
    // The JPEG's file bytes must appear unchanged inside the PDF, which means it was embedded
    // without re-encoding.
    EXPECT_TRUE(ReadFile(jpeg + QStringLiteral(".pdf")).contains(bytes));

    // TIFF bytes under the .jpg name, as some scanner drivers write them.
    CRawImage tiff;
    tiff.Load(Picture(600, 400, 300, "PNG", "t.png"));
    const QString tiffAsJpeg = MakeTempFolder() + QStringLiteral("/t.jpg");
    ASSERT_TRUE(WriteFile(tiffAsJpeg, EncodeTiff(tiff, TiffCompression::Lzw)));
    // A PNG and the TIFF named .jpg are both decoded and re-encoded, and the embedded image keeps
    // the 600-pixel width.
    for (const QString& other : {Picture(600, 400, 300, "PNG"), tiffAsJpeg}) {
        const char* format = other == tiffAsJpeg ? "TIFF" : "PNG";
        ASSERT_TRUE(ConvertImageToPdf(1, false, other, other + QStringLiteral(".pdf"))) << format;
        EXPECT_EQ(Read(ReadFile(other + QStringLiteral(".pdf"))).imageWidth, 600) << format;
    }

    // Not a picture: no PDF, and the file stays.
    const QString text = MakeTempFolder() + QStringLiteral("/x.jpg");
    ASSERT_TRUE(WriteFile(text, "not a picture"));
    // A failed conversion returns false, keeps the source and writes no target file.
    EXPECT_FALSE(ConvertImageToPdf(1, false, text, text + QStringLiteral(".pdf")));
    EXPECT_TRUE(QFile::exists(text));
    EXPECT_FALSE(QFile::exists(text + QStringLiteral(".pdf")));
}

} // namespace
