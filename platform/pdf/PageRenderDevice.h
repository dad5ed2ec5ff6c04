#pragma once

#include <SplashOutputDev.h>

class SplashBitmap;

// Poppler's drawing device for 32-bit pages on white paper, with the drawn page laid onto its paper
// by a pass of our own: the library's pass weighs every pixel one by one, ours works on sixteen at
// a time and only writes the bare paper that most of a page is. The pixels come out the same.
class PageRenderDevice : public SplashOutputDev {
public:
    PageRenderDevice();
    void endPage() override;

    // Lays a drawn bitmap (32 bits a pixel, with its coverage alongside) onto white paper, its pixels
    // as the library's own compositing leaves them. The coverage is left as it was: nothing reads it
    // once the page is on paper, and the next page clears it.
    static void LayOntoWhitePaper(SplashBitmap& bitmap);
};
