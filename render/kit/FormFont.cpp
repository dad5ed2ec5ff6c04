/*
 * Builds the FormFont values the forms ask for and turns them into QFonts through MakeWindowsFont.
 * Point fonts get a negative, scale-dependent height; cell fonts get a positive, truncated height
 * with their weight and flags.
 */
#include "render/kit/FormFont.h"

#include "core/Folders.h"
#include "core/FontMapping.h"
#include "render/kit/FormGeometry.h"

QFont FormFont::toQFont() const
{
    return MakeWindowsFont(face, height, weight, italic, underline, width);
}

FormFont PointFontTenths(const QString& face, int tenths)
{
    FormFont font;
    font.face = face;
    // A hair above the product keeps exact values (120 tenths at 1.5 = 24) from falling below.
    font.height = -Trunc(tenths * 96.0 * g_dDpiScale / 720.0 + 1e-9);
    return font;
}

FormFont PointFont(const QString& face, double points)
{
    // The points are divided by the scale here and multiplied back in PointFontTenths. Example at
    // scale 1.5, 12 points: trunc(120/1.5) = 80 tenths, then trunc(80 x 96 x 1.5 / 720) = 16,
    // giving height -16.
    return PointFontTenths(face, Trunc(10.0 * points / g_dDpiScale));
}

FormFont CellFont(const QString& face, double height, int weight, bool italic, bool underline, int width)
{
    FormFont font;
    font.face = face;
    font.height = Trunc(height);
    font.weight = weight;
    font.italic = italic;
    font.underline = underline;
    font.width = width;
    return font;
}
