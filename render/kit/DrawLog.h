#pragma once

#include "render/kit/FormFont.h"
#include "render/kit/GdiRect.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

// What the drawing kit did, one entry per operation, for tests to read. The kit fills the log
// that is installed (none in the program).
struct DrawLogEntry {
    QString op;    // "text", "textAt", "wrapped", "fill", "outline", "rectangle", "line", "image"
    GdiRect box;   // text box, filled or outlined rectangle, image target; a line's two points
    int align = 0; // DT_ flags of a text in a box
    QString text;  // the text, or the image's file name
    FormFont font; // the font selected for a text
    QColor colour; // text colour, fill colour or pen colour
    QRect source;  // the image part drawn
    int penWidth = 0;
    bool dashed = false;
};

class DrawLog {
public:
    QList<DrawLogEntry> entries;

    // The texts drawn, in order (texts in boxes, at points and wrapped).
    QStringList Texts() const;
    // The entries of one operation.
    QList<DrawLogEntry> Ops(const QString& op) const;
    // The first text entry whose text is `text`; nullptr when none.
    const DrawLogEntry* FindText(const QString& text) const;
    // Index of the first entry of op `op` (-1 when none).
    int IndexOf(const QString& op) const;
};

// Installs a log (nullptr removes it). Tests only; the user-interface thread draws.
void InstallDrawLog(DrawLog* log);
DrawLog* ActiveDrawLog();

// Installs a log for the lifetime of the guard.
class ScopedDrawLog {
public:
    ScopedDrawLog() { InstallDrawLog(&log); }
    ~ScopedDrawLog() { InstallDrawLog(nullptr); }
    ScopedDrawLog(const ScopedDrawLog&) = delete;
    ScopedDrawLog& operator=(const ScopedDrawLog&) = delete;
    DrawLog log;
};
