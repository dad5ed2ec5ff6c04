#include "manage/export/excel/GoodsLine.h"

#include "core/AmountText.h"
#include "core/TextUtils.h"

GoodsLine::GoodsLine(const QString& row) : m_row(row)
{
    static const QString separator = QStringLiteral("&0_0&");
    // Cells split at every separator, a last empty one left out; a cell's name ends at its first
    // ":", its value at the next.
    for (qsizetype start = 0; start < m_row.size();) {
        qsizetype end = m_row.indexOf(separator, start);
        if (end < 0)
            end = m_row.size();
        const QStringView cell = QStringView(m_row).mid(start, end - start);
        const qsizetype colon = cell.indexOf(u':');
        Cell parsed{start, colon < 0 ? cell.size() : colon, 0, 0};
        if (colon >= 0) {
            const qsizetype next = cell.indexOf(u':', colon + 1);
            parsed.valueStart = start + colon + 1;
            parsed.valueSize = (next < 0 ? cell.size() : next) - colon - 1;
        }
        m_cells.append(parsed);
        start = end + separator.size();
    }
}

QList<GoodsLine> GoodsLine::SplitAll(const QString& flat)
{
    QList<GoodsLine> lines;
    for (const QString& row : SplitString(QStringLiteral("&&"), flat))
        lines.append(GoodsLine(row));
    return lines;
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
    const Cell* cell = LastCell(name);
    return cell ? m_row.mid(cell->valueStart, cell->valueSize) : QString();
}

QString GoodsLine::RateText() const
{
    if (!Has(QStringLiteral("taxRate")))
        return {};
    return PercentText(Last(QStringLiteral("taxRate")));
}

double GoodsLine::Tax() const
{
    return _wtof(Last(QStringLiteral("tax")));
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
    QString out;
    out.reserve(row.size() + row.size() / 4);
    const QStringView text = row;
    for (qsizetype i = 0; i < text.size();) {
        const Label* hit = nullptr;
        for (const Label& l : labels)
            if (text[i] == l.name.front() && text.mid(i).startsWith(l.name)) {
                hit = &l;
                break;
            }
        if (hit) {
            out += hit->label;
            i += hit->name.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}
