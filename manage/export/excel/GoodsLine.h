#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVarLengthArray>

// One goods line or flight of a flattened detail text: its cells as (name, value), the value
// being the text between the cell's first ":" and the next ":" or its end.
class GoodsLine {
public:
    explicit GoodsLine(const QString& row);
    // The line of row, a piece of text (as FlatRowViews gives them) or empty: parsed in place,
    // sharing text instead of copying the row out of it.
    GoodsLine(const QString& text, QStringView row);

    // The lines of a flattened text split at every "&&"; the empty text has none.
    static QList<GoodsLine> SplitAll(const QString& flat);
    // The same lines put into lines, emptied first: a writer reuses one list's storage for every
    // record instead of allocating one each. True when the lines are the rows FlatRowViews gives
    // for flat, one each, in order.
    static bool SplitAll(const QString& flat, QList<GoodsLine>& lines);

    bool Has(const QString& name) const;
    // The value of the last cell of that name; empty when there is none.
    QString Last(const QString& name) const;
    // The same as a view into the line's text.
    QStringView LastView(QStringView name) const;
    // The value FlatFieldView reads from the line's row for a name that is not empty: that of
    // the first cell of that name with a ":", running to the cell's end.
    QStringView FirstView(QStringView name) const;

    // "13.00%" from "0.13" or "13%": a value holding "%" is already a percent. Empty when the
    // line has no tax-rate cell; "0.00%" when that cell is empty.
    QString RateText() const;
    double Tax() const;

    // The line labelled as LabelGoodsRow labels its row, appended to out in UTF-8, its length in
    // UTF-16 units added to units. False for a line holding a surrogate, out and units then
    // part-written.
    bool AppendLabelledUtf8(QByteArray& out, QStringView cellSeparator, qsizetype& units) const;

private:
    // The line from..to of text, which it shares.
    GoodsLine(const QString& text, qsizetype from, qsizetype to);

    // Where a cell's name and value lie in the text: parsing copies no text.
    struct Cell {
        qsizetype nameStart, nameSize, valueStart, valueSize;
        qsizetype end; // where the cell ends in the text
        bool colon;    // the cell holds a ":"
    };
    QStringView Name(const Cell& cell) const
    {
        return QStringView(m_text.constData() + cell.nameStart, cell.nameSize);
    }
    QStringView Value(const Cell& cell) const
    {
        return QStringView(m_text.constData() + cell.valueStart, cell.valueSize);
    }
    // The cell after its first ":", to its end.
    QStringView Rest(const Cell& cell) const
    {
        return QStringView(m_text.constData() + cell.valueStart, cell.end - cell.valueStart);
    }
    const Cell* LastCell(QStringView name) const;

    QString m_text;
    qsizetype m_end = 0; // where the line ends in the text
    QVarLengthArray<Cell, 10> m_cells;
};

// The sum of the lines' "tax" values.
double SumOfTax(const QList<GoodsLine>& lines);

// "13.00%" from a tax rate written "0.13" or "13%" (a value holding "%" is already a percent);
// "0.00%" for the empty text.
QString PercentText(const QString& rate);

// A flattened goods row with its cell names in Chinese and its cells joined by cellSeparator:
// "货物名称:笔,规格型号:A" for separator ",".
QString LabelGoodsRow(QStringView row, QStringView cellSeparator);
// The same appended to out.
void AppendLabelledGoodsRow(QString& out, QStringView row, QStringView cellSeparator);
