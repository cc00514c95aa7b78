// Method 3 and glyph compression: the byte-run scheme.
#include "test_images.h"

#include <gtest/gtest.h>

namespace {

// Checks the byte-run coder through the glyph, bits and image entries, first against streams
// worked out by hand and then by decoding. Two equal bytes in a row are followed by a count of
// further repeats, while a byte without an equal neighbour stands alone. A returned size of 0
// means refusal, so the glyph tests cut their buffer to the returned size before comparing it.
TEST(Method003, ThreeHundredEqualBytesArePairsWithCounts)
{
    Bytes glyph(300, 0x3C);
    Bytes out(64);
    // A glyph of 8 pixels by 300 rows is 300 bytes as stored.
    DWORD cb = ZVCompressGlyph(8, 300, glyph.data(), out.data(), (DWORD)out.size());
    out.resize(cb);
    // The first pair and FF cover 2 + 255 = 257 bytes; the second pair and 29 cover 2 + 41 = 43,
    // which makes 300.
    EXPECT_EQ(Hex(out), "3C 3C FF 3C 3C 29");
    // The same bytes as an image, and an output one byte short.
    Image img = MakeImage(Pattern::Black, 2400, 1, 1);
    EXPECT_EQ(Hex(CompressBits(ZVCOMP_MAKEWORD(3, 0), img, {0, 0, 2400, 1}, 0, false, false).out),
              "FF FF FF FF FF 29");
    // Five bytes cannot hold the six-byte stream, so the result is 0 and not a partial size; an
    // exact fit of six is accepted.
    EXPECT_EQ(CompressBits(ZVCOMP_MAKEWORD(3, 0), img, {0, 0, 2400, 1}, 0, false, false, 5).cb, 0u);
    EXPECT_EQ(CompressBits(ZVCOMP_MAKEWORD(3, 0), img, {0, 0, 2400, 1}, 0, false, false, 6).cb, 6u);
}

TEST(Method003, PairingStartsAfreshAfterEachCount)
{
    struct Case
    {
        Bytes in;
        // A pair needs its count even when nothing follows, hence the 00 of the second case. In
        // the third, 01 counts the third 1 and 02 stands alone.
        const char *hex;
    } cases[] = {
        {{1}, "01"},
        {{1, 1}, "01 01 00"},
        {{1, 1, 1, 2}, "01 01 01 02"},
        {Bytes(258, 7), "07 07 FF 07"}, // 258 bytes: a run of 257 and one more
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        Bytes out(600);
        out.resize(
            ZVCompressGlyph(8, (DWORD)c.in.size(), c.in.data(), out.data(), (DWORD)out.size()));
        EXPECT_EQ(Hex(out), c.hex);
        Bytes back;
        EXPECT_TRUE(DecodeMethod003(out, c.in.size(), &back));
        EXPECT_EQ(back, c.in);
    }
}

TEST(Method003, GlyphsAreTakenAsStoredWithoutMasking)
{
    // Width 5: one byte per row, the three low bits are not masked.
    Bytes glyph = {0xFF, 0xF8, 0xF8, 0x07};
    Bytes out(16);
    out.resize(ZVCompressGlyph(5, 4, glyph.data(), out.data(), (DWORD)out.size()));
    EXPECT_EQ(Hex(out), "FF F8 F8 00 07");
    // The zero count after F8 F8 makes the stream one byte longer than the glyph, so a buffer of
    // the glyph's own size is refused. A width of 0 is refused too.
    EXPECT_EQ(ZVCompressGlyph(5, 4, glyph.data(), out.data(), 4), 0u);
    EXPECT_EQ(ZVCompressGlyph(0, 4, glyph.data(), out.data(), 16), 0u);
}

TEST(Method003, RoundTripsEveryPatternWidthOffsetAndOrientation)
{
    const uint32_t widths[] = {1, 7, 8, 9, 31, 64, 100, 333};
    for (Pattern p : g_aAllPatterns)
        for (uint32_t cx : widths)
            for (uint32_t x : {0u, 3u})
                for (bool fUp : {false, true}) {
                    SCOPED_TRACE(testing::Message() << PatternName(p) << " width " << cx << " x "
                                                    << x << " up " << fUp);
                    Image img = MakeImage(p, cx + x + 5, 9, 1, cx % 3, cx);
                    // With x = 3 the rows start inside a byte and must be shifted into place. The
                    // spare row above and below can reveal a wrong row offset.
                    Rect rc = {x, 1, cx, 7};
                    CompressResult r = CompressBits(ZVCOMP_MAKEWORD(3, 0), img, rc, 0, false, fUp);
                    ASSERT_NE(r.cb, 0u);
                    ASSERT_TRUE(r.fGuardsOk);
                    Bytes expected = ExpectedRows(img, rc, false, fUp), back;
                    ASSERT_TRUE(DecodeMethod003(r.out, expected.size(), &back));
                    ASSERT_EQ(back, expected);
                }
    // Through the image entry, bottom-up, with a bit offset.
    Image dib = MakeImage(Pattern::Text, 250, 30, 1, 0, 3, true);
    Rect rc = {5, 4, 200, 20};
    CompressResult r = CompressDib(ZVCOMP_MAKEWORD(3, 0), dib, rc, 0, true);
    Bytes expected = ExpectedRows(dib, rc, false, true), back;
    ASSERT_TRUE(DecodeMethod003(r.out, expected.size(), &back));
    EXPECT_EQ(back, expected);
}

} // namespace
