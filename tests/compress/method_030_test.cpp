// Method 30: the run and difference coder per channel of 24-bpp pixels.
#include "rep_images.h"
#include "test_images.h"

#include <gtest/gtest.h>

namespace {

// Sends eight kinds of image through the image entry and expects exactly the same rows back from
// the decoder. It ends with inputs at 32 bpp, which must give size 0 for this method and for 241.
TEST(Method030, RoundTripsStructuredRandomAndFewLevelImages)
{
    for (int kind = 0; kind < 8; kind++)
        for (uint32_t cx : {1u, 2u, 3u, 9u, 100u, 333u}) {
            SCOPED_TRACE(testing::Message() << "image " << kind << " width " << cx);
            // Kinds 0 to 6 index the pattern table, and 7 takes the image with few levels instead.
            Image img = kind < 7 ? MakeImage(g_aAllPatterns[kind], cx, 7, 24, 0, cx, true)
                                 : FewLevels(cx, 7, 24, cx);
            Rect rc = {0, 0, cx, 7};
            // Odd kinds run bottom-up and even ones top-down, so each kind sees one orientation;
            // the expected rows must use the same flag.
            CompressResult r = CompressDib(ZVCOMP_MAKEWORD(30, 0), img, rc, 0, kind % 2 == 1);
            ASSERT_NE(r.cb, 0u);
            ASSERT_TRUE(r.fGuardsOk);
            Bytes back;
            ASSERT_TRUE(DecodeMethod030(r.out, cx, 7, &back));
            ASSERT_EQ(back, ExpectedRows(img, rc, false, kind % 2 == 1));
        }
    // Other depths are refused.
    Image img = MakeImage(Pattern::Gradient, 8, 2, 32, 0, 1, true);
    EXPECT_EQ(CompressDib(ZVCOMP_MAKEWORD(30, 0), img, {0, 0, 8, 2}, 0, false).cb, 0u);
    EXPECT_EQ(CompressDib(ZVCOMP_MAKEWORD(241, 0), img, {0, 0, 8, 2}, 0, false).cb, 0u);
}

} // namespace
