// Draws the capture view's pictures into the current folder (our own drawing): the button faces
// 421-433, 544, 553, the list's header pictures 560-562 and the month tree's icons 354 and 355.
// Build and run by hand: g++ -std=c++20 -fPIC MakeCaptureArt.cpp $(pkg-config --cflags --libs
// Qt6Gui) -o /tmp/art && QT_QPA_PLATFORM=offscreen /tmp/art
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// Draws a 216x96 rounded button with a top-to-bottom gradient and centred white text, and saves it
// as "<id>.png" in the working folder.
void Button(int id, const QString& text, QColor top, QColor bottom)
{
    QImage image(216, 96, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 96);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    QPainterPath path;
    // The 2-pixel inset on every side keeps the antialiased edge of the rounded shape inside the
    // bitmap.
    path.addRoundedRect(QRectF(2, 2, 212, 92), 14, 14);
    p.fillPath(path, gradient);
    p.setPen(Qt::white);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // Labels longer than three characters get a 40-pixel font instead of 44, so the four-character
    // labels stay within the 216-pixel width.
    font.setPixelSize(text.size() > 3 ? 40 : 44);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    p.end();
    image.save(QStringLiteral("%1.png").arg(id));
}

// With chevron set, draws a white downward V on transparent and ignores checked. Otherwise it
// draws a white box with a grey border and adds a blue tick when checked.
void Box(int id, bool checked, bool chevron)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (chevron) {
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The points (8,12), (16,21), (24,12) form a V whose point sits at the bottom centre.
        p.drawPolyline(QPolygonF({QPointF(8, 12), QPointF(16, 21), QPointF(24, 12)}));
    } else {
        p.setPen(QPen(QColor(80, 80, 80), 2));
        p.setBrush(Qt::white);
        p.drawRect(4, 4, 24, 24);
        if (checked) {
            p.setPen(QPen(QColor(20, 110, 210), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(9, 16), QPointF(14, 22), QPointF(23, 10)}));
        }
    }
    p.end();
    image.save(QStringLiteral("%1.png").arg(id));
}

// Draws a 24x24 white rounded box with a coloured band across its top and a 2x3 grid of small
// coloured cells. The outline is a darker shade of the same colour.
void TreeIcon(int id, QColor color)
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(140), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
    p.fillRect(QRectF(3.5, 5.5, 17, 5), color);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(6 + col * 5, 12.5 + row * 4, 3, 2.5));
    p.end();
    image.save(QStringLiteral("%1.png").arg(id));
}

} // namespace

int main(int argc, char** argv)
{
    // QGuiApplication must exist before fonts are used and text is drawn. The offscreen platform
    // in the build line lets it run without a display.
    QGuiApplication app(argc, argv);
    const QColor blueTop(64, 150, 235), blueBottom(28, 100, 200);
    const QColor greyTop(150, 160, 175), greyBottom(110, 120, 135);
    // The grey gradients go to 432 and the four paging buttons, the red one goes to 404, and blue
    // goes to the rest.
    Button(433, QStringLiteral("查询"), blueTop, blueBottom);
    Button(432, QStringLiteral("重置"), greyTop, greyBottom);
    Button(431, QStringLiteral("重新审核"), blueTop, blueBottom);
    Button(544, QStringLiteral("上传"), blueTop, blueBottom);
    Button(425, QStringLiteral("打印"), blueTop, blueBottom);
    Button(404, QStringLiteral("删除"), QColor(235, 95, 80), QColor(200, 55, 45));
    Button(553, QStringLiteral("自动关联"), blueTop, blueBottom);
    Button(424, QStringLiteral("首页"), greyTop, greyBottom);
    Button(422, QStringLiteral("上一页"), greyTop, greyBottom);
    Button(423, QStringLiteral("下一页"), greyTop, greyBottom);
    Button(421, QStringLiteral("尾页"), greyTop, greyBottom);
    // 562 is the chevron, 561 the empty box and 560 the ticked box.
    Box(562, false, true);
    Box(561, false, false);
    Box(560, true, false);
    TreeIcon(355, QColor(110, 150, 200));
    TreeIcon(354, QColor(230, 130, 40));
    return 0;
}
