/*
 * Checks reading and writing image files through CRawImage, CDibRWOri and RewriteTiffFile, using
 * files written by Qt, by libtiff or by CRawImage itself, each in a fresh temporary folder. The
 * tests pin down how resolution is read, which depth a file's colours give, how black is kept in
 * 1-bit files, which TIFF compression each save option yields, what Save and Load report, and the
 * JPEG 2000 codestream round trip. Save reports 1 for a written file and 0 otherwise, while Load
 * reports 0 for success and 1 for failure.
 */
#include "ImageTestUtil.h"

#include "core/image/CDibRWOri.h"
#include "core/image/CRawImage.h"
#include "core/image/RewriteTiffFile.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <tiffio.h>

using imagetest::Numbered;
using imagetest::Pattern1;
using imagetest::SamePixels;

namespace {
QString TempPath(const QString& name)
{
    // Each call makes a new folder, so files with the same name in one test never collide.
    return qvtest::MakeTempFolder() + u'/' + name;
}

QByteArray Head(const QString& path, int n = 4)
{
    return qvtest::ReadFile(path).left(n);
}

// The first three bytes of a JPEG file: the start-of-image marker FFD8 and the FF that begins the
// next marker.
const QByteArray kJpegMagic("\xFF\xD8\xFF", 3);

// A 4 x 2 one-bit TIFF whose pixel (0,0) is black, written with the given photometric value.
QString WriteMonoTiff(uint16_t photometric)
{
    const QString path = TempPath(QStringLiteral("mono.tif"));
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    // Both rows go into one strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2u);
    // With MINISWHITE a 1 bit is black, so row 0 is 0x80 (only pixel 0 set) and row 1 is 0. With
    // MINISBLACK a 0 bit is black, so row 0 is 0x70 (pixel 0 clear, pixels 1 to 3 set) and row 1
    // is 0xF0. The low four bits lie past the width of 4.
    const bool blackIsOne = photometric == PHOTOMETRIC_MINISWHITE;
    uint8_t rows[2] = {static_cast<uint8_t>(blackIsOne ? 0x80 : 0x70),
                       static_cast<uint8_t>(blackIsOne ? 0 : 0xF0)};
    TIFFWriteScanline(tif, &rows[0], 0, 0);
    TIFFWriteScanline(tif, &rows[1], 1, 0);
    TIFFClose(tif);
    return path;
}

int TiffCompressionOf(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    // -1 tells an unreadable file apart from any real compression value.
    if (!tif)
        return -1;
    uint16_t compression = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tif);
    return compression;
}

QString SaveQt(const QImage& picture, const QString& name)
{
    const QString path = TempPath(name);
    // Qt picks the file format from the name's extension.
    EXPECT_TRUE(picture.save(path));
    return path;
}
} // namespace

TEST(ImageFile, ResolutionIsRoundedAndUnstatedOrOddValuesBecome300)
{
    struct Case {
        int dpi;
        int expected;
    };
    // Of these cases, 72 and 1300 come back as 300, while 75, 200 and 1200 are kept, on both axes.
    for (const Case c : {Case{72, 300}, Case{75, 75}, Case{200, 200}, Case{1200, 1200}, Case{1300, 300}}) {
        CRawImage image = Numbered(16, 8, 24, c.dpi);
        const QString path = TempPath(QStringLiteral("p.jpg"));
        ASSERT_EQ(image.Save(path, 3), 1);
        CRawImage back;
        ASSERT_EQ(back.Load(path), 0);
        EXPECT_EQ(back.GetXDpi(), c.expected) << c.dpi;
        EXPECT_EQ(back.GetYDpi(), c.expected) << c.dpi;
    }
    // JFIF density 0: no resolution stated.
    const QString path = TempPath(QStringLiteral("zero.jpg"));
    ASSERT_EQ(Numbered(16, 8, 24, 200).Save(path, 3), 1);
    QByteArray bytes = qvtest::ReadFile(path);
    ASSERT_EQ(bytes.mid(6, 4), QByteArray("JFIF"));
    // In the JFIF header, byte 13 is the density unit (1 meaning dots per inch) and bytes 14 to 17
    // hold the horizontal and vertical densities; both densities are set to zero.
    bytes[13] = 1;
    bytes[14] = bytes[15] = bytes[16] = bytes[17] = 0;
    ASSERT_TRUE(qvtest::WriteFile(path, bytes));
    CRawImage zero;
    ASSERT_EQ(zero.Load(path), 0);
    EXPECT_EQ(zero.GetXDpi(), 300);
    // The 300 is a default, and HasResolution tells it apart from a stated 300.
    EXPECT_FALSE(zero.HasResolution());

    // Qt keeps dots per metre: 300 dpi must not come back as 299.
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::white);
    // 11811 dots per metre is 299.9994 dpi, so rounding gives 300 where truncating would give 299.
    png.setDotsPerMeterX(11811);
    png.setDotsPerMeterY(11811);
    CRawImage fromPng;
    ASSERT_EQ(fromPng.Load(SaveQt(png, QStringLiteral("r.png"))), 0);
    EXPECT_EQ(fromPng.GetXDpi(), 300);
    EXPECT_TRUE(fromPng.HasResolution());
}

TEST(ImageFile, DepthFollowsTheFileColours)
{
    QImage argb(6, 4, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 128));
    QImage grey(6, 4, QImage::Format_Grayscale8);
    grey.fill(77);
    QImage greyPalette(6, 4, QImage::Format_Indexed8);
    greyPalette.setColorTable({qRgb(200, 200, 200), qRgb(9, 9, 9)});
    greyPalette.fill(0);
    QImage colourPalette(6, 4, QImage::Format_Indexed8);
    colourPalette.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    colourPalette.fill(1);

    struct Case {
        QImage picture;
        int bits;
        QRgb first;
    };
    // ARGB loses its alpha and keeps the raw colour rather than a blend. A palette of greys gives
    // 8 bits, while a palette with colours gives 24 bits with the indexed colour expanded (index 1
    // is blue).
    const Case cases[] = {{argb, 24, qRgb(10, 20, 30)},
                          {grey, 8, qRgb(77, 77, 77)},
                          {greyPalette, 8, qRgb(200, 200, 200)},
                          {colourPalette, 24, qRgb(0, 0, 255)}};
    for (const Case& c : cases) {
        CRawImage image;
        ASSERT_EQ(image.Load(SaveQt(c.picture, QStringLiteral("d.png"))), 0);
        EXPECT_EQ(image.GetBitsPerPixel(), c.bits) << c.picture.format();
        EXPECT_EQ(image.ToQImage().pixel(0, 0), c.first) << c.picture.format();
    }
}

TEST(ImageFile, MonoFilesKeepBlackWhateverTheirPhotometricOrPalette)
{
    for (uint16_t photometric : {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK}) {
        CRawImage image;
        ASSERT_EQ(image.Load(WriteMonoTiff(photometric)), 0) << photometric;
        ASSERT_EQ(image.GetBitsPerPixel(), 1);
        // Both photometric readings must give black only at (0,0), so the loader has to follow the
        // file's meaning of a 1 bit.
        EXPECT_TRUE(image.IsBlack(0, 0)) << photometric;
        EXPECT_FALSE(image.IsBlack(1, 0)) << photometric;
        EXPECT_FALSE(image.IsBlack(3, 1)) << photometric;
    }
    QImage mono(4, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // index 0 is white here
    mono.fill(0);
    mono.setPixel(2, 1, 1);
    CRawImage image;
    ASSERT_EQ(image.Load(SaveQt(mono, QStringLiteral("m.png"))), 0);
    ASSERT_EQ(image.GetBitsPerPixel(), 1);
    // The palette, not the index, decides black: index 1 maps to black here.
    EXPECT_TRUE(image.IsBlack(2, 1));
    EXPECT_FALSE(image.IsBlack(0, 0));
}

TEST(ImageFile, TiffOptionsChooseCompressionAndKeepPixels)
{
    struct Case {
        int bits;
        unsigned option;
        int compression;
    };
    // Each save option is tied to the TIFF compression the file gets; the option that gives Group
    // 4 for 1-bit pages gives no compression for 24-bit ones.
    const Case cases[] = {{1, 0x1000003, COMPRESSION_CCITTFAX4},
                          {1, 0x1000009, COMPRESSION_CCITTFAX3},
                          {1, 3, COMPRESSION_NONE},
                          {8, 0x1000002, COMPRESSION_LZW},
                          {24, 0x1000003, COMPRESSION_NONE},
                          {24, 0x1000002, COMPRESSION_LZW}};
    for (const Case& c : cases) {
        // A width of 101 leaves the 1-bit rows ending partway through a byte, and the uppercase
        // .TIF extension must still be taken as TIFF.
        CRawImage image = c.bits == 1 ? Pattern1(101, 30, 200) : Numbered(33, 10, c.bits, 200);
        const QString path = TempPath(QStringLiteral("c.TIF"));
        ASSERT_EQ(image.Save(path, c.option), 1);
        EXPECT_EQ(TiffCompressionOf(path), c.compression) << c.bits << " " << c.option;
        CRawImage back;
        ASSERT_EQ(back.Load(path), 0);
        // Every compression, including none, must give back the same pixels and the 200 dpi.
        EXPECT_TRUE(SamePixels(back, image)) << c.bits << " " << c.option;
        EXPECT_EQ(back.GetXDpi(), 200);
    }
}

TEST(ImageFile, SaveReportsWhatWasWritten)
{
    CRawImage grey = Numbered(20, 10, 8);
    const QString png = TempPath(QStringLiteral("a.png"));
    // Option 3 writes no PNG here and leaves no file behind, while 0x200003C writes JPEG data even
    // under a .png name.
    EXPECT_EQ(grey.Save(png, 3), 0);
    EXPECT_FALSE(QFile::exists(png));
    EXPECT_EQ(grey.Save(png, 0x200003C), 1);
    EXPECT_EQ(Head(png, 3), kJpegMagic);
    EXPECT_EQ(grey.Save(TempPath(QStringLiteral("a.bmp")), 3), 1);
    EXPECT_EQ(grey.Save(QStringLiteral("/no/such/folder/a.jpg"), 3), 0);
    EXPECT_EQ(CRawImage().Save(TempPath(QStringLiteral("e.jpg")), 3), 0);
    CRawImage missing;
    // Unlike Save, Load returns 1 on failure.
    EXPECT_EQ(missing.Load(QStringLiteral("/no/such/file.jpg")), 1);
    EXPECT_TRUE(missing.IsEmpty());

    // A failed write leaves the existing file alone.
    const QString good = TempPath(QStringLiteral("keep.gif"));
    ASSERT_TRUE(qvtest::WriteFile(good, "GIF89a-old"));
    EXPECT_EQ(grey.Save(good, 3), 0);
    EXPECT_EQ(qvtest::ReadFile(good), QByteArray("GIF89a-old"));
}

TEST(ImageFile, J2kRoundTripKeepsSizeAndResolution)
{
    for (int bits : {8, 24}) {
        CRawImage image;
        image.Create(120, 70, bits, 300);
        for (int y = 0; y < 70; ++y)
            for (int i = 0; i < 120 * bits / 8; ++i)
                image.GetRow(y)[i] = static_cast<uint8_t>(y * 3 + (i / (bits / 8)));
        const QString path = TempPath(QStringLiteral("p.J2K"));
        ASSERT_EQ(image.Save(path, 0), 1) << bits;
        // A raw JPEG 2000 codestream starts with the SOC marker FF4F followed by the SIZ marker
        // FF51, with no container box around it.
        EXPECT_EQ(Head(path), QByteArray("\xFF\x4F\xFF\x51", 4));
        CRawImage back;
        ASSERT_EQ(back.Load(path), 0);
        EXPECT_EQ(back.GetWidth(), 120);
        EXPECT_EQ(back.GetHeight(), 70);
        EXPECT_EQ(back.GetBitsPerPixel(), bits);
        EXPECT_EQ(back.GetXDpi(), 300);
        EXPECT_EQ(back.GetYDpi(), 300);
        // At row 40, pixel 50, the sample was 40*3 + 50 = 170, and the value read back may differ
        // from it by up to 4.
        EXPECT_NEAR(back.GetRow(40)[bits / 8 * 50], image.GetRow(40)[bits / 8 * 50], 4);
    }
    // A 1-bit page is not saved as J2K, and a file of 100 'x' bytes is not read as one.
    EXPECT_EQ(Pattern1(40, 40).Save(TempPath(QStringLiteral("m.j2k")), 0), 0);
    const QString junk = TempPath(QStringLiteral("junk.j2k"));
    ASSERT_TRUE(qvtest::WriteFile(junk, QByteArray(100, 'x')));
    EXPECT_EQ(CRawImage().Load(junk), 1);
    // "jp2" is not the codestream reader's.
    const QString jp2 = TempPath(QStringLiteral("p.jp2"));
    ASSERT_EQ(Numbered(64, 64, 8).Save(TempPath(QStringLiteral("q.j2k")), 0), 1);
    // The same 64 by 64 page saves under .j2k but not under .jp2.
    EXPECT_EQ(Numbered(64, 64, 8).Save(jp2, 0), 0);
}

TEST(ImageFile, RewriteTiffFileTurnsTiffDataIntoTheNamedFormat)
{
    const QString tiff = TempPath(QStringLiteral("scan.tif"));
    ASSERT_EQ(Numbered(40, 30, 24, 200).Save(tiff, 3), 1);
    const QString jpg = TempPath(QStringLiteral("a.jpg"));
    ASSERT_TRUE(QFile::copy(tiff, jpg));
    // The data is TIFF under a .jpg name; it is rewritten as JPEG that keeps the width and the
    // resolution.
    EXPECT_EQ(RewriteTiffFile(jpg), 1);
    EXPECT_EQ(Head(jpg, 3), kJpegMagic);
    CRawImage back;
    ASSERT_EQ(back.Load(jpg), 0);
    EXPECT_EQ(back.GetWidth(), 40);
    EXPECT_EQ(back.GetXDpi(), 200);

    QImage picture(5, 5, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString png = SaveQt(picture, QStringLiteral("p.png"));
    const QByteArray before = qvtest::ReadFile(png);
    // A file that is not TIFF data still reports success and is left unchanged byte for byte; only
    // the missing file reports 0.
    EXPECT_EQ(RewriteTiffFile(png), 1);
    EXPECT_EQ(qvtest::ReadFile(png), before);
    EXPECT_EQ(RewriteTiffFile(TempPath(QStringLiteral("missing.jpg"))), 0);
}

TEST(ImageFile, ThumbnailsAndInfoReadThroughTheReaderWriter)
{
    const QString path = TempPath(QStringLiteral("t.bmp"));
    ASSERT_EQ(Numbered(200, 100, 24, 150).Save(path, 3), 1);
    CDibRWOri io;
    int w = 0, h = 0, bits = 0, xDpi = 0, yDpi = 0;
    // GetInfo returns 1 and fills all five outputs; the 150 dpi saved into the BMP comes back.
    EXPECT_EQ(io.GetInfo(path, &w, &h, &bits, &xDpi, &yDpi), 1);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(xDpi, 150);
    CRawImage thumb;
    // The thumbnail fits inside 50 by 50 and keeps the 2:1 aspect, so 200 by 100 becomes 50 by 25.
    ASSERT_EQ(io.LoadThumbnail(&thumb, path, 50, 50), 1);
    EXPECT_EQ(thumb.GetWidth(), 50);
    EXPECT_EQ(thumb.GetHeight(), 25);
    EXPECT_EQ(io.GetInfo(TempPath(QStringLiteral("none.bmp")), &w, &h, &bits, &xDpi, &yDpi), 0);
}
