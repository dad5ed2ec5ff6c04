// Draws the top toolbar's art (our own drawing): the background
// res/beside/Images/TopToolbar/BgTopToolbar.png and the program's logo res/images/toolbar/411.png.
// Build and run by hand: g++ -std=c++20 -fPIC MakeToolbarArt.cpp $(pkg-config --cflags --libs
// Qt6Gui) -o /tmp/art && /tmp/art <background.png> <logo.png>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QImage Background()
{
    QImage image(1920, 135, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 135);
    gradient.setColorAt(0.0, QColor(22, 74, 160));
    gradient.setColorAt(0.6, QColor(36, 110, 205));
    gradient.setColorAt(1.0, QColor(28, 90, 180));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(QColor(255, 255, 255, 24), 2));
    for (int x = 900; x < 1920; x += 60)
        painter.drawLine(x, 135, x + 135, 0);
    return image;
}

// A white tile holding an invoice sheet with a folded corner, its lines and a red seal.
QImage Logo()
{
    QImage image(128, 128, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(4, 4, 120, 120), 24, 24);

    const QColor blue(22, 74, 160);
    QPainterPath sheet;
    sheet.moveTo(30, 18);
    sheet.lineTo(80, 18);
    sheet.lineTo(98, 36);
    sheet.lineTo(98, 110);
    sheet.lineTo(30, 110);
    sheet.closeSubpath();
    painter.setBrush(QColor(232, 240, 252));
    painter.setPen(QPen(blue, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(sheet);
    painter.drawPolyline(QPolygonF({QPointF(80, 18), QPointF(80, 36), QPointF(98, 36)}));
    painter.setPen(QPen(blue, 6, Qt::SolidLine, Qt::RoundCap));
    for (int y : {50, 66, 82})
        painter.drawLine(42, y, y == 82 ? 62 : 86, y);

    painter.setPen(QPen(QColor(220, 40, 40), 5));
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawEllipse(QPointF(88, 92), 18, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 40, 40));
    painter.drawEllipse(QPointF(88, 92), 6, 6);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const bool background = Background().save(argc > 1 ? argv[1] : "BgTopToolbar.png");
    const bool logo = Logo().save(argc > 2 ? argv[2] : "411.png");
    return background && logo ? 0 : 1;
}
