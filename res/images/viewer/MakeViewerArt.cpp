// Draws the details viewer's failed-download picture into the current folder (our own drawing):
// "DownLoadFailed.jpg", which the build copies beside the program from res/beside/.
// Build and run by hand: g++ -std=c++20 -fPIC MakeViewerArt.cpp $(pkg-config --cflags --libs
// Qt6Gui) -o /tmp/art && QT_QPA_PLATFORM=offscreen /tmp/art
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(QColor(245, 245, 245));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(190, 190, 190), 6));
    p.drawRect(image.rect().adjusted(20, 20, -20, -20));
    p.setPen(QPen(QColor(200, 60, 50), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(360, 120, 440, 200);
    p.drawLine(440, 120, 360, 200);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(44);
    p.setFont(font);
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRect(0, 250, 800, 80), Qt::AlignCenter, QStringLiteral("图片下载失败"));
    p.end();
    image.save(QStringLiteral("DownLoadFailed.jpg"), "JPG", 90);
    return 0;
}
