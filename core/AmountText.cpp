/*
 * Writes an amount of yuan two ways: in Chinese capital numerals built digit by digit from the
 * whole fen, and with two decimals. AmountTo2Decimals rounds to whole cents and hands most amounts
 * to WholeCentsText.
 */
#include "core/AmountText.h"

#include <cmath>
#include <iterator>

namespace {

const char16_t* const kDigitNames[] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};

// Unit of a digit by its position from the right (1 = fen).
const char16_t* const kUnits[] = {u"",   u"分", u"角", u"圆", u"拾", u"佰", u"仟", u"万",
                                  u"拾", u"佰", u"仟", u"亿", u"拾", u"佰", u"仟", u"万"};

constexpr int kMaxDigits = 15;

} // namespace

QString AmountToChineseCapital(double amount)
{
    if (!(amount >= 0.0))
        return {};
    const double fen = std::round(amount * 100.0); // halves away from zero
    if (fen >= 1e15)
        return {};
    const QString digits = QString::number(static_cast<long long>(fen));
    const int count = digits.size();
    if (count == 0 || count > kMaxDigits)
        return {};

    QString text;
    int zeros = 0;
    for (int i = 0; i < count; ++i) {
        const int position = count - i;
        const int digit = digits.at(i).digitValue();
        if (digit == 0) {
            ++zeros;
            // A zero writes no numeral, but the yuan and 亿 units are always kept; 万 is kept only
            // when a digit of its group of four was nonzero. Example 1005.00: "100500" gives 壹仟,
            // two zeros, 零伍圆, and the final 00 adds 整: 壹仟零伍圆整.
            if (position == 3 || position == 11)
                text += kUnits[position];
            else if ((position == 7 || position == 15) && zeros < 4)
                text += kUnits[position];
            continue;
        }
        if (zeros > 0)
            text += u"零";
        text += kDigitNames[digit];
        text += kUnits[position];
        zeros = 0;
    }
    if (digits.endsWith(QLatin1String("00")))
        text += u"整";
    return text;
}

QString AmountTo2Decimals(double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("0.00");
    // -0.004 rounds to -0.0, which is not below zero, so it gives "0.00", not "-0.00".
    const double cents = std::round(amount * 100.0);
    // Whole cents well inside a double's exact range are written as such: the same text as the
    // general formatting gives, at a fraction of its cost.
    if (std::abs(cents) < 1e14)
        return WholeCentsText(cents < 0, static_cast<long long>(std::abs(cents)));
    return QString::number(cents / 100.0 + 0.0, 'f', 2);
}

QString WholeCentsText(bool negative, long long cents)
{
    // Filled backwards from its end, and cents must be zero or more. 1235 gives '5', '3', '.',
    // then 12: "12.35"; 5 gives "0.05", because the do loop writes at least one digit.
    char text[24];
    char* p = std::end(text);
    *--p = char('0' + cents % 10);
    *--p = char('0' + cents / 10 % 10);
    *--p = '.';
    long long units = cents / 100;
    do {
        *--p = char('0' + units % 10);
        units /= 10;
    } while (units);
    if (negative)
        *--p = '-';
    return QString::fromLatin1(p, std::end(text) - p);
}
