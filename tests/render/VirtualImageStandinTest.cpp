/*
 * Runs cloud recognition of a VAT sample image and checks that the input page draws both goods
 * lines returned for it. The fixture sets a fixed font family for drawing and clears the override
 * in TearDown, so later tests use the normal font mapping.
 */
#include "cloud/CHttpsCommon.h"
#include "cloud/CloudInvoiceTest.h"
#include "core/FontMapping.h"
#include "render/kit/DrawLog.h"
#include "render/pages/CPageBillInputShowVirtualImage.h"

#include <QFileInfo>
#include <QImage>

namespace {

class VirtualImageStandinTest : public CloudInvoiceTest {
protected:
    void SetUp() override
    {
        CloudInvoiceTest::SetUp();
        SetFontFamilyOverride(QStringLiteral("WenQuanYi Micro Hei"));
    }
    void TearDown() override
    {
        SetFontFamilyOverride(QString());
        CloudInvoiceTest::TearDown();
    }
};

} // namespace

TEST_F(VirtualImageStandinTest, RecognisedVatInvoiceDrawsBothGoodsLines)
{
    const QString image = CopySample("vat-special.jpg", QStringLiteral("20191201101010123.jpg"));
    QList<InvoiceRecord> records;
    QString message;
    ASSERT_EQ(
        CHttpsCommon::AddInvoiceImagePur_Pro(message, 1, image, QFileInfo(image).fileName(), 1, records), 0);
    ASSERT_EQ(records.size(), 1);
    // Twenty-two fields reach index 21, where the input page reads its goods text.
    ASSERT_EQ(records[0].fields.size(), 22);

    CPageBillInputShowVirtualImage page;
    page.resize(1000, 600);
    page.SetBillInfo(records[0]);
    EXPECT_EQ(page.GoodsLinesShown().size(), 2);
    ScopedDrawLog log;
    QImage canvas(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&canvas);
    // Both commodity names must appear as drawn text, not just be present in the record.
    EXPECT_NE(log.log.FindText(QStringLiteral("*计算机外部设备*激光打印机")), nullptr);
    EXPECT_NE(log.log.FindText(QStringLiteral("*纸制品*复印纸")), nullptr);
}
