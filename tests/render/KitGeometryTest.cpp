/*
 * Checks the render kit's margin, watermark, font and number-parsing helpers against fixed
 * expected values, mostly through tables of cases checked in a loop. The margin rule turns a page
 * rectangle into a drawing frame, and that frame then drives fractional positions and watermark
 * cropping.
 */
#include "core/Folders.h"
#include "core/TextUtils.h"
#include "render/kit/FormFont.h"
#include "render/kit/FormGeometry.h"

#include <gtest/gtest.h>

TEST(RenderKit, MarginRuleTakesItsFourStepsInOrder)
{
    struct Case {
        GdiRect given;
        MarginRule rule;
        GdiRect frame;
    };
    const Case cases[] = {
        {{0, 0, 1000, 600}, {0.02, 0.02, 0.02, 0.05}, {20, 11, 980, 570}},
        {{0, 0, 800, 600}, {0.02, 0.02, 0.02, 0.05}, {16, 11, 784, 570}},
        {{0, 0, 1000, 700}, {0.005, 0.005, 0.005, 0.005}, {5, 3, 995, 696}},
        {{0, 0, 0, 0}, {0.02, 0.02, 0.02, 0.05}, {0, 0, 0, 0}},
    };
    // A zero-size page must map to an all-zero frame.
    for (const Case& c : cases)
        EXPECT_EQ(ApplyMarginRule(c.given, c.rule), c.frame);
    const GdiRect frame{20, 11, 980, 570};
    EXPECT_EQ(frame.width(), 960);
    EXPECT_EQ(frame.height(), 559);
    // Width 784 - 16 = 768 and 16 + 0.2 * 768 = 169.6, so the expected 169 means the fraction is
    // truncated, not rounded.
    EXPECT_EQ(FracX({16, 11, 784, 570}, 0.2), 169);
}

TEST(RenderKit, WatermarkSourceKeepsTheFramesAspect)
{
    // The 960 by 559 frame gives a height of 400 * 559 / 960 = 232.9, truncated to 232. The taller
    // frame on the next line keeps the full height and gives a width of 300 * 300 / 559 = 161.
    EXPECT_EQ(WatermarkSource({400, 300}, {20, 11, 980, 570}), QRect(0, 0, 400, 232));
    EXPECT_EQ(WatermarkSource({400, 300}, {0, 0, 300, 559}), QRect(0, 0, 161, 300));
    EXPECT_EQ(WatermarkSource({400, 300}, {0, 0, 300, 559}, CropOrder::MultiplyFirst), QRect(0, 0, 161, 300));
    EXPECT_TRUE(WatermarkSource({400, 300}, {0, 0, 0, 10}).isEmpty());
}

TEST(RenderKit, PointFontsFollowTheScreenScaleNotTheDevice)
{
    // g_dDpiScale is global, so it is saved here and restored before the last check.
    const double saved = g_dDpiScale;
    g_dDpiScale = 1.0;
    EXPECT_EQ(PointFontTenths("黑体", 120).pixelHeight(), 16);
    EXPECT_EQ(PointFont("黑体", 559 * 0.15 / 7).pixelHeight(), 15);
    g_dDpiScale = 1.5;
    EXPECT_EQ(PointFontTenths("黑体", 120).pixelHeight(), 24);
    // The tenths overload goes from 16 to 24 pixels when the scale changes, but the
    // fractional-point overload stays at 15.
    EXPECT_EQ(PointFont("黑体", 559 * 0.15 / 7).pixelHeight(), 15);
    g_dDpiScale = saved;
    EXPECT_EQ(CellFont("楷体", 22.36).height, 22);
}

TEST(TextUtils, WtofReadsTheLeadingNumberWithAPoint)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"1769.911504", 1769.911504},
                          {"", 0},
                          {"x", 0},
                          {"  -2.5e2kg", -250},
                          {"12.", 12},
                          {".5", 0.5},
                          {"1e", 1},
                          {"+7", 7},
                          {"3,5", 3},
                          {".", 0},
                          {"1.2.3", 1.2}};
    // A comma ends the number, a dangling exponent or second point is ignored, and text with no
    // leading number reads as 0.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(_wtof(QString::fromUtf8(c.text)), c.value) << c.text;
}
