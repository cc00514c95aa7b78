// Method 240: BI_RLE8 and BI_RLE4 output, checked byte for byte on the known cases and
// decoded both by an independent decoder and by the module's own expander.
#include "test_images.h"

#include <gtest/gtest.h>

namespace {

// Builds small bitmaps from one byte per pixel, compares their run-length streams byte for byte,
// and then decodes larger images in two ways. In a stream, a non-zero count byte repeats the byte
// after it. A zero starts an escape: 00 00 ends a line, 00 01 ends the bitmap, and a count from 3
// up introduces pixels stored as they are.
Image Dib(uint32_t cx, uint32_t cy, uint32_t bpp, const Bytes &pixels)
{
    Image img = MakeImage(Pattern::Blank, cx, cy, bpp, 0, 1, true);
    for (uint32_t y = 0; y < cy; y++)
        for (uint32_t x = 0; x < cx; x++) {
            uint8_t v = pixels[y * cx + x];
            uint8_t *row = img.bits.data() + (size_t)y * img.stride;
            if (bpp == 8)
                row[x] = v;
            else
                row[x / 2] =
                    (uint8_t)((x & 1) ? (row[x / 2] & 0xF0) | v : (row[x / 2] & 0x0F) | (v << 4));
        }
    return img;
}

TEST(Method240, KnownRle8Streams)
{
    struct Case
    {
        const char *name;
        uint32_t cx, cy;
        Bytes pixels;
        // Two differing bytes become two runs of one, because 00 02 is the escape for a move and
        // cannot start stored pixels. Five stored bytes get a zero to keep the length even; four
        // need none.
        const char *hex;
    } cases[] = {
        // Two rows of 300 equal bytes: {255, b}, {45, b}, end of line; the last pair ends the bitmap.
        {"300 equal", 300, 2, Bytes(600, 0x42), "FF 42 2D 42 00 00 FF 42 2D 42 00 01"},
        {"two different", 2, 1, {0x0A, 0x0B}, "01 0A 01 0B 00 01"},
        {"absolute odd", 5, 1, {1, 2, 3, 4, 5}, "00 05 01 02 03 04 05 00 00 01"},
        {"absolute even then run", 6, 1, {1, 2, 3, 4, 9, 9}, "00 04 01 02 03 04 02 09 00 01"},
        {"two then run", 4, 1, {7, 8, 9, 9}, "01 07 01 08 02 09 00 01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Image img = Dib(c.cx, c.cy, 8, c.pixels);
        // A bottom-up header: the first row compressed is the top row on the page.
        CompressResult r = CompressDib(ZVCOMP_MAKEWORD(240, 0), img, {0, 0, c.cx, c.cy}, 0, false);
        EXPECT_EQ(Hex(r.out), c.hex);
    }
}

TEST(Method240, KnownRle4Streams)
{
    struct Case
    {
        const char *name;
        uint32_t cx;
        Bytes pixels;
        // The count is in pixels, two to a byte: 07 12 gives 1 2 1 2 1 2 1. Five stored pixels
        // fill three bytes, 12 34 50, and one more zero makes that even.
        const char *hex;
    } cases[] = {
        {"alternating", 7, {1, 2, 1, 2, 1, 2, 1}, "07 12 00 01"},
        {"one leftover", 1, {5}, "01 50 00 01"},
        {"three leftovers", 3, {1, 2, 3}, "02 12 01 30 00 01"},
        {"absolute", 5, {1, 2, 3, 4, 5}, "00 05 12 34 50 00 00 01"},
        {"absolute then run", 8, {1, 2, 3, 4, 6, 6, 6, 6}, "00 04 12 34 04 66 00 01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Image img = Dib(c.cx, 1, 4, c.pixels);
        CompressResult r = CompressDib(ZVCOMP_MAKEWORD(240, 0), img, {0, 0, c.cx, 1}, 0, false);
        EXPECT_EQ(Hex(r.out), c.hex);
    }
}

TEST(Method240, RoundTripsThroughBothDecoders)
{
    for (uint32_t bpp : {4u, 8u})
        for (Pattern p : g_aAllPatterns)
            for (uint32_t cx : {1u, 2u, 3u, 4u, 5u, 255u, 256u, 600u})
                for (uint32_t x : {0u, 1u}) {
                    SCOPED_TRACE(testing::Message() << bpp << " bpp " << PatternName(p) << " width "
                                                    << cx << " x " << x);
                    Image img = MakeImage(p, cx + x, 6, bpp, 0, cx, true);
                    Rect rc = {x, 0, cx, 6};
                    CompressResult r = CompressDib(ZVCOMP_MAKEWORD(240, 0), img, rc, 0, false);
                    ASSERT_NE(r.cb, 0u);
                    ASSERT_TRUE(r.fGuardsOk);
                    // The two decoders give different layouts, so the reference is kept twice:
                    // packed rows for the expander and one byte per pixel for the test decoder.
                    Bytes expectedPixels, packed = ExpectedRows(img, rc, false, false);
                    for (uint32_t y = 0; y < 6; y++)
                        for (uint32_t i = 0; i < cx; i++)
                            expectedPixels.push_back((uint8_t)img.Pixel(x + i, y));
                    Bytes back;
                    ASSERT_TRUE(DecodeMethod240(r.out, bpp == 4, cx, 6, &back));
                    ASSERT_EQ(back, expectedPixels);

                    // The module's expander into a top-down DWORD-aligned bitmap.
                    BITMAPINFOHEADER bmi = {};
                    bmi.biSize = 44;
                    bmi.biWidth = (LONG)cx;
                    // A negative height means top-down, so row y of the result starts at y *
                    // stride.
                    bmi.biHeight = -6;
                    bmi.biBitCount = (WORD)bpp;
                    bmi.biCompression = bpp == 8 ? BI_RLE8 : BI_RLE4;
                    // The expander gets bare pointers, so the header is the only place that gives
                    // the length of the stream.
                    bmi.biSizeImage = r.cb;
                    // Five pixels at 4 bpp are 20 bits: three bytes of pixels in a row of four.
                    size_t stride = (cx * bpp + 31) / 32 * 4, cbRow = (cx * bpp + 7) / 8;
                    Bytes dst(stride * 6, 0);
                    ASSERT_TRUE(ZVExpandRLE(&bmi, r.out.data(), dst.data()));
                    // Only the cbRow bytes with pixels are compared, as the packed reference has
                    // no alignment bytes.
                    for (uint32_t y = 0; y < 6; y++)
                        ASSERT_EQ(
                            Bytes(dst.begin() + y * stride, dst.begin() + y * stride + cbRow),
                            Bytes(packed.begin() + y * cbRow, packed.begin() + (y + 1) * cbRow));
                }
}

} // namespace
