#pragma once

#include <QFont>
#include <QString>

// A font as the forms ask for it: a Windows face and height (negative: the em height of a point
// font in pixels; positive: a cell height), weight and flags. Kept as asked so that draw logs
// can show it; turned into a QFont only for drawing.
struct FormFont {
    QString face;
    int height = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    int width = 0; // average character width, 0 = the face's own

    // The pixel size a test compares: the em height of a point font, the cell height otherwise.
    int pixelHeight() const { return height < 0 ? -height : height; }
    QFont toQFont() const;

    bool operator==(const FormFont&) const = default;
};

// A point font of `tenths` tenths of a point, sized as on a screen of 96 x g_dDpiScale dots per
// inch (never from the device): em height trunc(tenths x 96 x g_dDpiScale / 720) pixels.
FormFont PointFontTenths(const QString& face, int tenths);

// A point font of s points as the forms write it: trunc(10 x s / g_dDpiScale) tenths.
FormFont PointFont(const QString& face, double points);

// A cell font of cell height trunc(height) pixels, not scaled.
FormFont CellFont(const QString& face, double height, int weight = 0, bool italic = false,
                  bool underline = false, int width = 0);
