// Stepping through double-byte text and case mapping.
#include <cstring>

#include "platform_fixture.h"
#include "win/strings.h"
#include "zvplat/machine.h"

class CharCaseTest : public ZvPlatformTest
{};

TEST_F(CharCaseTest, CharNextAndCharPrevStepWholeCharacters)
{
    zvplat::SetSystemCodePage(932);
    // 0x95 0x5C is one character whose trail byte is a backslash.
    char path[] = "C:\\\x95\x5C\\a\x82";
    const char *stops[] = {path,     path + 1, path + 2, path + 3,
                           path + 5, path + 6, path + 7, path + 8};
    const char *p = path;
    for (size_t i = 1; i < sizeof(stops) / sizeof(stops[0]); i++) {
        SCOPED_TRACE(i);
        p = CharNextA(p);
        EXPECT_EQ(p, stops[i]);
    }
    EXPECT_EQ(CharNextA(p), p); // at the NUL, a lone lead byte before it counts as one
    EXPECT_EQ(CharPrevA(path, path + 5), path + 3);
    EXPECT_EQ(CharPrevA(path, path + 6), path + 5);
    EXPECT_EQ(CharPrevA(path, path), path);
}

TEST_F(CharCaseTest, CaseMappingKeepsDoubleByteCharacters)
{
    char latin[] = "abc\xE9Z";
    EXPECT_STREQ(CharUpperA(latin), "ABC\xC9Z");
    EXPECT_STREQ(CharLowerA(latin), "abc\xE9z");
    EXPECT_EQ((ULONG_PTR)CharUpperA((LPSTR)(ULONG_PTR)'q'), (ULONG_PTR)'Q');

    WCHAR wide[] = u"a\u00E9\u0436Z";
    EXPECT_EQ(std::u16string(CharUpperW(wide)), u"A\u00C9\u0416Z");
    EXPECT_EQ(std::u16string(CharLowerW(wide)), u"a\u00E9\u0436z");

    zvplat::SetSystemCodePage(932);
    char dbcs[] = "a\x82\x61Z"; // the trail byte 0x61 is not a letter here
    EXPECT_STREQ(CharUpperA(dbcs), "A\x82\x61Z");
}
