/*
 * Pins the text rules of the Excel import. IsCalendarDate needs an exact yyyy-MM-dd in ASCII
 * digits that names a real day, while IsDateShape checks the shape alone. IsDigitsOfLength wants
 * an exact run of ASCII digits. IsAmountText wants no leading zero, at most two decimals and at
 * most fifteen integer digits.
 */
#include "capture/ExcelTextRules.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(ExcelTextRules, CalendarDatesKnowMonthLengthsAndLeapYears)
{
    // Leap years follow the Gregorian rule: 1900 is rejected, while 2000, 0400 and 0004 are
    // accepted. Year 0000 and a month or day of 00 never pass.
    const struct {
        const char16_t* text;
        bool real;
    } cases[] = {
        {u"2025-10-03", true},      {u"2025-12-31", true},  {u"2025-04-31", false},  {u"2025-02-29", false},
        {u"2024-02-29", true},      {u"2000-02-29", true},  {u"1900-02-29", false},  {u"0400-02-29", true},
        {u"0004-02-29", true},      {u"0000-01-01", false}, {u"2025-00-10", false},  {u"2025-13-01", false},
        {u"2025-01-00", false},     {u"2025-2-28", false},  {u"2025-02-281", false}, {u"2025/02/28", false},
        {u"２０２５-02-28", false}, {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsCalendarDate(QStringView(c.text)), c.real) << QString::fromUtf16(c.text).toStdString();
    // The purchase dialog asks only for the shape.
    EXPECT_TRUE(IsDateShape(u"2025-99-99"));
    EXPECT_FALSE(IsDateShape(u"2025-9-09"));
}

TEST(ExcelTextRules, DigitRunsAndAmounts)
{
    EXPECT_TRUE(IsDigitsOfLength(u"12345678", 8));
    EXPECT_FALSE(IsDigitsOfLength(u"1234567", 8));
    EXPECT_FALSE(IsDigitsOfLength(u"1234567a", 8));
    EXPECT_FALSE(IsDigitsOfLength(u"１２３４５６", 6)); // full-width digits are no digits here
    // A 20000-digit string must fail both IsDigitsOfLength with length 12 and IsAmountText.
    const QString huge(20000, u'7');
    EXPECT_FALSE(IsDigitsOfLength(huge, 12));
    for (const char16_t* good : {u"0", u"0.5", u"12.", u"12.34", u"999999999999999"})
        EXPECT_TRUE(IsAmountText(QStringView(good))) << QString::fromUtf16(good).toStdString();
    for (const char16_t* bad : {u"", u"012.00", u"1.234", u"-1", u"1e3", u"1000000000000000", u".5"})
        EXPECT_FALSE(IsAmountText(QStringView(bad))) << QString::fromUtf16(bad).toStdString();
    EXPECT_FALSE(IsAmountText(huge));
}

} // namespace
