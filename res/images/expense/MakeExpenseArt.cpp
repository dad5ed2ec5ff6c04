// Draws the reimbursement sections' own art (our own drawing): the eight tree icons into
// res/images/expense and the strip background and four state stamps into
// res/beside/Images/MyReimburse. Build and run from the repository root:
//   g++ -std=c++20 -fPIC res/images/expense/MakeExpenseArt.cpp $(pkg-config --cflags --libs Qt6Gui) \
//       -o /tmp/make-art && QT_QPA_PLATFORM=offscreen /tmp/make-art
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Every picture except the JPEG background starts from this fully transparent canvas.
QImage Canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Draws a 24x24 blue folder made of a tab and a body. When open, a lighter slanted flap is added,
// and when dot is set, a red dot goes in the top-right corner. The file is saved under
// res/images/expense, relative to the working folder.
void Folder(const char* name, bool open, bool dot)
{
    QImage image = Canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 80, 160), 1));
    p.setBrush(QColor(70, 130, 210));
    p.drawRoundedRect(QRectF(2, 5, 9, 4), 1, 1);
    p.drawRoundedRect(QRectF(2, 7, 19, 13), 2, 2);
    if (open) {
        p.setBrush(QColor(120, 175, 235));
        // The flap is a parallelogram from (5,11)-(23,11) down to (2,20)-(20,20). It is drawn
        // after the body so that it covers the lower part.
        p.drawPolygon(QPolygonF({QPointF(5, 11), QPointF(23, 11), QPointF(20, 20), QPointF(2, 20)}));
    }
    if (dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 30, 30));
        p.drawEllipse(QRectF(15, 1, 8, 8));
    }
    p.end();
    image.save(QStringLiteral("res/images/expense/%1").arg(QLatin1String(name)));
}

// A disc with a white mark.
template <typename Mark> void Disc(const char* name, QColor fill, Mark mark)
{
    QImage image = Canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The brush stays set to fill after the disc, so a mark made of closed shapes would be filled
    // in the disc colour. The marks given here use only lines, polylines and points.
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The marks are drawn in a 2.5-pixel white pen with round caps, so the drawPoint in 365 shows
    // as a round dot under its vertical line.
    mark(p);
    p.end();
    image.save(QStringLiteral("res/images/expense/%1").arg(QLatin1String(name)));
}

// A round stamp with its word, tilted like an ink stamp.
void Stamp(const char* name, QColor colour, const QString& word)
{
    QImage image = Canvas(256, 256);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Translating to the centre before rotating makes the -18 degree tilt turn around the middle
    // of the 256x256 canvas.
    p.translate(128, 128);
    p.rotate(-18);
    p.setPen(QPen(colour, 10));
    p.setBrush(Qt::NoBrush);
    // The outer ring's radius of 112 plus half its 10-pixel pen reaches 117, which stays inside
    // the 128-pixel half width.
    p.drawEllipse(QPointF(0, 0), 112, 112);
    p.setPen(QPen(colour, 4));
    p.drawEllipse(QPointF(0, 0), 92, 92);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // All four stamp words in main have three characters, so each one is drawn at 44 px. The 60 px
    // size applies only to words of one or two characters.
    font.setPixelSize(word.size() > 2 ? 44 : 60);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(-100, -40, 200, 80), Qt::AlignCenter, word);
    p.end();
    image.save(QStringLiteral("res/beside/Images/MyReimburse/%1").arg(QLatin1String(name)));
}

void Background()
{
    // This image is RGB32 and is not filled first. The gradient fillRect that follows covers every
    // pixel.
    QImage image(1200, 80, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 1200, 0);
    gradient.setColorAt(0, QColor(232, 241, 252));
    gradient.setColorAt(1, QColor(255, 255, 255));
    p.fillRect(image.rect(), gradient);
    p.setPen(QPen(QColor(200, 218, 240), 2));
    // The lines start at x = -80 so that diagonals also cross the left corner. Each line runs from
    // the bottom at x to the top at x + 80.
    for (int x = -80; x < 1200; x += 40)
        p.drawLine(x, 80, x + 80, 0);
    p.end();
    // It is saved as JPEG at quality 90, with no alpha.
    image.save(QStringLiteral("res/beside/Images/MyReimburse/Bg.jpg"), "JPG", 90);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The four folders cover closed, open, closed with a dot and open with a dot.
    Folder("355.png", false, false);
    Folder("354.png", true, false);
    Folder("526.png", false, true);
    Folder("525.png", true, true);
    Disc("368.png", QColor(150, 150, 150), [](QPainter& p) { p.drawLine(QPointF(7, 12), QPointF(17, 12)); });
    Disc("365.png", QColor(230, 170, 20), [](QPainter& p) {
        p.drawLine(QPointF(12, 6), QPointF(12, 13));
        p.drawPoint(QPointF(12, 17.5));
    });
    Disc("363.png", QColor(210, 40, 40), [](QPainter& p) {
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
    });
    Disc("364.png", QColor(34, 170, 60), [](QPainter& p) {
        p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)}));
    });
    Stamp("ReimCheckNoSubmit.png", QColor(120, 120, 120), QStringLiteral("未提交"));
    Stamp("ReimCheckWait.png", QColor(230, 150, 20), QStringLiteral("待审批"));
    Stamp("ReimCheckError.png", QColor(210, 30, 30), QStringLiteral("已驳回"));
    Stamp("ReimCheckSuccess.png", QColor(30, 150, 60), QStringLiteral("已通过"));
    Background();
    return 0;
}
