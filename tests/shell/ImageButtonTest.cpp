/*
 * Paints the shell's image buttons and checks pixel colours: CGdipButton's pressed, hover, grey,
 * redrawn and toggle pictures, CImageButton's icon and caption colours for each kind, and
 * CImageButtonOneEx's hover frame. Centre grabs a widget and reads its middle pixel. Hover sends
 * enter or leave events straight to the widget, so no real cursor is needed. Near compares colours
 * with a tolerance.
 */
#include "TestImages.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CImageButton.h"
#include "shell/controls/CImageButtonOneEx.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using shelltest::Grab;
using shelltest::Near;

namespace {

QRgb Centre(QWidget& w)
{
    const QImage image = Grab(w);
    return image.pixel(image.width() / 2, image.height() / 2);
}

void Hover(QWidget& w, bool in)
{
    if (in) {
        // Local, scene and global positions are all (5,5). The event is delivered synchronously.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&w, &leave);
    }
}

} // namespace

TEST(CGdipButton, StatePicturesFollowTheColourTransforms)
{
    CGdipButton button;
    button.resize(40, 30);
    ASSERT_TRUE(button.LoadStdImage(shelltest::SolidPng(QColor(100, 150, 200))));
    button.show();

    // The other pictures derive from this colour. Pressed is each channel times 0.9, giving
    // 90,135,180. Grey is the luma 0.299·100+0.587·150+0.114·200 ≈ 141.
    EXPECT_TRUE(Near(Centre(button), QColor(100, 150, 200)));

    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_TRUE(Near(Centre(button), QColor(90, 135, 180)));
    QTest::mouseRelease(&button, Qt::LeftButton);

    Hover(button, true);
    EXPECT_TRUE(Near(Centre(button), QColor(131, 183, 236)));
    Hover(button, false);
    EXPECT_TRUE(Near(Centre(button), QColor(100, 150, 200)));

    // The grey look is chosen by the flag, not by the window's enabled state.
    button.m_bDisabled = true;
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(Near(Centre(button), QColor(141, 141, 141)));
    button.m_bDisabled = false;
    // Disabling the widget alone still paints the normal picture.
    button.setEnabled(false);
    EXPECT_TRUE(Near(Centre(button), QColor(100, 150, 200)));
}

TEST(CGdipButton, ANewImageRebuildsTheGreyPictureToo)
{
    CGdipButton button;
    button.resize(40, 30);
    button.m_bDisabled = true;
    ASSERT_TRUE(button.LoadStdImage(shelltest::SolidPng(QColor(100, 150, 200))));
    // m_bDisabled is set before the first load. The second load must rebuild the grey picture: an
    // old grey would still read 141, while the grey of 250,250,250 stays 250.
    EXPECT_TRUE(Near(Centre(button), QColor(141, 141, 141)));
    ASSERT_TRUE(button.LoadStdImage(shelltest::SolidPng(QColor(250, 250, 250))));
    EXPECT_TRUE(Near(Centre(button), QColor(250, 250, 250)));
}

TEST(CGdipButton, ADrawnPictureIsMadeAtTheButtonsSizeInDevicePixels)
{
    CGdipButton button;
    QList<QSize> asked;
    // The drawer is called with the size in device pixels, and again after each resize.
    button.SetStdImageDrawer([&asked](const QSize& pixelSize) {
        asked << pixelSize;
        QImage image(pixelSize, QImage::Format_ARGB32);
        image.fill(QColor(10, 200, 30));
        return image;
    });
    button.resize(73, 21);
    EXPECT_TRUE(Near(Centre(button), QColor(10, 200, 30)));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last(), QSize(73, 21) * button.devicePixelRatioF());
    button.resize(120, 40);
    // Called only to force a paint; the colour is not used.
    Centre(button);
    EXPECT_EQ(asked.last(), QSize(120, 40) * button.devicePixelRatioF());
}

TEST(CGdipButton, MissingImageFailsAndPaintsNothing)
{
    CGdipButton button;
    button.resize(20, 20);
    // Both an unknown resource path and an unknown numeric id return false, and painting must
    // still work.
    EXPECT_FALSE(button.LoadStdImage(QStringLiteral(":/png/does-not-exist.png")));
    EXPECT_FALSE(button.LoadStdImage(987654));
    button.grab(); // paints without a picture
}

TEST(CGdipButton, ToggleModeSwapsPicturesOnEachClick)
{
    CGdipButton button;
    button.resize(20, 20);
    button.LoadStdImage(shelltest::SolidPng(QColor(200, 0, 0)));
    button.EnableToggle(); // no alternate image yet: nothing
    EXPECT_FALSE(button.IsToggle());

    button.LoadAltImage(shelltest::SolidPng(QColor(0, 0, 200)));
    button.EnableToggle();
    ASSERT_TRUE(button.IsToggle());
    button.show();
    // Toggle mode starts in the alternate state, showing blue. Each click flips m_bAltState and
    // the picture.
    EXPECT_TRUE(Near(Centre(button), QColor(0, 0, 200)));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.m_bAltState);
    EXPECT_TRUE(Near(Centre(button), QColor(200, 0, 0)));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(Near(Centre(button), QColor(0, 0, 200)));
}

TEST(CGdipButton, DoubleClickGivesTwoClicks)
{
    CGdipButton button;
    button.resize(20, 20);
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // The second press of a fast double click arrives as a double-click event.
    const QPointF at(10, 10);
    // Hand-built mouse events: press, release, double-click, release. The double-click press must
    // count as a click too, giving 2.
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, button.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&button, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(CImageButton, IconAndCaptionColourFollowTheKind)
{
    // For each kind 0 to 3: the caption colour CaptionColor returns and the colour at the icon's
    // centre.
    struct Case {
        int kind;
        QColor caption;
        QColor iconCentre;
    } cases[] = {{0, QColor(10, 200, 10), QColor(34, 170, 60)},
                 {1, QColor(200, 10, 10), QColor(210, 40, 40)},
                 {2, QColor(150, 150, 150), QColor(90, 90, 90)},
                 {3, QColor(255, 185, 15), QColor(190, 190, 190)}};
    for (const Case& c : cases) {
        QWidget parent;
        auto* button = new CImageButton(32);
        button->Create(QStringLiteral("A&B"), QRect(0, 0, 200, 40), &parent, 100, c.kind, 20, 4);
        parent.show();
        EXPECT_EQ(CImageButton::CaptionColor(c.kind), c.caption);
        const QImage image = Grab(*button);
        // The top-right corner is the white background for every kind.
        EXPECT_EQ(QColor(image.pixel(199, 0)), QColor(Qt::white)) << c.kind;
        // Icon centre: the circle's colour (cross/tick strokes avoid the very edge of it).
        EXPECT_TRUE(Near(image.pixel(16, 20 - 13), c.iconCentre, 40)) << c.kind;
        bool captionSeen = false;
        // Scans right of the icon for any pixel within 8 of the caption colour, since
        // anti-aliasing shifts most text pixels.
        for (int x = 36; x < 200 && !captionSeen; ++x)
            for (int y = 0; y < 40 && !captionSeen; ++y)
                captionSeen = Near(image.pixel(x, y), c.caption, 8);
        EXPECT_TRUE(captionSeen) << c.kind;
    }
}

TEST(CImageButton, BackgroundSetterRepaintsInTheNewColour)
{
    QWidget parent;
    auto* button = new CImageButton(16);
    button->Create(QString(), QRect(0, 0, 60, 20), &parent, 1, 0, 12, 2);
    EXPECT_EQ(button->GetBkColor(), QColor(255, 255, 255));
    button->SetBkColor(QColor(240, 240, 240));
    parent.show();
    // A pixel on the right edge shows the new background after the next paint.
    EXPECT_EQ(QColor(Grab(*button).pixel(59, 10)), QColor(240, 240, 240));
}

TEST(CImageButtonOneEx, HoverFrameLightsAndClearsAfterTheCursorLeaves)
{
    CImageButtonOneEx button;
    button.resize(300, 80);
    button.show();
    const QRgb before = Grab(button).pixel(150, 40);
    QTest::mouseMove(&button, QPoint(150, 40));
    // Waits because the hover flag may be set by a later event. Once it is set, the frame colour
    // 240,240,200 replaces the white.
    QTRY_VERIFY_WITH_TIMEOUT(button.IsHovering(), 1000);
    EXPECT_EQ(QColor(Grab(button).pixel(150, 40)), QColor(240, 240, 200));
    EXPECT_EQ(QColor(before), QColor(Qt::white));

    // The Leave is sent directly, and the hover flag and frame then clear.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QTRY_VERIFY_WITH_TIMEOUT(!button.IsHovering(), 1000);
    EXPECT_EQ(QColor(Grab(button).pixel(150, 40)), QColor(Qt::white));
}
