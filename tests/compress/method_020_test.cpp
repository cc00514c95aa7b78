// Method 20: lossless colour planes, coded or raw.
#include "test_images.h"

#include <gtest/gtest.h>

namespace {

// Exercises the plane coder at its two extremes, noise and a flat image, then decodes a wide set
// of images exactly, and last tries the width limit. Every plane has its own ten-byte header,
// whose length leads to the next plane, and the planes follow the order of the bytes in memory.
// The id byte tells which colour it is and, by 0x20, whether it was coded.
TEST(Method020, NoiseIsStoredRawAndAUniformImageCodesTiny)
{
    Image noise = MakeImage(Pattern::Random, 40, 4, 24, 0, 3);
    CompressResult r = CompressBits(ZVCOMP_MAKEWORD(20, 0), noise, {0, 0, 40, 4}, 0, false, false);
    // Each plane has 40 * 4 = 160 bytes. With its header that is 170, the 00 AA in the length
    // field, so the next planes start at 170 and 340.
    ASSERT_EQ(r.cb, 3u * (10 + 160));
    // The raw plane header: length, width, rows, 0, the plane id without 0x20 (blue first).
    EXPECT_EQ(Hex(Bytes(r.out.begin(), r.out.begin() + 10)), "00 00 00 AA 00 28 00 04 00 00");
    EXPECT_EQ(r.out[170 + 9], 1);
    EXPECT_EQ(r.out[340 + 9], 2);
    // A raw plane takes every third byte of the 24-bpp row unchanged.
    EXPECT_EQ(Bytes(r.out.begin() + 10, r.out.begin() + 14),
              (Bytes{noise.bits[0], noise.bits[3], noise.bits[6], noise.bits[9]}));

    Image flat = MakeImage(Pattern::Black, 40, 4, 24);
    r = CompressBits(ZVCOMP_MAKEWORD(20, 0), flat, {0, 0, 40, 4}, ZVCOMP_ORDER_RGB, false, false);
    ASSERT_NE(r.cb, 0u);
    // The limit is 170 bytes, so all three coded planes together must be smaller than a single raw
    // one.
    EXPECT_LT(r.cb, 3u * 170 / 3);
    // Colour order 1: the first byte in memory is red (plane 2), coded.
    EXPECT_EQ(r.out[9], 0x22);
    EXPECT_EQ(r.out[8], 0);
    Bytes back;
    // Starting from -1 shows that the decoder itself reported the 0 raw planes.
    int cRaw = -1;
    ASSERT_TRUE(DecodeMethod020(r.out, 40, 4, &back, &cRaw));
    EXPECT_EQ(cRaw, 0);
}

TEST(Method020, RoundTripsExactlyAtBothDepthsOrdersAndOrientations)
{
    for (uint32_t bpp : {24u, 32u})
        for (Pattern p : g_aAllPatterns)
            for (uint32_t cx : {1u, 2u, 7u, 64u, 201u})
                for (bool fMirror : {false, true})
                    for (DWORD dwOrder : {0u, 1u}) {
                        SCOPED_TRACE(testing::Message()
                                     << bpp << " bpp " << PatternName(p) << " width " << cx
                                     << " mirror " << fMirror << " order " << dwOrder);
                        Image img = MakeImage(p, cx + 2, 11, bpp, cx % 3, cx);
                        Rect rc = {2, 1, cx, 9};
                        CompressResult r = CompressBits(ZVCOMP_MAKEWORD(20, 0), img, rc, dwOrder,
                                                        fMirror, !fMirror);
                        ASSERT_NE(r.cb, 0u);
                        ASSERT_TRUE(r.fGuardsOk);
                        Bytes back;
                        ASSERT_TRUE(DecodeMethod020(r.out, cx, 9, &back));
                        // The expected bytes are the same for both orders: the order changes the
                        // plane ids, not the bytes that must come back.
                        ASSERT_EQ(back, ExpectedRows(img, rc, fMirror, !fMirror));
                    }
}

TEST(Method020, WidthsBeyondTheHeaderFieldAreRefused)
{
    // 65536 pixels do not fit the u16 width of the plane header.
    Image img = MakeImage(Pattern::Blank, 65536, 1, 24);
    // 65536 is 0x10000, whose low 16 bits are 0; 65535 is the largest width the field can hold.
    EXPECT_EQ(CompressBits(ZVCOMP_MAKEWORD(20, 0), img, {0, 0, 65536, 1}, 0, false, false).cb, 0u);
    EXPECT_EQ(CompressBits(ZVCOMP_MAKEWORD(21, 0), img, {0, 0, 65536, 1}, 0, false, false).cb, 0u);
    EXPECT_EQ(CompressBits(ZVCOMP_MAKEWORD(22, 0), img, {0, 0, 65536, 1}, 0, false, false).cb, 0u);
    EXPECT_NE(CompressBits(ZVCOMP_MAKEWORD(20, 0), img, {0, 0, 65535, 1}, 0, false, false).cb, 0u);
}

} // namespace
