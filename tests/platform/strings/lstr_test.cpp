// Lengths, copies and comparisons of the lstr family.
#include <cstring>

#include "platform_fixture.h"
#include "win/strings.h"
#include "zvplat/machine.h"

// Checks the sign of lstrcmp and lstrcmpi results and the limits of the copying calls, in their
// narrow and wide forms. Each row of the comparison table sets its system code page before it
// compares, so bytes above 0x7F are judged in the page they were written for. The copy test reuses
// one buffer from step to step, so a check can depend on what the step before it left there.
class LstrTest : public ZvPlatformTest
{};

static int sign(int v)
{
    // Reduces a result to 1, 0 or -1, so the table fixes its direction and not its size: -5 gives
    // 0 - 1 = -1.
    return (v > 0) - (v < 0);
}

TEST_F(LstrTest, ComparisonsOrderAsWindows)
{
    struct Case
    {
        UINT cp;
        const char *a;
        const char *b;
        int cmp;  // lstrcmp
        int cmpi; // lstrcmpi
    } cases[] = {
        {1252, "STATIC", "static", 1, 0},
        {1252, "static", "STATIC", -1, 0},
        {1252, "abc", "abd", -1, -1},
        {1252, "a", "B", -1, -1}, // letters ignore case first
        {1252, "ab", "a", 1, 1},
        {1252, "", "", 0, 0},
        {1252, "_a", "a", -1, -1},
        {1252, "\xC9t\xE9", "\xE9T\xC9", 1, 0}, // accented letters fold too
        {932, "\x83\x41", "\x83\x41", 0, 0},
        {932, "\x83\x41", "\x83\x42", -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        zvplat::SetSystemCodePage(c.cp);
        EXPECT_EQ(sign(lstrcmpA(c.a, c.b)), c.cmp);
        EXPECT_EQ(sign(lstrcmpiA(c.a, c.b)), c.cmpi);
    }
    EXPECT_EQ(lstrcmpiW(u"Static", u"STATIC"), 0);
    EXPECT_LT(lstrcmpW(u"abc", u"abd"), 0);
}

TEST_F(LstrTest, CopiesStayInsideTheirBuffers)
{
    char buf[6];
    std::memset(buf, 'x', sizeof(buf));
    // The size counts the NUL: "abc" fills buf[0] to buf[2], the NUL goes to buf[3], and the 'x'
    // in buf[4] must survive.
    EXPECT_EQ(lstrcpynA(buf, "abcdefgh", 4), buf);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], 'x');
    EXPECT_EQ(lstrcpynA(buf, "ab", 6), buf);
    EXPECT_STREQ(buf, "ab");
    // With this mark in the first byte, even a lone NUL written for size 0 would show.
    buf[0] = 'q';
    lstrcpynA(buf, "abc", 0); // no room: nothing is written
    EXPECT_EQ(buf[0], 'q');
    EXPECT_EQ(lstrcpynA(NULL, "abc", 3), nullptr);

    WCHAR wide[8];
    lstrcpyW(wide, u"ab");
    lstrcatW(wide, u"cd");
    EXPECT_EQ(lstrlenW(wide), 4);
    lstrcpynW(wide, u"wxyz", 3);
    EXPECT_EQ(std::u16string(wide), u"wx");
    EXPECT_EQ(lstrlenA(NULL), 0);
    EXPECT_EQ(lstrlenW(NULL), 0);
    char cat[8] = "ab";
    EXPECT_STREQ(lstrcatA(cat, "cd"), "abcd");
}
