// Draws the controls' own art: the four status icons and the waiting animation.
// Build and run from the repository root:
//   g++ -std=c++20 -fPIC res/images/controls/MakeControlArt.cpp -Itests/shell \
//       $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make-art && QT_QPA_PLATFORM=offscreen /tmp/make-art
#include "GifWriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <cmath>

namespace {

// A coloured disc with a white mark drawn on top by `mark`.
template <typename Mark> void Icon(QColor fill, const char* name, Mark mark)
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(4, 4, 120, 120));
    p.setPen(QPen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    mark(p);
    p.end();
    image.save(QStringLiteral("res/images/controls/%1").arg(QLatin1String(name)));
}

void StatusIcons()
{
    Icon(QColor(34, 170, 60), "406.png", [](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(34, 66), QPointF(56, 88), QPointF(96, 42)}));
    });
    Icon(QColor(210, 40, 40), "341.png", [](QPainter& p) {
        p.drawLine(QPointF(42, 42), QPointF(86, 86));
        p.drawLine(QPointF(86, 42), QPointF(42, 86));
    });
    Icon(QColor(90, 90, 90), "347.png", [](QPainter& p) { p.drawLine(QPointF(36, 64), QPointF(92, 64)); });
    Icon(QColor(190, 190, 190), "340.png", [](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(36 + i * 28, 64), 9, 9);
    });
}

// Eight frames of a ring of dots whose bright dot goes round; white is the background,
// which the waiting dialog shows as transparent.
void WaitingAnimation()
{
    const int w = 108, h = 114, n = 8;
    QVector<QRgb> palette{qRgb(255, 255, 255)};
    for (int i = 0; i < n; ++i) {
        const int shade = 40 + i * 24;
        palette.append(qRgb(shade / 3, shade / 2 + 40, 200));
    }
    QVector<gifwriter::Frame> frames;
    for (int f = 0; f < n; ++f) {
        QImage image = gifwriter::Solid(w, h, Qt::white);
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < n; ++i) {
            const double angle = 2 * M_PI * i / n;
            const int age = (f - i + n) % n;
            p.setBrush(QColor(palette[1 + (n - 1 - age)]));
            p.drawEllipse(QPointF(w / 2 + 32 * std::cos(angle), h / 2 + 32 * std::sin(angle)), 8, 8);
        }
        p.end();
        frames.append({image, 0, 0, 10, 1, true, -1});
    }
    QFile out("res/beside/Images/MainFrame/WaitingImage.gif");
    if (out.open(QIODevice::WriteOnly))
        out.write(gifwriter::Write(w, h, palette, frames));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    StatusIcons();
    WaitingAnimation();
    return 0;
}
