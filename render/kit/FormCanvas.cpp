/*
 * Draws the forms' text, shapes and images on a borrowed QPainter, keeping a selected font, text
 * colour and pen between calls, so each call uses whatever was last set. Every drawing method
 * first records itself in the active draw log, if there is one, and only then skips empty boxes or
 * texts, so the log also shows calls that draw nothing. Methods that change the painter's font,
 * pen or clip save and restore the painter around the change, leaving the caller's state as it
 * was. Text is measured with font metrics of the painter's device. Wrapped text goes through one
 * layout helper, used both for counting lines and for drawing them.
 */
#include "render/kit/FormCanvas.h"

#include "render/kit/DrawLog.h"
#include "render/kit/TextAlign.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QTextLayout>

namespace {

// Center takes precedence over Right. Vertical centring or bottom alignment needs SingleLine too;
// otherwise the text sits at the top. Example: Right|VCenter without SingleLine (0x6) gives
// AlignRight|AlignTop.
Qt::Alignment QtAlignment(int align)
{
    Qt::Alignment result = Qt::AlignLeft;
    if (align & TextAlign::Center)
        result = Qt::AlignHCenter;
    else if (align & TextAlign::Right)
        result = Qt::AlignRight;
    if ((align & TextAlign::SingleLine) && (align & TextAlign::VCenter))
        result |= Qt::AlignVCenter;
    else if ((align & TextAlign::SingleLine) && (align & TextAlign::Bottom))
        result |= Qt::AlignBottom;
    else
        result |= Qt::AlignTop;
    return result;
}

// Lays text out in lines of the given width; returns the lines' count.
int LayoutLines(QTextLayout& layout, int width)
{
    // Text may break between words or, if a word is too long, anywhere inside it.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    // createLine returns an invalid line once all the text is placed, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A zero or negative width is raised to 1, so each line still gets a positive width.
        line.setLineWidth(std::max(1, width));
        ++count;
    }
    layout.endLayout();
    return count;
}

} // namespace

FormCanvas::FormCanvas(QPainter& painter) : m_painter(painter)
{
    // With antialiasing off, lines and fills stay on whole pixels, while text stays smooth and
    // stretched images are smoothed. Transparent mode keeps text and dash gaps from painting a
    // background.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter.setBackgroundMode(Qt::TransparentMode);
}

void FormCanvas::SetFont(const FormFont& font)
{
    m_font = font;
    m_qfont = font.toQFont();
}

void FormCanvas::SetPen(const QColor& colour, int width, bool dashed)
{
    m_penColour = colour;
    // A width below 1 becomes 1, and the log records that 1.
    m_penWidth = std::max(1, width);
    m_penDashed = dashed;
}

int FormCanvas::TextWidth(const QString& text) const
{
    return QFontMetrics(m_qfont, m_painter.device()).horizontalAdvance(text);
}

int FormCanvas::TextHeight(const QString& text) const
{
    // The string has no effect: every text gets the same height in the selected font.
    Q_UNUSED(text);
    return QFontMetrics(m_qfont, m_painter.device()).height();
}

void FormCanvas::TextInBox(const QString& text, const GdiRect& box, int align)
{
    // The call is logged before the empty check, so empty boxes and texts still appear in the log.
    LogText(QStringLiteral("text"), box, align, text);
    if (box.isEmpty() || text.isEmpty())
        return;
    m_painter.save();
    // IntersectClip keeps any clip the caller already set, so the text can only shrink the
    // drawable area further.
    m_painter.setClipRect(box.toQRect(), Qt::IntersectClip);
    m_painter.setFont(m_qfont);
    m_painter.setPen(m_textColour);
    m_painter.drawText(box.toQRect(), static_cast<int>(QtAlignment(align)) | Qt::TextSingleLine, text);
    m_painter.restore();
}

void FormCanvas::TextAt(const QString& text, int x, int y)
{
    LogText(QStringLiteral("textAt"), {x, y, x, y}, 0, text);
    if (text.isEmpty())
        return;
    m_painter.save();
    m_painter.setFont(m_qfont);
    m_painter.setPen(m_textColour);
    const QFontMetrics metrics(m_qfont, m_painter.device());
    // drawText at a point places the baseline there; adding the ascent makes y the top of the text
    // instead.
    m_painter.drawText(QPoint(x, y + metrics.ascent()), text);
    m_painter.restore();
}

int FormCanvas::WrappedLineCount(const QString& text, int width) const
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout(text, m_qfont, m_painter.device());
    return LayoutLines(layout, width);
}

int FormCanvas::TextWrapped(const QString& text, const GdiRect& box)
{
    LogText(QStringLiteral("wrapped"), box, 0, text);
    if (text.isEmpty())
        return 0;
    QTextLayout layout(text, m_qfont, m_painter.device());
    const int count = LayoutLines(layout, box.width());
    // The count is computed before this check, so callers learn how many lines the text needs even
    // when the box is empty.
    if (box.isEmpty())
        return count;
    m_painter.save();
    m_painter.setClipRect(box.toQRect(), Qt::IntersectClip);
    m_painter.setPen(m_textColour);
    const int lineHeight = QFontMetrics(m_qfont, m_painter.device()).height();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const int top = box.top + i * lineHeight;
        if (top + lineHeight > box.bottom)
            break; // no partly visible last line
        QTextLine line = layout.lineAt(i);
        line.setPosition(QPointF(0, i * lineHeight));
        line.draw(&m_painter, QPointF(box.left, box.top));
    }
    m_painter.restore();
    return count;
}

void FormCanvas::FillRect(const GdiRect& rect, const QColor& colour)
{
    LogShape(QStringLiteral("fill"), rect, colour);
    if (!rect.isEmpty())
        m_painter.fillRect(rect.toQRect(), colour);
}

void FormCanvas::Outline(const GdiRect& rect)
{
    LogShape(QStringLiteral("outline"), rect, m_penColour);
    if (rect.isEmpty())
        return;
    // The right and bottom edges are drawn at right-1 and bottom-1 so the outline stays within the
    // exclusive rectangle, and the last point repeats the first to close it. Example: {0,0,10,5}
    // passes through (9,0), (9,4) and (0,4).
    Polyline({{rect.left, rect.top},
              {rect.right - 1, rect.top},
              {rect.right - 1, rect.bottom - 1},
              {rect.left, rect.bottom - 1},
              {rect.left, rect.top}});
}

void FormCanvas::Rectangle(const GdiRect& rect, const QColor& brush)
{
    LogShape(QStringLiteral("rectangle"), rect, brush);
    if (rect.isEmpty())
        return;
    // The fill is inset by one pixel and the outline then drawn over it. The log gets "rectangle",
    // then "outline", then one "line" entry per edge.
    m_painter.fillRect(QRect(rect.left + 1, rect.top + 1, rect.width() - 2, rect.height() - 2), brush);
    Outline(rect);
}

void FormCanvas::Line(int x1, int y1, int x2, int y2)
{
    Polyline({{x1, y1}, {x2, y2}});
}

void FormCanvas::Polyline(const QList<QPoint>& points)
{
    // With fewer than two points, nothing is logged or drawn.
    if (points.size() < 2)
        return;
    for (int i = 1; i < points.size(); ++i)
        LogShape(QStringLiteral("line"), {points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y()},
                 m_penColour);
    QPen pen(m_penColour, m_penWidth, m_penDashed ? Qt::DashLine : Qt::SolidLine);
    // Round caps and joins apply only to pens wider than 1; one-pixel pens keep Qt's default caps
    // and joins.
    if (m_penWidth > 1) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    m_painter.save();
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPolyline(points.constData(), static_cast<int>(points.size()));
    m_painter.restore();
}

void FormCanvas::Image(const QImage& image, const GdiRect& target, const QRect& source, const QString& name)
{
    LogImage(target, name, source);
    // A null image or an empty target or source draws nothing; otherwise the source part is
    // stretched into the target.
    if (image.isNull() || target.isEmpty() || source.isEmpty())
        return;
    m_painter.drawImage(target.toQRect(), image, source);
}

void FormCanvas::LogText(const QString& op, const GdiRect& box, int align, const QString& text) const
{
    // ActiveDrawLog returning null means no log is installed, and nothing is recorded. The font is
    // logged in its requested form, not as the QFont.
    if (DrawLog* log = ActiveDrawLog()) {
        DrawLogEntry entry;
        entry.op = op;
        entry.box = box;
        entry.align = align;
        entry.text = text;
        entry.font = m_font;
        entry.colour = m_textColour;
        log->entries.append(entry);
    }
}

void FormCanvas::LogShape(const QString& op, const GdiRect& box, const QColor& colour) const
{
    if (DrawLog* log = ActiveDrawLog()) {
        DrawLogEntry entry;
        entry.op = op;
        entry.box = box;
        entry.colour = colour;
        // The pen's width and dash are recorded even for fills, whose colour comes from the
        // argument.
        entry.penWidth = m_penWidth;
        entry.dashed = m_penDashed;
        log->entries.append(entry);
    }
}

void FormCanvas::LogImage(const GdiRect& target, const QString& name, const QRect& source) const
{
    if (DrawLog* log = ActiveDrawLog()) {
        DrawLogEntry entry;
        entry.op = QStringLiteral("image");
        entry.box = target;
        entry.text = name;
        entry.source = source;
        log->entries.append(entry);
    }
}
