/*
 * Checks that Windows font face names, Chinese and Latin, known or unknown, map to families
 * installed here. It also checks that Windows-style font heights turn into pixel sizes: a negative
 * height is the character height, a positive one the whole cell, and zero gives some positive
 * size.
 */
#include "core/FontMapping.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

TEST(FontMapping, WindowsFacesMapToInstalledFonts)
{
    for (const char* face :
         {"宋体", "黑体", "楷体", "微软雅黑", "华文楷体", "SimSun", "Arial", "NoSuchFace"}) {
        const QString family = MapWindowsFontFace(QString::fromUtf8(face));
        EXPECT_FALSE(family.isEmpty()) << face;
        // QFontInfo reports the family actually matched, so equality means the mapped family is
        // installed and not substituted.
        EXPECT_EQ(QFontInfo(QFont(family)).family(), family) << face;
    }
    EXPECT_EQ(MapWindowsFontFace(QStringLiteral("宋体")), MapWindowsFontFace(QStringLiteral("SIMSUN")));
}

TEST(FontMapping, NegativeHeightIsTheCharacterHeightAndPositiveTheCell)
{
    const QString family = MapWindowsFontFace(QStringLiteral("宋体"));
    EXPECT_EQ(WindowsFontHeightToPixelSize(-14, family), 14);
    // For a positive height, the pixel size is chosen so the font's line height is 14, give or
    // take 1.
    const int fromCell = WindowsFontHeightToPixelSize(14, family);
    EXPECT_GE(fromCell, 1);
    EXPECT_LE(fromCell, 14);
    QFont font(family);
    font.setPixelSize(fromCell);
    EXPECT_NEAR(QFontMetrics(font).height(), 14, 1);
    EXPECT_GT(WindowsFontHeightToPixelSize(0, family), 0);

    // Weight 700 maps to QFont::Bold, the last argument sets italic, and -20 gives a 20-pixel
    // size.
    const QFont bold = MakeWindowsFont(QStringLiteral("黑体"), -20, 700, true);
    EXPECT_EQ(bold.pixelSize(), 20);
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_TRUE(bold.italic());
}
