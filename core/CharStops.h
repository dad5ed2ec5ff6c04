#pragma once

#include <QtGlobal>

#include <bit>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The places of either of two characters in a stretch of UTF-16 text, in order. A parser that
// stops at every one of them (the ":" and "&" of a flattened goods line, a few characters apart)
// looks at each block of eight characters once, not once for every stop in it.
class CharStops {
public:
    CharStops(const char16_t* chars, qsizetype from, qsizetype to, char16_t a, char16_t b)
        : m_chars(chars), m_to(to), m_a(a), m_b(b), m_block(from)
    {
        if (from < to)
            Load();
    }

    // The next place; the stretch's end once none is left.
    qsizetype Next()
    {
        while (m_mask == 0) {
            m_block += kBlock;
            if (m_block >= m_to)
                return m_to;
            Load();
        }
        const int bit = std::countr_zero(m_mask);
        m_mask &= ~(3u << bit); // a character holds two bits
        return m_block + bit / 2;
    }

private:
    static constexpr qsizetype kBlock = 8;

    // The stops among the block's characters, two bits a character.
    void Load()
    {
#ifdef __SSE2__
        if (m_block + kBlock <= m_to) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_chars + m_block));
            m_mask =
                unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chars, _mm_set1_epi16(short(m_a))),
                                                        _mm_cmpeq_epi16(chars, _mm_set1_epi16(short(m_b))))));
            return;
        }
#endif
        m_mask = 0;
        for (qsizetype k = 0; k < kBlock && m_block + k < m_to; ++k)
            if (m_chars[m_block + k] == m_a || m_chars[m_block + k] == m_b)
                m_mask |= 3u << (2 * k);
    }

    const char16_t* m_chars;
    qsizetype m_to;
    char16_t m_a, m_b;
    qsizetype m_block;   // where the block of m_mask begins
    unsigned m_mask = 0; // its stops not yet given
};
