// Methods 21 and 22: colour transform, 4x4 transform blocks by category; the decoded planes
// are checked against the transform of the source within the quantisation bound.
#include "colour_planes.h"
#include "test_images.h"

#include <gtest/gtest.h>

namespace {

// Walks the band headers of a small image by hand, then decodes larger sets and compares planes,
// since the coding is lossy and pixels need not match. Each band covers up to four rows and starts
// with its length, width and row count. The length includes the header, so adding it to a band's
// start gives the next band.
TEST(Method021, WidthFiveIsTwoBlocksPerBandUnderBandHeaders)
{
    Image img = MakeImage(Pattern::Gradient, 5, 6, 24);
    CompressResult r = CompressBits(ZVCOMP_MAKEWORD(21, 0), img, {0, 0, 5, 6}, 0, false, false);
    ASSERT_NE(r.cb, 0u);
    // Two bands: rows 4 and 2, each with the width 5 in big-endian.
    uint32_t len0 = BE32(r.out, 0);
    // The second header must lie inside the output before its fields are read below.
    ASSERT_LT(len0 + 8, r.cb);
    EXPECT_EQ(Hex(Bytes(r.out.begin() + 4, r.out.begin() + 8)), "00 05 00 04");
    EXPECT_EQ(Hex(Bytes(r.out.begin() + len0 + 4, r.out.begin() + len0 + 8)), "00 05 00 02");
    // The two lengths add up to the whole output, so nothing lies between the bands or after them.
    EXPECT_EQ(len0 + BE32(r.out, len0), r.cb);
    YuvPlanes pl;
    ASSERT_TRUE(DecodeMethod021(r.out, 5, 6, &pl));
}

TEST(Method021, RoundTripsWithinTheQuantisationBound)
{
    for (uint32_t bpp : {24u, 32u})
        for (Pattern p : g_aAllPatterns)
            for (uint32_t cx : {1u, 5u, 16u, 77u})
                for (DWORD dwOrder : {0u, 1u}) {
                    SCOPED_TRACE(testing::Message() << bpp << " bpp " << PatternName(p) << " width "
                                                    << cx << " order " << dwOrder);
                    Image img = MakeImage(p, cx + 1, 10, bpp, cx % 2, cx);
                    // Ten rows make two full bands and one of two rows, and widths 1, 5 and 77
                    // leave the last block partly filled.
                    Rect rc = {1, 0, cx, 10};
                    CompressResult r =
                        CompressBits(ZVCOMP_MAKEWORD(21, 0), img, rc, dwOrder, true, false);
                    ASSERT_NE(r.cb, 0u);
                    ASSERT_TRUE(r.fGuardsOk);
                    YuvPlanes pl;
                    ASSERT_TRUE(DecodeMethod021(r.out, cx, 10, &pl));
                    // The expected rows stay in memory order, so the colour order must be passed
                    // on for red and blue to enter the right planes.
                    Planes src = SourcePlanes(ExpectedRows(img, rc, true, false), cx * 10, dwOrder);
                    double bound = PlaneBound(0);
                    EXPECT_LE(MaxDiff(pl.u, src.u), bound);
                    EXPECT_LE(MaxDiff(pl.v, src.v), bound);
                    EXPECT_LE(MaxDiff(pl.y, src.y), bound);
                }
}

} // namespace
