// Test images (structured and random) at any bit depth and stride, and helpers that run
// the compress entries with exactly the queried work area and guard bytes around it.
#pragma once

#include "compress.h"
#include "decoders.h"

#include <string>

enum class Pattern
{
    Blank,
    Black,
    Stripes,
    Text,
    Halftone,
    Gradient,
    Random,
};
const char *PatternName(Pattern p);
extern const Pattern g_aAllPatterns[7];

// Rows top-down in memory; pixel values are per channel (1, 4, 8 bits) or per byte of a
// 24/32-bit pixel.
struct Image
{
    uint32_t cx = 0, cy = 0, bpp = 0;
    int32_t stride = 0;
    Bytes bits;
    uint32_t Pixel(uint32_t x, uint32_t y) const;            // 1, 4, 8 bpp
    const uint8_t *PixelBytes(uint32_t x, uint32_t y) const; // 24, 32 bpp
};
// strideExtra bytes are added to the shortest row; fDword rounds the row to 4 bytes first.
Image MakeImage(Pattern p, uint32_t cx, uint32_t cy, uint32_t bpp, uint32_t strideExtra = 0,
                uint32_t seed = 1, bool fDword = false);

struct Rect
{
    uint32_t x, y, cx, cy;
};

// The rectangle's rows as the compressors see them: packed MSB first ((cx × bpp + 7) / 8
// bytes per row) for 1/4/8 bpp, three bytes per pixel in memory order for 24/32 bpp.
// fMirror reverses each row, fUp takes the rows from the bottom of the rectangle.
Bytes ExpectedRows(const Image &img, const Rect &rc, bool fMirror, bool fUp);

struct CompressResult
{
    DWORD cb = 0;          // the entry's result
    Bytes out;             // the output, cut to the result
    bool fGuardsOk = true; // nothing was written past the work area or the output size
};

// ZVCompressBitsImage with a negative source width for fMirror and a negative source
// height for fUp; cbOut 0 means a generous output buffer.
CompressResult CompressBits(DWORD dwMethod, const Image &img, const Rect &rc, DWORD dwColorOrder,
                            bool fMirror, bool fUp, size_t cbOut = 0);
// ZVCompressImage on a DWORD-aligned image (MakeImage with fDword); fBottomUp gives a
// positive header height.
CompressResult CompressDib(DWORD dwMethod, const Image &img, const Rect &rc, DWORD dwColorOrder,
                           bool fBottomUp, size_t cbOut = 0);

std::string Hex(const Bytes &b);
