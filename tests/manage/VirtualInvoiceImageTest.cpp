/*
 * Tests the virtual invoice image code. ExportVirtualImage must write a 300 dpi JPEG at a fixed
 * pixel size for each invoice type. SaveVirtualImage chooses the file ending and format from a
 * format code, and GetEncoderClsid matches MIME types exactly. VirtualGoodsLines parses goods
 * lines out of the first list field, and a ScopedDrawLog captures drawn text so the invoice number
 * can be found in it.
 */
#include "render/pages/VirtualInvoiceImage.h"

#include "manage/ManageTestSupport.h"
#include "render/kit/DrawLog.h"
#include "support/Sandbox.h"

#include <QFileInfo>
#include <QImageReader>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A record whose number is also present as a field, the form the drawing code reads.
InvoiceRecord Record(int type)
{
    InvoiceRecord record;
    record.invoiceType = type;
    record.invoiceNumber = QStringLiteral("12345678");
    record.fields << qvtest::Field(QStringLiteral("invoiceNumber"), QStringLiteral("发票号码"),
                                   QStringLiteral("12345678"));
    return record;
}

int StatedDpi(const QImage& image)
{
    // Dots per metre times 0.0254 gives dpi, e.g. 11811 gives 300.
    return static_cast<int>(std::lround(image.dotsPerMeterX() * 0.0254));
}

TEST(VirtualInvoiceImageTest, WritesTheFormsPaperSizeAsA300DpiJpeg)
{
    const struct {
        int type;
        QSize pixels;
    } cases[] = {
        {20, {1062, 708}}, {25, {519, 1500}}, {3, {2846, 2090}}, {31, {2834, 1653}}, {11, {897, 2100}}};
    const QString folder = qvtest::MakeTempFolder();
    for (const auto& c : cases) {
        // Each failure is labelled with the type being checked.
        SCOPED_TRACE(c.type);
        const QString written =
            ExportVirtualImage(folder + QStringLiteral("/v%1.jpg").arg(c.type), Record(c.type));
        ASSERT_FALSE(written.isEmpty());
        QImageReader reader(written);
        EXPECT_EQ(reader.format(), "jpeg");
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), c.pixels);
        EXPECT_EQ(StatedDpi(image), 300);
    }
}

TEST(VirtualInvoiceImageTest, NamesAndFormatsFollowTheFormatCode)
{
    const QString folder = qvtest::MakeTempFolder();
    const QImage image(40, 30, QImage::Format_RGB32);
    // A .png name with the JPEG code gets .jpg appended, while a name already ending .JPG is kept
    // as is.
    EXPECT_EQ(SaveVirtualImage(image, folder + "/a.png", kVirtualJpeg, 80), folder + "/a.png.jpg");
    EXPECT_EQ(SaveVirtualImage(image, folder + "/a.JPG", kVirtualJpeg, 80), folder + "/a.JPG");
    EXPECT_EQ(QImageReader(SaveVirtualImage(image, folder + "/b", kVirtualPng, 0)).format(), "png");
    EXPECT_EQ(QImageReader(SaveVirtualImage(image, folder + "/c", kVirtualBmp, 0)).format(), "bmp");
    // Code 4 is not one of the three known codes: nothing is written under either name and an
    // empty path comes back.
    EXPECT_TRUE(SaveVirtualImage(image, folder + "/d", 4, 80).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + "/d"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/d.jpg"));
    EXPECT_TRUE(SaveVirtualImage(image, QString(), kVirtualJpeg, 80).isEmpty());
}

TEST(VirtualInvoiceImageTest, EncoderLookupIsExactAboutCase)
{
    // An index of 0 or more means found, -1 means not; a different case does not match.
    EXPECT_GE(GetEncoderClsid(QStringLiteral("image/jpeg")), 0);
    EXPECT_EQ(GetEncoderClsid(QStringLiteral("image/JPEG")), -1);
    EXPECT_EQ(GetEncoderClsid(QStringLiteral("image/none")), -1);
}

TEST(VirtualInvoiceImageTest, GoodsLinesComeFromTheFirstListItem)
{
    InvoiceRecord record;
    // Lines split at &&, fields at &0_0&, and a value is what follows the first colon up to the
    // next one, so t:12:30 gives 12 and bare gives an empty value.
    record.fields << qvtest::Field(QStringLiteral("invoiceLists"), QString(),
                                   QStringLiteral("name:纸&0_0&t:12:30&0_0&bare&&name:笔"));
    const GoodsLines lines = VirtualGoodsLines(record);
    ASSERT_EQ(lines.size(), 2);
    ASSERT_EQ(lines[0].size(), 3);
    EXPECT_EQ(lines[0][0].FieldName, QStringLiteral("name"));
    EXPECT_EQ(lines[0][0].value, QStringLiteral("纸"));
    EXPECT_EQ(lines[0][1].value, QStringLiteral("12"));
    EXPECT_EQ(lines[0][2].value, QString());

    InvoiceRecord flightsAfterEmpty;
    flightsAfterEmpty.fields << qvtest::Field(QStringLiteral("invoiceLists"), QString(), QString())
                             << qvtest::Field(QStringLiteral("flights"), QString(),
                                              QStringLiteral("from:北京"));
    // The first list field is empty, so the flights field after it is not used and no lines
    // result.
    EXPECT_TRUE(VirtualGoodsLines(flightsAfterEmpty).isEmpty());
}

TEST(VirtualInvoiceImageTest, TheDrawnImageCarriesTheInvoiceNumber)
{
    // Drawn text is recorded while the recorder is alive.
    ScopedDrawLog recorder;
    const QString written = ExportVirtualImage(qvtest::MakeTempFolder() + "/n.jpg", Record(31));
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(recorder.log.Texts().join(u'\n').contains(QStringLiteral("12345678")));
}

} // namespace
