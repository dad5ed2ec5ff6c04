/*
 * Builds the figures of an unsubmitted travel form in one pass over its invoices. Travel-leg
 * invoices feed the leg list, the leg count and sum, and the trip span. Subsidy invoices feed the
 * ticket count and ticket sum. Every other invoice is folded into one fee line per fee type.
 * ResetInfo must run first, because it clears the result and carries the form's stored subsidy
 * over. After the loop the fee totals are summed, the subsidy is recomputed from the span unless
 * it is fixed, and it is then capped or left alone by the ticket switch.
 */
#include "expense/figures/TravelFigures.h"

#include "core/AmountText.h"
#include "core/TextUtils.h"
#include "expense/figures/ReimbFeeNames.h"

#include <QDate>
#include <algorithm>
#include <optional>

namespace {

// Used by PerDaySubsidy when the claimant has no per-day quota item.
constexpr double kDefaultPerDaySubsidy = 50.0;

// Running sums are kept as text: the sum is parsed, the value added and the result formatted to
// two decimals, so rounding happens after every addition.
QString Plus(const QString& sum, double value)
{
    return AmountTo2Decimals(_wtof(sum) + value);
}

// "yyyy-MM-dd" (further pieces ignored); nothing for fewer pieces or no calendar date.
std::optional<QDate> LegDate(const QString& text)
{
    const QStringList pieces = SplitString(QStringLiteral("-"), text);
    if (pieces.size() < 3)
        return std::nullopt;
    const QDate date(static_cast<int>(_wtof(pieces[0])), static_cast<int>(_wtof(pieces[1])),
                     static_cast<int>(_wtof(pieces[2])));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Tracks the earliest departure and the latest arrival over all legs. The start values lie far
// apart in the wrong order, so when no date is readable Days sees a negative span and returns 0.
struct TripSpan {
    QDate earliest{2100, 1, 1};
    QDate latest{1990, 1, 1};

    void Add(const AllopatryLeg& leg)
    {
        if (const auto leave = LegDate(leg.leaveDate); leave && *leave < earliest)
            earliest = *leave;
        if (const auto arrive = LegDate(leg.arriveDate); arrive && *arrive > latest)
            latest = *arrive;
    }
    // Counts both end days: leaving and arriving two days apart gives daysTo 2, so 3 days.
    float Days() const
    {
        const qint64 d = earliest.daysTo(latest);
        return d < 0 ? 0.0f : static_cast<float>(d + 1);
    }
};

// Groups by the invoice's fee type as given. The first invoice of a type opens the line; later
// ones add one to its count, add to its amount and append their id after a comma.
void AddFee(ReimbBillInfo& info, const InvoiceRecord& invoice)
{
    const double amount = _wtof(invoice.trueAmount);
    auto line = std::find_if(info.fee.begin(), info.fee.end(),
                             [&](const ReimbFeeLine& l) { return l.feeType == invoice.costType; });
    if (line == info.fee.end()) {
        ReimbFeeLine added;
        added.invIds = QString::number(invoice.id);
        added.feeType = invoice.costType;
        added.invCount = 1;
        added.amount = AmountTo2Decimals(amount);
        info.fee.append(added);
        return;
    }
    line->invCount += 1;
    line->amount = Plus(line->amount, amount);
    line->invIds += u',' + QString::number(invoice.id);
}

// Keeps only the subsidy's stored days, amount and set flag, which ComputeTravelInfo uses when the
// subsidy is fixed; everything else restarts from zero.
void ResetInfo(ReimbBillInfo& info, const ReimbBillInfo& stored)
{
    info = ReimbBillInfo();
    info.allopatryAmount = info.subsidyAmount = info.feeAmount = QStringLiteral("0");
    info.subsidy.days = stored.subsidy.days;
    info.subsidy.amount = stored.subsidy.amount;
    info.subsidy.isSet = stored.subsidy.isSet;
}

} // namespace

ReimbBillInfo ComputeTravelInfo(const ReimbBillRecord& form, double perDaySubsidy, bool subsidyFixed,
                                int subsidyTicket)
{
    ReimbBillInfo info;
    ResetInfo(info, form.billInfo);
    TripSpan span;
    for (const InvoiceRecord& invoice : form.invoices) {
        if (invoice.costType == ReimbFeeNames::Travel()) {
            for (const AllopatryLeg& leg : invoice.allopatry) {
                info.allopatry.append(leg);
                info.allopatryCount += leg.invCount;
                info.allopatryAmount = Plus(info.allopatryAmount, _wtof(leg.amount));
                span.Add(leg);
            }
        } else if (invoice.costType == ReimbFeeNames::Subsidy()) {
            info.subsidy.invCount += 1;
            info.subsidy.invAmount += static_cast<float>(_wtof(invoice.trueAmount));
        } else {
            AddFee(info, invoice);
        }
    }
    for (const ReimbFeeLine& line : info.fee) {
        info.feeCount += line.invCount;
        info.feeAmount = Plus(info.feeAmount, _wtof(line.amount));
    }
    if (!subsidyFixed) {
        info.subsidy.days = span.Days();
        info.subsidy.amount = static_cast<float>(info.subsidy.days * perDaySubsidy);
    }
    // Example: 3 days at 50 gives 150. With subsidyTicket 1 and tickets worth 120, subsidyAmount
    // becomes 120.00; with any other switch value it stays 150.00.
    const double earned = subsidyTicket == 1 ? std::min<double>(info.subsidy.amount, info.subsidy.invAmount)
                                             : info.subsidy.amount;
    info.subsidyAmount = AmountTo2Decimals(earned);
    return info;
}

double PerDaySubsidy(const UserInfo& claimant)
{
    double perDay = kDefaultPerDaySubsidy;
    // Every quota item is scanned, so a later matching item overrides an earlier one.
    for (const UserQuotaItem& item : claimant.quota)
        if (item.key == ReimbFeeNames::PerDayQuota())
            perDay = _wtof(item.value);
    return perDay;
}
