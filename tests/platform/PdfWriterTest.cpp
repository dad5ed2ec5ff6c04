#include "platform/pdf/PdfWriter.h"
#include "core/image/CRawImage.h"
#include "core/image/DibQImage.h"
#include "platform/pdf/PdfEngine.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

namespace {

// A grey picture of the given size and resolution written in the given format.
QString MakePicture(const QString& folder, const char* name, int width, int height, int xDpi, int yDpi,
                    const char* format)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(90, 90, 90));
    image.setDotsPerMeterX(DotsPerMeterFromDpi(xDpi));
    image.setDotsPerMeterY(DotsPerMeterFromDpi(yDpi));
    const QString path = folder + u'/' + QString::fromLatin1(name);
    if (QByteArray(format) == "TIFF") {
        CRawImage dib;
        EXPECT_TRUE(DibFromQImage(image, dib));
        EXPECT_EQ(dib.Save(path, 0), 1);
    } else {
        EXPECT_TRUE(image.save(path, format));
    }
    return path;
}

QSizeF PageSize(const QString& pdf, int page)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
    if (!document || page >= document->numPages())
        return {};
    return document->page(page)->pageSizeF();
}

QStringList HiddenFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

} // namespace

TEST(PdfWriter, PagesTakeThePictureSizeAtItsOwnResolution)
{
    const QString folder = qvtest::MakeTempFolder();
    PdfWriter writer;
    ASSERT_TRUE(writer.IsValid());
    EXPECT_TRUE(writer.AddImagePage(MakePicture(folder, "a4.jpg", 2480, 3508, 300, 300, "JPEG")));
    EXPECT_TRUE(writer.AddImagePage(MakePicture(folder, "letter.jpg", 1700, 1100, 200, 100, "JPEG")));
    EXPECT_TRUE(writer.AddImagePage(MakePicture(folder, "page.tif", 300, 300, 300, 300, "TIFF")));
    EXPECT_TRUE(writer.AddImagePage(MakePicture(folder, "page.bmp", 200, 100, 100, 100, "BMP")));
    const QString pdf = folder + "/out.pdf";
    ASSERT_TRUE(writer.SaveToFile(pdf));
    EXPECT_TRUE(HiddenFiles(folder).isEmpty()); // no temporary left behind

    EXPECT_NEAR(PageSize(pdf, 0).width(), 595.2, 0.01);
    EXPECT_NEAR(PageSize(pdf, 0).height(), 841.92, 0.01);
    EXPECT_NEAR(PageSize(pdf, 1).width(), 612, 0.01);
    EXPECT_NEAR(PageSize(pdf, 1).height(), 792, 0.01);
    EXPECT_NEAR(PageSize(pdf, 2).width(), 72, 0.01);
    EXPECT_NEAR(PageSize(pdf, 3).width(), 144, 0.01);

    // The re-encoded TIFF page carries its picture, not a blank.
    PdfEngine engine;
    const QString jpg = folder + "/tif-page.jpg";
    int count = 0;
    ASSERT_EQ(engine.RenderPdfPageToJpeg(pdf, jpg, 3, &count), 1);
    EXPECT_EQ(count, 4);
    const QImage rendered(jpg);
    EXPECT_LT(qGray(rendered.pixel(rendered.width() / 2, rendered.height() / 2)), 150);
}

TEST(PdfWriter, AnUnreadablePictureLeavesABlankPageAndTheDocumentUsable)
{
    const QString folder = qvtest::MakeTempFolder();
    qvtest::WriteFile(folder + "/broken.jpg", "not a picture");
    PdfWriter writer;
    EXPECT_FALSE(writer.AddImagePage(folder + "/broken.jpg"));
    EXPECT_FALSE(writer.AddImagePage(folder + "/missing.png"));
    EXPECT_TRUE(writer.AddImagePage(MakePicture(folder, "ok.png", 100, 100, 100, 100, "PNG")));
    const QString pdf = folder + "/out.pdf";
    qvtest::WriteFile(pdf, "old");
    ASSERT_TRUE(writer.SaveToFile(pdf));
    EXPECT_EQ(writer.PageCount(), 3);
    EXPECT_NEAR(PageSize(pdf, 2).width(), 72, 0.01);
}

TEST(PdfWriter, AFailedSaveLeavesNoPartialFile)
{
    const QString folder = qvtest::MakeTempFolder();
    PdfWriter writer;
    writer.AddImagePage(MakePicture(folder, "ok.png", 100, 100, 100, 100, "PNG"));
    EXPECT_FALSE(writer.SaveToFile(folder + "/no-such-folder/out.pdf"));
    // A folder in the way of the target: the save fails and the folder stays.
    QDir().mkpath(folder + "/taken.pdf/inside");
    EXPECT_FALSE(writer.SaveToFile(folder + "/taken.pdf"));
    EXPECT_TRUE(QFileInfo(folder + "/taken.pdf/inside").isDir());
    EXPECT_TRUE(HiddenFiles(folder).isEmpty());
}
