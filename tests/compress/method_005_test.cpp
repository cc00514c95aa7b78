// Method 5: the adaptive bit code, at 1, 4 and 8 bpp, mirrored and inverted.
#include "test_bits.h"
#include "test_images.h"

#include <gtest/gtest.h>

namespace {

// Pins the bit code down with two hand-made streams, then finds the shortest row it accepts, and
// finally decodes many images at each depth. Bits fill each byte from the lowest upwards, and
// multi-bit values are written lowest bit first. Inversion reaches the coder by two routes: the
// bits entry reads it from the colour order, the image entry from the method word. The round trips
// therefore build the inverted rows themselves before comparing.
TEST(Method005, ConstantRowIsATableCodeAndALeftRun)
{
    // Ten bytes of 9: table index 9, then a left run of 9 (escape, 9).
    Image img = MakeImage(Pattern::Blank, 10, 1, 8);
    std::fill(img.bits.begin(), img.bits.end(), 9);
    CompressResult r = CompressBits(ZVCOMP_MAKEWORD(5, 0), img, {0, 0, 10, 1}, 0, false, false);
    // 00 announces a table index and 1001 is 9. 110 announces the left run, 1110 is the escape,
    // and 1001000 is 9 in seven bits, lowest first. The 20 bits take three bytes.
    EXPECT_EQ(r.out, BitsToBytes("00 1001  110 1110 1001000"));
    // A literal first byte (not in the table) and a short run.
    std::fill(img.bits.begin(), img.bits.end(), 0x41);
    r = CompressBits(ZVCOMP_MAKEWORD(5, 0), img, {0, 0, 4, 1}, 0, false, false);
    // 01 announces a literal, and 0x41 = 01000001 reads 10000010 from its lowest bit. The other
    // three bytes are a left run whose length 3 is coded as 1100, without the escape.
    EXPECT_EQ(r.out, BitsToBytes("01 10000010  110 1100"));
}

TEST(Method005, RowsOfOneOrTwoBytesAreRefused)
{
    Image img = MakeImage(Pattern::Random, 24, 2, 8);
    for (uint32_t cx : {1u, 2u})
        EXPECT_EQ(CompressBits(ZVCOMP_MAKEWORD(5, 0), img, {0, 0, cx, 2}, 0, false, false).cb, 0u);
    // The limit counts bytes and not pixels: four pixels at 4 bpp are only two bytes, so they are
    // refused, while three pixels at 8 bpp pass.
    EXPECT_EQ(CompressBits(ZVCOMP_MAKEWORD(5, 0), MakeImage(Pattern::Random, 24, 2, 4),
                           {0, 0, 4, 2}, 0, false, false)
                  .cb,
              0u);
    EXPECT_NE(CompressBits(ZVCOMP_MAKEWORD(5, 0), img, {0, 0, 3, 2}, 0, false, false).cb, 0u);
}

struct Variant
{
    bool fMirror, fUp;
    DWORD dwOrder; // the bits entry takes the invert bit from the colour order
};

TEST(Method005, RoundTripsEveryDepthPatternAndVariantThroughTheBitsEntry)
{
    const Variant variants[] = {{false, false, 0},
                                {true, false, 0},
                                {false, true, 0x8000},
                                {true, true, 0x8000},
                                {false, false, 0x8001}};
    const uint32_t widths[] = {3, 17, 24, 64, 250, 1001};
    for (uint32_t bpp : {1u, 4u, 8u})
        for (Pattern p : g_aAllPatterns)
            for (uint32_t cx : widths)
                for (const Variant &v : variants) {
                    // Rows under 24 bits are left out to stay clear of the refused lengths; at 1
                    // bpp this drops the widths 3 and 17.
                    if (cx * bpp < 24)
                        continue;
                    SCOPED_TRACE(testing::Message() << bpp << " bpp " << PatternName(p) << " width "
                                                    << cx << " mirror " << v.fMirror << " up "
                                                    << v.fUp << " order " << v.dwOrder);
                    Image img = MakeImage(p, cx + 3, 11, bpp, cx % 4, cx + bpp);
                    // Starting at pixel 3 puts the first pixel inside a byte at 1 and 4 bpp, so
                    // the rows need shifting.
                    Rect rc = {bpp == 8 ? 1u : 3u, 2, cx, 8};
                    CompressResult r =
                        CompressBits(ZVCOMP_MAKEWORD(5, 0), img, rc, v.dwOrder, v.fMirror, v.fUp);
                    ASSERT_NE(r.cb, 0u);
                    ASSERT_TRUE(r.fGuardsOk);
                    size_t cbRow = (cx * bpp + 7) / 8;
                    Bytes expected = ExpectedRows(img, rc, v.fMirror, v.fUp), back;
                    if (v.dwOrder & 0x8000)
                        for (size_t i = 0; i < expected.size(); i++) {
                            expected[i] = (uint8_t)~expected[i];
                            // The padding bits of an inverted row stay zero.
                            if (i % cbRow == cbRow - 1 && (cx * bpp) % 8)
                                expected[i] &= (uint8_t)(0xFF << (8 - (cx * bpp) % 8));
                        }
                    ASSERT_TRUE(DecodeMethod005(r.out, cbRow, 8, &back));
                    ASSERT_EQ(back, expected);
                }
}

TEST(Method005, TheImageEntryMovesTheInvertBitIntoTheColourOrder)
{
    Image img = MakeImage(Pattern::Text, 200, 16, 1, 0, 5, true);
    Rect rc = {9, 3, 150, 12};
    for (bool fInvert : {false, true}) {
        SCOPED_TRACE(fInvert);
        // The colour order passed here is 0, so the inversion can come from the method word alone.
        CompressResult r = CompressDib(ZVCOMP_MAKEWORD(5, fInvert ? 0x8000 : 0), img, rc, 0, true);
        ASSERT_NE(r.cb, 0u);
        Bytes expected = ExpectedRows(img, rc, false, true), back;
        if (fInvert)
            for (size_t i = 0; i < expected.size(); i++)
                expected[i] = (uint8_t)(~expected[i] & (i % 19 == 18 ? 0xFC : 0xFF));
        ASSERT_TRUE(DecodeMethod005(r.out, 19, 12, &back));
        EXPECT_EQ(back, expected);
    }
    // The method word's invert bit means nothing to the bits entry.
    CompressResult a = CompressBits(ZVCOMP_MAKEWORD(5, 0x8000), img, rc, 0, false, false);
    CompressResult b = CompressBits(ZVCOMP_MAKEWORD(5, 0), img, rc, 0, false, false);
    EXPECT_EQ(a.out, b.out);
}

} // namespace
