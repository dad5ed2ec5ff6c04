/*
 * Checks CRawImage's in-memory side: the row stride and buffer size that Create gives for each
 * supported depth, what Create and CopyFrom keep or reset, and how Draw scales a page onto a
 * painter. Create and CopyFrom report 1 for success and 0 for failure, while Draw reports 0 for
 * success and -1 for an empty image.
 */
#include "ImageTestUtil.h"

#include "core/image/CRawImage.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using imagetest::Numbered;

TEST(ImageDib, CreateSetsStrideForEachDepthAndRefusesOthers)
{
    struct Case {
        int bits;
        int stride;
    };
    // Rows are padded to a multiple of four bytes: 101 pixels at 1 bit need 13 bytes, padded to
    // 16; at 8 bits, 101 bytes become 104; at 24 bits, 303 become 304.
    for (const Case c : {Case{1, 16}, Case{8, 104}, Case{24, 304}}) {
        CRawImage image;
        ASSERT_EQ(image.Create(101, 7, c.bits, 200), 1) << c.bits;
        EXPECT_EQ(image.GetStride(), c.stride) << c.bits;
        EXPECT_EQ(image.GetBufferSize(), static_cast<size_t>(c.stride * 7));
        EXPECT_EQ(image.GetXDpi(), 200);
        EXPECT_EQ(image.GetYDpi(), 200);
        EXPECT_EQ(image.GetRow(6), image.GetBits() + 6 * c.stride);
    }
    CRawImage huge;
    // At 1 bit this request needs a 12500-byte stride over 100000 rows, about 1.25 GB, and it is
    // refused; a zero width is refused as well.
    EXPECT_EQ(huge.Create(100000, 100000, 1, 300), 0);
    EXPECT_EQ(huge.Create(0, 5, 8, 300), 0);
    for (int bits : {4, 32}) {
        CRawImage image;
        image.Create(10, 10, 8, 300);
        // An unsupported depth fails, and it also empties an image that held pixels before.
        EXPECT_EQ(image.Create(101, 7, bits, 300), 0) << bits;
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.GetWidth(), 0);
    }
}

TEST(ImageDib, CreateWithSameGeometryClearsPixelsAndKeepsResolution)
{
    CRawImage image = Numbered(20, 10, 24, 200);
    image.SetDpi(200, 240);
    // With the same size and depth, the call zeroes the buffer but ignores the new 600 and keeps
    // both earlier resolutions.
    ASSERT_EQ(image.Create(20, 10, 24, 600), 1);
    EXPECT_EQ(image.GetXDpi(), 200);
    EXPECT_EQ(image.GetYDpi(), 240);
    for (size_t i = 0; i < image.GetBufferSize(); ++i)
        ASSERT_EQ(image.GetBits()[i], 0);
}

TEST(ImageDib, CopiesTakeTheHorizontalResolutionAndThePath)
{
    CRawImage source = Numbered(9, 4, 24);
    source.SetDpi(200, 300);
    CRawImage target = Numbered(9, 4, 24, 600); // same geometry: must still take the new resolution
    ASSERT_EQ(target.CopyFrom(source), 1);
    EXPECT_TRUE(imagetest::SamePixels(source, target));
    EXPECT_EQ(target.GetXDpi(), 200);
    // The copy takes the source's horizontal resolution for both axes, so 200 by 300 becomes 200
    // by 200.
    EXPECT_EQ(target.GetYDpi(), 200);

    source.Load(QStringLiteral("/no/such/file.jpg"));
    // After a failed load the source is empty; copying it fails and empties the target, while the
    // copy constructor still carries the source path.
    EXPECT_EQ(target.CopyFrom(source), 0);
    EXPECT_TRUE(target.IsEmpty());
    const CRawImage copy(source);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetSourcePath(), QStringLiteral("/no/such/file.jpg"));
}

TEST(ImageDib, DrawStretchesAndShowsSmallMonoPagesAsGrey)
{
    // Every other row black: drawn at a seventh of its size each box holds about half black pixels.
    CRawImage page;
    page.Create(1700, 2200, 1, 300);
    // In this 1-bit buffer a set bit is black, so filling every even row with 0xFF gives alternate
    // black and white rows.
    for (int y = 0; y < 2200; y += 2)
        std::fill(page.GetRow(y), page.GetRow(y) + page.GetStride(), 0xFF);

    QImage canvas(900, 800, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    {
        QPainter painter(&canvas);
        EXPECT_EQ(page.Draw(&painter, 10, 20, 300, 300, true), 0);
        CRawImage halves;
        halves.Create(1700, 2200, 1, 300);
        for (int y = 0; y < 2200; ++y)
            std::fill(halves.GetRow(y), halves.GetRow(y) + 106, 0xFF); // left half black
        EXPECT_EQ(halves.Draw(&painter, 0, 400, 900, 100, false), 0);
        EXPECT_EQ(CRawImage().Draw(&painter, 0, 0, 10, 10, false), -1);
    }
    // Inside the 300 by 300 box drawn at (10,20), the 2200 rows shrink about seven times, so each
    // output pixel covers black and white rows and comes out mid grey.
    const int grey = qGray(canvas.pixel(160, 170));
    EXPECT_GT(grey, 80);
    EXPECT_LT(grey, 180);
    EXPECT_EQ(canvas.pixel(9, 19), qRgb(255, 0, 0)); // outside the drawn box
    // 900 wide is more than half the page: stretched, not averaged.
    EXPECT_EQ(canvas.pixel(100, 450), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(800, 450), qRgb(255, 255, 255));
}
