/*
 * Checks that the quick JPEG header reader agrees with full decoding on size and resolution, and
 * that it gives no answer when it cannot tell alone. Test data comes from Qt's JPEG writer
 * encoding a flat image, sometimes changed by splicing in an EXIF segment or a long comment
 * segment. ReadJpegHeader reads bytes in memory, while ReadJpegFileHeader takes a path and must
 * still find the header when it lies far into the file. An empty optional means the caller has to
 * use the decoder, so every refusal case here expects one.
 */
#include "core/image/JpegHeader.h"
#include "core/image/CRawImage.h"
#include "core/image/DibQImage.h"
#include "support/Sandbox.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Encodes a one-colour image with the given horizontal and vertical resolution; a failed save is
// reported, and whatever bytes were written are still returned.
QByteArray Jpeg(int width, int height, int xDpi, int yDpi)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(120, 130, 140));
    image.setDotsPerMeterX(DotsPerMeterFromDpi(xDpi));
    image.setDotsPerMeterY(DotsPerMeterFromDpi(yDpi));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, because ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(image.save(&buffer, "JPEG"));
    return bytes;
}

// The same data with an EXIF block after the start marker asking for a quarter turn.
QByteArray WithExifTurn(const QByteArray& jpeg)
{
    // The length 36 is passed so the embedded zero bytes are kept instead of ending the literal at
    // the first one.
    const QByteArray exif("\xFF\xE1\x00\x22"
                          "Exif\0\0"
                          "MM\x00\x2A\x00\x00\x00\x08"
                          "\x00\x01"
                          "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                          "\x00\x00\x00\x00",
                          36);
    // The first two bytes of the encoded data stay in front, so the result still opens as a JPEG
    // with the EXIF segment next.
    return jpeg.left(2) + exif + jpeg.mid(2);
}

} // namespace

// The header must tell what decoding the file tells, resolution rules included.
TEST(JpegHeader, ReportsWhatDecodingReports)
{
    // The cases mix common page sizes with unequal x and y resolutions and very high or low ones,
    // so any rounding or swapping of the two shows.
    const struct {
        int width, height, xDpi, yDpi;
    } cases[] = {{2480, 1754, 300, 300}, {640, 480, 72, 72},   {300, 200, 96, 96},
                 {170, 110, 200, 100},   {50, 40, 1300, 1300}, {33, 17, 75, 1200}};
    for (const auto& c : cases) {
        const QByteArray bytes = Jpeg(c.width, c.height, c.xDpi, c.yDpi);
        // Each case gets its own temporary folder; the decoder loads from the path while the
        // header reader gets the same bytes from memory.
        const QString path = qvtest::MakeTempFolder() + QStringLiteral("/p.jpg");
        ASSERT_TRUE(qvtest::WriteFile(path, bytes));
        CRawImage decoded;
        // The decoded image is the reference; Load must return zero for the case to go on.
        ASSERT_EQ(decoded.Load(path), 0);
        const std::optional<JpegHeader> header = ReadJpegHeader(bytes);
        // Every case has a different width, so streaming the width names the failing case.
        ASSERT_TRUE(header) << c.width;
        EXPECT_EQ(header->width, decoded.GetWidth()) << c.width;
        EXPECT_EQ(header->height, decoded.GetHeight()) << c.width;
        EXPECT_EQ(header->xDpi, decoded.GetXDpi()) << c.width;
        EXPECT_EQ(header->yDpi, decoded.GetYDpi()) << c.width;
    }
}

TEST(JpegHeader, LeavesToTheDecoderWhatItCannotTellAlone)
{
    const QByteArray jpeg = Jpeg(64, 32, 300, 300);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG"));
    // The unchanged encoding must be read, so each refusal below comes from the change made to
    // that input.
    EXPECT_TRUE(ReadJpegHeader(jpeg));
    EXPECT_FALSE(ReadJpegHeader(WithExifTurn(jpeg)));
    EXPECT_FALSE(ReadJpegHeader(png));
    // Data cut off after 40 bytes must be refused rather than read in part.
    EXPECT_FALSE(ReadJpegHeader(jpeg.left(40)));
    EXPECT_FALSE(ReadJpegHeader(QByteArray()));
}

// A file's header is read from its start, and from the whole file where it ends further in.
TEST(JpegHeader, FileHeaderIsReadWhereverItEnds)
{
    const QByteArray jpeg = Jpeg(64, 32, 200, 200);
    QByteArray comment("\xFF\xFE\x4E\x20", 4); // a comment of 20000 bytes after its marker
    // The segment's two length bytes count toward its 20000, so 20000 - 2 filler bytes follow
    // them.
    comment.append(QByteArray(20000 - 2, 'c'));
    const QByteArray late = jpeg.left(20) + comment + jpeg.mid(20); // after the resolution block
    // The long comment pushes the size and the end of the header more than 20000 bytes into the
    // file, so only a read of the whole file can find them.
    const struct {
        QByteArray bytes;
        bool read;
    } cases[] = {{jpeg, true},
                 {late, true},
                 {WithExifTurn(jpeg), false},
                 {late.left(12000), false},
                 {QByteArray("not a picture"), false}};
    const QString folder = qvtest::MakeTempFolder();
    for (size_t k = 0; k < std::size(cases); ++k) {
        const QString path = folder + QStringLiteral("/p%1.jpg").arg(k);
        ASSERT_TRUE(qvtest::WriteFile(path, cases[k].bytes));
        const std::optional<JpegHeader> header = ReadJpegFileHeader(path);
        // ASSERT stops the loop on a wrong outcome before the header is dereferenced; k names the
        // case.
        ASSERT_EQ(header.has_value(), cases[k].read) << k;
        if (header) {
            EXPECT_EQ(header->width, 64) << k;
            EXPECT_EQ(header->height, 32) << k;
            EXPECT_EQ(header->xDpi, 200) << k;
        }
    }
    // A path that does not exist gives no header.
    EXPECT_FALSE(ReadJpegFileHeader(folder + QStringLiteral("/missing.jpg")));
}
