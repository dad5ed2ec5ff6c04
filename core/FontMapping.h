#pragma once

#include <QFont>
#include <QString>

// Screens name their fonts the way the Windows design did ("宋体", "微软雅黑", "Arial"...).
// These map such a face name onto a font family that is installed here.
QString MapWindowsFontFace(const QString& face);

// Makes every face map to one family (tests pin their drawings this way); empty undoes it.
void SetFontFamilyOverride(const QString& family);

// A Windows font height is negative for the character height and positive for the cell
// height (character plus internal leading); 0 means the default size. Returns a Qt pixel size.
int WindowsFontHeightToPixelSize(int height, const QString& family);

// A font for a Windows face name, height (as above) and weight (100..900, 0 = normal). A positive
// width is the average character width in pixels (the font is stretched to it); 0 keeps the
// face's own proportions.
QFont MakeWindowsFont(const QString& face, int height, int weight = 0, bool italic = false,
                      bool underline = false, int width = 0);
