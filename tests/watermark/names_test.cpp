// Names cut on whole characters, and the angle edit's parse.
#include <gtest/gtest.h>

#include <cstring>

#include "wm.h"
#include "zvplat/machine.h"

namespace {

// Covers the text handling behind the dialog's fields: names cut to a byte limit without splitting
// a double-byte character, the parse of what is typed as an angle, and the range in which angles
// are stored. The name cut depends on the system code page, which the first test switches and puts
// back.
TEST(WatermarkNames, CutOnWholeCharacters)
{
    CHAR sz[64];
    strcpy(sz, "0123456789012345678901234567890123456789");
    CheckStringName(sz, 30);
    EXPECT_EQ(strlen(sz), 30u);
    zvplat::SetSystemCodePage(932);
    // 29 ASCII bytes, then a double-byte character across the 30-byte boundary.
    strcpy(sz, "ABCDEFGHIJKLMNOPQRSTUVWXYZabc\x82\xA0Z");
    // A cut at 30 would keep the lead byte 0x82 without its second byte, so the whole character
    // goes and 29 bytes remain.
    CheckStringName(sz, 30);
    EXPECT_EQ(strlen(sz), 29u);
    strcpy(sz, "ABCDEFGHIJKLMNOPQRSTUVWXYZab\x82\xA0Z");
    CheckStringName(sz, 30);
    EXPECT_EQ(strlen(sz), 30u);
    zvplat::SetSystemCodePage(1252);
}

TEST(WatermarkNames, AngleParse)
{
    struct Case
    {
        const char *edit;
        int current;
        int angle;
        BOOL rewrite;
        const char *text;
        BOOL negZero;
    } cases[] = {
        {"-45", 10, -45, TRUE, "45", FALSE},    {"45", -10, -45, FALSE, "45", FALSE},
        {"+12", -10, 12, TRUE, "12", FALSE},    {"1234", 20, 20, TRUE, "123", FALSE},
        {"1234", -20, -20, TRUE, "123", FALSE}, {"400", 0, 360, TRUE, "360", FALSE},
        {"-0", 30, 0, TRUE, "0", TRUE},         {"", 30, 0, FALSE, "", FALSE},
        {"a1b", 0, 1, TRUE, "1", FALSE},        {"90", 0, 90, FALSE, "90", FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit);
        WMANGLEPARSE ap;
        // A typed sign wins, otherwise the current angle's sign is kept: "45" at -10 gives -45.
        // The text never holds the sign. A fourth digit is dropped and leaves the angle as it was.
        GetTextStampDegree(c.edit, c.current, &ap);
        EXPECT_EQ(ap.iAngle, c.angle);
        EXPECT_EQ(ap.bRewrite, c.rewrite);
        EXPECT_STREQ(ap.szText, c.text);
        EXPECT_EQ(ap.bNegZero, c.negZero);
    }
}

TEST(WatermarkNames, AnglesAreStoredInTheRecordsRange)
{
    const int in[] = {0, 180, -180, 270, -270, 360, 359, 181};
    // Whole turns are taken off beyond 180 either way, so 270 becomes -90, while 180 and -180 both
    // stay as they are.
    const int out[] = {0, 180, -180, -90, 90, 0, -1, -179};
    for (size_t i = 0; i < sizeof in / sizeof in[0]; i++)
        EXPECT_EQ(WMNormaliseAngle(in[i]), out[i]) << in[i];
}

} // namespace
