/*
 * Pins the text produced by AmountToChineseCapital and AmountTo2Decimals. The capital form is
 * checked for unit words, placement of 零 and 整, rounding to the fen, and the inputs it refuses
 * with an empty string. The two-decimal form is compared with a reference built from the rounded
 * cents.
 */
#include "core/AmountText.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct CapitalCase {
    double amount;
    const char16_t* expected;
};

TEST(AmountToChineseCapital, WritesAmountsInCapitalNumerals)
{
    // Zero gives an empty string, and whole amounts end in 整. 零 appears after 圆 when the units
    // digit or the jiao is zero and a smaller unit follows. It also bridges an empty 万 group, as
    // in 100001 and 100010000. The last row is the largest amount accepted.
    const CapitalCase cases[] = {
        {0.0, u""},
        {0.5, u"伍角"},
        {1.05, u"壹圆零伍分"},
        {10.05, u"壹拾圆零伍分"},
        {10.5, u"壹拾圆零伍角"},
        {100.0, u"壹佰圆整"},
        {1234.56, u"壹仟贰佰叁拾肆圆伍角陆分"},
        {100000.0, u"壹拾万圆整"},
        {100000.10, u"壹拾万圆零壹角"},
        {100001.0, u"壹拾万零壹圆整"},
        {1234567.89, u"壹佰贰拾叁万肆仟伍佰陆拾柒圆捌角玖分"},
        {100000000.0, u"壹亿圆整"},
        {100010000.0, u"壹亿零壹万圆整"},
        {9999999999999.99, u"玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountToChineseCapital(c.amount), QString::fromUtf16(c.expected)) << c.amount;
}

TEST(AmountToChineseCapital, RoundsHalfFenAwayFromZero)
{
    // 0.125 is 12.5 fen and rounds up to 13. 0.005 becomes one fen, while 0.0049 rounds to zero
    // and so gives the same empty text as 0.0.
    EXPECT_EQ(AmountToChineseCapital(0.125), QStringLiteral("壹角叁分"));
    EXPECT_EQ(AmountToChineseCapital(0.005), QStringLiteral("壹分"));
    EXPECT_EQ(AmountToChineseCapital(0.0049), QString());
}

TEST(AmountToChineseCapital, RefusesNegativeHugeAndNonNumbers)
{
    EXPECT_EQ(AmountToChineseCapital(-0.01), QString());
    EXPECT_EQ(AmountToChineseCapital(-100.0), QString());
    // 1e13 is the first amount past the largest accepted one, and it is refused like negatives,
    // NaN and infinity.
    EXPECT_EQ(AmountToChineseCapital(1e13), QString());
    EXPECT_EQ(AmountToChineseCapital(std::nan("")), QString());
    EXPECT_EQ(AmountToChineseCapital(HUGE_VAL), QString());
}

TEST(AmountTo2Decimals, WritesWhatTheGeneralFormattingWrites)
{
    // Against the general formatting of the rounded cents, across the fast path's edge.
    for (const double amount : {0.0,
                                -0.0,
                                0.004,
                                -0.004,
                                0.005,
                                -0.005,
                                1.005,
                                2.675,
                                -1.5,
                                13.0,
                                0.07 * 100,
                                123456789.125,
                                -987654321.99,
                                99999999999.994,
                                999999999999.99,
                                -999999999999.99,
                                1e12,
                                -1e12,
                                1e13 + 0.5,
                                1e15,
                                -3e17,
                                0.1 + 0.2}) {
        // Adding 0.0 turns a negative zero into plus zero. So -0.0 and -0.004 (whose cents round
        // to -0.0) are expected as "0.00", not "-0.00".
        const double cents = std::round(amount * 100.0);
        EXPECT_EQ(AmountTo2Decimals(amount), QString::number(cents / 100.0 + 0.0, 'f', 2)) << amount;
    }
    // NaN gives "0.00" here, unlike the empty text from AmountToChineseCapital.
    EXPECT_EQ(AmountTo2Decimals(std::nan("")), QStringLiteral("0.00"));
}

} // namespace
