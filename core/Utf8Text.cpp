/*
 * Encodes UTF-16 text to UTF-8 in the caller's buffer. An SSE2 loop copies blocks of eight ASCII
 * characters as bytes. The per-character loop then writes the rest with AppendUtf8Unchecked and
 * notes any surrogate, in which case the call returns null.
 */
#include "core/Utf8Text.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

char* AppendUtf8(QStringView text, char* out)
{
    const char16_t* chars = text.utf16();
    qsizetype at = 0;
#ifdef __SSE2__
    // Eight characters at a time while they are ASCII: most cells are ASCII through.
    for (; at + 8 <= text.size(); at += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at));
        // Masking with 0xFF80 leaves zero only for an ASCII character, so one other character in
        // the block ends the block loop there.
        const __m128i beyondAscii = _mm_and_si128(block, _mm_set1_epi16(short(0xFF80)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyondAscii, _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(block, block));
        out += 8;
    }
#endif
    bool surrogate = false;
    for (; at < text.size(); ++at) {
        surrogate |= QChar::isSurrogate(chars[at]);
        out = AppendUtf8Unchecked(chars[at], out);
    }
    return surrogate ? nullptr : out;
}
