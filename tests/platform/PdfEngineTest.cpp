/*
 * Tests PdfEngine against PDFs generated with libharu, where MakePdf writes one page per PageSpec.
 * Each test renders pages to JPEG or PNG and checks pixel sizes at 300 dpi, colours sampled at
 * known points, page counts and text detection; an A4 page of 595 by 842 points gives 2479 by 3508
 * pixels. RenderPdfPageToJpeg takes 1-based page numbers, while SavePdfPageAsJpeg and
 * ConvertPdfToPng take 0-based indexes. Other tests check that no reference stays held after an
 * operation, that overlapping callers share one load, and that a replaced file is read again. A
 * final test compares the output pixel for pixel with Poppler's Qt binding.
 */
#include "platform/pdf/PdfEngine.h"
#include "core/image/CRawImage.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <hpdf.h>
#include <poppler-qt6.h>
#include <thread>
#include <vector>

namespace {
// One page of a generated PDF.
struct PageSpec {
    // The default size in points is A4 portrait; at 300 dpi it renders to 595*300/72 = 2479 by
    // 842*300/72 = 3508 pixels, the numbers the tests check.
    float width = 595;
    float height = 842;
    // Passed to HPDF_Page_SetRotate only when non-zero; at 90 or 270 the rendered width and height
    // swap.
    int rotate = 0;
    const char* text = nullptr; // drawn as text, or a grey picture when null
    bool annotation = false;    // a filled red square annotation over the middle of the page
    bool blueBlock = false;     // a blue square in the page itself, 10 to 40 points from its top left
    bool diagonal = false;      // a thin line across the page, between pixel centres
};

// Ignores every libharu error, so a failed call doesn't stop the document from being built and the
// tests judge only what the engine reads back.
void ErrorHandler(HPDF_STATUS, HPDF_STATUS, void*) {}

// Writes the pages in order and returns the file's path; the fixed drawing positions let the tests
// sample known pixels.
QString MakePdf(const std::vector<PageSpec>& pages)
{
    const QString path = qvtest::MakeTempFolder() + QStringLiteral("/doc.pdf");
    HPDF_Doc pdf = HPDF_New(ErrorHandler, nullptr);
    // One 64 by 64 block of mid grey (128), shared by every page drawn without text.
    const std::vector<HPDF_BYTE> grey(64 * 64, 128);
    for (const PageSpec& wanted : pages) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetWidth(page, wanted.width);
        HPDF_Page_SetHeight(page, wanted.height);
        if (wanted.rotate)
            HPDF_Page_SetRotate(page, static_cast<HPDF_UINT16>(wanted.rotate));
        if (wanted.text) {
            HPDF_Page_BeginText(page);
            HPDF_Page_SetFontAndSize(page, HPDF_GetFont(pdf, "Helvetica", nullptr), 24);
            // PDF coordinates start at the bottom left, so the baseline sits 80 points below the
            // top whatever the page height.
            HPDF_Page_TextOut(page, 50, wanted.height - 80, wanted.text);
            HPDF_Page_EndText(page);
        } else {
            HPDF_Image image = HPDF_LoadRawImageFromMem(pdf, grey.data(), 64, 64, HPDF_CS_DEVICE_GRAY, 8);
            HPDF_Page_DrawImage(page, image, 100, 100, 200, 200);
        }
        if (wanted.blueBlock) {
            HPDF_Page_SetRGBFill(page, 0, 0, 1);
            // The rectangle spans height-40 to height-10, so 10 to 40 points from the top; pixel
            // 104,104 at 300 dpi is 104*72/300 = 24.96 points in each way, inside it.
            HPDF_Page_Rectangle(page, 10, wanted.height - 40, 30, 30);
            HPDF_Page_Fill(page);
        }
        if (wanted.diagonal) {
            HPDF_Page_SetLineWidth(page, 0.7f);
            HPDF_Page_MoveTo(page, 20.3f, 30.1f);
            // The fractional end points and the 0.7 point width put the line's edges partway
            // across pixels, so edge handling shows in the rendered pixels.
            HPDF_Page_LineTo(page, wanted.width - 33.7f, wanted.height - 21.9f);
            HPDF_Page_Stroke(page);
        }
        if (wanted.annotation) {
            HPDF_Annotation square =
                HPDF_Page_CreateSquareAnnot(page, HPDF_Rect{100, 100, 500, 700}, "note", nullptr);
            HPDF_Annot_SetRGBColor(square, HPDF_RGBColor{1, 0, 0});
            HPDF_MarkupAnnot_SetInteriorRGBColor(square, HPDF_RGBColor{1, 0, 0});
        }
    }
    HPDF_SaveToFile(pdf, QFile::encodeName(path).constData());
    HPDF_Free(pdf);
    return path;
}

QString JpegPath()
{
    return qvtest::MakeTempFolder() + QStringLiteral("/page.jpg");
}
} // namespace

TEST(PdfEngine, RenderReportsPageCountAndWritesOnlyPagesThatExist)
{
    const QString pdf =
        MakePdf({{.text = "one"}, {.text = "two"}, {.width = 300, .height = 200, .text = "three"}});
    PdfEngine engine;
    struct Case {
        int page;
        bool written;
    };
    // Page 0 and page 4 lie outside a three-page document, yet the call still returns 1 and
    // reports the count; only the JPEG is missing.
    for (const Case c : {Case{0, false}, Case{4, false}, Case{3, true}}) {
        const QString jpg = JpegPath();
        int count = -1;
        EXPECT_EQ(engine.RenderPdfPageToJpeg(pdf, jpg, c.page, &count), 1) << c.page;
        EXPECT_EQ(count, 3);
        EXPECT_EQ(QFile::exists(jpg), c.written) << c.page;
    }
    // Once the calls finish, no reference is held and the document is unloaded.
    EXPECT_EQ(engine.GetRefCount(), 0);
    EXPECT_FALSE(engine.IsLoaded());
    // With a null count pointer the call returns 0, even for a page that exists.
    EXPECT_EQ(engine.RenderPdfPageToJpeg(pdf, JpegPath(), 1, nullptr), 0);
    // A JPEG that cannot be written (its path is a folder) fails the render.
    int count = 0;
    EXPECT_EQ(engine.RenderPdfPageToJpeg(pdf, qvtest::MakeTempFolder(), 1, &count), 0);
}

TEST(PdfEngine, PagesRenderAt300DpiOnWhiteInTheirOwnOrientation)
{
    const QString pdf = MakePdf({{.text = "A4", .annotation = true}, {.rotate = 90, .text = "turned"}});
    PdfEngine engine;
    const QString first = JpegPath();
    // Index 0 is the A4 page.
    ASSERT_EQ(engine.SavePdfPageAsJpeg(pdf, first, 0), 1);
    CRawImage image;
    ASSERT_EQ(image.Load(first), 0);
    EXPECT_EQ(image.GetWidth(), 2479);
    EXPECT_EQ(image.GetHeight(), 3508);
    EXPECT_EQ(image.GetBitsPerPixel(), 24);
    EXPECT_EQ(image.GetXDpi(), 300);
    // Pixel 2300,300 is 552 points across and 72 down, right of the text, so it must be paper
    // white.
    EXPECT_GT(qGray(image.ToQImage().pixel(2300, 300)), 245);
    EXPECT_GT(qGray(image.ToQImage().pixel(1240, 1754)), 245); // annotations are not drawn

    const QString turned = JpegPath();
    int count = 0;
    // Page 2 is the one rotated by 90: 842 by 595 points give 3508 by 2479 pixels.
    ASSERT_EQ(engine.RenderPdfPageToJpeg(pdf, turned, 2, &count), 1);
    ASSERT_EQ(image.Load(turned), 0);
    EXPECT_EQ(image.GetWidth(), 3508);
    EXPECT_EQ(image.GetHeight(), 2479);

    const QString png = qvtest::MakeTempFolder() + QStringLiteral("/page.png");
    count = 0;
    // Index 1 is the rotated page here too, hence the swapped size.
    EXPECT_EQ(ConvertPdfToPng(engine, pdf, png, 1, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(QImage(png).size(), QSize(3508, 2479));
}

TEST(PdfEngine, PageColoursComeOutAsDrawnWithOrWithoutAnnotationsToLeaveOut)
{
    // Runs once without and once with an annotation over the middle; the sampled colours must
    // match either way, since annotations are left out.
    for (const bool annotation : {false, true}) {
        const QString pdf = MakePdf({{.text = "colour", .annotation = annotation, .blueBlock = true}});
        PdfEngine engine;
        const QString jpg = JpegPath();
        int count = 0;
        ASSERT_EQ(engine.RenderPdfPageToJpeg(pdf, jpg, 1, &count), 1) << annotation;
        CRawImage image;
        ASSERT_EQ(image.Load(jpg), 0);
        EXPECT_EQ(image.GetWidth(), 2479) << annotation;
        EXPECT_EQ(image.GetHeight(), 3508) << annotation;
        const QImage page = image.ToQImage();
        const QRgb block = page.pixel(104, 104); // 25 points in from the top left
        EXPECT_LT(qRed(block), 40) << annotation;
        EXPECT_LT(qGreen(block), 40) << annotation;
        // JPEG compression shifts colours, hence the margins of 40 and 215 rather than exact
        // values.
        EXPECT_GT(qBlue(block), 215) << annotation;
        EXPECT_GT(qGray(page.pixel(2300, 300)), 245) << annotation;
        EXPECT_GT(qGray(page.pixel(1240, 1754)), 245) << annotation;
    }
}

TEST(PdfEngine, TextTestLooksAtTheFirstThreePages)
{
    PdfEngine engine;
    EXPECT_EQ(engine.PdfHasText(MakePdf({{}, {}})), 0);
    EXPECT_EQ(engine.PdfHasText(MakePdf({{}, {.text = "Invoice"}})), 1);
    // Text on the fourth page is not looked at, so a document whose first three pages are pictures
    // reports none.
    EXPECT_EQ(engine.PdfHasText(MakePdf({{}, {}, {}, {.text = "late"}, {}})), 0);
}

TEST(PdfEngine, FilesThatAreNotPdfAreRefused)
{
    const QString folder = qvtest::MakeTempFolder();
    const QString notPdf = folder + QStringLiteral("/fake.pdf");
    // The file starts with a PDF header but has no document after it.
    ASSERT_TRUE(qvtest::WriteFile(notPdf, "%PDF-1.4 this is not a document"));
    PdfEngine engine;
    int count = -1;
    EXPECT_EQ(engine.CanOpenPdf(notPdf), 0);
    EXPECT_EQ(engine.RenderPdfPageToJpeg(notPdf, JpegPath(), 1, &count), 0);
    EXPECT_EQ(engine.SavePdfPageAsJpeg(folder + QStringLiteral("/missing.pdf"), JpegPath(), 0), 0);
    EXPECT_EQ(engine.PdfHasText(notPdf), 0);
    EXPECT_EQ(ConvertPdfToPng(engine, notPdf, folder + QStringLiteral("/x.png"), 0, &count), 0);
    EXPECT_EQ(engine.CanOpenPdf(MakePdf({{}})), 1);
    // A page far too large to hold in memory is refused instead of ending the process.
    EXPECT_EQ(engine.SavePdfPageAsJpeg(MakePdf({{.width = 14400, .height = 14400}}), JpegPath(), 0), 0);
    // None of the failed calls leaves a reference held.
    EXPECT_EQ(engine.GetRefCount(), 0);

    // IsExistingFile accepts a regular file whatever its content and rejects folders and absent
    // paths.
    EXPECT_EQ(IsExistingFile(notPdf), 1);
    EXPECT_EQ(IsExistingFile(folder), 0);
    EXPECT_EQ(IsExistingFile(folder + QStringLiteral("/none")), 0);
}

TEST(PdfEngine, OverlappingRendersShareTheEngineAndBothSucceed)
{
    const QString pdf = MakePdf({{.text = "first"}, {.text = "second"}});
    PdfEngine engine;
    // The test holds its own reference, so both workers share one load and the document stays
    // loaded after they finish.
    ASSERT_EQ(engine.AcquirePdfEngine(), 1); // an operation already running
    int results[2] = {0, 0};
    QString outputs[2] = {JpegPath(), JpegPath()};
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i)
        workers.emplace_back([&, i] {
            int count = 0;
            results[i] = engine.RenderPdfPageToJpeg(pdf, outputs[i], i + 1, &count);
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_TRUE(engine.IsLoaded());
    engine.ReleasePdfEngine();
    EXPECT_FALSE(engine.IsLoaded());
    EXPECT_EQ(engine.GetLoadCount(), 1); // loaded once for all three
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(results[i], 1);
        CRawImage image;
        EXPECT_EQ(image.Load(outputs[i]), 0);
        EXPECT_EQ(image.GetWidth(), 2479);
    }
}

TEST(PdfEngine, AFileRewrittenBetweenRendersIsReadAgain)
{
    const QString pdf = MakePdf({{.text = "one"}});
    PdfEngine engine;
    int count = 0;
    ASSERT_EQ(engine.RenderPdfPageToJpeg(pdf, JpegPath(), 1, &count), 1);
    EXPECT_EQ(count, 1);

    // The same name now holds another document, of three smaller pages.
    const QString other = MakePdf({{.width = 300, .height = 200}, {.text = "b"}, {.text = "c"}});
    // The file is removed and a copy put in its place, so only the name stays the same.
    ASSERT_TRUE(QFile::remove(pdf));
    ASSERT_TRUE(QFile::copy(other, pdf));
    const QString jpg = JpegPath();
    ASSERT_EQ(engine.RenderPdfPageToJpeg(pdf, jpg, 1, &count), 1);
    EXPECT_EQ(count, 3);
    CRawImage page;
    ASSERT_EQ(page.Load(jpg), 0);
    // The first page is now 300 points wide: 300*300/72 = 1250 pixels, which shows the new
    // document was read.
    EXPECT_EQ(page.GetWidth(), 1250);
    EXPECT_EQ(engine.PdfHasText(pdf), 1);

    // Gone: nothing is read from the kept document.
    ASSERT_TRUE(QFile::remove(pdf));
    // With the file gone the render fails rather than drawing from the document loaded before.
    EXPECT_EQ(engine.RenderPdfPageToJpeg(pdf, JpegPath(), 1, &count), 0);
}

// Pages drawn one after another by one engine come out pixel for pixel as Poppler's Qt binding
// draws each alone with the program's settings, whatever the page before them was.
TEST(PdfEngine, PagesDrawnInTurnMatchTheQtBindingsDrawingOfEach)
{
    // The pages mix rotations of 0, 90 and 270, a small page, annotations and thin diagonals, and
    // each differs from the page before it, so anything left over from the previous page would
    // show.
    const QString pdf = MakePdf({{.text = "first", .diagonal = true},
                                 {.rotate = 90, .text = "turned", .diagonal = true},
                                 {.width = 300, .height = 200, .annotation = true, .blueBlock = true},
                                 {.text = "again", .annotation = true, .diagonal = true},
                                 {.rotate = 270}});
    std::unique_ptr<Poppler::Document> reference = Poppler::Document::load(pdf);
    ASSERT_TRUE(reference);
    // White paper, antialiased shapes and text, and hidden annotations: the settings the engine's
    // output must match.
    reference->setPaperColor(Qt::white);
    reference->setRenderHint(Poppler::Document::Antialiasing, true);
    reference->setRenderHint(Poppler::Document::TextAntialiasing, true);
    reference->setRenderHint(Poppler::Document::HideAnnotations, true);
    PdfEngine engine;
    const QString folder = qvtest::MakeTempFolder();
    for (int index = 0; index < reference->numPages(); ++index) {
        const std::unique_ptr<Poppler::Page> page = reference->page(index);
        const QSizeF points = page->pageSizeF();
        // The reference size is the page size in points times 300/72, truncated, and the engine's
        // PNG must have the same size.
        const QImage expected = page->renderToImage(300, 300, 0, 0, int(points.width() * 300 / 72),
                                                    int(points.height() * 300 / 72))
                                    .convertToFormat(QImage::Format_RGB888);
        const QString png = folder + QStringLiteral("/%1.png").arg(index);
        int count = 0;
        ASSERT_EQ(ConvertPdfToPng(engine, pdf, png, index, &count), 1) << index;
        // Both images are converted to RGB888, so the comparison covers colour values only, not
        // how each image was stored.
        const QImage drawn = QImage(png).convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(drawn.size(), expected.size()) << index;
        // Exact equality: any difference in antialiasing or in laying the page onto paper fails
        // that page.
        EXPECT_TRUE(drawn == expected) << index;
    }
}
