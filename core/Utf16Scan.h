#pragma once

#include <QStringView>

#include <bit>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Utf16Scan {

// The first place at or after from where a stands followed by b; the text's size where there is
// none. The tokens of the flattened detail texts ("&&", "&0_0&") begin with a character that
// begins the others as well: looking for the pair passes over those, eight characters at a time
// where the processor can.
inline qsizetype FindPair(QStringView text, qsizetype from, char16_t a, char16_t b)
{
    const char16_t* chars = text.utf16();
    const qsizetype last = text.size() - 1; // where no pair can begin
    qsizetype at = from;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi16(short(a));
    const __m128i second = _mm_set1_epi16(short(b));
    for (; at + 8 <= last; at += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at + 1));
        const unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(here, first), _mm_cmpeq_epi16(next, second))));
        if (mask)
            return at + std::countr_zero(mask) / 2;
    }
#endif
    for (; at < last; ++at)
        if (chars[at] == a && chars[at + 1] == b)
            return at;
    return text.size();
}

} // namespace Utf16Scan
