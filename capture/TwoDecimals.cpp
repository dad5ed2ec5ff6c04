#include "capture/TwoDecimals.h"

#include "core/AmountText.h"

#include <charconv>
#include <cmath>

namespace {

// Below this the product value * 100 is off from the exact one by less than 2e-5 of a cent.
constexpr double kCentsLimit = 1e9;
// Products this near a half cent may round either way: the exact formatter decides them.
constexpr double kHalfCentMargin = 1e-3;

// The cents of value when a product rounds them beyond doubt, the sign left out; -1 otherwise.
long long ClearCents(double value)
{
    const double cents = std::fabs(value) * 100;
    const double whole = std::floor(cents);
    if (!(cents < kCentsLimit * 100) || std::fabs(cents - whole - 0.5) <= kHalfCentMargin)
        return -1;
    return (long long)whole + (cents - whole > 0.5 ? 1 : 0);
}

} // namespace

QString TwoDecimalsText(double value)
{
    if (!std::isfinite(value))
        return QString::asprintf("%.2f", value);
    const long long cents = ClearCents(value);
    if (cents >= 0)
        return WholeCentsText(std::signbit(value), cents);
    char text[400]; // the longest double in full
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return QString::fromLatin1(text, end.ptr - text);
}
