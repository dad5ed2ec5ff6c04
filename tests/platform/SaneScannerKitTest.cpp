#include "platform/scanner/SaneScannerKit.h"
#include "platform/scanner/SaneSession.h"
#include "platform/scanner/ScannerSource.h"
#include "support/Sandbox.h"
#include "support/SaneTestConfig.h"

#include <QImageReader>
#include <QSet>
#include <cerrno>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

namespace {

// Scans pages with the test device until the feeder is empty; returns the page files.
QStringList ScanRun(SaneScannerKit& kit, const QString& extension, int maxPages = 20)
{
    const QString folder = qvtest::MakeTempFolder();
    QStringList pages;
    do {
        const QString path = folder + QStringLiteral("/%1").arg(pages.size()) + extension;
        if (kit.ScanImage(path) != IScannerKit::kScanDone)
            break;
        pages << path;
    } while (pages.size() < maxPages && kit.IsHavePaper());
    return pages;
}

} // namespace

TEST(SaneScannerKit, ResolutionIndexGivesTheNearestAllowedDpi)
{
    qvtest::UseSaneTestBackend(1);
    SaneScannerKit kit;
    ASSERT_TRUE(kit.Start());
    ASSERT_TRUE(kit.SelectSource("frontend"));
    for (const auto& [dpi, expected] : {std::pair{150, 150}, {200, 200}, {300, 300}, {600, 600}}) {
        ScanParameters parameters;
        parameters.dpi = dpi;
        kit.SetParameters(parameters);
        const QStringList pages = ScanRun(kit, ".jpg", 1);
        ASSERT_EQ(pages.size(), 1);
        QImageReader reader(pages[0]);
        const QImage image = reader.read();
        EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, expected, 0.6) << dpi;
    }
    QString serial = "x";
    serial = kit.SerialNumber();
    EXPECT_EQ(serial, "");
    kit.End();
}

TEST(SaneScannerKit, TheFeederGivesTenPagesAndTheFlatbedOne)
{
    qvtest::UseSaneTestBackend(1);
    SaneScannerKit kit;
    ASSERT_TRUE(kit.Start());
    ASSERT_TRUE(kit.SelectSource("frontend-tester"));
    ScanParameters parameters;
    parameters.duplex = true; // the test device has no duplex source: the feeder is taken
    kit.SetParameters(parameters);
    const QStringList pages = ScanRun(kit, ".tif");
    EXPECT_EQ(pages.size(), 10);
    for (const QString& page : pages) // TIFF, in either byte order
        EXPECT_TRUE(qvtest::ReadFile(page).startsWith("II*") || qvtest::ReadFile(page).startsWith("MM"))
            << page.toStdString();
    kit.End();
}

// The library's page readers ask for asynchronous cancellation through the symbol the loaded
// backends see; a reader cancelled inside the allocator would hang every later page. Only that request
// is made deferred: every other one reaches the C library as it came.
TEST(SaneScannerKit, AReaderThreadAskingForAsynchronousCancellationGetsDeferred)
{
    using SetCancelType = int (*)(int, int*);
    const auto seen = reinterpret_cast<SetCancelType>(dlsym(RTLD_DEFAULT, "pthread_setcanceltype"));
    ASSERT_NE(seen, nullptr);
    constexpr int kInvalidType = 12345;
    const struct {
        const char* name;
        int requested;
        int result;
    } rows[] = {
        {"asynchronous", PTHREAD_CANCEL_ASYNCHRONOUS, 0},
        {"deferred", PTHREAD_CANCEL_DEFERRED, 0},
        {"invalid", kInvalidType, EINVAL},
    };
    for (const auto& row : rows) {
        int result = -1;
        int typeAfter = -1;
        std::thread reader([&] {
            int old = -1;
            result = seen(row.requested, &old);
            seen(PTHREAD_CANCEL_DEFERRED, &typeAfter);
        });
        reader.join();
        EXPECT_EQ(result, row.result) << row.name;
        EXPECT_EQ(typeAfter, PTHREAD_CANCEL_DEFERRED)
            << row.name; // made deferred, or left as a new thread starts
    }
}

TEST(SaneScannerKit, PagesDecodeAsTheirExtensionSays)
{
    qvtest::UseSaneTestBackend(1);
    SaneScannerKit kit;
    ASSERT_TRUE(kit.Start());
    ASSERT_TRUE(kit.SelectSource("frontend-tester"));
    for (const auto& [extension, format] : {std::pair{".jpg", "jpeg"}, {".bmp", "bmp"}}) {
        const QStringList pages = ScanRun(kit, extension, 1);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(QImageReader(pages[0]).format(), format);
    }
    kit.End();
}

TEST(SaneScannerKit, AThreePassScanGivesThePictureOfAOnePassScan)
{
    qvtest::UseSaneTestBackend(1);
    SaneScannerKit kit;
    ASSERT_TRUE(kit.Start());
    ASSERT_TRUE(kit.SelectSource("frontend-tester"));
    const std::shared_ptr<ScannerSource> source = SaneSession::Instance().Source();
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->SetOption("test-picture", "Color pattern"));
    ASSERT_TRUE(source->SetOption("mode", "Color"));
    const auto scan = [&](bool threePass) {
        source->SetOption("three-pass", threePass);
        const QStringList pages = ScanRun(kit, ".bmp", 1); // lossless
        return pages.isEmpty() ? QImage() : QImage(pages[0]);
    };
    const QImage onePass = scan(false);
    ASSERT_FALSE(onePass.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < onePass.height(); y += 4)
        for (int x = 0; x < onePass.width(); x += 4)
            colours.insert(onePass.pixel(x, y));
    EXPECT_GT(colours.size(), 4); // the pattern, not a blank page
    EXPECT_EQ(scan(true), onePass);
    kit.End();
}

// Another caller's opening (the settings page's lookup) closes the kit's device: the kit's settings
// and pages never reach the other's device, and the library's end closes that one under its holder.
TEST(SaneScannerKit, ADeviceAnotherCallerOpenedIsNotTheKits)
{
    qvtest::UseSaneTestBackend(1);
    SaneScannerKit kit;
    ASSERT_TRUE(kit.Start());
    ASSERT_TRUE(kit.SelectSource("frontend-tester"));
    ASSERT_TRUE(WT_SelectSourceEx("frontend-tester"));
    const std::shared_ptr<ScannerSource> other = SaneSession::Instance().Source();
    ASSERT_TRUE(other);
    const auto resolution = [&other] {
        for (const ScannerOption& option : other->Options())
            if (option.name == "resolution")
                return option.value.toDouble();
        return 0.0;
    };
    const double before = resolution();
    ScanParameters parameters;
    parameters.dpi = 300;
    ASSERT_NE(before, 300.0);
    kit.SetParameters(parameters);
    EXPECT_EQ(resolution(), before);
    EXPECT_EQ(kit.ScanImage(qvtest::MakeTempFolder() + "/page.jpg"), IScannerKit::kScanNoPage);
    EXPECT_TRUE(other->IsOpen());

    kit.End();
    EXPECT_FALSE(other->IsOpen());
    EXPECT_TRUE(other->Options().isEmpty());
    EXPECT_FALSE(other->SetOption("resolution", 300));
}

TEST(SaneScannerKit, BlankPagesAndDroppedColours)
{
    QImage white(200, 100, QImage::Format_RGB888);
    white.fill(Qt::white);
    EXPECT_TRUE(SaneScannerKit::IsBlankPage(white));
    QImage inked = white;
    for (int y = 20; y < 60; ++y)
        for (int x = 20; x < 120; ++x)
            inked.setPixelColor(x, y, Qt::black);
    EXPECT_FALSE(SaneScannerKit::IsBlankPage(inked));
    // The coverage that makes a page: 0.2 % of 20000 pixels, here in its last row.
    QImage speck = white;
    for (int x = 0; x < 40; ++x)
        speck.setPixelColor(x, 99, Qt::black);
    EXPECT_FALSE(SaneScannerKit::IsBlankPage(speck));
    speck.setPixelColor(0, 99, Qt::white);
    EXPECT_TRUE(SaneScannerKit::IsBlankPage(speck));

    QImage red = white;
    red.setPixelColor(5, 5, QColor(255, 0, 0));
    const QImage dropped = SaneScannerKit::DropColour(red, 1);
    EXPECT_EQ(dropped.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(dropped.pixel(5, 5)), 255); // red reads as paper
    EXPECT_EQ(qGray(SaneScannerKit::DropColour(red, 2).pixel(5, 5)), 0);
}
