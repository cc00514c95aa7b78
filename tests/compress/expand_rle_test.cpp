// The run-length expanders: clip windows, skipped pixels, early ends, and hostile data that
// must never make them write outside the window or read past the data.
#include "test_images.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// Runs ZVExpandBitsRLE and ZVExpandRLE on small streams and compares both the decoded rows and the
// bytes around them. Destinations are filled with kFill beforehand, which tells bytes the expander
// left alone from bytes it cleared to 0. A table covers windows and early ends, single tests cover
// nibbles, refused arguments and row order, and a random test checks bounds only, not the decoded
// pixels.
const uint8_t kFill = 0xCC;

// One RLE8 stream, a window into the source and the expected outcome. When fResult is FALSE, rows
// still lists what was decoded before the data ran out, with CC for the bytes never reached.
struct ExpandCase
{
    const char *name;
    Bytes rle;
    uint32_t x, y, cx, cy;
    BOOL fResult;
    const char *rows; // the window's rows after the call, "|" between rows
};

// Source 6 x 4 (RLE8); rows are given in data order.
const ExpandCase kCases[] = {
    {"whole image",
     {3, 1, 3, 2, 0, 0, 0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 6, 7, 0, 0, 2, 8, 4, 9, 0, 1},
     0,
     0,
     6,
     4,
     TRUE,
     "01 01 01 02 02 02|01 02 03 04 05 06|07 07 07 07 07 07|08 08 09 09 09 09"},
    {"clipped window",
     {3, 1, 3, 2, 0, 0, 0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 6, 7, 0, 0, 2, 8, 4, 9, 0, 1},
     2,
     1,
     3,
     2,
     TRUE,
     "03 04 05|07 07 07"},
    {"end of line skips the rest of the row",
     {2, 5, 0, 0, 6, 6, 0, 1},
     0,
     0,
     6,
     2,
     TRUE,
     "05 05 00 00 00 00|06 06 06 06 06 06"},
    {"end of bitmap clears the rest of the window",
     {2, 5, 0, 1},
     0,
     0,
     6,
     2,
     TRUE,
     "05 05 00 00 00 00|00 00 00 00 00 00"},
    {"end of line then end of bitmap",
     {6, 5, 0, 0, 0, 1},
     0,
     0,
     6,
     2,
     TRUE,
     "05 05 05 05 05 05|00 00 00 00 00 00"},
    {"delta skips in row order",
     {1, 5, 0, 2, 2, 1, 1, 6, 0, 1},
     0,
     0,
     6,
     2,
     TRUE,
     "05 00 00 00 00 00|00 00 00 06 00 00"},
    {"delta past the window's last row",
     {1, 5, 0, 2, 0, 9},
     0,
     0,
     6,
     2,
     TRUE,
     "05 00 00 00 00 00|00 00 00 00 00 00"},
    {"last row reached without end of bitmap",
     {6, 1, 0, 0, 6, 2, 0, 0},
     0,
     0,
     6,
     2,
     TRUE,
     "01 01 01 01 01 01|02 02 02 02 02 02"},
    {"data ends early",
     {6, 1, 0, 0, 2, 2},
     0,
     0,
     6,
     2,
     FALSE,
     "01 01 01 01 01 01|02 02 CC CC CC CC"},
    {"odd byte at the end", {6, 1, 0}, 0, 0, 6, 2, FALSE, "01 01 01 01 01 01|CC CC CC CC CC CC"},
    {"absolute run cut off", {0, 5, 1, 2}, 0, 0, 6, 1, FALSE, "CC CC CC CC CC CC"},
    {"delta cut off", {2, 3, 0, 2, 1}, 0, 0, 6, 1, FALSE, "03 03 CC CC CC CC"},
    {"runs past the row are clipped", {200, 4, 0, 1}, 0, 0, 6, 1, TRUE, "04 04 04 04 04 04"},
};

TEST(ExpandBitsRLE, WindowsSkipsAndEarlyEnds)
{
    for (const ExpandCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // Three spare bytes per row reveal a run that goes past the window's right edge; without
        // them it would land in the next row and could be overwritten there.
        const LONG stride = (LONG)c.cx + 3;
        // The last 16 bytes are a guard behind the final row.
        Bytes dst(stride * c.cy + 16, kFill);
        // The source is 6 x 4 in every case, though many windows cover only its first one or two
        // rows. A call may thus succeed once the window is full, without an end of bitmap in the
        // data.
        EXPECT_EQ(ZVExpandBitsRLE(c.x, c.y, c.cx, c.cy, 6, 4, ZVCOMP_RLEKIND_RLE8, c.rle.data(),
                                  (DWORD)c.rle.size(), dst.data(), stride),
                  c.fResult);
        std::string rows;
        for (uint32_t r = 0; r < c.cy; r++) {
            if (r)
                rows += "|";
            rows += Hex(Bytes(dst.begin() + r * stride, dst.begin() + r * stride + c.cx));
            // The stride's padding and everything after the window stay untouched.
            EXPECT_EQ(Bytes(dst.begin() + r * stride + c.cx, dst.begin() + (r + 1) * stride),
                      Bytes(3, kFill));
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(Bytes(dst.end() - 16, dst.end()), Bytes(16, kFill));
    }
}

TEST(ExpandBitsRLE, Rle4WindowStartsAtTheHighNibble)
{
    // 0x12 alternating for 5 pixels, then absolute 3 4 5; the window drops the first pixel.
    Bytes rle = {5, 0x12, 0, 3, 0x34, 0x50, 0, 1};
    // Seven pixels of 4 bits need (7 + 1) / 2 = 4 bytes, so the last byte is only half used.
    Bytes dst(4, kFill);
    EXPECT_TRUE(ZVExpandBitsRLE(1, 0, 7, 1, 8, 1, ZVCOMP_RLEKIND_RLE4, rle.data(),
                                (DWORD)rle.size(), dst.data(), 4));
    // The stream decodes to 1 2 1 2 1 3 4 5. Without the first pixel the nibbles pack as 21 21 34
    // 5, and the unused low nibble keeps the C of the fill.
    EXPECT_EQ(Hex(dst), "21 21 34 5C");
}

// Each case spoils one argument of an otherwise good call: a 2 x 1 window at 0, 0 of a 2 x 1
// source, kind 1, 4 data bytes and stride 8. The refusal must come before the first write, so the
// whole destination has to keep its fill.
TEST(ExpandBitsRLE, BadArgumentsAreRefused)
{
    Bytes rle = {2, 1, 0, 1}, dst(64, kFill);
    struct Case
    {
        const char *name;
        // In the wrapping case 0xFFFFFFFF + 2 is 1 in 32 bits, which a plain test of x + cx
        // against the width would let through.
        DWORD x, y, cx, cy;
        LONG w, h;
        DWORD kind, cb;
        LONG stride;
    } cases[] = {
        {"unbounded length", 0, 0, 2, 1, 2, 1, 1, 0, 8},
        {"kind 3", 0, 0, 2, 1, 2, 1, 3, 4, 8},
        {"window past the width", 1, 0, 2, 1, 2, 1, 1, 4, 8},
        {"window past the height", 0, 1, 2, 1, 2, 1, 1, 4, 8},
        {"x wraps", 0xFFFFFFFFu, 0, 2, 1, 2, 1, 1, 4, 8},
        {"negative source", 0, 0, 2, 1, -2, 1, 1, 4, 8},
        {"empty window", 0, 0, 0, 1, 2, 1, 1, 4, 8},
        {"stride below a row", 0, 0, 2, 1, 2, 1, 1, 4, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ZVExpandBitsRLE(c.x, c.y, c.cx, c.cy, c.w, c.h, c.kind, rle.data(), c.cb,
                                     dst.data(), c.stride));
        EXPECT_EQ(dst, Bytes(64, kFill));
    }
}

// Starts with a header that must be accepted, then reuses it for the refusals. The good call comes
// first, so a later refusal can be put down to the changed field.
TEST(ExpandRLE, HeaderChecksAndBottomUpRows)
{
    Bytes rle = {4, 1, 0, 0, 4, 2, 0, 1};
    BITMAPINFOHEADER bmi = {};
    bmi.biSize = 44;
    bmi.biWidth = 4;
    bmi.biHeight = 2; // bottom-up: the first decoded row is the destination's last row
    bmi.biBitCount = 8;
    bmi.biCompression = BI_RLE8;
    bmi.biSizeImage = (DWORD)rle.size();
    Bytes dst(8, kFill);
    EXPECT_TRUE(ZVExpandRLE(&bmi, rle.data(), dst.data()));
    EXPECT_EQ(Hex(dst), "02 02 02 02 01 01 01 01");

    // Each case differs from the good header in a single field. Depth and compression have to
    // agree, and zero sizes are refused like an uncompressed format.
    struct Case
    {
        const char *name;
        WORD bpp;
        DWORD comp, cb;
        LONG w, h;
    } cases[] = {
        {"RLE8 at 4 bpp", 4, BI_RLE8, 8, 4, 2}, {"RLE4 at 8 bpp", 8, BI_RLE4, 8, 4, 2},
        {"plain", 8, BI_RGB, 8, 4, 2},          {"no size", 8, BI_RLE8, 0, 4, 2},
        {"zero width", 8, BI_RLE8, 8, 0, 2},    {"zero height", 8, BI_RLE8, 8, 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bmi.biBitCount = c.bpp;
        bmi.biCompression = c.comp;
        bmi.biSizeImage = c.cb;
        bmi.biWidth = c.w;
        bmi.biHeight = c.h;
        Bytes d(8, kFill);
        EXPECT_FALSE(ZVExpandRLE(&bmi, rle.data(), d.data()));
        EXPECT_EQ(d, Bytes(8, kFill));
    }
}

// Sends random streams through both entries. The return values are ignored, since such data may
// decode or fail; only the guard and padding bytes count. The fixed seed makes a failing iteration
// repeatable.
TEST(ExpandRLE, HostileDataNeverWritesOutsideTheImageNorReadsPastTheData)
{
    std::mt19937 rng(4242);
    for (int iter = 0; iter < 3000; iter++) {
        // Bit 0 of iter picks the format and bit 1 the row direction, so any four iterations in a
        // row cover all combinations.
        bool fRle4 = iter & 1;
        LONG cx = 1 + rng() % 40, cy = 1 + rng() % 12;
        // Data: a mix of random bytes and well-formed escapes with huge counts and deltas.
        Bytes rle(1 + rng() % 120);
        for (size_t i = 0; i < rle.size(); i++) {
            uint32_t k = rng() % 6;
            // Zeros and values up to 2 make escapes frequent, 255 gives the longest runs and
            // skips, and the rest is arbitrary.
            rle[i] = k == 0 ? 0 : k == 1 ? (uint8_t)(rng() % 3) : k == 2 ? 255 : (uint8_t)rng();
        }
        // The data is copied to an exact-size allocation so that a read past it is caught.
        std::unique_ptr<uint8_t[]> data(new uint8_t[rle.size()]);
        std::copy(rle.begin(), rle.end(), data.get());

        BITMAPINFOHEADER bmi = {};
        bmi.biWidth = cx;
        bmi.biHeight = (iter & 2) ? cy : -cy;
        bmi.biBitCount = fRle4 ? 4 : 8;
        bmi.biCompression = fRle4 ? BI_RLE4 : BI_RLE8;
        bmi.biSizeImage = (DWORD)rle.size();
        // Rows are padded to 4 bytes: 9 pixels at 4 bpp are 36 bits, and (36 + 31) / 32 * 4 = 8
        // bytes.
        size_t stride = ((size_t)cx * bmi.biBitCount + 31) / 32 * 4;
        Bytes dst(stride * cy + 32, kFill);
        ZVExpandRLE(&bmi, data.get(), dst.data());
        ASSERT_EQ(Bytes(dst.end() - 32, dst.end()), Bytes(32, kFill)) << "iteration " << iter;

        // A window of the same data into a destination with a wider stride.
        DWORD x = rng() % cx, y = rng() % cy;
        // The window is never empty and always lies inside the source, so the call gets past the
        // argument checks and reaches the random data.
        DWORD wx = 1 + rng() % (cx - x), wy = 1 + rng() % (cy - y);
        // The stride is 0 to 2 bytes wider than a packed row; with 0 the padding loop below has
        // nothing to check and only the guard remains.
        LONG wstride = (LONG)((fRle4 ? (wx + 1) / 2 : wx) + rng() % 3);
        Bytes wdst(wstride * wy + 32, kFill);
        ZVExpandBitsRLE(x, y, wx, wy, cx, cy, fRle4 ? 2 : 1, data.get(), (DWORD)rle.size(),
                        wdst.data(), wstride);
        size_t cbRow = fRle4 ? (wx + 1) / 2 : wx;
        for (DWORD r = 0; r < wy; r++)
            for (size_t b = cbRow; b < (size_t)wstride; b++)
                ASSERT_EQ(wdst[r * wstride + b], kFill) << "iteration " << iter;
        ASSERT_EQ(Bytes(wdst.end() - 32, wdst.end()), Bytes(32, kFill)) << "iteration " << iter;
    }
}

} // namespace
