/*
 * Replaces an implausible horizontal resolution, judged alone, with 300 dpi in both directions;
 * for example, 72 by 600 becomes 300 by 300.
 */
#include "core/image/FileResolution.h"

namespace {
constexpr int kDefaultDpi = 300;
constexpr int kMinFileDpi = 75;
constexpr int kMaxFileDpi = 1200;
} // namespace

void NormalizeFileDpi(int& xDpi, int& yDpi)
{
    if (xDpi < kMinFileDpi || xDpi > kMaxFileDpi)
        xDpi = yDpi = kDefaultDpi;
}
