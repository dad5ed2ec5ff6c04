/*
 * Hand-written checks on row texts: digit runs, yyyy-MM-dd calendar dates and amounts. Each walks
 * a QStringView without copying, and the date check reuses the shape check before turning its
 * digit fields into numbers.
 */
#include "capture/ExcelTextRules.h"

#include <algorithm>

namespace {

// Longer whole parts are no amount a clerk can mean, and no double keeps them exactly.
constexpr qsizetype kMaxAmountDigits = 15;

int DigitsValue(QStringView digits)
{
    int value = 0;
    for (const QChar c : digits)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

bool IsLeapYear(int year)
{
    // 2000 is leap, 1900 is not, 2024 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12; IsCalendarDate checks that before calling.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

bool IsAsciiDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool IsDigitsOfLength(QStringView text, qsizetype count)
{
    return text.size() == count && IsAsciiDigits(text);
}

bool IsDateShape(QStringView text)
{
    return text.size() == 10 && text[4] == u'-' && text[7] == u'-' && IsAsciiDigits(text.first(4)) &&
           IsAsciiDigits(text.sliced(5, 2)) && IsAsciiDigits(text.sliced(8, 2));
}

bool IsCalendarDate(QStringView text)
{
    if (!IsDateShape(text))
        return false;
    const int year = DigitsValue(text.first(4));
    const int month = DigitsValue(text.sliced(5, 2));
    const int day = DigitsValue(text.sliced(8, 2));
    // 2023-02-29 fails since 2023 is not leap, while 2024-02-29 passes.
    return year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsAmountText(QStringView text)
{
    const qsizetype dot = text.indexOf(u'.');
    const QStringView whole = dot < 0 ? text : text.first(dot);
    const QStringView decimals = dot < 0 ? QStringView() : text.sliced(dot + 1);
    // An empty whole part such as ".5" fails, as does "012".
    const bool wholeOk = whole == u"0" || (!whole.isEmpty() && whole.size() <= kMaxAmountDigits &&
                                           whole[0] != u'0' && IsAsciiDigits(whole));
    // Empty decimals pass, so "12." is accepted; "12.345" fails, and a second dot lands in
    // decimals and fails the digit check.
    return wholeOk && decimals.size() <= 2 && IsAsciiDigits(decimals);
}
