// Synthesises the benchmark pages.
#include "bench_pages.h"

#include <cmath>
#include <random>

#include "cell_hash.h"

// One glyph cell of w x h pixels at 600 dpi (about 11 pt): stems, bars, bowls and dots
// chosen by the glyph's hash, strokes 6 pixels wide.
static bool GlyphInk(uint32_t h, int x, int y, int w, int asc, int xh)
{
    const int t = 6;
    int base = asc; // baseline row inside the cell
    bool ink = false;
    int top = (h & 1) ? 0 : asc - xh; // ascender or x-height letter
    if ((h & 2) && x >= 4 && x < 4 + t && y >= top && y < base)
        ink = true; // left stem
    if ((h & 4) && x >= w - 10 - t && x < w - 10 && y >= asc - xh && y < base)
        ink = true; // right stem
    if ((h & 8) && y >= asc - xh && y < asc - xh + t && x >= 4 && x < w - 10)
        ink = true; // top bar
    if ((h & 16) && y >= base - t && y < base && x >= 4 && x < w - 10)
        ink = true; // bottom bar
    if (h & 32) {
        // A bowl: an elliptical ring within the x-height.
        double cx = (w - 6) / 2.0, cy = asc - xh / 2.0, rx = (w - 14) / 2.0, ry = xh / 2.0;
        double d = std::hypot((x - cx) / rx, (y - cy) / ry);
        // The inner edge of the ring is set by the smaller radius: for w 46 and xh 40 the radii
        // are 16 and 20, so ink lies where d is 0.625 to 1.0.
        if (d <= 1.0 && d >= 1.0 - t / std::min(rx, ry))
            ink = true;
    }
    // Both bits must be set. The 18 rows below the baseline fit within the 20 that MakeTextPage
    // draws before the line gap.
    if ((h & 0xC0) == 0xC0 && x >= 4 && x < 4 + t && y >= base && y < base + 18)
        ink = true; // descender
    return ink;
}

// Fills both images in one pass from the same ink test, so their pixels agree. Shapes, spaces and
// line ends come from CellHash, with no random state.
void MakeTextPage(BenchImage *pMono, BenchImage *pGrey)
{
    const uint32_t cx = 4960, cy = 7016;
    const int margin = 600, lineHeight = 100, cellW = 46, asc = 62, xh = 40;
    pMono->cx = pGrey->cx = cx;
    pMono->cy = pGrey->cy = cy;
    pMono->bpp = 1;
    pGrey->bpp = 8;
    pMono->stride = (cx + 31) / 32 * 4;
    pGrey->stride = (cx + 3) / 4 * 4;
    pMono->bits.assign((size_t)pMono->stride * cy, 0);
    pGrey->bits.assign((size_t)pGrey->stride * cy, 255);
    for (uint32_t y = margin; y < cy - margin; y++) {
        uint32_t line = (y - margin) / lineHeight;
        int ly = (int)((y - margin) % lineHeight);
        if (ly >= asc + 20 || line % 9 == 8)
            continue; // line gap and paragraph breaks
        // The ragged right edge depends on the line number alone, so the rows of a line end
        // together. The line before a break loses at most 3 x 899 = 2697 pixels and ends no
        // earlier than x = 1663, still right of the margin.
        uint32_t lineEnd = cx - margin - (CellHash(line, 99) % 900) * (line % 9 == 7 ? 3 : 1);
        for (uint32_t x = margin; x < lineEnd; x++) {
            uint32_t cell = (x - margin) / cellW;
            uint32_t h = CellHash(cell, line);
            if (h % 6 == 0)
                continue; // word spaces
            // The shift drops the low bits: skipping multiples of 6 leaves more odd hashes than
            // even ones, which would skew bit 0.
            if (GlyphInk(h >> 3, (int)((x - margin) % cellW), ly, cellW, asc, xh)) {
                // The leftmost pixel is the top bit: x = 603 sets 0x10 in byte 75 of the row.
                pMono->bits[(size_t)y * pMono->stride + x / 8] |= (uint8_t)(0x80 >> (x & 7));
                pGrey->bits[(size_t)y * pGrey->stride + x] = 0;
            }
        }
    }
}

// The seed is fixed, but the image also depends on the order of draws: all blobs first, then noise
// for each channel of each pixel, row by row. Both images store the same noisy value.
void MakePhoto(uint32_t cx, uint32_t cy, BenchImage *p24, BenchImage *p32)
{
    p24->cx = p32->cx = cx;
    p24->cy = p32->cy = cy;
    p24->bpp = 24;
    p32->bpp = 32;
    p24->stride = (cx * 3 + 3) / 4 * 4;
    p32->stride = cx * 4;
    p24->bits.assign((size_t)p24->stride * cy, 0);
    p32->bits.assign((size_t)p32->stride * cy, 0);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 2.0);
    struct Blob
    {
        double x, y, r, c[3];
    } blobs[12];
    for (Blob &b : blobs) {
        b.x = rng() % cx;
        b.y = rng() % cy;
        b.r = cy / 10.0 + rng() % (cy / 3);
        for (double &c : b.c)
            c = 40 + rng() % 200;
    }
    for (uint32_t y = 0; y < cy; y++)
        for (uint32_t x = 0; x < cx; x++) {
            // A sky-like vertical gradient under soft-edged shaded blobs.
            double c[3] = {90 + 100.0 * y / cy, 120 + 60.0 * y / cy, 200 - 80.0 * y / cy};
            for (const Blob &b : blobs) {
                double d = std::hypot(x - b.x, y - b.y) / b.r;
                // Opaque up to 0.9 of the radius, then a linear fade: d = 0.95 gives a = 0.5. From
                // d = 1.0 on, a is 0 and the shade has no effect.
                double a = d < 0.9 ? 1.0 : d < 1.0 ? (1.0 - d) * 10 : 0.0;
                double shade = 1.0 - 0.35 * d;
                for (int k = 0; k < 3; k++)
                    c[k] = c[k] * (1 - a) + b.c[k] * shade * a;
            }
            for (int k = 0; k < 3; k++) {
                double v = c[k] + noise(rng);
                // Clamped before the cast, because converting an out-of-range double to uint8_t is
                // undefined.
                uint8_t bv = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
                p24->bits[(size_t)y * p24->stride + x * 3 + k] = bv;
                p32->bits[(size_t)y * p32->stride + x * 4 + k] = bv;
            }
            p32->bits[(size_t)y * p32->stride + x * 4 + 3] = 0xFF;
        }
}
