#include "ImageTestUtil.h"

#include "core/image/CRawImage.h"
#include "core/image/ImageProcessors.h"

#include <cstring>
#include <gtest/gtest.h>

using imagetest::Numbered;
using imagetest::Pattern1;
using imagetest::SamePixels;

namespace {
struct Point {
    int x, y;
};

Point Turned(int mode, int x, int y, int w, int h)
{
    if (mode == 1)
        return {h - 1 - y, x};
    if (mode == 2)
        return {w - 1 - x, h - 1 - y};
    return {y, w - 1 - x};
}

bool SamePixelAt(const CDib& a, int ax, int ay, const CDib& b, int bx, int by)
{
    if (a.GetBitsPerPixel() == 1)
        return a.IsBlack(ax, ay) == b.IsBlack(bx, by);
    const int n = a.GetBitsPerPixel() / 8;
    return std::memcmp(a.GetRow(ay) + ax * n, b.GetRow(by) + bx * n, static_cast<size_t>(n)) == 0;
}
} // namespace

TEST(ImageProcessors, QuarterTurnsMovePixelsForEveryDepth)
{
    for (int bits : {1, 8, 24}) {
        const CRawImage source = bits == 1 ? Pattern1(101, 13, 200) : Numbered(7, 5, bits, 200);
        const int w = source.GetWidth(), h = source.GetHeight();
        for (int mode : {1, 2, 3}) {
            CRawImage turned;
            CRawImage input(source);
            ASSERT_EQ(RotateDib(&input, &turned, mode, 0), 1);
            EXPECT_EQ(turned.GetWidth(), mode == 2 ? w : h);
            EXPECT_EQ(turned.GetXDpi(), 200);
            EXPECT_EQ(turned.GetYDpi(), 200);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Point t = Turned(mode, x, y, w, h);
                    ASSERT_TRUE(SamePixelAt(source, x, y, turned, t.x, t.y))
                        << bits << " bits, mode " << mode << " at " << x << "," << y;
                }
        }
        // A clockwise and an anticlockwise turn in place give the page back.
        CRawImage page(source);
        ASSERT_EQ(RotateDib(&page, nullptr, 1, 0), 1);
        ASSERT_EQ(RotateDib(&page, nullptr, 3, 0), 1);
        EXPECT_TRUE(SamePixels(page, source)) << bits;
    }
}

TEST(ImageProcessors, PrintingTurnGivesALandscapePageWithWhiteWherePageIsMissing)
{
    CRawImage page;
    ASSERT_EQ(page.Create(2480, 3508, 8, 200), 1); // black, with a white block at the top left
    for (int y = 0; y < 100; ++y)
        std::memset(page.GetRow(y), 0xFF, 100);
    CRawImage turned;
    ASSERT_EQ(RotateDibEx(&page, &turned, 0, 1.5705, 1, 0, 1), 1);
    EXPECT_EQ(turned.GetWidth(), 3508);
    EXPECT_EQ(turned.GetHeight(), 2480);
    EXPECT_EQ(turned.GetXDpi(), 300);
    EXPECT_EQ(turned.GetYDpi(), 300);
    EXPECT_EQ(turned.GetRow(1240)[1754], 0);
    EXPECT_EQ(turned.GetRow(50)[3457], 0xFF); // turned clockwise: top left went to top right
    EXPECT_EQ(turned.GetRow(50)[50], 0);

    // On the page's own canvas the turned page leaves bands uncovered: they take the fill.
    CRawImage kept;
    ASSERT_EQ(RotateDibEx(&page, &kept, 0, 1.5705, 1, 1, 1), 1);
    EXPECT_EQ(kept.GetWidth(), 2480);
    EXPECT_EQ(kept.GetRow(0)[1240], 0xFF);
    EXPECT_EQ(kept.GetRow(3507)[1240], 0xFF);
    EXPECT_EQ(kept.GetRow(1754)[1240], 0);
    ASSERT_EQ(RotateDibEx(&page, &kept, 0, 1.5705, 0, 1, 0), 1);
    EXPECT_EQ(kept.GetRow(0)[1240], 0);

    // In place, the source becomes the turned page.
    ASSERT_EQ(RotateDibEx(&page, nullptr, 0, 1.5705, 1, 0, 1), 1);
    EXPECT_TRUE(SamePixels(page, turned));
}

TEST(ImageProcessors, AngleRotationsKeepOrGrowTheCanvas)
{
    CRawImage grey = Numbered(100, 50, 8);
    CRawImage out = Numbered(3, 3, 8);
    const CRawImage untouched(out);
    EXPECT_EQ(RotateDib(&grey, &out, 0, 1e-8), 1);
    EXPECT_EQ(RotateDibEx(&grey, &out, 0, 1e-8, 1, 0, 1), 1);
    EXPECT_TRUE(SamePixels(out, untouched));

    // Slope rotation of grey pages shears onto a canvas grown by the slope, white where empty.
    ASSERT_EQ(RotateDib(&grey, &out, 0, 0.1), 1);
    EXPECT_EQ(out.GetWidth(), 105);
    EXPECT_EQ(out.GetHeight(), 60);
    EXPECT_EQ(out.GetRow(0)[0], 0xFF);
    ASSERT_EQ(RotateDib(&grey, &out, 0, -0.1), 1);
    EXPECT_EQ(out.GetWidth(), 105);
    EXPECT_EQ(out.GetHeight(), 60);

    // 1-bit pages keep their size; keep-size rotation too, with a black fill when asked.
    CRawImage mono = Pattern1(64, 40);
    ASSERT_EQ(RotateDib(&mono, &out, 0, 0.05), 1);
    EXPECT_EQ(out.GetWidth(), 64);
    EXPECT_EQ(out.GetHeight(), 40);
    ASSERT_EQ(RotateDibEx(&mono, &out, 0, 0.5, 0, 1, 0), 1);
    EXPECT_EQ(out.GetWidth(), 64);
    EXPECT_TRUE(out.IsBlack(0, 0));
}

TEST(ImageProcessors, CropClampsToTheEdgesAndRefusesReversedRectangles)
{
    CRawImage page = Numbered(2480, 20, 24, 200);
    page.SetDpi(200, 400);
    CRawImage cut;
    ASSERT_EQ(CropDib(&page, &cut, 2400, -5, 5000, 10), 1);
    EXPECT_EQ(cut.GetWidth(), 80);
    EXPECT_EQ(cut.GetHeight(), 10);
    EXPECT_EQ(cut.GetYDpi(), 200);
    EXPECT_TRUE(SamePixelAt(page, 2479, 9, cut, 79, 9));

    CRawImage mono = Pattern1(101, 9);
    ASSERT_EQ(CropDib(&mono, &cut, 3, 2, 60, 9), 1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 57; ++x)
            ASSERT_EQ(cut.IsBlack(x, y), mono.IsBlack(x + 3, y + 2));

    // A failed operation in place reports the failure and leaves the page as it was.
    const CRawImage before(page);
    EXPECT_EQ(CropDib(&page, &cut, 50, 0, 10, 10), 0);
    EXPECT_EQ(CropDib(&page, nullptr, 50, 0, 10, 10), 0);
    EXPECT_TRUE(SamePixels(page, before));
    CRawImage empty;
    EXPECT_EQ(RotateDib(&empty, &cut, 1, 0), 0);
    EXPECT_EQ(CropDib(&page, nullptr, 0, 0, 10, 5), 1);
    EXPECT_EQ(page.GetWidth(), 10);
}
