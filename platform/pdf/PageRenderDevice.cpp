#include "platform/pdf/PageRenderDevice.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <splash/SplashBitmap.h>

namespace {

// Blue, green and red of the 32-bit pixel.
SplashColorPtr WhitePaper()
{
    static SplashColor white{0xff, 0xff, 0xff};
    return white;
}

// A colour byte drawn with coverage a, laid onto white: the library rounds
// x = (255 - a) * 255 + a * c back to 8 bits as (x + (x >> 8) + 0x80) >> 8. At coverage 0 that gives
// white and at 255 the colour itself, so one formula serves every pixel.
unsigned char LayByte(unsigned char colour, unsigned char coverage)
{
    const int x = (0xff - coverage) * 0xff + coverage * colour;
    return static_cast<unsigned char>((x + (x >> 8) + 0x80) >> 8);
}

void LayPixel(unsigned char* pixel, unsigned char coverage)
{
    for (int c = 0; c < 3; ++c)
        pixel[c] = LayByte(pixel[c], coverage);
    pixel[3] = 0xff;
}

#if defined(__SSE2__)
// The same for four pixels at once, in 16-bit lanes: x stays below 65,536 at every step.
__m128i LayFourPixels(__m128i pixels, std::uint32_t coverage)
{
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(0xff);
    __m128i spread = _mm_cvtsi32_si128(int(coverage));
    spread = _mm_unpacklo_epi8(spread, spread);
    spread = _mm_unpacklo_epi16(spread, spread); // each pixel's coverage in its four bytes
    const auto lay = [&](__m128i colour, __m128i a) {
        __m128i x = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, a), full), _mm_mullo_epi16(a, colour));
        x = _mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(0x80));
        return _mm_srli_epi16(x, 8);
    };
    const __m128i low = lay(_mm_unpacklo_epi8(pixels, zero), _mm_unpacklo_epi8(spread, zero));
    const __m128i high = lay(_mm_unpackhi_epi8(pixels, zero), _mm_unpackhi_epi8(spread, zero));
    return _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(int(0xff000000u)));
}

// Sixteen pixels at a time; bare paper, most of a page, is only written.
int LayRuns(unsigned char* pixels, const unsigned char* coverage, int width)
{
    const __m128i white = _mm_set1_epi8(char(0xff));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i run = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + x));
        __m128i* out = reinterpret_cast<__m128i*>(pixels + 4 * x);
        const bool bare = _mm_movemask_epi8(_mm_cmpeq_epi8(run, _mm_setzero_si128())) == 0xffff;
        for (int k = 0; k < 4; ++k) {
            if (bare) {
                _mm_storeu_si128(out + k, white);
                continue;
            }
            std::uint32_t four = 0;
            std::memcpy(&four, coverage + x + 4 * k, sizeof four);
            _mm_storeu_si128(out + k, LayFourPixels(_mm_loadu_si128(out + k), four));
        }
    }
    return x;
}
#else
int LayRuns(unsigned char*, const unsigned char*, int)
{
    return 0;
}
#endif

void LayRow(unsigned char* pixels, const unsigned char* coverage, int width)
{
    for (int x = LayRuns(pixels, coverage, width); x < width; ++x)
        LayPixel(pixels + 4 * x, coverage[x]);
}

} // namespace

PageRenderDevice::PageRenderDevice() : SplashOutputDev(splashModeXBGR8, 4, false, WhitePaper()) {}

void PageRenderDevice::endPage()
{
    if (SplashBitmap* bitmap = getBitmap())
        LayOntoWhitePaper(*bitmap);
}

void PageRenderDevice::LayOntoWhitePaper(SplashBitmap& bitmap)
{
    unsigned char* coverage = bitmap.getAlphaPtr();
    if (!coverage || bitmap.getMode() != splashModeXBGR8)
        return;
    for (int y = 0; y < bitmap.getHeight(); ++y)
        LayRow(bitmap.getDataPtr() + std::ptrdiff_t(y) * bitmap.getRowSize(),
               coverage + std::ptrdiff_t(y) * bitmap.getWidth(), bitmap.getWidth());
}
