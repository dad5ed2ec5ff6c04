/*
 * Tests PdfWriter, which builds a PDF with one picture per page, each page sized from the
 * picture's pixels at its own resolution; 2480 by 3508 pixels at 300 dpi give 595.2 by 841.92
 * points. Helpers here write pictures in several formats, and the pages are measured back through
 * Poppler and rendered with PdfEngine. A document built by hand with libharu is compared byte for
 * byte with the writer's output. Other tests cover unreadable pictures, which still add a page,
 * and failed saves, which must leave no partial or dot-named file behind.
 */
#include "platform/pdf/PdfWriter.h"
#include "core/image/CRawImage.h"
#include "core/image/DibQImage.h"
#include "platform/pdf/PdfEngine.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <hpdf.h>
#include <poppler-qt6.h>

namespace {

// A grey picture of the given size and resolution written in the given format.
QString MakePicture(const QString& folder, const char* name, int width, int height, int xDpi, int yDpi,
                    const char* format)
{
    // A flat grey of 90, so a rendered page can be told apart from white paper.
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(90, 90, 90));
    image.setDotsPerMeterX(DotsPerMeterFromDpi(xDpi));
    image.setDotsPerMeterY(DotsPerMeterFromDpi(yDpi));
    const QString path = folder + u'/' + QString::fromLatin1(name);
    // A TIFF is written through CRawImage rather than QImage::save.
    if (QByteArray(format) == "TIFF") {
        CRawImage dib;
        EXPECT_TRUE(DibFromQImage(image, dib));
        EXPECT_EQ(dib.Save(path, 0), 1);
    } else {
        EXPECT_TRUE(image.save(path, format));
    }
    return path;
}

// Returns an empty size when the document can't be loaded or the 0-based index is past the end, so
// the size checks fail rather than reading a page that isn't there.
QSizeF PageSize(const QString& pdf, int page)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
    if (!document || page >= document->numPages())
        return {};
    return document->page(page)->pageSizeF();
}

QStringList HiddenFiles(const QString& folder)
{
    // Lists files whose names start with a dot, hidden ones included; the tests expect none after
    // a save.
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

// A JPEG written with the writer's options: a long comment before the frame header, progressive.
QString MakeJpeg(const QString& folder, const char* name, const QImage& image, qsizetype commentBytes,
                 bool progressive)
{
    const QString path = folder + u'/' + QString::fromLatin1(name);
    QImageWriter writer(path, "JPEG");
    writer.setQuality(85);
    writer.setProgressiveScanWrite(progressive);
    if (commentBytes > 0)
        writer.setText(QStringLiteral("Description"), QString(commentBytes, u'x'));
    EXPECT_TRUE(writer.write(image));
    return path;
}

QImage Scan(QImage::Format format)
{
    // A flat colour with a striped row every 7 lines whose red rises with x, so the picture is not
    // uniform.
    QImage image(300, 200, format);
    image.fill(QColor(120, 160, 200));
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x % 256, 40, 90));
    // The two axes get different resolutions: the 300 by 200 picture becomes 72 by 96 points.
    image.setDotsPerMeterX(DotsPerMeterFromDpi(300));
    image.setDotsPerMeterY(DotsPerMeterFromDpi(150));
    return image;
}

void IgnoreHaruError(HPDF_STATUS, HPDF_STATUS, void*) {}

} // namespace

TEST(PdfWriter, PagesTakeThePictureSizeAtItsOwnResolution)
{
    const QString folder = qvtest::MakeTempFolder();
    PdfWriter writer;
    ASSERT_TRUE(writer.IsValid());
    EXPECT_TRUE(writer.AddImagePage(MakePicture(folder, "a4.jpg", 2480, 3508, 300, 300, "JPEG")));
    // Each axis uses its own resolution: 1700 pixels at 200 dpi are 612 points, and 1100 at 100
    // dpi are 792.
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
    // Page 3 in the engine's 1-based numbering is the TIFF page.
    ASSERT_EQ(engine.RenderPdfPageToJpeg(pdf, jpg, 3, &count), 1);
    EXPECT_EQ(count, 4);
    const QImage rendered(jpg);
    // The centre must show the grey of 90, well under 150, not blank paper.
    EXPECT_LT(qGray(rendered.pixel(rendered.width() / 2, rendered.height() / 2)), 150);
}

TEST(PdfWriter, AnUnreadablePictureLeavesABlankPageAndTheDocumentUsable)
{
    const QString folder = qvtest::MakeTempFolder();
    qvtest::WriteFile(folder + "/broken.jpg", "not a picture");
    PdfWriter writer;
    // Both failures still add a page, which is why PageCount is 3 and the good picture is at index
    // 2.
    EXPECT_FALSE(writer.AddImagePage(folder + "/broken.jpg"));
    EXPECT_FALSE(writer.AddImagePage(folder + "/missing.png"));
    EXPECT_TRUE(writer.AddImagePage(MakePicture(folder, "ok.png", 100, 100, 100, 100, "PNG")));
    const QString pdf = folder + "/out.pdf";
    // An existing file at the target is replaced by the save.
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
    // The parent folder doesn't exist, so the save fails.
    EXPECT_FALSE(writer.SaveToFile(folder + "/no-such-folder/out.pdf"));
    // A folder in the way of the target: the save fails and the folder stays.
    QDir().mkpath(folder + "/taken.pdf/inside");
    EXPECT_FALSE(writer.SaveToFile(folder + "/taken.pdf"));
    EXPECT_TRUE(QFileInfo(folder + "/taken.pdf/inside").isDir());
    EXPECT_TRUE(HiddenFiles(folder).isEmpty());
}

// JPEG data goes into the document as libharu writes it when it loads the picture itself: the same
// bytes of the same file, for files read by name and for data already read.
TEST(PdfWriter, JpegPicturesAreWrittenAsTheLibraryWritesThem)
{
    const QString folder = qvtest::MakeTempFolder();
    const QStringList files{
        MakeJpeg(folder, "rgb.jpg", Scan(QImage::Format_RGB32), 0, false),
        MakeJpeg(folder, "grey.jpg", Scan(QImage::Format_Grayscale8), 0, false),
        MakeJpeg(folder, "progressive.jpg", Scan(QImage::Format_RGB32), 0, true),
        MakeJpeg(folder, "long-header.jpg", Scan(QImage::Format_RGB32), 30000, false),
    };
    // Only the first 30 bytes of a JPEG: the writer refuses it but still adds a page.
    qvtest::WriteFile(folder + "/cut.jpg", qvtest::ReadFile(files[0]).left(30));
    CRawImage decoded;
    ASSERT_EQ(decoded.Load(files[3]), 0);
    const QByteArray decodedBytes = qvtest::ReadFile(files[3]);

    PdfWriter writer;
    for (const QString& file : files)
        EXPECT_TRUE(writer.AddImagePage(file)) << file.toStdString();
    EXPECT_FALSE(writer.AddImagePage(folder + "/cut.jpg"));
    // Passes pixels already decoded together with the file's bytes, and gives the page size, 200
    // by 100 points, directly.
    EXPECT_TRUE(writer.AddDecodedPage(decoded, decodedBytes, 200, 100));
    const QString ours = folder + "/ours.pdf";
    ASSERT_TRUE(writer.SaveToFile(ours));

    HPDF_Doc doc = HPDF_New(IgnoreHaruError, nullptr);
    // Each page is added before its picture is loaded, as the writer does.
    const auto place = [doc](const auto& load, float width, float height) {
        HPDF_Page page = HPDF_AddPage(doc);
        HPDF_Image image = load();
        ASSERT_NE(image, nullptr);
        HPDF_Page_SetWidth(page, width);
        HPDF_Page_SetHeight(page, height);
        HPDF_Page_DrawImage(page, image, 0, 0, width, height);
    };
    // PagePoints(300, 300) is 72 and PagePoints(200, 150) is 96, the sizes the writer gives each
    // Scan picture.
    for (const QString& file : files)
        place([&] { return HPDF_LoadJpegImageFromFile(doc, QFile::encodeName(file).constData()); },
              float(PdfWriter::PagePoints(300, 300)), float(PdfWriter::PagePoints(200, 150)));
    // A bare page stands in for the refused cut file, so the pages come in the same order as in
    // the writer's document.
    HPDF_AddPage(doc); // the cut file's blank page
    place(
        [&] {
            return HPDF_LoadJpegImageFromMem(doc,
                                             reinterpret_cast<const HPDF_BYTE*>(decodedBytes.constData()),
                                             HPDF_UINT(decodedBytes.size()));
        },
        200, 100);
    const QString theirs = folder + "/theirs.pdf";
    ASSERT_EQ(HPDF_SaveToFile(doc, QFile::encodeName(theirs).constData()), HPDF_OK);
    HPDF_Free(doc);

    const QByteArray written = qvtest::ReadFile(ours);
    // Guards against two empty or near-empty files passing the comparison below.
    EXPECT_GT(written.size(), 4 * 2000);
    // Byte equality means the writer stored each JPEG, progressive and long-header ones included,
    // as libharu's own loaders do.
    EXPECT_TRUE(written == qvtest::ReadFile(theirs));
}
