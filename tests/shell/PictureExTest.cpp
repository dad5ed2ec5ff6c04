/*
 * Exercises CPictureEx, which loads a GIF or another picture from bytes or a file and draws it
 * onto a canvas. For a multi-frame GIF it keeps each frame's delay, disposal, size and offset, and
 * Draw animates the frames on a timer. The GIFs are built in memory by gifwriter from a
 * four-colour palette, and every check reads the result back through Canvas(). The animation tests
 * wait with QTRY_COMPARE, which runs the Qt event loop so the timer can fire.
 */
#include "GifWriter.h"
#include "TestImages.h"
#include "shell/controls/CPictureEx.h"

#include <QBuffer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Index 0 is white, the colour shown between the last frame and frame 0; indices 1 to 3 give red,
// green and blue frames.
const QVector<QRgb> kPalette{qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

// A 20 x 10 GIF whose frame i is solid palette colour i + 1, with the given delays.
QByteArray ThreeFrames(const QVector<int>& delays)
{
    QVector<gifwriter::Frame> frames;
    for (int i = 0; i < delays.size(); ++i)
        frames.append({gifwriter::Solid(20, 10, QColor(kPalette[i + 1])), 0, 0, delays[i], 1, true, -1});
    return gifwriter::Write(20, 10, kPalette, frames);
}

QColor CanvasCentre(const CPictureEx& picture)
{
    const QImage canvas = picture.Canvas();
    return QColor(canvas.pixel(canvas.width() / 2, canvas.height() / 2));
}

} // namespace

TEST(CPictureEx, FramesCarryTheirDelaysAndDelaysBecomeMilliseconds)
{
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadBuffer(ThreeFrames({0, 4, 20})));
    EXPECT_TRUE(picture.IsGif());
    EXPECT_EQ(picture.PictureSize(), QSize(20, 10));
    EXPECT_EQ(picture.size(), QSize(20, 10));
    ASSERT_EQ(picture.Frames().size(), 3u);
    std::vector<int> ms;
    for (const GifFrame& f : picture.Frames())
        ms.push_back(CPictureEx::FrameDelayMs(f.nDelay));
    // GIF delays count hundredths of a second: 0 and 4 both come out as 100 ms, 20 as 200 ms, and
    // UINT_MAX also falls back to 100.
    EXPECT_EQ(ms, (std::vector<int>{100, 100, 200}));
    EXPECT_EQ(CPictureEx::FrameDelayMs(UINT_MAX), 100);
    EXPECT_EQ(picture.Frames()[2].nDisposal, 1u);
    EXPECT_EQ(picture.Frames()[1].sizeFrame, QSize(20, 10));
}

TEST(CPictureEx, OneFrameGifAndOtherPicturesAreDrawnOnce)
{
    CPictureEx picture;
    const QByteArray one =
        gifwriter::Write(30, 12, kPalette, {{gifwriter::Solid(30, 12, Qt::green), 0, 0, 10, 0, true, -1}});
    ASSERT_TRUE(picture.LoadBuffer(one));
    // A single-frame GIF keeps no frame list, and Draw paints it once without starting the timer.
    EXPECT_TRUE(picture.Frames().empty());
    EXPECT_EQ(picture.PictureSize(), QSize(30, 12));
    picture.Draw();
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_EQ(CanvasCentre(picture), QColor(Qt::green));

    QImage png(7, 5, QImage::Format_RGB32);
    png.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    ASSERT_TRUE(picture.LoadBuffer(bytes));
    EXPECT_FALSE(picture.IsGif());
    EXPECT_EQ(picture.PictureSize(), QSize(7, 5));
    picture.Draw();
    EXPECT_EQ(CanvasCentre(picture), QColor(Qt::blue));
}

TEST(CPictureEx, BrokenInputPlaysWhatCameBeforeTheDamage)
{
    CPictureEx picture;
    EXPECT_FALSE(picture.LoadBuffer(QByteArray("GIF89a")));
    EXPECT_FALSE(picture.IsReady());
    EXPECT_FALSE(picture.LoadBuffer(QByteArray("not a picture")));
    picture.Draw(); // nothing loaded: nothing happens
    EXPECT_FALSE(picture.Load(qvtest::SandboxRoot() + QStringLiteral("/missing.gif")));

    const QByteArray whole = ThreeFrames({10, 10, 10});
    // Dropping the last 40 bytes damages only the third frame, so the two whole frames before it
    // are kept and the load still succeeds.
    ASSERT_TRUE(picture.LoadBuffer(whole.left(whole.size() - 40))); // cut inside the last frame
    EXPECT_EQ(picture.Frames().size(), 2u);
    // Any version bytes after "GIF" are read as a GIF.
    QByteArray odd = whole;
    odd.replace(3, 3, "99z");
    ASSERT_TRUE(picture.LoadBuffer(odd));
    EXPECT_EQ(picture.Frames().size(), 3u);
}

TEST(CPictureEx, PlaysStopsAndResumesFromTheCurrentFrame)
{
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadBuffer(ThreeFrames({30, 30, 30})));
    picture.Draw();
    EXPECT_TRUE(picture.IsPlaying());
    // Each frame lasts 300 ms, so green, frame 1, shows well within the timeout; stopping there
    // keeps the frame index.
    QTRY_COMPARE_WITH_TIMEOUT(CanvasCentre(picture), QColor(Qt::green), 3000);
    picture.StopAnimation();
    EXPECT_FALSE(picture.IsPlaying());
    const unsigned stoppedAt = picture.CurrentFrame();
    picture.StopAnimation(); // twice is harmless
    EXPECT_EQ(picture.CurrentFrame(), stoppedAt);

    picture.Draw();
    // Resuming goes on from the stopped frame, so blue, frame 2, comes next instead of red.
    QTRY_COMPARE_WITH_TIMEOUT(CanvasCentre(picture), QColor(Qt::blue), 3000);
    // After the last frame the canvas turns white and frame 0 comes again.
    QTRY_COMPARE_WITH_TIMEOUT(CanvasCentre(picture), QColor(Qt::red), 3000);
    picture.UnLoad();
    EXPECT_FALSE(picture.IsReady());
}

TEST(CPictureEx, DisposalThreeRestoresTheAreaUnderTheFrame)
{
    // Frame 0 red everywhere; frame 1 a green 4 x 4 square with disposal 3; frame 2 a tiny
    // blue square elsewhere that leaves the rest alone.
    QVector<gifwriter::Frame> frames{{gifwriter::Solid(20, 10, Qt::red), 0, 0, 5, 1, true, -1},
                                     {gifwriter::Solid(4, 4, Qt::green), 8, 3, 5, 3, true, -1},
                                     {gifwriter::Solid(2, 2, Qt::blue), 0, 0, 100, 1, true, -1}};
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadBuffer(gifwriter::Write(20, 10, kPalette, frames)));
    EXPECT_EQ(picture.Frames()[1].ptOffset, QPoint(8, 3));
    picture.Draw();
    // Blue at 0,0 appears only with frame 2, after frame 1 is disposed; the green square covered
    // columns 8 to 11 and rows 3 to 6, so 10,5 must be red again.
    QTRY_COMPARE_WITH_TIMEOUT(QColor(picture.Canvas().pixel(0, 0)), QColor(Qt::blue), 3000);
    EXPECT_EQ(QColor(picture.Canvas().pixel(10, 5)), QColor(Qt::red));
    picture.StopAnimation();
}
