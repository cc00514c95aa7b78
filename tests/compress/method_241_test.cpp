// Methods 241 and 30: the run and difference coder, byte for byte on the known cases and
// by round trip through the reference decoder.
#include "test_bits.h"
#include "rep_images.h"
#include "test_images.h"

#include <gtest/gtest.h>

namespace {

TEST(Method241, RowEqualToTheRowAboveIsOneRunToTheRowEnd)
{
    Image img = Gray(5, 2, Bytes(10, 7));
    CompressResult r = CompressDib(ZVCOMP_MAKEWORD(241, 0), img, {0, 0, 5, 2}, 0, false);
    // Row 0: a one-byte stretch (mode 2: 1110) with the difference 7 (100 111), then the run of
    // L to the row end (length 0: 1111110). Row 1: kind 1 in mode 4 (110), length 0.
    EXPECT_EQ(r.out, BitsToBytes("1110 100 111 1111110  110 1111110"));
}

TEST(Method241, StretchAtTheRowEndHasTheEndCodeOnlyUnder241)
{
    Image gray = Gray(3, 1, {10, 20, 30});
    CompressResult r = CompressDib(ZVCOMP_MAKEWORD(241, 0), gray, {0, 0, 3, 1}, 0, false);
    // Prefix of a long stretch in mode 2, three differences of +10 (110 0101), end of stretch.
    EXPECT_EQ(r.out, BitsToBytes("11110 1100101 1100101 1100101 1111111"));

    Image rgb = MakeImage(Pattern::Blank, 3, 1, 24, 0, 1, true);
    for (int i = 0; i < 9; i++)
        rgb.bits[i] = (uint8_t)(10 * (i / 3 + 1));
    r = CompressDib(ZVCOMP_MAKEWORD(30, 0), rgb, {0, 0, 3, 1}, 0, false);
    Bytes channel = BitsToBytes("11110 1100101 1100101 1100101");
    Bytes expected;
    for (int c = 0; c < 3; c++)
        expected.insert(expected.end(), channel.begin(), channel.end());
    EXPECT_EQ(r.out, expected);
}

TEST(Method241, OneByteStretchInMode4ImpliesAFollowingRunOfLengthR2)
{
    Image img = Gray(4, 1, {10, 10, 40, 40});
    CompressResult r = CompressDib(ZVCOMP_MAKEWORD(241, 0), img, {0, 0, 4, 1}, 0, false);
    // 10: one-byte stretch (1110, +10), then the run of L of length 1 (code of 0: 101), which
    // sets R2 = 1. 40: a one-byte stretch in mode 4 whose following run has the length R2:
    // the bit 0 and its difference +30 (1110 01111); the run itself is not written.
    EXPECT_EQ(r.out, BitsToBytes("1110 1100101 101  0 1110 01111"));
    Bytes back;
    ASSERT_TRUE(DecodeMethod241(r.out, 4, 1, &back));
    EXPECT_EQ(back, (Bytes{10, 10, 40, 40}));
}

TEST(Method241, RoundTripsStructuredRandomAndFewLevelImages)
{
    for (int kind = 0; kind < 8; kind++)
        for (uint32_t cx : {1u, 2u, 3u, 4u, 5u, 13u, 256u, 700u}) {
            SCOPED_TRACE(testing::Message() << "image " << kind << " width " << cx);
            Image img = kind < 7 ? MakeImage(g_aAllPatterns[kind], cx + 1, 9, 8, 0, cx, true)
                                 : FewLevels(cx + 1, 9, 8, cx);
            Rect rc = {1, 1, cx, 8};
            CompressResult r = CompressDib(ZVCOMP_MAKEWORD(241, 0), img, rc, 0, kind % 2 == 0);
            ASSERT_NE(r.cb, 0u);
            ASSERT_TRUE(r.fGuardsOk);
            Bytes back;
            ASSERT_TRUE(DecodeMethod241(r.out, cx, 8, &back));
            ASSERT_EQ(back, ExpectedRows(img, rc, false, kind % 2 == 0));
        }
}

} // namespace
