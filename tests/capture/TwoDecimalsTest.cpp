/*
 * Checks TwoDecimalsText against the C library's "%.2f" output, first over chosen hard values and
 * then over a seeded random sweep of magnitudes and typed amounts.
 */
#include "capture/TwoDecimals.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// The C library's printf: exact binary values, ties to even, the sign of a negative zero kept.
void ExpectAsPrintf(double value)
{
    // 400 bytes holds the longest result, which comes from the max double: 309 integer digits, a
    // sign, a point and two decimals.
    char text[400];
    std::snprintf(text, sizeof text, "%.2f", value);
    // hexfloat prints the exact bits of a failing input, which decimal output would round.
    EXPECT_EQ(TwoDecimalsText(value), QString::fromLatin1(text)) << std::hexfloat << value;
}

TEST(TwoDecimals, WritesWhatPrintfWritesForHalfCentsSignsAndTheLimits)
{
    // 0.125 and 0.375 are exact ties; 1.005 and 2.675 lie just below theirs.
    const double cases[] = {0,
                            -0.0,
                            -0.001,
                            -0.005,
                            0.005,
                            0.015,
                            0.125,
                            0.375,
                            1.005,
                            2.675,
                            99.995,
                            0.994999,
                            1234.56,
                            -1234.56,
                            123456.785,
                            999999999.99,
                            999999999.995,
                            1e9,
                            1e9 + 0.015,
                            4503599627370496.5,
                            1e22,
                            -1e300,
                            5e-324,
                            std::numeric_limits<double>::max()};
    for (const double value : cases)
        ExpectAsPrintf(value);
}

TEST(TwoDecimals, AgreesWithPrintfOverAmountsOfEveryScale)
{
    // The fixed seed makes every run draw the same 400000 values.
    std::mt19937_64 random(59);
    std::uniform_real_distribution<double> fraction(-1, 1);
    // Magnitudes run from 10^-3 to 10^17, which reaches past the range where a double still holds
    // cents.
    std::uniform_int_distribution<int> scale(-3, 17);
    std::uniform_int_distribution<long long> mills(-2000000000, 2000000000);
    for (int i = 0; i < 200000; ++i) {
        ExpectAsPrintf(fraction(random) * std::pow(10.0, scale(random)));
        ExpectAsPrintf(double(mills(random)) / 1000); // typed amounts, half cents among them
        // Stops at the first failing iteration rather than reporting thousands of failures.
        if (HasFailure())
            return;
    }
}

} // namespace
