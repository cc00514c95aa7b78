// Method 22: as method 21 with halved chroma; the decoded planes are checked within the
// quantisation bound, plus what the 2x2 averaging of U and V loses.
#include "colour_planes.h"
#include "test_images.h"

#include <gtest/gtest.h>

namespace {

// Measures how far the decoded planes may drift from the source planes, and then how far the
// colours rebuilt from them drift from the pixels. Y has full resolution and must meet the plain
// bound, while U and V also get the spread lost by averaging. The second test runs method 21
// beside method 22 on the same smooth image.
TEST(Method022, RoundTripsWithinTheBoundPlusTheChromaCellSpread)
{
    for (unsigned quality : {0u, 1u, 2u})
        for (Pattern p : g_aAllPatterns)
            for (uint32_t cx : {1u, 7u, 8u, 9u, 70u}) {
                SCOPED_TRACE(testing::Message()
                             << "quality " << quality << " " << PatternName(p) << " width " << cx);
                // Quality 1 runs at 32 bpp and the others at 24, which covers both depths without
                // another loop.
                Image img = MakeImage(p, cx, 13, quality == 1 ? 32 : 24, 1, cx);
                Rect rc = {0, 0, cx, 13};
                CompressResult r =
                    CompressBits(ZVCOMP_MAKEWORD(22, quality), img, rc, 0, false, true);
                ASSERT_NE(r.cb, 0u);
                ASSERT_TRUE(r.fGuardsOk);
                YuvPlanes pl;
                ASSERT_TRUE(DecodeMethod022(r.out, cx, 13, quality, &pl));
                Planes src = SourcePlanes(ExpectedRows(img, rc, false, true), cx * 13, 0);
                double bound = PlaneBound(quality);
                EXPECT_LE(MaxDiff(pl.y, src.y), bound);
                EXPECT_LE(MaxDiff(pl.u, src.u), bound + CellSpread(src.u, cx, 13));
                EXPECT_LE(MaxDiff(pl.v, src.v), bound + CellSpread(src.v, cx, 13));
                // Band headers: 8 rows, then the 5 left.
                EXPECT_EQ(Hex(Bytes(r.out.begin() + 6, r.out.begin() + 8)), "00 08");
            }
}

TEST(Method022, SmoothImagesStayCloseInEveryChannel)
{
    // A photo-like gradient: every channel within a few levels of the source.
    Image img = MakeImage(Pattern::Gradient, 64, 32, 24);
    for (WORD wMethod : {21, 22}) {
        SCOPED_TRACE(wMethod);
        CompressResult r =
            CompressBits(ZVCOMP_MAKEWORD(wMethod, 0), img, {0, 0, 64, 32}, 0, false, false);
        YuvPlanes pl;
        ASSERT_TRUE(wMethod == 21 ? DecodeMethod021(r.out, 64, 32, &pl)
                                  : DecodeMethod022(r.out, 64, 32, 0, &pl));
        double worst = 0;
        for (size_t i = 0; i < 64 * 32; i++) {
            // This undoes the colour transform: u is red minus green, v is blue minus green, and
            // 508 stands for no difference. With U = V = 508 and Y = 400, u and v are 0 and all
            // three colours are 100.
            double u = (pl.u[i] - 508) / 2, v = (pl.v[i] - 508) / 2;
            double g = (pl.y[i] - u - v) / 4, rr = u + g, b = v + g;
            // i counts pixels without row padding, so it is split into row and column before the
            // stride is applied.
            const uint8_t *px = &img.bits[(i / 64) * img.stride + (i % 64) * 3];
            worst = std::max(
                {worst, std::fabs(b - px[0]), std::fabs(g - px[1]), std::fabs(rr - px[2])});
        }
        EXPECT_LE(worst, 12.0);
        // The limit is 1536 bytes, a quarter of the 6144 bytes of pixels.
        EXPECT_LT(r.cb, 64u * 32 * 3 / 4);
    }
}

} // namespace
