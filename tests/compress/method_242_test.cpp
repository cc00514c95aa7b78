// Method 242: category codes of left / mean predictions over 32-bpp pixels.
#include "test_bits.h"
#include "test_images.h"

#include <gtest/gtest.h>

namespace {

// Each case is one pixel at the origin, so every channel value is also the difference that gets
// coded.
TEST(Method242, CodesOfSmallDifferences)
{
    Image img = MakeImage(Pattern::Blank, 1, 1, 32, 0, 1, true);
    img.bits = {1, 255, 0, 0x77};
    // +1 = 0 1 1, -1 = 0 1 0, 0 = 0 0; the fourth byte is not read.
    EXPECT_EQ(CompressDib(ZVCOMP_MAKEWORD(242, 0), img, {0, 0, 1, 1}, 0, false).out,
              BitsToBytes("011 010 00"));
    // -128 is seven one bits; +127 is 1111110 and seven extra bits; +3 is 10 11.
    img.bits = {0x80, 0x7F, 0x03, 0};
    // Read as signed bytes the channels are -128, +127 and +3. The first needs no extra bits after
    // its seven ones, while +3 takes the prefix 10 and two extra bits.
    EXPECT_EQ(CompressDib(ZVCOMP_MAKEWORD(242, 0), img, {0, 0, 1, 1}, 0, false).out,
              BitsToBytes("1111111 1111110 1111111 10 11"));
}

TEST(Method242, RoundTripsExactlyAndIgnoresTheFourthByte)
{
    for (Pattern p : g_aAllPatterns)
        for (uint32_t cx : {1u, 2u, 17u, 300u}) {
            SCOPED_TRACE(testing::Message() << PatternName(p) << " width " << cx);
            Image img = MakeImage(p, cx + 2, 8, 32, 0, cx, true);
            // Two columns on the left and one row above and below stay outside the rectangle, so a
            // wrong start offset or row order changes the decoded bytes.
            Rect rc = {2, 1, cx, 6};
            CompressResult r = CompressDib(ZVCOMP_MAKEWORD(242, 0), img, rc, 0, true);
            ASSERT_NE(r.cb, 0u);
            ASSERT_TRUE(r.fGuardsOk);
            Bytes back;
            ASSERT_TRUE(DecodeMethod242(r.out, cx, 6, &back));
            ASSERT_EQ(back, ExpectedRows(img, rc, false, true));
            // At 32 bpp the stride is a multiple of 4, so index 3 modulo 4 hits the fourth byte of
            // every pixel in every row.
            for (size_t i = 3; i < img.bits.size(); i += 4)
                img.bits[i] ^= 0x5A;
            EXPECT_EQ(CompressDib(ZVCOMP_MAKEWORD(242, 0), img, rc, 0, true).out, r.out);
        }
    Image rgb = MakeImage(Pattern::Gradient, 8, 2, 24, 0, 1, true);
    // A 24-bpp source must give a zero result, which also covers a size query that returns 0.
    EXPECT_EQ(CompressDib(ZVCOMP_MAKEWORD(242, 0), rgb, {0, 0, 8, 2}, 0, false).cb, 0u);
}

} // namespace
