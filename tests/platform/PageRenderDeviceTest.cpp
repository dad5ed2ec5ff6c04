#include "platform/pdf/PageRenderDevice.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <splash/Splash.h>
#include <splash/SplashBitmap.h>
#include <vector>

namespace {

// A drawn bitmap: colours at random, coverage in runs of bare paper, solid ink and edges, the
// mix a page of text gives, with widths that leave pixels over after the last whole run.
void Draw(SplashBitmap& bitmap, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3), length(1, 40);
    unsigned char* data = bitmap.getDataPtr();
    for (int i = 0; i < bitmap.getRowSize() * bitmap.getHeight(); ++i)
        data[i] = static_cast<unsigned char>(byte(random));
    unsigned char* coverage = bitmap.getAlphaPtr();
    const int pixels = bitmap.getWidth() * bitmap.getHeight();
    for (int i = 0; i < pixels;) {
        const int k = kind(random), run = std::min(length(random), pixels - i);
        for (int j = 0; j < run; ++j, ++i)
            coverage[i] = static_cast<unsigned char>(k == 0 ? 0 : k == 1 ? 255 : byte(random));
    }
}

bool SamePixels(SplashBitmap& a, SplashBitmap& b)
{
    return std::memcmp(a.getDataPtr(), b.getDataPtr(), size_t(a.getRowSize()) * a.getHeight()) == 0;
}

} // namespace

TEST(PageRenderDevice, LaysThePageOntoPaperAsTheLibraryDoes)
{
    SplashColor white{0xff, 0xff, 0xff};
    for (const int width : {1, 7, 8, 9, 64, 301}) {
        SplashBitmap ours(width, 13, 4, splashModeXBGR8, true), library(width, 13, 4, splashModeXBGR8, true);
        Draw(ours, unsigned(width));
        Draw(library, unsigned(width));
        PageRenderDevice::LayOntoWhitePaper(ours);
        Splash(&library, false).compositeBackground(white);
        EXPECT_TRUE(SamePixels(ours, library)) << width;
    }
}
