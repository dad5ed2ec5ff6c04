// Draws the artwork of the invoice drawings and image pages (our own drawing) into a folder,
// normally res/beside/Images/MainFrame: the watermark, the reversal and void stamps and the page
// arrows, all PNG with an alpha channel. Build and run by hand: g++ -std=c++20 -fPIC
// MakeRenderArt.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/art && /tmp/art <folder>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace {

QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A faint diagonal pattern of the word "样" and thin guilloche rings.
QImage WaterMark()
{
    QImage image = Blank(800, 600);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(205, 102, 0, 28), 1.2));
    for (int r = 40; r < 420; r += 18)
        p.drawEllipse(QPointF(400, 300), r * 1.35, r);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(54);
    p.setFont(font);
    p.setPen(QColor(205, 102, 0, 22));
    p.rotate(-18);
    for (int y = -200; y < 900; y += 150)
        for (int x = -300; x < 1100; x += 220)
            p.drawText(QPointF(x, y), QStringLiteral("样本"));
    return image;
}

// A round seal with a ring, a star and the stamp's words.
QImage Stamp(const QString& text, const QColor& colour)
{
    QImage image = Blank(600, 360);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(300, 180);
    p.rotate(-12);
    p.setPen(QPen(colour, 10));
    p.drawRoundedRect(QRectF(-250, -110, 500, 220), 30, 30);
    p.setPen(QPen(colour, 3));
    p.drawRoundedRect(QRectF(-232, -92, 464, 184), 22, 22);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(text.size() > 3 ? 84 : 110);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(-230, -90, 460, 180), Qt::AlignCenter, text);
    return image;
}

// A round button with a chevron pointing up (page back) or down (page on).
QImage Arrow(bool up)
{
    QImage image = Blank(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(18, 150, 220, 200));
    p.drawEllipse(QRectF(1, 1, 30, 30));
    QPainterPath chevron;
    if (up) {
        chevron.moveTo(19, 9);
        chevron.lineTo(12, 16);
        chevron.lineTo(19, 23);
    } else {
        chevron.moveTo(13, 9);
        chevron.lineTo(20, 16);
        chevron.lineTo(13, 23);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/") : QString();
    const QColor red(214, 32, 32, 210);
    bool ok = WaterMark().save(dir + QStringLiteral("WaterMark.png"));
    ok &= Stamp(QStringLiteral("红冲"), red).save(dir + QStringLiteral("ImageRedDash.png"));
    ok &= Stamp(QStringLiteral("部分红冲"), red).save(dir + QStringLiteral("ImageRedDashPart.png"));
    ok &= Stamp(QStringLiteral("全额红冲"), red).save(dir + QStringLiteral("ImageRedDashFull.png"));
    ok &=
        Stamp(QStringLiteral("作废"), QColor(90, 90, 90, 210)).save(dir + QStringLiteral("ImageInvalid.png"));
    ok &= Arrow(true).save(dir + QStringLiteral("ImagePageUp.png"));
    ok &= Arrow(false).save(dir + QStringLiteral("ImagePageDown.png"));
    return ok ? 0 : 1;
}
