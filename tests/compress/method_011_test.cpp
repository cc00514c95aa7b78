// Method 11: the 4x4 transform with Huffman table 1; coefficients exact, pixels within the
// quantisation bound.
#include "test_bits.h"
#include "test_images.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The largest pixel error the quantisation can cause: the rounding of every coefficient
// (2^(s-1) each, spread over 16 pixels), one step of the AC limit to -128..127 and the
// final rounding to an integer.
double ErrorBound(unsigned quality)
{
    int s[16];
    HadamardShifts011(quality, s);
    double sum = 0;
    for (int k = 0; k < 16; k++)
        sum += (1 << (s[k] - 1)) / 16.0;
    return sum + 1.0 + 0.5;
}

TEST(Method011, UniformBlockOf128IsCountOneAndTheDC)
{
    Image img = MakeImage(Pattern::Blank, 4, 4, 8);
    std::fill(img.bits.begin(), img.bits.end(), 128);
    CompressResult r = CompressBits(ZVCOMP_MAKEWORD(11, 0), img, {0, 0, 4, 4}, 0, false, false);
    // The count difference (+1) goes before the DC difference (128).
    EXPECT_EQ(Hex(r.out), "FE 3F");
    std::vector<HadamardBlock> blocks;
    Bytes back;
    ASSERT_TRUE(DecodeMethod011(r.out, 4, 4, 0, &blocks, &back));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].count, 1);
    EXPECT_EQ(blocks[0].q[0], 128);
    EXPECT_EQ(back, Bytes(16, 128));
}

TEST(Method011, FiveByFiveIsFourBlocksPaddedByRepetition)
{
    Image img = MakeImage(Pattern::Random, 5, 5, 8, 1, 9);
    CompressResult r = CompressBits(ZVCOMP_MAKEWORD(11, 0), img, {0, 0, 5, 5}, 0, false, false);
    std::vector<HadamardBlock> blocks;
    Bytes back;
    ASSERT_TRUE(DecodeMethod011(r.out, 5, 5, 0, &blocks, &back));
    ASSERT_EQ(blocks.size(), 4u);
    // The right blocks repeat column 4 and the bottom blocks repeat row 4: the bottom-right
    // block is uniform, so it carries its DC alone.
    EXPECT_EQ(blocks[3].count, 1);
    EXPECT_EQ(blocks[3].q[0], (16 * img.Pixel(4, 4) + 8) >> 4);
}

TEST(Method011, RoundTripsWithinTheQuantisationBound)
{
    for (unsigned quality : {0u, 1u})
        for (Pattern p : g_aAllPatterns)
            for (uint32_t cx : {1u, 3u, 4u, 9u, 64u, 130u})
                for (bool fUp : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "quality " << quality << " " << PatternName(p) << " width "
                                 << cx << " up " << fUp);
                    Image img = MakeImage(p, cx + 1, 12, 8, cx % 3, cx);
                    Rect rc = {1, 0, cx, 11};
                    CompressResult r =
                        CompressBits(ZVCOMP_MAKEWORD(11, quality), img, rc, 0, false, fUp);
                    ASSERT_NE(r.cb, 0u);
                    ASSERT_TRUE(r.fGuardsOk);
                    std::vector<HadamardBlock> blocks;
                    Bytes back, expected = ExpectedRows(img, rc, false, fUp);
                    ASSERT_TRUE(DecodeMethod011(r.out, cx, 11, quality, &blocks, &back));
                    EXPECT_EQ(blocks.size(), ((cx + 3) / 4) * 3);
                    double worst = 0;
                    for (size_t i = 0; i < back.size(); i++)
                        worst = std::max(worst, std::fabs((double)back[i] - expected[i]));
                    EXPECT_LE(worst, ErrorBound(quality));
                    if (p == Pattern::Blank || p == Pattern::Black) {
                        EXPECT_EQ(back, expected);
                    }
                }
}

} // namespace
