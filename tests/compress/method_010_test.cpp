// Method 10 and the canonical Huffman tables.
#include "test_bits.h"
#include "test_codes.h"
#include "test_images.h"

#include <gtest/gtest.h>

namespace {

// Verifies the code-length tables by arithmetic, then short streams by hand, and then whole images
// by decoding. A pixel is coded as its difference from the left neighbour, with zero standing in
// for the neighbour of the first one. Small differences get short codes, which are packed from the
// lowest bit of each byte.
TEST(Method010, HuffmanTablesAreCompleteAndGiveTheKnownCodes)
{
    for (const int *counts : {g_aTable1Counts, g_aTable2Counts}) {
        double kraft = 0;
        int n = 0;
        for (int len = 1; len <= 12; len++) {
            // Each code of length len takes 1/2^len of the code space. A sum of exactly 1 leaves
            // no bit pattern unused and none shared; the powers of two add up without rounding
            // error.
            kraft += counts[len - 1] / double(1 << len);
            n += counts[len - 1];
        }
        EXPECT_EQ(n, 256);
        EXPECT_DOUBLE_EQ(kraft, 1.0);
    }
}

TEST(Method010, ConstantRowCodesItsFirstPixelAgainstZero)
{
    // 100 is +100 (111111000111), then three zeros (00).
    Image img = MakeImage(Pattern::Blank, 4, 1, 8);
    std::fill(img.bits.begin(), img.bits.end(), 100);
    // The code of 12 bits and three of 2 bits make 18, so the third byte holds just the last two
    // bits and padding.
    EXPECT_EQ(Hex(CompressBits(ZVCOMP_MAKEWORD(10, 0), img, {0, 0, 4, 1}, 0, false, false).out),
              "3F 0E 00");
    // +1 = 01, -1 = 100, +2 = 1010, -2 = 10110 (first bits first).
    Bytes px = {1, 0, 2, 0};
    Image row = MakeImage(Pattern::Blank, 4, 1, 8);
    std::copy(px.begin(), px.end(), row.bits.begin());
    // The differences of 1, 0, 2, 0 are +1, -1, +2, -2, and their codes take 2 + 3 + 4 + 5 = 14
    // bits.
    EXPECT_EQ(CompressBits(ZVCOMP_MAKEWORD(10, 0), row, {0, 0, 4, 1}, 0, false, false).out,
              BitsToBytes("01 100 1010 10110"));
}

TEST(Method010, RoundTripsEveryPatternWidthAndOrientation)
{
    for (Pattern p : g_aAllPatterns)
        for (uint32_t cx : {1u, 2u, 5u, 64u, 333u})
            for (bool fMirror : {false, true})
                for (bool fUp : {false, true}) {
                    SCOPED_TRACE(testing::Message() << PatternName(p) << " width " << cx
                                                    << " mirror " << fMirror << " up " << fUp);
                    Image img = MakeImage(p, cx + 2, 9, 8, 3, cx);
                    // One spare pixel on either side and one spare row above and below can expose
                    // a wrong offset, also when mirrored or bottom-up.
                    Rect rc = {1, 1, cx, 7};
                    CompressResult r =
                        CompressBits(ZVCOMP_MAKEWORD(10, 0), img, rc, 0, fMirror, fUp);
                    ASSERT_NE(r.cb, 0u);
                    ASSERT_TRUE(r.fGuardsOk);
                    Bytes back;
                    ASSERT_TRUE(DecodeMethod010(r.out, cx, 7, &back));
                    ASSERT_EQ(back, ExpectedRows(img, rc, fMirror, fUp));
                }
    Image dib = MakeImage(Pattern::Gradient, 77, 20, 8, 0, 1, true);
    CompressResult r = CompressDib(ZVCOMP_MAKEWORD(10, 0), dib, {3, 2, 70, 15}, 0, true);
    Bytes back;
    ASSERT_TRUE(DecodeMethod010(r.out, 70, 15, &back));
    EXPECT_EQ(back, ExpectedRows(dib, {3, 2, 70, 15}, false, true));
}

} // namespace
