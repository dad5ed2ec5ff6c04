/*
 * Tests ImportFileToImageLibrary, which copies a chosen file into the image library. Pictures are
 * re-encoded as JPEG and shrunk to fit a landscape A4 page, while other kinds are copied under
 * their suffix. Each copy goes into a folder named FormatServerTime(5) and gets a 16- or 17-digit
 * name. The file also checks the failure status codes, that concurrent imports get distinct files,
 * ScaleRawImage against a bilinear reference computed here, and ConvertImageFile.
 */
#include "capture/ImageLibrary.h"
#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "core/image/CRawImage.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace {

// Writes a white image of the given size and pixel format to a fresh temp folder and returns its
// path. The suffix of name decides the file format.
QString Source(const QString& name, int width, int height, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(width, height, format);
    image.fill(Qt::white);
    const QString path = qvtest::MakeTempFolder() + "/" + name;
    EXPECT_TRUE(image.save(path));
    return path;
}

// Returns the library path and hands the status out only when a pointer is given.
QString Imported(const QString& source, int* status = nullptr)
{
    QString library;
    int result = 0;
    ImportFileToImageLibrary(source, library, result);
    if (status)
        *status = result;
    return library;
}

} // namespace

TEST(ImageLibrary, ImagesAreShrunkToALandscapeA4PageAsJpeg)
{
    // Worked sizes: 5000x3000 becomes 3502x2101 and the portrait 3000x4000 becomes 1857x2476, with
    // both sides scaled by one factor (about 0.70 and 0.62). The 2000x1400 PNG and the 1-bit
    // 900x700 BMP keep their size but are still written as JPEG.
    const struct {
        int width, height;
        const char* name;
        QImage::Format format;
        QSize expected;
    } cases[] = {
        {5000, 3000, "a.jpg", QImage::Format_RGB888, {3502, 2101}},
        {3000, 4000, "b.jpg", QImage::Format_RGB888, {1857, 2476}},
        {2000, 1400, "c.png", QImage::Format_RGB888, {2000, 1400}},
        {900, 700, "d.bmp", QImage::Format_Mono, {900, 700}},
    };
    const QRegularExpression name(QStringLiteral("^\\d{16,17}\\.jpg$"));
    for (const auto& c : cases) {
        int status = 0;
        const QString library = Imported(Source(c.name, c.width, c.height, c.format), &status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(name.match(QFileInfo(library).fileName()).hasMatch()) << library.toStdString();
        EXPECT_EQ(QFileInfo(library).dir().dirName(), FormatServerTime(5));
        QImageReader reader(library);
        EXPECT_EQ(reader.format(), "jpeg") << c.name;
        EXPECT_EQ(reader.size(), c.expected) << c.name;
    }
}

TEST(ImageLibrary, OtherFilesAreCopiedUnderTheirKind)
{
    const QString folder = qvtest::MakeTempFolder();
    // Only a lowercase ofd or xml suffix is kept. E.OFD and a txt file are stored with a jpg
    // suffix, and their bytes are still copied unchanged.
    for (const auto& [name, suffix] :
         {std::pair{"e.ofd", "ofd"}, {"e.xml", "xml"}, {"E.OFD", "jpg"}, {"note.txt", "jpg"}}) {
        const QString source = folder + "/" + name;
        qvtest::WriteFile(source, "payload");
        const QString library = Imported(source);
        EXPECT_EQ(QFileInfo(library).suffix(), suffix) << name;
        EXPECT_EQ(qvtest::ReadFile(library), "payload");
    }
}

TEST(ImageLibrary, ImportsFromTwoThreadsNeverShareAFile)
{
    const QString folder = qvtest::MakeTempFolder();
    qvtest::WriteFile(folder + "/x.ofd", "x");
    // Two threads each import the same file 50 times into their own half of paths. All 100 results
    // must be distinct and none empty, so no two imports may be handed the same library file.
    std::vector<QString> paths(100);
    auto run = [&](int from) {
        for (int i = from; i < from + 50; ++i)
            paths[i] = Imported(folder + "/x.ofd");
    };
    std::thread a(run, 0), b(run, 50);
    a.join();
    b.join();
    std::set<QString> distinct(paths.begin(), paths.end());
    EXPECT_EQ(distinct.size(), 100u);
    EXPECT_EQ(distinct.count(QString()), 0u);
}

TEST(ImageLibrary, FailuresAreReported)
{
    // An unreadable source: status -2, no path.
    int status = 0;
    QString library = "untouched";
    ImportFileToImageLibrary(qvtest::MakeTempFolder() + "/missing.ofd", library, status);
    EXPECT_EQ(status, -2);
    EXPECT_EQ(library, "");
    // A library folder that is a file: status -1, path untouched.
    const QString blocker = qvtest::MakeTempFolder() + "/file";
    qvtest::WriteFile(blocker, "x");
    // Points the library root at a regular file, so the folder under it cannot be created.
    // PublishSystemSetting makes the import see the change.
    g_SystemSetting.scanSetting.ImagePath = blocker + "/";
    PublishSystemSetting();
    status = 0;
    library = "untouched";
    ImportFileToImageLibrary(Source("s.png", 10, 10), library, status);
    EXPECT_EQ(status, -1);
    // On -1 the output path is left as it was given, whereas the missing source above sets it to
    // an empty string.
    EXPECT_EQ(library, "untouched");
}

TEST(ImageLibrary, ScaleRawImageMatchesABilinearReference)
{
    CRawImage image;
    ASSERT_EQ(image.Create(37, 23, 24, 200), 1);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37 * 3; ++x)
            image.GetRow(y)[x] = static_cast<uint8_t>((x * 7 + y * 13) % 256);
    CRawImage source(image);
    // With factor 0.6 the width becomes int(37 × 0.6 + 0.5) = int(22.7) = 22, and the DPI must
    // stay 200.
    const float factor = 0.6f;
    ASSERT_EQ(ScaleRawImage(image, factor), 1);
    EXPECT_EQ(image.GetWidth(), static_cast<int>(37 * double(factor) + 0.5));
    EXPECT_EQ(image.GetXDpi(), 200);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c) {
                // Reference: each target pixel maps back to (x/0.6, y/0.6) and blends its four
                // neighbours by the fractional parts. Neighbours are clamped to the last column 36
                // and the last row 22, and the result may differ from the reference by at most 1.
                const double xs = x / double(factor), ys = y / double(factor);
                const int x0 = std::min(int(xs), 36), y0 = std::min(int(ys), 22);
                const int x1 = std::min(x0 + 1, 36), y1 = std::min(y0 + 1, 22);
                const double fx = xs - int(xs), fy = ys - int(ys);
                const auto at = [&](int px, int py) { return double(source.GetRow(py)[px * 3 + c]); };
                const double expected = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
                                        (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                EXPECT_NEAR(image.GetRow(y)[x * 3 + c], expected, 1.0) << x << "," << y;
            }
    // A factor of 1.0 succeeds and keeps the width. A 1-bit image makes ScaleRawImage return 0 and
    // is left as it was.
    CRawImage same(source);
    EXPECT_EQ(ScaleRawImage(same, 1.0f), 1);
    EXPECT_EQ(same.GetWidth(), 37);
    CRawImage mono;
    mono.Create(10, 10, 1, 300);
    EXPECT_EQ(ScaleRawImage(mono, 0.5f), 0);
    EXPECT_EQ(mono.GetWidth(), 10);
}

TEST(ImageLibrary, ConvertImageFileWritesTheTargetAndRemovesTheSource)
{
    const QString png = Source("y.png", 40, 30);
    const QString target = QFileInfo(png).path() + "/x.jpg";
    EXPECT_TRUE(ConvertImageFile(target, png));
    EXPECT_EQ(QImageReader(target).format(), "jpeg");
    EXPECT_FALSE(QFile::exists(png));

    const QString again = Source("z.png", 40, 30);
    // The target folder does not exist, so the conversion returns false, yet the source file is
    // gone afterwards as well.
    EXPECT_FALSE(ConvertImageFile(qvtest::MakeTempFolder() + "/missing/x.jpg", again));
    EXPECT_FALSE(QFile::exists(again));
}
