// Draws the top toolbar's background, res/beside/Images/TopToolbar/BgTopToolbar.png (our own
// drawing). Build and run by hand: g++ -std=c++20 -fPIC MakeToolbarArt.cpp $(pkg-config --cflags
// --libs Qt6Gui) -o /tmp/art && /tmp/art <output.png>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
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
    painter.end();
    return image.save(argc > 1 ? argv[1] : "BgTopToolbar.png") ? 0 : 1;
}
