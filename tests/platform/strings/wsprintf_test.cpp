// The Windows formatting subset of wsprintf.
#include <cstring>
#include <string>

#include "platform_fixture.h"
#include "win/strings.h"
#include "zvplat/machine.h"

// Checks the text that wsprintfA and wsprintfW produce for flags, widths, precisions and mixed
// narrow and wide strings, and the point where long output is cut. The narrow cases are formatted
// while their table is being built, and the loop afterwards only compares.
class WsprintfTest : public ZvPlatformTest
{};

TEST_F(WsprintfTest, FormatsTheWindowsSubset)
{
    char buf[1100];
    struct Case
    {
        // Has to be a copy: every row formats into the same buf, which the next row overwrites.
        // The comma expression formats first and then yields buf. In the %hd row, 70000 keeps only
        // its low 16 bits: 70000 - 65536 = 4464.
        std::string got;
        const char *want;
    } cases[] = {
        {(wsprintfA(buf, "%ddpi", 600), buf), "600dpi"},
        {(wsprintfA(buf, " %s %d%%", "A4", 50), buf), " A4 50%"},
        {(wsprintfA(buf, "%5d|%-5d|%05d", 42, 42, -42), buf), "   42|42   |-0042"},
        {(wsprintfA(buf, "%u %lu %ld", (UINT)4000000000u, (DWORD)7, (LONG)-7), buf),
         "4000000000 7 -7"},
        {(wsprintfA(buf, "%x %X %#x %08lX", 255, 255, 255, (DWORD)0xBEEF), buf),
         "ff FF 0xff 0000BEEF"},
        {(wsprintfA(buf, "%.3d|%.2s|%c", 7, "abcdef", 'z'), buf), "007|ab|z"},
        {(wsprintfA(buf, "%hs|%ls|%S", "n", u"w", u"W"), buf), "n|w|W"},
        {(wsprintfA(buf, "%s", (const char *)NULL), buf), "(null)"},
        {(wsprintfA(buf, "%hd", 70000), buf), "4464"},
        {(wsprintfA(buf, "%s%d.%d", "v", 1, 2), buf), "v1.2"},
        {(wsprintfA(buf, "\t%d%s", 3, "mm"), buf), "\t3mm"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want);

    WCHAR wide[64];
    EXPECT_EQ(wsprintfW(wide, u"%s=%d %hs", u"x", 5, "n"), 5);
    EXPECT_EQ(std::u16string(wide), u"x=5 n");

    // The output stops at 1024 characters with the NUL.
    std::string longText(2000, 'a');
    // The returned count leaves out the NUL, so 1023 letters and the NUL fill the 1024.
    EXPECT_EQ(wsprintfA(buf, "%s", longText.c_str()), 1023);
    EXPECT_EQ(std::strlen(buf), 1023u);
}
