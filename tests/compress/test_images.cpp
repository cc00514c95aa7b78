// Test image generators and guarded calls of the compress entries.
#include "test_images.h"

#include <cstdio>
#include <random>

#include "cell_hash.h"

const Pattern g_aAllPatterns[7] = {Pattern::Blank, Pattern::Black,    Pattern::Stripes,
                                   Pattern::Text,  Pattern::Halftone, Pattern::Gradient,
                                   Pattern::Random};

const char *PatternName(Pattern p)
{
    switch (p) {
    case Pattern::Blank: return "blank";
    case Pattern::Black: return "black";
    case Pattern::Stripes: return "stripes";
    case Pattern::Text: return "text";
    case Pattern::Halftone: return "halftone";
    case Pattern::Gradient: return "gradient";
    case Pattern::Random: return "random";
    }
    return "?";
}

// A glyph-like stroke pattern in lines of 24 rows and cells of 12 columns.
static bool TextInk(uint32_t x, uint32_t y)
{
    // The hash depends only on the cell and line numbers, so a cell has the same strokes in every
    // image. Its low three bits choose spaces, and bits 4 to 8 each switch on one vertical or
    // horizontal bar.
    uint32_t line = y / 24, ly = y % 24, cell = x / 12, lx = x % 12;
    if (ly < 4 || ly > 19 || lx < 1 || lx > 9)
        return false;
    uint32_t h = CellHash(cell, line);
    if ((h & 7) == 0)
        return false; // a space
    bool ink = false;
    if ((h & 0x10) && (lx == 2 || lx == 3))
        ink = true;
    if ((h & 0x20) && (lx == 7 || lx == 8))
        ink = true;
    if ((h & 0x40) && (ly == 5 || ly == 6))
        ink = true;
    if ((h & 0x80) && (ly == 11 || ly == 12) && lx < 9)
        ink = true;
    if ((h & 0x100) && (ly == 18 || ly == 19))
        ink = true;
    return ink;
}

// Returns a value in 0..maxv. Only Random draws from rng; the other patterns depend on position,
// channel and image size alone.
static uint32_t Level(Pattern p, uint32_t x, uint32_t y, uint32_t c, uint32_t cx, uint32_t cy,
                      uint32_t maxv, std::mt19937 &rng)
{
    static const uint8_t s_aBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    switch (p) {
    case Pattern::Blank: return 0;
    case Pattern::Black: return maxv;
    // Blocks of 3 by 5 pixels alternate, and adding c gives neighbouring channels opposite values.
    case Pattern::Stripes: return (((x / 3) + (y / 5) + c) & 1) ? maxv : 0;
    case Pattern::Text: return TextInk(x, y) ? maxv : 0;
    case Pattern::Halftone: {
        // g climbs from 0 at the left edge to at most 15, and a pixel is set when its matrix
        // threshold lies below g. For cx = 32 and x = 16, g is 8, which lights thresholds 0 to 7,
        // half of the matrix.
        uint32_t g = cx > 1 ? x * 16 / cx : 0;
        return s_aBayer[y & 3][x & 3] < g ? maxv : 0;
    }
    case Pattern::Gradient: {
        double fx = cx > 1 ? (double)x / (cx - 1) : 0, fy = cy > 1 ? (double)y / (cy - 1) : 0;
        double v = (0.6 * fx + 0.4 * fy + 0.1 * c) * maxv;
        uint32_t iv = (uint32_t)v;
        // The channel offset can push the sum past the top: at the far corner with c = 2 the
        // factor is about 1.2, or some 306 for maxv 255, which would wrap in a byte without this
        // clamp.
        return iv > maxv ? maxv : iv;
    }
    case Pattern::Random: return rng() % (maxv + 1);
    }
    return 0;
}

Image MakeImage(Pattern p, uint32_t cx, uint32_t cy, uint32_t bpp, uint32_t strideExtra,
                uint32_t seed, bool fDword)
{
    Image img;
    img.cx = cx;
    img.cy = cy;
    img.bpp = bpp;
    uint32_t cbRow = (cx * bpp + 7) / 8;
    // Rounding comes before strideExtra is added: five 8-bit pixels give 8 bytes, and an extra of
    // 3 makes the stride 11, deliberately unaligned.
    if (fDword)
        cbRow = (cbRow + 3) & ~3u;
    img.stride = (int32_t)(cbRow + strideExtra);
    std::mt19937 rng(seed);
    // Padding bytes are random so that nothing may depend on them.
    img.bits.resize((size_t)img.stride * cy);
    // This fill draws from the same generator as the Random pattern, so a different stride or
    // height changes the Random pixels too, even with an equal seed.
    for (auto &b : img.bits)
        b = (uint8_t)rng();
    for (uint32_t y = 0; y < cy; y++) {
        uint8_t *row = img.bits.data() + (size_t)y * img.stride;
        for (uint32_t x = 0; x < cx; x++) {
            if (bpp >= 24) {
                // Only three channels are written, so at 32 bpp the fourth byte keeps its random
                // fill.
                for (uint32_t c = 0; c < 3; c++)
                    row[x * (bpp / 8) + c] = (uint8_t)Level(p, x, y, c, cx, cy, 255, rng);
                continue;
            }
            uint32_t v = Level(p, x, y, 0, cx, cy, (1u << bpp) - 1, rng);
            uint32_t bit = x * bpp;
            // Pixels are packed from the most significant bit down. At 4 bpp, x = 1 gives bit 4,
            // shift 0 and mask 0x0F. The mask clears the random fill before the value is merged
            // in.
            uint32_t shift = 8 - bpp - (bit & 7);
            uint8_t mask = (uint8_t)(((1u << bpp) - 1) << shift);
            row[bit / 8] = (uint8_t)((row[bit / 8] & ~mask) | (v << shift));
        }
    }
    return img;
}

uint32_t Image::Pixel(uint32_t x, uint32_t y) const
{
    const uint8_t *row = bits.data() + (size_t)y * stride;
    uint32_t bit = x * bpp;
    return (row[bit / 8] >> (8 - bpp - (bit & 7))) & ((1u << bpp) - 1);
}

const uint8_t *Image::PixelBytes(uint32_t x, uint32_t y) const
{
    return bits.data() + (size_t)y * stride + x * (bpp / 8);
}

Bytes ExpectedRows(const Image &img, const Rect &rc, bool fMirror, bool fUp)
{
    Bytes out;
    for (uint32_t r = 0; r < rc.cy; r++) {
        // With y = 1 and cy = 6, fUp takes rows 6 down to 1.
        uint32_t y = fUp ? rc.y + rc.cy - 1 - r : rc.y + r;
        if (img.bpp >= 24) {
            for (uint32_t i = 0; i < rc.cx; i++) {
                // Mirroring reverses the order of pixels, not the order of the bytes inside a
                // pixel.
                uint32_t x = rc.x + (fMirror ? rc.cx - 1 - i : i);
                const uint8_t *p = img.PixelBytes(x, y);
                out.insert(out.end(), p, p + 3);
            }
            continue;
        }
        // Rows are repacked from bit 0 even if rc.x is not on a byte boundary. The zero fill fixes
        // the unused tail bits: 13 pixels at 1 bpp take two bytes, the last three bits 0.
        Bytes row((rc.cx * img.bpp + 7) / 8, 0);
        for (uint32_t i = 0; i < rc.cx; i++) {
            uint32_t x = rc.x + (fMirror ? rc.cx - 1 - i : i);
            uint32_t bit = i * img.bpp;
            row[bit / 8] |= (uint8_t)(img.Pixel(x, y) << (8 - img.bpp - (bit & 7)));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

static const size_t s_cbGuard = 64;
static const uint8_t s_bGuard = 0xA5;

static size_t GenerousSize(const Image &img, const Rect &rc)
{
    // Depths below 8 count as a whole byte per pixel, and the total is then multiplied by 8. For 4
    // x 1 at 8 bpp that is (4 + 8) * 8 + 1024 = 1120 bytes.
    return ((size_t)rc.cx * (img.bpp < 8 ? 8 : img.bpp) / 8 + 8) * rc.cy * 8 + 1024;
}

// v must hold at least n + s_cbGuard bytes, with the guard pattern starting at n.
static bool GuardsOk(const Bytes &v, size_t n)
{
    for (size_t i = n; i < n + s_cbGuard; i++)
        if (v[i] != s_bGuard)
            return false;
    return true;
}

static CompressResult Finish(DWORD cb, Bytes &out, size_t cbOut, Bytes &work, size_t cbWork)
{
    CompressResult res;
    res.cb = cb;
    res.fGuardsOk = GuardsOk(out, cbOut) && GuardsOk(work, cbWork);
    // A result larger than the buffer is cut to cbOut so the copy excludes the guard bytes, while
    // res.cb still shows the value returned.
    res.out.assign(out.begin(), out.begin() + (cb <= cbOut ? cb : cbOut));
    return res;
}

CompressResult CompressBits(DWORD dwMethod, const Image &img, const Rect &rc, DWORD dwColorOrder,
                            bool fMirror, bool fUp, size_t cbOut)
{
    LONG lWidth = fMirror ? -(LONG)img.cx : (LONG)img.cx;
    LONG lHeight = fUp ? -(LONG)img.cy : (LONG)img.cy;
    DWORD cbWork = ZVGetCompressBitsBufferSize(dwMethod, rc.x, rc.y, rc.cx, rc.cy, lWidth, lHeight,
                                               img.bpp, 0);
    if (cbOut == 0)
        cbOut = GenerousSize(img, rc);
    // The work area is exactly the queried size plus the guard, so a query that answers too low
    // shows up as a damaged guard.
    Bytes work(cbWork + s_cbGuard, s_bGuard), out(cbOut + s_cbGuard, s_bGuard);
    DWORD cb = 0;
    // A size of 0 means the query refused the parameters; the compressor is then not called and
    // the result stays 0.
    if (cbWork != 0)
        cb = ZVCompressBitsImage(dwMethod, rc.x, rc.y, rc.cx, rc.cy, lWidth, lHeight, img.bpp,
                                 dwColorOrder, img.bits.data(), img.stride, out.data(),
                                 (DWORD)cbOut, work.data());
    return Finish(cb, out, cbOut, work, cbWork);
}

CompressResult CompressDib(DWORD dwMethod, const Image &img, const Rect &rc, DWORD dwColorOrder,
                           bool fBottomUp, size_t cbOut)
{
    BITMAPINFOHEADER bmi = {};
    bmi.biSize = 44; // what the callers put there
    bmi.biWidth = (LONG)img.cx;
    // The sign is the reverse of the one in CompressBits: here a positive height means bottom-up.
    // No stride is passed, hence the need for DWORD-aligned rows.
    bmi.biHeight = fBottomUp ? (LONG)img.cy : -(LONG)img.cy;
    bmi.biPlanes = 1;
    bmi.biBitCount = (WORD)img.bpp;
    DWORD cbWork = ZVGetCompressBufferSize(dwMethod, rc.x, rc.y, rc.cx, rc.cy, &bmi);
    if (cbOut == 0)
        cbOut = GenerousSize(img, rc);
    Bytes work(cbWork + s_cbGuard, s_bGuard), out(cbOut + s_cbGuard, s_bGuard);
    DWORD cb = 0;
    if (cbWork != 0)
        cb = ZVCompressImage(dwMethod, rc.x, rc.y, rc.cx, rc.cy, &bmi, dwColorOrder,
                             img.bits.data(), out.data(), (DWORD)cbOut, work.data());
    return Finish(cb, out, cbOut, work, cbWork);
}

std::string Hex(const Bytes &b)
{
    std::string s;
    // Two digits, a space and the terminator fill the four bytes exactly.
    char buf[4];
    for (uint8_t v : b) {
        snprintf(buf, sizeof buf, "%02X ", v);
        s += buf;
    }
    // pop_back on an empty string is undefined, so empty input must skip the removal of the
    // trailing space.
    if (!s.empty())
        s.pop_back();
    return s;
}
