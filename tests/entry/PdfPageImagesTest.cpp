/*
 * Checks that WritePdfPageImages renders a PDF's pages to image files, names them by page style
 * and decides where they go. A PDF inside the configured scan image folder gets its images written
 * beside it. A PDF elsewhere gets them written into the scratch work folder. Each test points the
 * scan image path at a fresh temporary folder first.
 */
#include "entry/PdfPageImages.h"
#include "EntryTestSupport.h"
#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "platform/pdf/PdfEngine.h"
#include "platform/pdf/PdfWriter.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

class PdfPageImagesTest : public ::testing::Test {
protected:
    // WritePdfPageImages judges "inside the library" against the published setting, so the setting
    // must be published before any call.
    void SetUp() override
    {
        library = qvtest::MakeTempFolder("library");
        g_SystemSetting.scanSetting.ImagePath = library;
        PublishSystemSetting();
    }
    QString library;
    PdfEngine engine;
};

} // namespace

TEST_F(PdfPageImagesTest, PagesOfALibraryPdfLieBesideIt)
{
    const QString pdf = library + "/2024-01-02/X.pdf";
    entrytest::MakePdf(pdf, 3);
    // These are the expected names for a three-page PDF called X. VoucherAll numbers every page,
    // VoucherFirst yields only the first page, and the other styles give the first page the bare
    // name and later pages a suffixed one.
    const struct {
        PdfPageStyle style;
        QStringList names;
    } cases[] = {
        {PdfPageStyle::AnnexEditor, {"X.jpg", "X_副0.png", "X_副1.png"}},
        {PdfPageStyle::OriginalOpen, {"X.png", "X_副0.png", "X_副1.png"}},
        {PdfPageStyle::OriginalPaged, {"X.jpg", "X_副0.png", "X_副1.png"}},
        {PdfPageStyle::VoucherAll, {"X1.jpg", "X2.jpg", "X3.jpg"}},
        {PdfPageStyle::VoucherFirst, {"X.jpg"}},
        {PdfPageStyle::Attachment, {"X.jpg", "X_副1.jpg", "X_副2.jpg"}},
    };
    for (const auto& c : cases) {
        const QStringList files = WritePdfPageImages(engine, pdf, c.style);
        EXPECT_EQ(entrytest::Names(files), c.names);
        for (const QString& file : files) {
            EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(pdf).absolutePath());
            EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
        }
    }
    // A one-page PDF with an upper-case extension yields the bare name alone.
    const QString single = library + "/one.PDF";
    entrytest::MakePdf(single, 1);
    EXPECT_EQ(entrytest::Names(WritePdfPageImages(engine, single, PdfPageStyle::AnnexEditor)),
              QStringList{"one.jpg"});
}

TEST_F(PdfPageImagesTest, APdfElsewhereRendersIntoScratchAndNothingAppearsBesideIt)
{
    const QString outside = qvtest::MakeTempFolder("downloads");
    const QString pdf = outside + "/X.pdf";
    entrytest::MakePdf(pdf, 2);
    // This file has the same name the first page's image would take, so writing beside the PDF
    // would overwrite it.
    qvtest::WriteFile(outside + "/X.jpg", "the user's own file");
    const QStringList files = WritePdfPageImages(engine, pdf, PdfPageStyle::AnnexEditor);
    ASSERT_EQ(entrytest::Names(files), (QStringList{"X.jpg", "X_副0.png"}));
    for (const QString& file : files) {
        EXPECT_TRUE(file.startsWith(GetTempWorkDir())) << file.toStdString();
        EXPECT_FALSE(QImage(file).isNull());
    }
    // Only the PDF and the user's file remain, so nothing was written beside the PDF.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(qvtest::ReadFile(outside + "/X.jpg"), "the user's own file");
    EXPECT_TRUE(IsPdfPath("a.PdF"));
    EXPECT_FALSE(IsPdfPath("a.pdfx"));
}
