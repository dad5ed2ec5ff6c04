#include "manage/export/excel/GoodsLine.h"

#include "core/AmountText.h"
#include "core/CharStops.h"
#include "core/TextUtils.h"
#include "core/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// The cell names of a flattened goods row and their Chinese labels, in the order they are tried
// at a place: "unitPrice" and "taxRate" go before "unit" and "tax", which they begin with. The
// cell separator, without a label of its own, takes the separator the caller gives.
struct Label {
    QStringView name;
    QStringView label;
    // The label's UTF-8, its room copied whole: no library call for a few bytes.
    char utf8[16] = {};
    qsizetype utf8Size = 0;
};
constexpr qsizetype kLabelRoom = 16;
constexpr Label MakeLabel(QStringView name, QStringView label, std::string_view utf8)
{
    Label made{name, label};
    std::copy(utf8.begin(), utf8.end(), made.utf8);
    made.utf8Size = qsizetype(utf8.size());
    return made;
}
constexpr QStringView kSeparator = u"&0_0&";
constexpr Label kLabels[] = {MakeLabel(u"commodityName", u"货物名称", "货物名称"),
                             MakeLabel(kSeparator, {}, {}),
                             MakeLabel(u"specificationModel", u"规格型号", "规格型号"),
                             MakeLabel(u"unitPrice", u"单价", "单价"),
                             MakeLabel(u"unit", u"单位", "单位"),
                             MakeLabel(u"quantity", u"数量", "数量"),
                             MakeLabel(u"amount", u"金额", "金额"),
                             MakeLabel(u"taxRate", u"税率", "税率"),
                             MakeLabel(u"tax", u"税额", "税额")};

// The labels whose names each character begins (all ASCII), in the order above, -1 after the last.
using Candidates = std::array<signed char, 3>;
const std::array<Candidates, 128> kNamesFrom = [] {
    std::array<Candidates, 128> lists;
    for (Candidates& list : lists)
        list.fill(-1);
    for (int k = 0; k < int(std::size(kLabels)); ++k) {
        Candidates& list = lists[kLabels[k].name.front().unicode()];
        *std::find(list.begin(), list.end(), -1) = static_cast<signed char>(k);
    }
    return lists;
}();

bool BeginsName(char16_t c)
{
    // Without a branch: names and values mix ASCII and Chinese from one character to the next.
    return (c < 128) & (kNamesFrom[c & 127][0] >= 0);
}

// The first label, in order, whose name stands in text at at; null when none does.
const Label* LabelAt(QStringView text, qsizetype at)
{
    const char16_t c = text[at].unicode();
    if (!BeginsName(c))
        return nullptr;
    for (const signed char k : kNamesFrom[c]) {
        if (k < 0)
            break;
        if (TokenAt(text, at, kLabels[k].name))
            return &kLabels[k];
    }
    return nullptr;
}

// A row's piece that holds no separator, labelled as the row labels it and written in UTF-8 at
// write, its length in UTF-16 units added to units: a name standing alone takes its label, text
// that begins no name stays as it is. Where the text ends; null for a piece holding a surrogate.
char* WriteLabelledPiece(char* write, QStringView piece, qsizetype& units)
{
    if (!piece.isEmpty() && BeginsName(piece.front().unicode()))
        for (const signed char k : kNamesFrom[piece.front().unicode()])
            if (k >= 0 && SameText(kLabels[k].name, piece)) {
                units += kLabels[k].label.size();
                std::memcpy(write, kLabels[k].utf8, kLabelRoom);
                return write + kLabels[k].utf8Size;
            }
    if (std::none_of(piece.begin(), piece.end(), [](QChar c) { return BeginsName(c.unicode()); })) {
        units += piece.size();
        return AppendUtf8(piece, write);
    }
    QString labelled;
    AppendLabelledGoodsRow(labelled, piece, {});
    units += labelled.size();
    return AppendUtf8(labelled, write);
}

} // namespace

GoodsLine::GoodsLine(const QString& row) : GoodsLine(row, 0, row.size()) {}

GoodsLine::GoodsLine(const QString& text, QStringView row)
    : GoodsLine(text, row.isEmpty() ? 0 : row.data() - text.constData(),
                row.isEmpty() ? 0 : row.data() - text.constData() + row.size())
{
}

GoodsLine::GoodsLine(const QString& text, qsizetype from, qsizetype to) : m_text(text), m_end(to)
{
    const QStringView separator = kSeparator;
    // Cells split at every separator, a last empty one left out; a cell's name ends at its first
    // ":", its value at the next. One walk over the ":" and "&" of the line finds all three.
    const QStringView row = QStringView(m_text).left(to);
    CharStops stops(row.utf16(), from, to, u':', u'&');
    qsizetype stop = stops.Next();
    for (qsizetype start = from; start < to;) {
        while (stop < start)
            stop = stops.Next();
        qsizetype end = to;
        qsizetype colon = -1;
        qsizetype next = -1;
        for (; stop < to; stop = stops.Next()) {
            if (row[stop] == u':') {
                if (colon < 0)
                    colon = stop;
                else if (next < 0)
                    next = stop;
            } else if (TokenAt(row, stop, separator)) {
                end = stop;
                break;
            }
        }
        Cell parsed{start, (colon < 0 ? end : colon) - start, 0, 0, end, colon >= 0};
        if (colon >= 0) {
            parsed.valueStart = colon + 1;
            parsed.valueSize = (next < 0 ? end : next) - colon - 1;
        }
        m_cells.append(parsed);
        start = end + separator.size();
    }
}

QList<GoodsLine> GoodsLine::SplitAll(const QString& flat)
{
    QList<GoodsLine> lines;
    SplitAll(flat, lines);
    return lines;
}

bool GoodsLine::SplitAll(const QString& flat, QList<GoodsLine>& lines)
{
    // The pieces SplitString gives, as ranges of the one shared text.
    static const QString delimiter = QStringLiteral("&&");
    lines.clear(); // keeps the storage
    if (flat.isEmpty())
        return false;
    // The pieces are the rows FlatRowViews gives unless a "&&" overlaps another one ("&&&") or
    // the text ends with "&": there its rows part from them.
    bool rows = !flat.endsWith(u'&');
    qsizetype start = 0;
    for (qsizetype at = IndexOfToken(flat, delimiter); at >= 0; at = IndexOfToken(flat, delimiter, start)) {
        rows = rows && flat[at + delimiter.size()] != u'&';
        lines.append(GoodsLine(flat, start, at));
        start = at + delimiter.size();
    }
    if (start < flat.size())
        lines.append(GoodsLine(flat, start, flat.size()));
    return rows;
}

const GoodsLine::Cell* GoodsLine::LastCell(QStringView name) const
{
    for (qsizetype k = m_cells.size() - 1; k >= 0; --k)
        if (SameText(Name(m_cells[k]), name))
            return &m_cells[k];
    return nullptr;
}

bool GoodsLine::Has(const QString& name) const
{
    return LastCell(name) != nullptr;
}

QString GoodsLine::Last(const QString& name) const
{
    return LastView(name).toString();
}

QStringView GoodsLine::LastView(QStringView name) const
{
    const Cell* cell = LastCell(name);
    return cell ? Value(*cell) : QStringView();
}

QStringView GoodsLine::FirstView(QStringView name) const
{
    for (const Cell& cell : m_cells)
        if (cell.colon && SameText(Name(cell), name))
            return Rest(cell);
    return {};
}

QString GoodsLine::RateText() const
{
    const Cell* rate = LastCell(u"taxRate");
    return rate ? PercentText(Value(*rate).toString()) : QString();
}

double GoodsLine::Tax() const
{
    return _wtof(LastView(u"tax"));
}

double SumOfTax(const QList<GoodsLine>& lines)
{
    double sum = 0;
    for (const GoodsLine& line : lines)
        sum += line.Tax();
    return sum;
}

QString PercentText(const QString& rate)
{
    const double percent = rate.contains(u'%') ? _wtof(rate) : _wtof(rate) * 100;
    return AmountTo2Decimals(percent) + u'%';
}

QString LabelGoodsRow(QStringView row, QStringView cellSeparator)
{
    QString out;
    out.reserve(row.size() + row.size() / 4);
    AppendLabelledGoodsRow(out, row, cellSeparator);
    return out;
}

void AppendLabelledGoodsRow(QString& out, QStringView row, QStringView cellSeparator)
{
    // One pass, trying the names at each place in their order: no name begins inside another
    // one's end, so this gives what replacing each name in turn over the whole row gives.
    // Written straight into out: a label is never longer than its name, the separator's aside.
    const QStringView text = row;
    const qsizetype base = out.size();
    out.resize(base + text.size() * std::max<qsizetype>(1, cellSeparator.size()));
    QChar* write = out.data() + base;
    for (qsizetype i = 0; i < text.size();) {
        if (const Label* hit = LabelAt(text, i)) {
            const QStringView label = hit->label.isNull() ? cellSeparator : hit->label;
            write = std::copy(label.begin(), label.end(), write);
            i += hit->name.size();
            continue;
        }
        qsizetype next = i + 1;
        while (next < text.size() && !BeginsName(text[next].unicode()))
            ++next;
        write = std::copy(text.begin() + i, text.begin() + next, write);
        i = next;
    }
    out.truncate(write - out.constData());
}

bool GoodsLine::AppendLabelledUtf8(QByteArray& out, QStringView cellSeparator, qsizetype& units) const
{
    if (m_cells.isEmpty())
        return true;
    // Written straight into out, as a row is labelled: no label is longer than its name, and a
    // character takes at most three bytes.
    const qsizetype base = out.size();
    out.resize(base + 3 * (m_end - m_cells.front().nameStart) * std::max<qsizetype>(1, cellSeparator.size()) +
               kLabelRoom);
    char* write = out.data() + base;
    const auto separate = [&] {
        units += cellSeparator.size();
        return AppendUtf8(cellSeparator, write);
    };
    // No name holds a ":" or a separator, so a cell's name, and the rest of the cell after its
    // first ":", are labelled on their own as the whole row labels them.
    for (qsizetype k = 0; write && k < m_cells.size(); ++k) {
        const Cell& cell = m_cells[k];
        if (k > 0 && !(write = separate()))
            break;
        write = WriteLabelledPiece(write, Name(cell), units);
        if (write && cell.colon) {
            *write++ = ':';
            ++units;
            write = WriteLabelledPiece(write, Rest(cell), units);
        }
    }
    if (write && m_cells.back().end < m_end) // the row ends with a separator
        write = separate();
    if (!write)
        return false;
    out.truncate(write - out.constData());
    return true;
}
