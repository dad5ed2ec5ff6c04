#include "manage/export/excel/GoodsLine.h"

#include "core/AmountText.h"
#include "core/TextUtils.h"

GoodsLine::GoodsLine(const QString& row)
{
    for (const QString& cell : SplitString(QStringLiteral("&0_0&"), row)) {
        const QStringList pieces = SplitString(QStringLiteral(":"), cell);
        m_cells.append({pieces.value(0), pieces.value(1)});
    }
}

QList<GoodsLine> GoodsLine::SplitAll(const QString& flat)
{
    QList<GoodsLine> lines;
    for (const QString& row : SplitString(QStringLiteral("&&"), flat))
        lines.append(GoodsLine(row));
    return lines;
}

bool GoodsLine::Has(const QString& name) const
{
    for (const auto& cell : m_cells)
        if (cell.first == name)
            return true;
    return false;
}

QString GoodsLine::Last(const QString& name) const
{
    for (auto it = m_cells.crbegin(); it != m_cells.crend(); ++it)
        if (it->first == name)
            return it->second;
    return {};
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

QString LabelGoodsRow(QString row, const QString& cellSeparator)
{
    // "unitPrice" and "taxRate" go before "unit" and "tax", which they contain.
    row.replace(QStringLiteral("commodityName"), QStringLiteral("货物名称"));
    row.replace(QStringLiteral("&0_0&"), cellSeparator);
    row.replace(QStringLiteral("specificationModel"), QStringLiteral("规格型号"));
    row.replace(QStringLiteral("unitPrice"), QStringLiteral("单价"));
    row.replace(QStringLiteral("unit"), QStringLiteral("单位"));
    row.replace(QStringLiteral("quantity"), QStringLiteral("数量"));
    row.replace(QStringLiteral("amount"), QStringLiteral("金额"));
    row.replace(QStringLiteral("taxRate"), QStringLiteral("税率"));
    row.replace(QStringLiteral("tax"), QStringLiteral("税额"));
    return row;
}
