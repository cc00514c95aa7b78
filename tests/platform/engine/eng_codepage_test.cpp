// The engine's code-page conversions: output cut to whole characters.
#include <string>

#include "platform_fixture.h"
#include "win/engine.h"
#include "zvplat/machine.h"

class EngCodePageTest : public ZvPlatformTest
{};

// A double-byte character that does not fit is left out whole: a lead byte
// alone at the end would turn the next byte of a terminated copy into its
// trail.
TEST_F(EngCodePageTest, UnicodeToMultiByteCutsAtWholeCharacters)
{
    struct Case
    {
        UINT cp;
        std::u16string in;
        ULONG max;
        std::string out; // \x62 is 'b'
    } cases[] = {
        {932, u"a\u3042b", 1, "a"},
        {932, u"a\u3042b", 2, "a"},
        {932, u"a\u3042b", 3, "a\x82\xA0"},
        {932, u"a\u3042b", 4, "a\x82\xA0\x62"},
        {932, u"a\u3042b", 16, "a\x82\xA0\x62"},
        {932, u"\u3042", 1, ""},
        {932, u"\uFF71x", 1, "\xB1"}, // half-width katakana is one byte
        {1252, u"abc", 2, "ab"},
    };
    for (const Case &c : cases) {
        zvplat::SetSystemCodePage(c.cp);
        std::u16string in = c.in;
        char out[16] = {};
        ULONG cb = 99;
        EngUnicodeToMultiByteN(out, c.max, &cb, (PWSTR)in.data(), (ULONG)(in.size() * 2));
        EXPECT_EQ(std::string(out, cb), c.out) << c.cp << " max " << c.max;
    }
}

TEST_F(EngCodePageTest, MultiByteToUnicodeCutsAtWholeCodeUnits)
{
    zvplat::SetSystemCodePage(932);
    char in[] = "a\x82\xA0\x62";
    WCHAR out[8] = {};
    ULONG cb = 99;
    EngMultiByteToUnicodeN(out, 5, &cb, in, 4);
    EXPECT_EQ(cb, 4u);
    EXPECT_EQ(std::u16string((const char16_t *)out, 2), u"a\u3042");
}
