// Method 4: row deltas decoded by the control-byte grammar.
#include "test_images.h"

#include <gtest/gtest.h>

namespace {

// Control bytes of one row of the stream starting at *pi (grammar walk, no decoding).
std::vector<uint8_t> RowControls(const Bytes &s, size_t *pi)
{
    std::vector<uint8_t> ctl;
    for (;;) {
        uint8_t c = s.at((*pi)++);
        ctl.push_back(c);
        if (c == 0x80)
            return ctl;
        size_t extra = 0;
        if ((c & 0x3F) == 0x3F && c >= 0x81)
            while (s.at((*pi)++) == 255)
                ;
        if (c >= 0xC1)
            extra = 1;
        else if (c < 0x80)
            extra = 1 + __builtin_popcount(c);
        *pi += extra;
    }
}

TEST(Method004, FirstRowHasNoSameAsAboveAndAnIdenticalRowIsOneByte)
{
    Image img = MakeImage(Pattern::Text, 256, 2, 1);
    // Make row 1 a copy of row 0.
    std::copy(img.bits.begin(), img.bits.begin() + 32, img.bits.begin() + 32);
    CompressResult r = CompressBits(ZVCOMP_MAKEWORD(4, 0), img, {0, 0, 256, 2}, 0, false, false);
    ASSERT_NE(r.cb, 0u);
    size_t i = 0;
    for (uint8_t c : RowControls(r.out, &i))
        EXPECT_FALSE(c >= 0x81 && c <= 0xBF)
            << "same-as-above control " << (int)c << " in the first row";
    EXPECT_EQ(Hex(Bytes(r.out.begin() + i, r.out.end())), "80");
    Bytes back;
    ASSERT_TRUE(DecodeMethod004(r.out, 32, 2, &back));
    EXPECT_EQ(back, ExpectedRows(img, {0, 0, 256, 2}, false, false));
}

TEST(Method004, LongCountsUseExtensionBytes)
{
    // Repeat runs of 62, 63, 63 + 1, 63 + 255 and 63 + 255 + 255 + 27 bytes in the first row.
    struct Case
    {
        uint32_t cbRepeat;
        const char *prefix;
    } cases[] = {{62, "FE 00"},
                 {63, "FF 00 00"},
                 {64, "FF 01 00"},
                 {318, "FF FF 00 00"},
                 {600, "FF FF FF 1B 00"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cbRepeat);
        Image img = MakeImage(Pattern::Blank, c.cbRepeat * 8, 3, 1);
        img.bits[img.stride * 2] = 0x01; // row 2 differs from row 1 in its first byte only
        CompressResult r =
            CompressBits(ZVCOMP_MAKEWORD(4, 0), img, {0, 0, c.cbRepeat * 8, 3}, 0, false, false);
        ASSERT_NE(r.cb, 0u);
        EXPECT_EQ(Hex(r.out).rfind(c.prefix, 0), 0u) << Hex(r.out);
        Bytes back;
        ASSERT_TRUE(DecodeMethod004(r.out, c.cbRepeat, 3, &back));
        EXPECT_EQ(back, ExpectedRows(img, {0, 0, c.cbRepeat * 8, 3}, false, false));
    }
}

TEST(Method004, RepeatRunAbsorbsSameAsAbovePositionsOfItsByte)
{
    Image img = MakeImage(Pattern::Blank, 64, 2, 1);
    Bytes rows = {0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
                  0x00, 0x00, 0x00, 0x00, 0x00, 0x77, 0x88, 0x99};
    std::copy(rows.begin(), rows.end(), img.bits.begin());
    CompressResult r = CompressBits(ZVCOMP_MAKEWORD(4, 0), img, {0, 0, 64, 2}, 0, false, false);
    // Row 0: a repeat run of 2, a literal group of the 6 left, end of row. Row 1: the two
    // same-as-above zeros join the repeat run of zeros; then a group of 3 with 2 mask bits.
    EXPECT_EQ(Hex(r.out), "C2 00 1F 11 22 33 44 55 66 80 C5 00 03 77 88 99 80");
}

TEST(Method004, RoundTripsEveryPatternWidthAndOrientation)
{
    const uint32_t widths[] = {1, 8, 9, 57, 64, 130, 600, 4000};
    for (Pattern p : g_aAllPatterns)
        for (uint32_t cx : widths)
            for (bool fUp : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << PatternName(p) << " width " << cx << " up " << fUp);
                Image img = MakeImage(p, cx + 3, 12, 1, 1 + cx % 2, cx);
                Rect rc = {2, 1, cx, 10};
                CompressResult r = CompressBits(ZVCOMP_MAKEWORD(4, 0), img, rc, 0, false, fUp);
                ASSERT_NE(r.cb, 0u);
                ASSERT_TRUE(r.fGuardsOk);
                Bytes back;
                ASSERT_TRUE(DecodeMethod004(r.out, (cx + 7) / 8, 10, &back));
                ASSERT_EQ(back, ExpectedRows(img, rc, false, fUp));
            }
}

} // namespace
