/*
 * Checks the print geometry helpers: converting a size in inches to printer pixels, centring an
 * item on the paper, picking a picture's print size from its resolution, and drawing an image
 * turned to fit the sheet.
 */
#include "shell/print/PrintPlacement.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(PrintPlacementTest, FormsLieAlongThePaperAndAreCentred)
{
    const QSize vat = InchesToPrinterPixels({240 / 25.4, 140 / 25.4}, 600, 600);
    EXPECT_EQ(vat, QSize(5669, 3307));
    // 240 by 140 mm at 600 dpi is 5669 by 3307 pixels; on a 4800 by 6600 page the item turns to
    // 3307 by 5669, centred at (4800 - 3307) / 2 = 746 and (6600 - 5669) / 2 = 465.
    EXPECT_EQ(PrintItemRect({4800, 6600}, vat, false), QRect(746, 465, 3307, 5669));
    EXPECT_EQ(PrintItemRect({6600, 4800}, vat, true), QRect(465, 746, 5669, 3307));
    EXPECT_EQ(PrintItemRect({101, 101}, {10, 20}, true), QRect(45, 40, 10, 20)); // halves truncated
}

TEST(PrintPlacementTest, PicturesPrintAtTheirOwnResolutionWhenItIsAMultipleOf50)
{
    const auto picture = [](int dpi) {
        QImage image(400, 200, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        return image;
    };
    EXPECT_EQ(PicturePrintSize(picture(200), 600, 600), QSize(1200, 600));
    // At 200 dpi the scale is 600 / 200 = 3. 96 dpi is not a multiple of 50 and gets a scale of 2,
    // the same as 300 dpi.
    EXPECT_EQ(PicturePrintSize(picture(96), 600, 600), QSize(800, 400));
    EXPECT_EQ(PicturePrintSize(picture(300), 600, 600), QSize(800, 400));
}

TEST(PrintPlacementTest, DrawingTurnsAQuarterWhenTheShapesDiffer)
{
    QImage wide(40, 20, QImage::Format_RGB32);
    wide.fill(Qt::white);
    wide.setPixelColor(0, 0, Qt::black); // top left marks the turn
    QImage sheet(20, 40, QImage::Format_RGB32);
    sheet.fill(Qt::gray);
    {
        QPainter painter(&sheet);
        DrawPrintImage(painter, wide, sheet.rect());
    }
    // A clockwise quarter turn takes the top-left corner to the top right.
    EXPECT_LT(qGray(sheet.pixel(19, 0)), 128);
    EXPECT_GT(qGray(sheet.pixel(0, 0)), 128);

    QImage untouched = sheet;
    QPainter painter(&untouched);
    DrawPrintImage(painter, QImage(), untouched.rect());
    painter.end();
    EXPECT_EQ(untouched, sheet);
}

} // namespace
