#include "manage/export/excel/GoodsLine.h"

#include "core/AmountText.h"
#include "core/TextUtils.h"

#include <algorithm>
#include <array>

GoodsLine::GoodsLine(const QString& row) : GoodsLine(row, 0, row.size()) {}

GoodsLine::GoodsLine(const QString& text, QStringView row)
    : GoodsLine(text, row.isEmpty() ? 0 : row.data() - text.constData(),
                row.isEmpty() ? 0 : row.data() - text.constData() + row.size())
{
}

GoodsLine::GoodsLine(const QString& text, qsizetype from, qsizetype to) : m_text(text)
{
    static const QString separator = QStringLiteral("&0_0&");
    // Cells split at every separator, a last empty one left out; a cell's name ends at its first
    // ":", its value at the next. One walk over the characters finds all three.
    const QStringView row = QStringView(m_text).left(to);
    for (qsizetype start = from; start < to;) {
        qsizetype end = start;
        qsizetype colon = -1;
        qsizetype next = -1;
        for (; end < to; ++end) {
            const QChar c = row[end];
            if (c == u':') {
                if (colon < 0)
                    colon = end;
                else if (next < 0)
                    next = end;
            } else if (c == u'&' && TokenAt(row, end, separator)) {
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
    // The pieces SplitString gives, as ranges of the one shared text.
    static const QString delimiter = QStringLiteral("&&");
    QList<GoodsLine> lines;
    if (flat.isEmpty())
        return lines;
    QVarLengthArray<qsizetype, 16> ends;
    qsizetype start = 0;
    for (qsizetype at = IndexOfToken(flat, delimiter); at >= 0; at = IndexOfToken(flat, delimiter, start)) {
        ends.append(at);
        start = at + delimiter.size();
    }
    if (start < flat.size())
        ends.append(flat.size());
    lines.reserve(ends.size());
    start = 0;
    for (const qsizetype end : ends) {
        lines.append(GoodsLine(flat, start, end));
        start = end + delimiter.size();
    }
    return lines;
}

QList<GoodsLine> GoodsLine::SplitAll(const QString& flat, const QList<QStringView>& rows)
{
    QList<GoodsLine> lines;
    SplitAll(flat, rows, lines);
    return lines;
}

bool GoodsLine::SplitAll(const QString& flat, const QList<QStringView>& rows, QList<GoodsLine>& lines)
{
    lines.clear(); // keeps the storage
    // The rows are the pieces when they and a "&&" between each two cover the whole text.
    qsizetype covered = 2 * (rows.size() - 1);
    for (const QStringView row : rows)
        covered += row.size();
    if (flat.isEmpty() || flat.endsWith(u'&') || covered != flat.size()) {
        lines = SplitAll(flat);
        return false;
    }
    lines.reserve(rows.size());
    for (const QStringView row : rows)
        lines.emplaceBack(flat, row);
    return true;
}

const GoodsLine::Cell* GoodsLine::LastCell(QStringView name) const
{
    for (auto it = m_cells.crbegin(); it != m_cells.crend(); ++it)
        if (Name(*it) == name)
            return &*it;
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
        if (cell.colon && Name(cell) == name)
            return QStringView(m_text).mid(cell.valueStart, cell.end - cell.valueStart);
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
    // One pass, trying the names in this order at each place: "unitPrice" and "taxRate" go
    // before "unit" and "tax", which they begin with. No name begins inside another one's end,
    // so this gives what replacing each name in turn over the whole row gives.
    struct Label {
        QStringView name;
        QStringView label;
    };
    static const QString separator = QStringLiteral("&0_0&");
    const Label labels[] = {{u"commodityName", u"货物名称"},
                            {separator, cellSeparator},
                            {u"specificationModel", u"规格型号"},
                            {u"unitPrice", u"单价"},
                            {u"unit", u"单位"},
                            {u"quantity", u"数量"},
                            {u"amount", u"金额"},
                            {u"taxRate", u"税率"},
                            {u"tax", u"税额"}};
    // The names each character begins (all ASCII), in the order above, -1 after the last: text up
    // to the next character that begins one stays as it is, and at one only its names are tried.
    using Candidates = std::array<signed char, 3>;
    static const std::array<Candidates, 128> namesFrom = [&labels] {
        std::array<Candidates, 128> lists;
        for (Candidates& list : lists)
            list.fill(-1);
        for (int k = 0; k < int(std::size(labels)); ++k) {
            Candidates& list = lists[labels[k].name.front().unicode()];
            *std::find(list.begin(), list.end(), -1) = static_cast<signed char>(k);
        }
        return lists;
    }();
    const auto beginsName = [](char16_t c) { return c < 128 && namesFrom[c][0] >= 0; };
    // Written straight into out: a label is never longer than its name, the separator's aside.
    const QStringView text = row;
    const qsizetype base = out.size();
    out.resize(base + text.size() * std::max<qsizetype>(1, cellSeparator.size()));
    QChar* write = out.data() + base;
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        const Label* hit = nullptr;
        if (beginsName(c))
            for (const signed char k : namesFrom[c]) {
                if (k < 0)
                    break;
                if (TokenAt(text, i, labels[k].name)) {
                    hit = &labels[k];
                    break;
                }
            }
        if (hit) {
            write = std::copy(hit->label.begin(), hit->label.end(), write);
            i += hit->name.size();
            continue;
        }
        qsizetype next = i + 1;
        while (next < text.size() && !beginsName(text[next].unicode()))
            ++next;
        write = std::copy(text.begin() + i, text.begin() + next, write);
        i = next;
    }
    out.truncate(write - out.constData());
}
