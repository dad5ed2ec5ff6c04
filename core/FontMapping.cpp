/*
 * Turns the face names and sizes of the Windows design into Qt fonts. MakeWindowsFont maps the
 * face with MapWindowsFontFace, converts the height with WindowsFontHeightToPixelSize, then sets
 * weight, style and an optional stretch. Mapping first honours the process-wide override set
 * through SetFontFamilyOverride. Otherwise it walks the face's candidate list against the
 * installed families and ends on the CJK fallback.
 */
#include "core/FontMapping.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// The last resort of every lookup, and the last candidate of every list except the monospace one.
const QString kCjkFallback = QStringLiteral("WenQuanYi Micro Hei");

// Candidates in order of preference; the first installed one wins.
QStringList Candidates(const QString& face)
{
    static const QStringList serifCjk = {"Noto Serif CJK SC", "AR PL UMing CN", kCjkFallback};
    static const QStringList sansCjk = {"Noto Sans CJK SC", kCjkFallback};
    static const QStringList kaiCjk = {"AR PL UKai CN", "Noto Serif CJK SC", kCjkFallback};
    static const QStringList sans = {"Liberation Sans", "DejaVu Sans", kCjkFallback};
    static const QStringList serif = {"Liberation Serif", "DejaVu Serif", kCjkFallback};
    static const QStringList mono = {"Liberation Mono", "DejaVu Sans Mono", "WenQuanYi Micro Hei Mono"};
    static const QHash<QString, const QStringList*> table = {
        {QStringLiteral("宋体"), &serifCjk},
        {QStringLiteral("新宋体"), &serifCjk},
        {QStringLiteral("simsun"), &serifCjk},
        {QStringLiteral("nsimsun"), &serifCjk},
        {QStringLiteral("仿宋"), &serifCjk},
        {QStringLiteral("仿宋_gb2312"), &serifCjk},
        {QStringLiteral("fangsong"), &serifCjk},
        {QStringLiteral("黑体"), &sansCjk},
        {QStringLiteral("simhei"), &sansCjk},
        {QStringLiteral("微软雅黑"), &sansCjk},
        {QStringLiteral("microsoft yahei"), &sansCjk},
        {QStringLiteral("楷体"), &kaiCjk},
        {QStringLiteral("楷体_gb2312"), &kaiCjk},
        {QStringLiteral("kaiti"), &kaiCjk},
        {QStringLiteral("华文楷体"), &kaiCjk},
        {QStringLiteral("stkaiti"), &kaiCjk},
        {QStringLiteral("arial"), &sans},
        {QStringLiteral("tahoma"), &sans},
        {QStringLiteral("verdana"), &sans},
        {QStringLiteral("ms shell dlg"), &sans},
        {QStringLiteral("ms shell dlg 2"), &sans},
        {QStringLiteral("times new roman"), &serif},
        {QStringLiteral("courier new"), &mono},
        {QStringLiteral("consolas"), &mono},
    };
    // Trimmed and lower-cased before the lookup, so " Arial" and "ARIAL" both hit "arial";
    // lower-casing leaves the Chinese keys unchanged.
    const auto it = table.constFind(face.trimmed().toLower());
    if (it != table.constEnd())
        return **it;
    // An unknown face is tried under its own name first; a blank face gives an empty first
    // candidate, which MapWindowsFontFace skips.
    return {face.trimmed(), kCjkFallback};
}

QString& FamilyOverride()
{
    // One value for the whole process, written by SetFontFamilyOverride and read by
    // MapWindowsFontFace; empty means no override.
    static QString family;
    return family;
}

bool HaveFontDatabase()
{
    // The font database needs a QGuiApplication, so with a bare QCoreApplication or none at all
    // this is false.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void SetFontFamilyOverride(const QString& family)
{
    FamilyOverride() = family;
}

QString MapWindowsFontFace(const QString& face)
{
    if (!FamilyOverride().isEmpty())
        return FamilyOverride();
    const QStringList candidates = Candidates(face);
    // Without a database nothing can be checked, so the first candidate is taken unchecked.
    if (!HaveFontDatabase())
        return candidates.first().isEmpty() ? kCjkFallback : candidates.first();
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : candidates) {
        if (!family.isEmpty() && installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return kCjkFallback;
}

int WindowsFontHeightToPixelSize(int height, const QString& family)
{
    if (height < 0)
        return -height;
    if (height == 0) {
        // Zero asks for the family's default pixel size, or 12 when that is not positive.
        const int px = QFontInfo(QFont(family)).pixelSize();
        return px > 0 ? px : 12;
    }
    // A cell height includes the internal leading: scale it down to the em height.
    QFont probe(family);
    // Measured at a 100 px em, the cell height gives the ratio: a cell of 115 px turns height 23
    // into 23 * 100 / 115 = 20 px.
    probe.setPixelSize(100);
    const QFontMetricsF metrics(probe);
    const qreal cell = metrics.ascent() + metrics.descent();
    if (cell <= 0)
        return height;
    return std::max(1, static_cast<int>(std::lround(height * 100.0 / cell)));
}

QFont MakeWindowsFont(const QString& face, int height, int weight, bool italic, bool underline, int width)
{
    const QString family = MapWindowsFontFace(face);
    QFont font(family);
    font.setPixelSize(WindowsFontHeightToPixelSize(height, family));
    // Weight 0 or below means normal (400); anything else is clamped into 100..900, so 950 becomes
    // 900.
    font.setWeight(static_cast<QFont::Weight>(weight <= 0 ? 400 : std::clamp(weight, 100, 900)));
    font.setItalic(italic);
    font.setUnderline(underline);
    if (width > 0) {
        // Stretch is a percentage of the natural average width: width 10 over a natural 8 px gives
        // 125, clamped to Qt's 1..4000.
        const qreal natural = QFontMetricsF(font).averageCharWidth();
        if (natural > 0)
            font.setStretch(std::clamp(static_cast<int>(std::lround(width * 100.0 / natural)), 1, 4000));
    }
    return font;
}
