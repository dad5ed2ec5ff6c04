#pragma once

#include "render/kit/FormFont.h"
#include "render/kit/GdiRect.h"

#include <QColor>
#include <QList>
#include <QString>
#include <map>

// One step of a drawn reimbursement form.
struct ReimbDrawOp {
    enum class Kind { Line, Text, Fill };
    Kind kind = Kind::Text;
    GdiRect box;      // a text's box or a filled rectangle; a line runs (left, top) to (right, bottom)
    int penWidth = 1; // of a line
    QString text;
    int align = 0; // TextAlign flags of a text
    FormFont font; // of a text
    QColor colour; // of a fill
};

// What a form layout draws, in order, and the cells the employee may edit on it. The layout is
// computed from the record and the page's size and scroll position; painting only replays it.
struct ReimbDrawList {
    QList<ReimbDrawOp> ops;
    std::map<QString, GdiRect> cells; // editable cells by name, in client coordinates

    void Line(int x1, int y1, int x2, int y2, int penWidth = 1);
    void Text(const QString& text, const GdiRect& box, int align, const FormFont& font);
    void Fill(const GdiRect& box, const QColor& colour);
    // A highlighted editable cell; a name already present keeps its first rectangle.
    void Cell(const QString& name, const GdiRect& box);

    // The texts drawn, in order (tests and checks read them).
    QStringList Texts() const;
    const ReimbDrawOp* FindText(const QString& text) const;
};

// The alignments the forms use (one line each).
namespace ReimbAlign {
int Centre();
int Left();
int Right();
int TopCentre();
} // namespace ReimbAlign

// The highlight of an editable cell.
QColor ReimbCellColour();
