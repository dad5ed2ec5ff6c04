/*
 * Builds the JSON texts sent with reimbursement forms by joining text pieces into a QString.
 * JsonObjectText gathers "name":value members in call order and JsonArray joins one writer's
 * output per item. Each public writer composes these pieces. Text values go through JsonQuote, and
 * amounts go through JsonNumberText or fixed-decimal formatting. No state is kept between calls.
 */
#include "cloud/ReimbBillWriter.h"

#include "core/AmountText.h"
#include "core/JsonEscape.h"

#include <QRegularExpression>

namespace {

// Members written in order into one object.
class JsonObjectText {
public:
    // Text quotes its value, while Raw inserts json unchanged, so every Raw caller must hand over
    // JSON text that is already complete.
    JsonObjectText& Text(const char* name, const QString& value) { return Raw(name, JsonQuote(value)); }
    JsonObjectText& Text(const QString& name, const QString& value)
    {
        return RawNamed(name, JsonQuote(value));
    }
    JsonObjectText& Int(const char* name, int value) { return Raw(name, QString::number(value)); }
    JsonObjectText& Amount(const char* name, const QString& amount)
    {
        return Raw(name, JsonNumberText(amount));
    }
    JsonObjectText& Raw(const char* name, const QString& json) { return RawNamed(QLatin1String(name), json); }
    JsonObjectText& RawNamed(const QString& name, const QString& json)
    {
        // A comma goes only between members, so an empty builder closes as "{}".
        if (!m_text.isEmpty())
            m_text += u',';
        m_text += JsonQuote(name) + u':' + json;
        return *this;
    }
    QString Close() const { return u'{' + m_text + u'}'; }

private:
    QString m_text;
};

// Calls write once per item in list order; an empty list gives "[]".
template <class T, class F> QString JsonArray(const QList<T>& items, F write)
{
    QStringList parts;
    for (const T& item : items)
        parts.append(write(item));
    return u'[' + parts.join(u',') + u']';
}

QString LegObject(const AllopatryLeg& leg)
{
    return JsonObjectText()
        .Int("invId", leg.invId)
        .Text("leaveDate", leg.leaveDate)
        .Text("from", leg.from)
        .Text("arriveDate", leg.arriveDate)
        .Text("to", leg.to)
        .Text("vehicle", leg.vehicle)
        .Int("invCount", leg.invCount)
        .Amount("amount", leg.amount)
        .Close();
}

QString FeeLineObject(const ReimbFeeLine& line)
{
    return JsonObjectText()
        .Text("invIds", line.invIds)
        .Text("feeType", line.feeType)
        .Int("invCount", line.invCount)
        .Amount("amount", line.amount)
        .Close();
}

// NaN and infinity become "0" because %f would print "nan" or "inf", which are not JSON numbers;
// Fixed(2.5, 6) gives "2.500000".
QString Fixed(double value, int decimals)
{
    return std::isfinite(value) ? QString::asprintf("%.*f", decimals, value) : QStringLiteral("0");
}

// Packs both figures into one text, the amount from AmountTo2Decimals, then "," and the count, so
// a count of 3 ends in ",3".
QString SummaryValue(double amount, int count)
{
    return AmountTo2Decimals(amount) + u',' + QString::number(count);
}

} // namespace

QString JsonNumberText(const QString& amount)
{
    // Accepts an optional minus sign, digits, and an optional fraction with at least one digit,
    // after trimming. " 7 " gives "7", while "1e3", "+5", ".5" and "12." all give "0".
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    const QString trimmed = amount.trimmed();
    return plain.match(trimmed).hasMatch() ? trimmed : QStringLiteral("0");
}

QString WriteTravelDetails(const ReimbBillInfo& info)
{
    // The subsidy figures are written with six decimals here; WriteSubsidyChange writes the same
    // members to one and two decimals.
    const QString subsidy = JsonObjectText()
                                .Raw("days", Fixed(info.subsidy.days, 6))
                                .Raw("amount", Fixed(info.subsidy.amount, 6))
                                .Int("invCount", info.subsidy.invCount)
                                .Raw("invAmount", Fixed(info.subsidy.invAmount, 6))
                                .Close();
    return JsonObjectText()
        .Raw("allopatry", WriteTravelLegs(info.allopatry))
        .Raw("subsidy", subsidy)
        .Raw("fee", JsonArray(info.fee, FeeLineObject))
        .Int("allopatryCount", info.allopatryCount)
        .Amount("allopatryAmount", info.allopatryAmount)
        .Int("subsidyCount", info.subsidyCount)
        .Amount("subsidyAmount", info.subsidyAmount)
        .Int("feeCount", info.feeCount)
        .Amount("feeAmount", info.feeAmount)
        .Close();
}

QString WriteTravelLegs(const QList<AllopatryLeg>& legs)
{
    return JsonArray(legs, LegObject);
}

QString WriteSubsidyChange(double days, double amount, int invCount, double invAmount)
{
    const QString subsidy = JsonObjectText()
                                .Raw("days", Fixed(days, 1))
                                .Raw("amount", AmountTo2Decimals(amount))
                                .Int("invCount", invCount)
                                .Raw("invAmount", AmountTo2Decimals(invAmount))
                                .Close();
    return JsonObjectText().Raw("subsidy", subsidy).Close();
}

QString WriteFeeSummary(const QList<FeeSummaryLine>& lines)
{
    JsonObjectText summary;
    // The 合计 count sums invCount over all lines. A feeType that repeats is written as a second
    // member of the same name, since the builder does not check names.
    int count = 0;
    for (const FeeSummaryLine& line : lines) {
        summary.Text(line.feeType, SummaryValue(line.amount, line.invCount));
        count += line.invCount;
    }
    // The total member is always last and is written even for an empty list, as amount 0 and count
    // 0.
    summary.Text(QStringLiteral("合计"), SummaryValue(FeeSummaryTotal(lines), count));
    return summary.Close();
}

double FeeSummaryTotal(const QList<FeeSummaryLine>& lines)
{
    double total = 0;
    for (const FeeSummaryLine& line : lines)
        total += AmountTo2Decimals(line.amount).toDouble();
    return AmountTo2Decimals(total).toDouble();
}

ReimbRejectInfo WriteRejectInfo(const QList<QPair<int, QString>>& invoiceReasons,
                                const QList<QPair<QString, QString>>& feeReasons, const QString& billReason)
{
    ReimbRejectInfo info;
    // invoInfo is left as the empty text when no invoice is named.
    if (!invoiceReasons.isEmpty()) {
        JsonObjectText invoices;
        for (const auto& [id, reason] : invoiceReasons)
            invoices.Text(QString::number(id), reason);
        info.invoInfo = invoices.Close();
    }
    // errorInfo is always built; with no fee reasons its "fee" member is {}.
    JsonObjectText fees;
    for (const auto& [feeType, reason] : feeReasons)
        fees.Text(feeType, reason);
    QString bill = billReason;
    // Only U+0020 spaces are removed; tabs and other whitespace stay.
    bill.remove(u' ');
    info.errorInfo = JsonObjectText().Raw("fee", fees.Close()).Text("bill", bill).Close();
    return info;
}
