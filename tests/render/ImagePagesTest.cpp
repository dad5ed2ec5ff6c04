/*
 * Tests the input and management image pages and the floating badge popup; each page keeps its
 * zoom, fit, offset and pixels in an ImageViewCore reached through View(). Test pictures are
 * written to temporary folders and passed to LoadImage or LoadImagePages. Decoding runs off the UI
 * thread, so a load is followed by WaitForOffUiCalls, or by HeldPictureDecodes where a test must
 * act while a decode is still running. Grab paints a page into an image, which also lays out its
 * arrows and may ask for a whole decode. Wheel sends one wheel event, and DecodeCount counts
 * decode starts through the decode gate.
 */
#include "HeldPictureDecodes.h"
#include "RenderTestSupport.h"

#include "core/image/DibQImage.h"
#include "core/image/PictureDecode.h"
#include "render/image/CDlgFloatingImage.h"
#include "render/image/CPageBillInputShowImage.h"
#include "render/image/CPageBillManageShowImage.h"
#include "render/kit/DrawLog.h"
#include "render/kit/FormArt.h"
#include "shell/controls/OffUiCall.h"
#include "support/Sandbox.h"

#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <atomic>
#include <memory>

namespace {

class ImagePagesTest : public RenderTest {
protected:
    // A picture file of the given size: a black left half, a white right half.
    QString Picture(int w, int h, const QString& name = QStringLiteral("scan.png"))
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Black covers x from 0 to w/2, so turns and clamps show in where the black lands.
        QPainter(&image).fillRect(0, 0, w / 2, h, Qt::black);
        const QString path = qvtest::MakeTempFolder() + u'/' + name;
        image.save(path);
        return path;
    }

    struct ScanFiles {
        QString jpeg, png;
    };
    // A scan of the given size in JPEG and PNG: white, with 4-pixel black and white stripes in
    // rows 100 to 200 that only a whole decode resolves. turned: the JPEG's header asks for a
    // quarter turn right (EXIF orientation 6).
    ScanFiles Scan(int w, int h, bool turned = false)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (int x = 0; x < w; x += 8)
            painter.fillRect(x, 100, 4, 100, Qt::black);
        painter.end();
        const QString folder = qvtest::MakeTempFolder();
        ScanFiles files{folder + QStringLiteral("/scan.jpg"), folder + QStringLiteral("/scan.png")};
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(95);
        EXPECT_TRUE(writer.write(image));
        // Inserted at byte 2, just after the two-byte start-of-image marker, so this segment comes
        // first in the file.
        if (turned)
            jpeg.insert(2, QByteArray::fromHex("ffe10022457869660000" // APP1 "Exif"
                                               "4d4d002a00000008"     // big-endian TIFF header
                                               "0001011200030000000100060000"
                                               "00000000"));
        QFile file(files.jpeg);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size());
        image.save(files.png);
        return files;
    }
};

// Counts the picture decodes that start while it lives.
class DecodeCount {
public:
    DecodeCount()
    {
        // The gate runs on decoding threads, so the counter is atomic and is held by a shared
        // pointer that the gate captures by value.
        SetPictureDecodeGate([count = m_count](const QString&) { ++*count; });
    }
    ~DecodeCount() { SetPictureDecodeGate({}); }
    int operator*() const { return *m_count; }

private:
    std::shared_ptr<std::atomic<int>> m_count = std::make_shared<std::atomic<int>>(0);
};

QSize HeldSize(ImageViewCore& view)
{
    // These are the pixels the view holds, which for a reduced JPEG decode are fewer than
    // m_sizeImage.
    return QSize(view.Image().GetWidth(), view.Image().GetHeight());
}

QImage Grab(QWidget& page)
{
    QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground nothing fills the background, so what the page leaves undrawn
    // stays at alpha 0.
    page.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

void Wheel(QWidget& page, int delta, QPoint at)
{
    // The delta goes in angleDelta's y, and 120 is one notch; the tests below zoom in on positive
    // deltas and out on negative ones.
    QWheelEvent event(at, page.mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&page, &event);
}

} // namespace

TEST_F(ImagePagesTest, ZoomButtonsTestTheirBoundBeforeTheStep)
{
    CPageBillInputShowImage input;
    CPageBillManageShowImage manage;
    input.resize(500, 500);
    manage.resize(500, 500);
    const QString path = Picture(200, 100);
    input.LoadImage(path);
    manage.LoadImage(path);
    WaitForOffUiCalls();
    for (ImageViewCore* view : {&input.View(), &manage.View()}) {
        // Only calls that changed m_dZoom are kept, so the count shows where the bound stopped the
        // steps.
        std::vector<double> steps;
        for (int i = 0; i < 8; ++i) {
            const double before = view->m_dZoom;
            view == &input.View() ? input.ZoomOut() : manage.ZoomOut();
            if (view->m_dZoom != before)
                steps.push_back(view->m_dZoom);
        }
        ASSERT_EQ(steps.size(), 6u);
        // These are the doubles of subtracting 0.1 from 1.0 once per step: 0.9, 0.8,
        // 0.7000000000000001, 0.6000000000000001, 0.5000000000000001 and 0.40000000000000013. The
        // two calls after that change nothing.
        EXPECT_EQ(steps[4], 0.5000000000000001);
        EXPECT_EQ(steps[5], 0.40000000000000013);
        view->m_dZoom = 1.0;
        int ins = 0;
        for (int i = 0; i < 25; ++i) {
            const double before = view->m_dZoom;
            view == &input.View() ? input.ZoomIn() : manage.ZoomIn();
            ins += view->m_dZoom != before;
        }
        // Twenty steps of 0.1 take 1.0 to 3.0000000000000018, and the other five calls change
        // nothing.
        EXPECT_EQ(ins, 20);
        EXPECT_EQ(view->m_dZoom, 3.0000000000000018);
    }
}

TEST_F(ImagePagesTest, WheelZoomsAboutTheCursorByWholeNotches)
{
    CPageBillManageShowImage page;
    page.resize(500, 500);
    page.LoadImage(Picture(2000, 1000));
    WaitForOffUiCalls();
    Wheel(page, -120, {250, 250});
    EXPECT_EQ(page.View().m_dZoom, 1.0) << "nothing drawn yet";
    page.FitToClient();
    Grab(page);
    const QPoint cursor(300, 200);
    for (int i = 0; i < 11; ++i) {
        const QRect before = page.View().ImageRect();
        // fx is the cursor's fraction across the drawn image; after a notch, the same fraction
        // must lie under the cursor to within a pixel.
        const double fx = double(cursor.x() - before.left()) / before.width();
        Wheel(page, -120, cursor);
        Grab(page);
        const QRect after = page.View().ImageRect();
        if (i < 10) {
            EXPECT_NEAR(after.left() + fx * after.width(), cursor.x(), 1.0) << i;
        }
    }
    EXPECT_EQ(page.View().m_dZoom, 0.4999999999999996);
    Wheel(page, 240, cursor);
    EXPECT_EQ(page.View().m_dZoom, 0.4999999999999996);
    for (int i = 0; i < 60; ++i)
        Wheel(page, 120, cursor);
    EXPECT_GT(page.View().m_dZoom, 3.4);
}

TEST_F(ImagePagesTest, WheelZoomStopsAtEightTimesTheFitAndHoldsOnlyWhatIsShown)
{
    CPageBillInputShowImage input;
    CPageBillManageShowImage manage;
    input.resize(400, 300);
    manage.resize(400, 300);
    const QString path = Picture(2000, 1500); // fits at 0.2: 3200 x 2400 at the bound
    input.LoadImage(path);
    manage.LoadImage(path);
    WaitForOffUiCalls();
    manage.FitToClient();
    const std::pair<QWidget*, ImageViewCore*> pages[] = {{&input, &input.View()}, {&manage, &manage.View()}};
    for (const auto& [page, view] : pages) {
        SCOPED_TRACE(page->metaObject()->className());
        Grab(*page);
        for (int i = 0; i < 300; ++i) {
            Wheel(*page, 120, {200, 150});
            Grab(*page);
            ASSERT_LE(view->ScaledPixels().width(), 410) << i;
            // Each notch is followed by a paint, and the pixels scaled for it must never exceed
            // the 400 by 300 page by more than 10, however far the zoom goes.
            ASSERT_LE(view->ScaledPixels().height(), 310) << i;
        }
        // m_dZoom counts in multiples of the fit, so at the bound the drawn size is 2000 × 0.2 × 8
        // = 3200 by 2400.
        EXPECT_EQ(view->m_dZoom, ImageViewCore::kMaxWheelZoom);
        EXPECT_EQ(view->DrawnSize(), QSize(3200, 2400));
        // The part shown is the right part: black left of the image's middle, white right of it.
        const QImage shown = Grab(*page);
        // The image's middle lies 1600 pixels (half of 3200) to the right of its drawn left edge.
        const int middle = view->ImageRect().left() + 1600;
        for (int x = 5; x < 400; x += 10) {
            if (std::abs(x - middle) < 4)
                continue;
            const QRgb pixel = shown.pixel(x, 150);
            // White may come out transparent, since the page lets white show through.
            const bool white = qAlpha(pixel) == 0 || (pixel & 0xffffff) == 0xffffff;
            EXPECT_EQ(white, x > middle) << x << " middle " << middle;
        }
        Wheel(*page, -120, {200, 150});
        // One notch out from the bound gives 7.95.
        EXPECT_NEAR(view->m_dZoom, 7.95, 1e-9);
    }
}

TEST_F(ImagePagesTest, FitCentresOnTheAxisWithRoom)
{
    struct Case {
        int w, h;
        QPoint offset;
    };
    // Each case fits the picture's longer side to 500. For example, 2000 by 1000 at 0.25 draws 500
    // by 250, and the 250 spare rows split evenly give the offset (0, 125); the square picture
    // needs none.
    const Case cases[] = {{2000, 1000, {0, 125}}, {1000, 2000, {125, 0}}, {800, 800, {0, 0}}};
    for (const Case& c : cases) {
        CPageBillInputShowImage input;
        input.resize(500, 500);
        input.LoadImage(Picture(c.w, c.h));
        WaitForOffUiCalls();
        EXPECT_EQ(input.View().m_dFitScale, 500.0 / std::max(c.w, c.h));
        EXPECT_EQ(input.View().m_ptOffset, c.offset);
        CPageBillManageShowImage manage;
        manage.resize(500, 500);
        manage.LoadImage(Picture(c.w, c.h));
        WaitForOffUiCalls();
        manage.FitToClient();
        EXPECT_EQ(manage.View().m_ptOffset, c.offset);
    }
    CPageBillInputShowImage empty;
    empty.resize(500, 500);
    empty.LoadImage(QString());
    WaitForOffUiCalls();
    // With no picture, the fit stays 1.0.
    EXPECT_EQ(empty.View().m_dFitScale, 1.0);
    EXPECT_FALSE(empty.IsImageLoaded());
}

TEST_F(ImagePagesTest, ManagementLoadRefitsOnlyThroughQuarterTurns)
{
    CPageBillManageShowImage page;
    page.resize(500, 500);
    page.LoadImage(Picture(2000, 1000));
    WaitForOffUiCalls();
    page.FitToClient();
    // 500 / 2000 = 0.25.
    EXPECT_EQ(page.View().m_dFitScale, 0.25);
    page.LoadImage(Picture(1000, 100), 0);
    WaitForOffUiCalls();
    EXPECT_EQ(page.View().m_dFitScale, 0.25) << "kept until FitToClient";
    // A half turn keeps the width, 1000, and with it the fit.
    page.LoadImage(Picture(1000, 100), 180);
    WaitForOffUiCalls();
    EXPECT_EQ(page.View().m_dFitScale, 0.25);
    EXPECT_EQ(page.View().Image().GetWidth(), 1000);
    page.LoadImage(Picture(1000, 100), 90);
    WaitForOffUiCalls();
    EXPECT_EQ(page.View().Image().GetWidth(), 100);
    // A quarter turn makes 1000 by 100 into 100 by 1000, and the load refits: 500 / 1000 = 0.5.
    EXPECT_EQ(page.View().m_dFitScale, 0.5);
    page.LoadImage(Picture(1000, 250), 270);
    WaitForOffUiCalls();
    // 1000 by 250 turned is 250 by 1000, which again fits at 0.5, a value a float holds exactly.
    EXPECT_EQ(page.View().m_dFitScale, 0.5f);
    page.LoadImage(QString(), 0);
    WaitForOffUiCalls();
    EXPECT_EQ(page.View().Image().GetWidth(), 250) << "an empty path keeps the image";
}

TEST_F(ImagePagesTest, ManagementBevelColours)
{
    CPageBillManageShowImage page;
    page.resize(500, 500);
    page.LoadImage(Picture(2000, 1000));
    WaitForOffUiCalls();
    page.FitToClient();
    const QImage image = Grab(page);
    const QRect r = page.View().ImageRect();
    // 2000 by 1000 fitted to 500 draws 500 by 250, centred at y 125.
    ASSERT_EQ(r, QRect(0, 125, 500, 250));
    const int R = r.left() + r.width();
    const int B = r.top() + r.height();
    EXPECT_EQ(image.pixel(r.left(), r.top()), qRgb(255, 255, 255));
    // The top-left corner is white, while the bottom-right corner shades from 80 on the edge to
    // 130 and 160 one and two pixels in.
    EXPECT_EQ(image.pixel(R - 1, B - 1), qRgb(80, 80, 80));
    EXPECT_EQ(image.pixel(R - 2, B - 2), qRgb(130, 130, 130));
    EXPECT_EQ(image.pixel(R - 3, B - 3), qRgb(160, 160, 160));
}

TEST_F(ImagePagesTest, InputPaintClampsTheOffset)
{
    struct Case {
        double zoom;
        QPoint dragTo;
        QPoint painted;
    };
    // At zoom 2 the picture draws 1000 by 500 on the 500 by 500 page, so x may run from -500 to 0
    // and y must be 0. At zoom 1 it draws 500 by 250, so x is held at 0 and y at 250 at most.
    const Case cases[] = {{2.0, {300, 0}, {0, 0}}, {2.0, {-700, 0}, {-500, 0}}, {1.0, {-50, 300}, {0, 250}}};
    for (const Case& c : cases) {
        CPageBillInputShowImage page;
        page.resize(500, 500);
        page.LoadImage(Picture(2000, 1000), 0, c.zoom);
        WaitForOffUiCalls();
        page.View().m_ptOffset = c.dragTo;
        Grab(page);
        EXPECT_EQ(page.View().ImageRect().topLeft(), c.painted) << c.zoom;
        // Painting writes the clamped offset back into the view.
        EXPECT_EQ(page.View().m_ptOffset, c.painted);
    }
}

TEST_F(ImagePagesTest, DragMovesTheOffsetUntilRelease)
{
    CPageBillInputShowImage page;
    page.resize(500, 500);
    page.LoadImage(Picture(2000, 1000), 0, 2.0);
    WaitForOffUiCalls();
    QTest::mousePress(&page, Qt::LeftButton, {}, {200, 200});
    EXPECT_TRUE(page.View().m_bDragging);
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 220), QPointF(150, 220), Qt::NoButton, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(&page, &move);
    // No paint has run, so the offset still holds the fit's centring, (0, 125). The drag adds the
    // mouse's move from (200, 200) to (150, 220), which is (-50, 20).
    EXPECT_EQ(page.View().m_ptOffset, QPoint(-50, 125 + 20));
    QTest::mouseRelease(&page, Qt::LeftButton, {}, {150, 220});
    EXPECT_FALSE(page.View().m_bDragging);
}

TEST_F(ImagePagesTest, StoredAnglesAreUndoneOnEveryPage)
{
    struct Case {
        int angle;
        QRgb topLeft; // the black half of a 200 x 100 page ends up here
    };
    const Case cases[] = {{90, qRgb(255, 255, 255)}, {180, qRgb(255, 255, 255)}, {270, qRgb(0, 0, 0)}};
    for (const Case& c : cases) {
        CPageBillInputShowImage page;
        page.resize(500, 400);
        const QStringList pages = {Picture(200, 100, "p1.png"), Picture(200, 100, "p2.png")};
        page.LoadImagePages(pages, c.angle);
        WaitForOffUiCalls();
        const auto pixel = [&] {
            // The pixels are only black or white, so the first byte of row 0 tells them apart.
            return page.View().Image().GetRow(0)[0] == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        };
        // A quarter turn makes the 200 by 100 page 100 wide; a half turn keeps it 200 wide.
        const int expectWidth = c.angle == 180 ? 200 : 100;
        EXPECT_EQ(page.View().Image().GetWidth(), expectWidth) << c.angle;
        // 90 left: the black left half goes to the bottom; 270 right: to the top.
        if (c.angle != 180) {
            EXPECT_EQ(pixel(), c.topLeft) << c.angle;
        }
        Grab(page);
        QTest::mouseClick(&page, Qt::LeftButton, {}, page.PageDownRect().center());
        WaitForOffUiCalls();
        EXPECT_EQ(page.CurrentPage(), 1);
        EXPECT_EQ(page.View().Image().GetWidth(), expectWidth) << "again on the next page";
    }
    CPageBillInputShowImage page;
    page.resize(500, 400);
    page.LoadImage(Picture(2000, 1000));
    WaitForOffUiCalls();
    page.ZoomIn();
    page.View().m_ptOffset = {3, 4};
    page.Rotate180();
    // Rotate180 keeps the offset and the zoom of one ZoomIn, 1.1; RotateLeft puts the zoom back to
    // 1.0.
    EXPECT_DOUBLE_EQ(page.View().m_dZoom, 1.1);
    EXPECT_EQ(page.View().m_ptOffset, QPoint(3, 4));
    page.RotateLeft();
    EXPECT_EQ(page.View().m_dZoom, 1.0);
}

TEST_F(ImagePagesTest, PageArrowsAndCounter)
{
    CPageBillInputShowImage page;
    page.resize(500, 400);
    const QStringList pages = {Picture(200, 100, "a.png"), Picture(200, 100, "b.png"),
                               Picture(200, 100, "c.png")};
    page.LoadImagePages(pages);
    WaitForOffUiCalls();
    ScopedDrawLog log;
    Grab(page);
    // On the first page there is no up arrow, so its rectangle has no width.
    EXPECT_EQ(page.PageUpRect().width(), 0);
    // The arrow is a 32-pixel square 8 pixels in from the right edge (500 - 8 - 32 = 460) and
    // centred on the height ((400 - 32) / 2 = 184).
    EXPECT_EQ(page.PageDownRect(), QRect(460, 184, 32, 32));
    QTest::mouseClick(&page, Qt::LeftButton, {}, {461, 185});
    WaitForOffUiCalls();
    EXPECT_EQ(page.CurrentPage(), 1);
    log.log.entries.clear();
    const QImage image = Grab(page);
    EXPECT_EQ(page.PageUpRect(), QRect(8, 184, 32, 32));
    const DrawLogEntry* counter = log.log.FindText(QStringLiteral("当前第2页 / 总共3页"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->font.pixelHeight(), 12);
    // The counter's box is the page less 8 pixels at each side.
    EXPECT_EQ(counter->box, (GdiRect{8, 0, 492, 400}));
    // Ink in the band's bottom-right corner only.
    int inkRight = 0, beyond = 0;
    for (int y = 380; y < 400; ++y)
        for (int x = 250; x < 500; ++x) {
            const QRgb p = image.pixel(x, y);
            // Only the counter's bluish ink counts here. It must fall in the lower right and stay
            // left of the margin at x 492.
            if (qAlpha(p) > 0 && qBlue(p) > qRed(p) + 20) {
                ++inkRight;
                beyond += x >= 492;
            }
        }
    EXPECT_GT(inkRight, 30);
    EXPECT_EQ(beyond, 0);

    page.LoadImage(pages[0]);
    WaitForOffUiCalls();
    log.log.entries.clear();
    Grab(page);
    // A single LoadImage replaces the page list, so the counter reads one of one.
    EXPECT_NE(log.log.FindText(QStringLiteral("当前第1页 / 总共1页")), nullptr);
    EXPECT_TRUE(log.log.Ops(QStringLiteral("image")).isEmpty());
    // An empty list unloads the picture and drops the arrows.
    page.LoadImagePages({});
    WaitForOffUiCalls();
    Grab(page);
    EXPECT_FALSE(page.IsImageLoaded());
    EXPECT_EQ(page.PageDownRect().width(), 0);
}

TEST_F(ImagePagesTest, MissingArrowArtStillReactsToItsSquare)
{
    QFile::remove(m_programDir + QStringLiteral("Images/MainFrame/ImagePageDown.png"));
    // The cache is cleared so the art is looked up again and found missing.
    ClearFormArtCache();
    CPageBillInputShowImage page;
    page.resize(500, 400);
    page.LoadImagePages({Picture(200, 100, "a.png"), Picture(200, 100, "b.png")});
    WaitForOffUiCalls();
    Grab(page);
    // (470, 200) lies inside the down arrow's square, which spans x 460 to 492 and y 184 to 216.
    QTest::mouseClick(&page, Qt::LeftButton, {}, {470, 200});
    WaitForOffUiCalls();
    EXPECT_EQ(page.CurrentPage(), 1);
}

TEST_F(ImagePagesTest, StampsLieOverTheDrawnImage)
{
    for (int kind = 0; kind <= 4; ++kind) {
        CPageBillInputShowImage page;
        page.resize(500, 500);
        page.LoadImage(Picture(2000, 1000));
        WaitForOffUiCalls();
        // Kind 0 draws no stamp; kinds 1 to 4 each log one image op over the drawn picture, 500 by
        // 250 at (0, 125).
        page.m_nStampKind = kind;
        ScopedDrawLog log;
        Grab(page);
        const QList<DrawLogEntry> images = log.log.Ops(QStringLiteral("image"));
        if (kind == 0) {
            EXPECT_TRUE(images.isEmpty());
            continue;
        }
        ASSERT_EQ(images.size(), 1) << kind;
        EXPECT_EQ(images[0].box, (GdiRect{0, 125, 500, 375}));
    }
    CPageBillInputShowImage empty;
    empty.resize(500, 500);
    empty.m_nStampKind = 1;
    ScopedDrawLog log;
    Grab(empty);
    // Without a picture no stamp is drawn, even with a kind set.
    EXPECT_TRUE(log.log.Ops(QStringLiteral("image")).isEmpty());
}

TEST_F(ImagePagesTest, PageIsSeenThroughOverItsParent)
{
    QWidget parent;
    parent.resize(500, 500);
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    parent.setPalette(palette);
    auto* page = new CPageBillInputShowImage(&parent);
    page->resize(500, 500);
    page->LoadImage(Picture(2000, 1000));
    WaitForOffUiCalls();
    const QImage image = parent.grab().toImage();
    const QRgb black = image.pixel(100, 250);
    EXPECT_NEAR(qRed(black), 0, 1);
    // The black half is drawn part-transparent: red stays 0, and the parent's blue shows through
    // at 105.
    EXPECT_NEAR(qBlue(black), 105, 1);
    EXPECT_EQ(image.pixel(400, 250), qRgb(0, 0, 255)) << "white is transparent";
    EXPECT_EQ(image.pixel(250, 20), qRgb(0, 0, 255)) << "outside the image";
}

TEST_F(ImagePagesTest, FloatingPopupCutsOutWhiteAndNeverShowsBlack)
{
    CDlgFloatingImage popup;
    popup.resize(300, 100);
    // A point shows only where the window's mask contains it.
    const auto shownAt = [&popup](QPoint at) { return popup.mask().contains(at); };
    EXPECT_TRUE(popup.Frame().isNull());
    EXPECT_FALSE(shownAt(QPoint(150, 50))) << "no image: nothing of the window shows";
    popup.m_strImagePath = QStringLiteral("/nonexistent.png");
    // Frame starts the decode off the UI thread; a path that does not load leaves the frame null.
    popup.Frame();
    WaitForOffUiCalls();
    EXPECT_TRUE(popup.Frame().isNull());
    EXPECT_FALSE(shownAt(QPoint(150, 50)));

    QImage badge(100, 50, QImage::Format_RGB32);
    badge.fill(Qt::white);
    // Red covers the badge's right half, x 50 to 99.
    QPainter(&badge).fillRect(50, 0, 50, 50, Qt::red);
    const QString path = qvtest::MakeTempFolder() + QStringLiteral("/badge.png");
    badge.save(path);
    popup.m_strImagePath = path;
    popup.Frame();
    WaitForOffUiCalls();
    ASSERT_FALSE(popup.Frame().isNull());
    // The badge is stretched to the 300 by 100 popup, so its white half covers x below 150 and is
    // cut from the mask.
    EXPECT_FALSE(shownAt(QPoint(75, 50))) << "white is cut out: what lies behind shows";
    // Drawn without per-pixel alpha, as a plain X display shows it: white, never black.
    const QImage grabbed = popup.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grabbed.pixel(75, 50), qRgb(255, 255, 255));
    for (QPoint at : {QPoint(225, 50), QPoint(225, 95)}) {
        EXPECT_TRUE(shownAt(at));
        // Green and blue come out at 255 - 150 = 105.
        EXPECT_EQ(grabbed.pixel(at), qRgb(255, 105, 105)) << "red at opacity 150 over white";
    }
    popup.resize(200, 100); // the shape follows the size
    popup.Frame();
    // At 200 wide the red half spans x 100 to 199, so x 225 is outside and x 150 inside.
    EXPECT_FALSE(shownAt(QPoint(225, 50)));
    EXPECT_TRUE(shownAt(QPoint(150, 50)));
}

TEST_F(ImagePagesTest, EscapeReachesTheHostDialog)
{
    QDialog host;
    auto* page = new CPageBillInputShowImage(&host);
    page->resize(200, 200);
    host.show();
    page->setFocus();
    QSignalSpy rejected(&host, &QDialog::rejected);
    QTest::keyClick(page, Qt::Key_Escape);
    // The key goes up to the host, which rejects once, while the page itself stays shown.
    EXPECT_EQ(rejected.size(), 1);
    EXPECT_FALSE(page->isHidden());
}

// A scan decodes off the UI thread: the page shows nothing of the invoice before meanwhile, and
// what the host asked of it meanwhile (fit, zoom) applies once the picture landed.
TEST_F(ImagePagesTest, PicturesDecodeOffTheUiThreadAndLandWithWhatWasAskedMeanwhile)
{
    const QString wide = Picture(2000, 1000, "wide.png");
    CPageBillInputShowImage input;
    CPageBillManageShowImage manage;
    input.resize(500, 500);
    manage.resize(500, 500);
    input.LoadImage(Picture(300, 300, "before.png"));
    manage.LoadImage(Picture(300, 300, "before.png"));
    WaitForOffUiCalls();

    // There are two holds, one for each page's decode. Turned 90 degrees, the input's wide picture
    // is 1000 by 2000, so once it lands it fits at 500 / 2000 = 0.25 and the earlier ZoomIn gives
    // 1.1.
    qvtest::HeldPictureDecodes held(2);
    input.LoadImage(wide, 90);
    input.ZoomIn();
    manage.LoadImage(wide);
    manage.FitToClient();
    manage.ZoomIn();
    held.Settle();
    // The UI thread keeps running events while both decodes wait.
    EXPECT_TRUE(qvtest::PostedEventRuns());
    EXPECT_FALSE(input.IsImageLoaded()) << "never the invoice before";
    EXPECT_FALSE(manage.View().HasImage());
    held.Release();
    EXPECT_EQ(input.View().Image().GetWidth(), 1000) << "the stored angle undone";
    EXPECT_EQ(input.View().m_dFitScale, 0.25);
    EXPECT_DOUBLE_EQ(input.View().m_dZoom, 1.1);
    EXPECT_EQ(manage.View().Image().GetWidth(), 2000);
    // The wide picture fits at 500 / 2000 = 0.25, which a float holds exactly.
    EXPECT_EQ(manage.View().m_dFitScale, 0.25f);
    EXPECT_DOUBLE_EQ(manage.View().m_dZoom, 1.1);
}

// Paging on while a picture decodes: only the newest picture asked for lands.
TEST_F(ImagePagesTest, APictureAskedForEarlierNeverReplacesTheNewest)
{
    const QString wide = Picture(2000, 1000, "wide.png");
    const QString tall = Picture(1000, 2000, "tall.png");
    CPageBillInputShowImage input;
    CPageBillManageShowImage manage;
    input.resize(500, 500);
    manage.resize(500, 500);
    input.LoadImagePages({wide, tall});
    WaitForOffUiCalls();
    Grab(input); // lays out the page arrows

    // The first two decodes to start, the input's tall page and the management page's tall
    // picture, are held. The two wide ones asked for afterwards run and land during the second
    // Settle.
    qvtest::HeldPictureDecodes held(2);
    QTest::mouseClick(&input, Qt::LeftButton, {}, input.PageDownRect().center());
    manage.LoadImage(tall);
    held.Settle();
    Grab(input);
    QTest::mouseClick(&input, Qt::LeftButton, {}, input.PageUpRect().center());
    manage.LoadImage(wide);
    held.Settle();
    EXPECT_EQ(input.CurrentPage(), 0);
    // Before Release, the wide picture already shows on both pages.
    EXPECT_EQ(input.View().Image().GetWidth(), 2000);
    EXPECT_EQ(manage.View().Image().GetWidth(), 2000);
    // The held tall decodes now finish, and neither page may take them in place of the wide
    // picture.
    held.Release();
    EXPECT_EQ(input.View().Image().GetWidth(), 2000);
    EXPECT_EQ(manage.View().Image().GetWidth(), 2000);
    EXPECT_EQ(manage.ImagePath(), wide);
}

TEST_F(ImagePagesTest, FloatingPopupShowsOnlyTheNewestBadge)
{
    const auto badge = [](const QString& name, QColor colour) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = qvtest::MakeTempFolder() + u'/' + name;
        image.save(path);
        return path;
    };
    CDlgFloatingImage popup;
    popup.resize(40, 40);
    // With one hold, the red badge waits, while the blue one asked for after it decodes and shows.
    qvtest::HeldPictureDecodes held;
    popup.m_strImagePath = badge("red.png", Qt::red);
    popup.Frame();
    held.Settle();
    EXPECT_TRUE(qvtest::PostedEventRuns());
    EXPECT_TRUE(popup.Frame().isNull());
    popup.m_strImagePath = badge("blue.png", Qt::blue);
    popup.Frame();
    held.Settle();
    ASSERT_FALSE(popup.Frame().isNull());
    const QRgb blue = popup.Frame().pixel(20, 20);
    EXPECT_GT(qBlue(blue), qRed(blue));
    held.Release();
    // The red badge lands after blue and is dropped.
    EXPECT_EQ(popup.Frame().pixel(20, 20), blue);
}

// A JPEG scan decodes with only the pixels the fit draws; everything the page measures (image
// size, fit, drawn size, wheel anchor) is that of the whole picture, as for a file decoded whole.
TEST_F(ImagePagesTest, AReducedScanKeepsTheWholePicturesGeometry)
{
    struct Geometry {
        QSize image, drawn, held;
        double fit = 0;
        QPoint offset, offsetAfterWheel;
        double zoomAfterWheel = 0;
    };
    // Fits the page, paints, records the geometry, then turns the wheel one notch in at (300, 200)
    // so the anchor is compared as well.
    const auto open = [](auto& page, const QString& path, int angle) {
        page.resize(500, 400);
        page.LoadImage(path, angle);
        WaitForOffUiCalls();
        page.FitToClient();
        Grab(page);
        ImageViewCore& view = page.View();
        Geometry g{
            view.m_sizeImage, view.DrawnSize(), HeldSize(view), view.m_dFitScale, view.m_ptOffset, {}, 0};
        Wheel(page, 120, {300, 200});
        g.offsetAfterWheel = view.m_ptOffset;
        g.zoomAfterWheel = view.m_dZoom;
        return g;
    };
    const ScanFiles scan = Scan(2400, 1600);
    for (const int angle : {0, 90}) {
        SCOPED_TRACE(angle);
        // A quarter turn swaps the sides of the 2400 by 1600 picture.
        const QSize whole = angle == 90 ? QSize(1600, 2400) : QSize(2400, 1600);
        CPageBillInputShowImage inputJpeg, inputPng;
        CPageBillManageShowImage manageJpeg, managePng;
        const std::pair<Geometry, Geometry> pairs[] = {
            {open(inputJpeg, scan.jpeg, angle), open(inputPng, scan.png, angle)},
            {open(manageJpeg, scan.jpeg, angle), open(managePng, scan.png, angle)}};
        for (const auto& [jpeg, png] : pairs) {
            EXPECT_EQ(jpeg.image, whole);
            EXPECT_EQ(jpeg.image, png.image);
            EXPECT_EQ(jpeg.fit, png.fit);
            EXPECT_EQ(jpeg.drawn, png.drawn);
            EXPECT_EQ(jpeg.offset, png.offset);
            EXPECT_EQ(jpeg.offsetAfterWheel, png.offsetAfterWheel);
            EXPECT_EQ(jpeg.zoomAfterWheel, png.zoomAfterWheel);
            EXPECT_EQ(png.held, whole);
            // The JPEG view holds just the drawn size, while the PNG view holds the whole picture.
            EXPECT_EQ(jpeg.held, jpeg.drawn) << "only the pixels drawn";
        }
    }
    // Printing and exports read the whole file.
    EXPECT_EQ(DecodePicture(scan.jpeg).size(), QSize(2400, 1600));
    const std::shared_ptr<CRawImage> printed = DecodeInvoicePicture(scan.jpeg, 0);
    EXPECT_EQ(QSize(printed->GetWidth(), printed->GetHeight()), QSize(2400, 1600));
}

// A JPEG whose header asks for a turn shows as a whole decode shows it, turn and all.
TEST_F(ImagePagesTest, AScanWithAnOrientationShowsAsDecodedWhole)
{
    const ScanFiles scan = Scan(2400, 1600, true);
    // The inserted segment asks for a 90-degree turn, as QImageReader reports.
    ASSERT_EQ(QImageReader(scan.jpeg).transformation(), QImageIOHandler::TransformationRotate90);
    const std::shared_ptr<CRawImage> whole = DecodeInvoicePicture(scan.jpeg, 0);
    CPageBillInputShowImage page;
    page.resize(500, 400);
    page.LoadImage(scan.jpeg);
    WaitForOffUiCalls();
    EXPECT_EQ(page.View().m_sizeImage, QSize(whole->GetWidth(), whole->GetHeight()));
    // This turned JPEG is held at its whole, turned size.
    EXPECT_EQ(HeldSize(page.View()), page.View().m_sizeImage);
}

TEST_F(ImagePagesTest, ZoomPastTheHeldPixelsDecodesTheWholeScanOnceAndShowsItsPixels)
{
    const ScanFiles scan = Scan(2400, 1600);
    CPageBillInputShowImage page;
    page.resize(500, 400);
    // Counting starts before the load, so the first decode is included.
    const DecodeCount decodes;
    page.LoadImage(scan.jpeg);
    WaitForOffUiCalls();
    Grab(page);
    WaitForOffUiCalls();
    EXPECT_EQ(*decodes, 1);
    // 2400 by 1600 fitted to 500 by 400 scales by 500 / 2400, so the 1600 rows become 333 held
    // rows.
    ASSERT_EQ(HeldSize(page.View()), QSize(500, 333));

    // One picture pixel per screen pixel: the stripes at the top left show as they are.
    page.View().m_dZoom = 1.0 / page.View().m_dFitScale;
    Grab(page); // shows the pixels held, enlarged, and asks for the whole scan
    WaitForOffUiCalls();
    // Zoom 1/fit draws more pixels than are held, so a second decode reads the whole scan.
    EXPECT_EQ(*decodes, 2);
    EXPECT_EQ(HeldSize(page.View()), QSize(2400, 1600));
    const QImage shown = Grab(page);
    ASSERT_EQ(page.View().ImageRect().topLeft(), QPoint(0, 0));
    int dark = 0, clear = 0;
    // Row 150 lies in the striped rows 100 to 199. Of the 400 samples, half are stripe and half
    // gap, and requiring 180 of each leaves room for JPEG blur at the edges.
    for (int x = 16; x < 416; ++x) {
        // See-through: pure white is transparent, the rest faded but of its own colour.
        const QRgb pixel = shown.pixel(x, 150);
        const bool stripe = x % 8 < 4;
        dark += stripe && qAlpha(pixel) > 0 && qGray(pixel) < 80;
        clear += !stripe && (qAlpha(pixel) == 0 || qGray(pixel) > 180);
    }
    EXPECT_GT(dark, 180);
    EXPECT_GT(clear, 180);

    // Kept: zooming out and in again decodes nothing more.
    page.ZoomOut();
    Grab(page);
    page.View().m_dZoom = 1.0;
    Grab(page);
    // Zooming out, back to 1.0 and one wheel notch in all keep the whole pixels, so no third
    // decode starts.
    Wheel(page, 120, {250, 200});
    Grab(page);
    WaitForOffUiCalls();
    EXPECT_EQ(*decodes, 2);
}

// The whole scan lands turned as the page is by then, also after a turn made while it decoded.
TEST_F(ImagePagesTest, TheWholeScanLandsTurnedAsThePageIs)
{
    const ScanFiles scan = Scan(2400, 1600);
    CPageBillManageShowImage page;
    page.resize(500, 400);
    page.LoadImage(scan.jpeg);
    WaitForOffUiCalls();
    page.FitToClient();
    // Zoom 2 from the fit draws more than the reduced pixels hold, so the next paint asks for the
    // whole scan, which the one hold catches.
    page.View().m_dZoom = 2.0;
    const QSize reduced = HeldSize(page.View());
    qvtest::HeldPictureDecodes held(1);
    Grab(page);
    held.Settle();
    page.RotateRight();
    EXPECT_EQ(HeldSize(page.View()), reduced.transposed()) << "the reduced pixels turned meanwhile";
    held.Release();
    // The whole 2400 by 1600 scan lands after the right turn as 1600 by 2400.
    ASSERT_EQ(HeldSize(page.View()), QSize(1600, 2400));
    // The stripes of the file's top rows now lie along its right edge.
    const QImage pixels = DibToQImageView(page.View().Image());
    int darkRight = 0, darkLeft = 0;
    for (int y = 16; y < 416; ++y) {
        // A right quarter turn sends file row y to column 1599 - y, so stripe rows 100 to 199
        // become columns 1400 to 1499, and column 1450 is sampled. The samples down y are file
        // columns, half of them stripe. Column 150 is file row 1449, which is all white.
        darkRight += qGray(pixels.pixel(1600 - 150, y)) < 100;
        darkLeft += qGray(pixels.pixel(150, y)) < 100;
    }
    EXPECT_GT(darkRight, 150);
    EXPECT_EQ(darkLeft, 0);
}
