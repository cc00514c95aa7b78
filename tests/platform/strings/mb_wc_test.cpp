// Conversions between code pages and UTF-16, with the Windows counting rules.
#include <string>

#include "platform_fixture.h"
#include "win/strings.h"
#include "zvplat/machine.h"

// Checks the conversions between byte strings and UTF-16 in both directions: the converted text,
// the returned counts, the error codes and the lead-byte queries. Most tests walk a table whose
// rows name their code page outright. The others go through CP_ACP or the Ansi helpers, which
// follow the system code page, so there SetSystemCodePage has to come before the calls that rely
// on it. The last error is set to 0 before a call that should fail, so that a code left by an
// earlier one cannot pass the check.
class MbWcTest : public ZvPlatformTest
{};

TEST_F(MbWcTest, MultiByteToWideCharConvertsEachCodePage)
{
    struct Case
    {
        UINT cp;
        DWORD flags;
        // Passed with its explicit size and not as -1, so the counts in this table include no NUL.
        std::string in;
        std::u16string out; // expected, when the call succeeds
        DWORD error;        // 0 = success
    } cases[] = {
        {1252, 0, "abc", u"abc", 0},
        {1252, 0, "\xE9\x80\x9F", u"\u00E9\u20AC\u0178", 0},
        {1252, MB_ERR_INVALID_CHARS, "\x81\x8D", u"\u0081\u008D",
         0}, // undefined bytes keep their value
        {932, 0, "\x82\xA0\x8A\xBF", u"\u3042\u6F22", 0},
        {932, 0, "A\xB1", u"A\uFF71", 0}, // half-width katakana is one byte
        {932, 0, "a\x82", u"a\u30FB", 0}, // a lead byte at the end of the input
        {932, MB_ERR_INVALID_CHARS, "a\x82", u"", ERROR_NO_UNICODE_TRANSLATION},
        {932, 0, "\x82\x20", u"\u30FB ", 0}, // a lead byte before a byte that is no trail
        {932, 0, "\x85\x40", u"\u30FB", 0},  // a pair the code page leaves unassigned
        {932, MB_ERR_INVALID_CHARS, "\x85\x40", u"", ERROR_NO_UNICODE_TRANSLATION},
        {CP_UTF8, 0, "\xE2\x82\xAC", u"\u20AC", 0},
        {CP_UTF8, 0, "\xF0\x9F\x98\x80", u"\xD83D\xDE00", 0},
        {CP_UTF8, 0, "a\xC3", u"a\uFFFD", 0},
        {CP_UTF8, MB_ERR_INVALID_CHARS, "\xC0\x80", u"", ERROR_NO_UNICODE_TRANSLATION},
        {CP_UTF8, MB_PRECOMPOSED, "a", u"", ERROR_INVALID_FLAGS},
        {1252, MB_COMPOSITE, "a", u"", ERROR_CALL_NOT_IMPLEMENTED},
        {1252, MB_USEGLYPHCHARS, "a", u"", ERROR_CALL_NOT_IMPLEMENTED},
        {CP_UTF7, 0, "a", u"", ERROR_CALL_NOT_IMPLEMENTED},
        {12345, 0, "a", u"", ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "cp " << c.cp << " input " << testing::PrintToString(c.in));
        WCHAR buf[16] = {};
        SetLastError(0);
        int n = MultiByteToWideChar(c.cp, c.flags, c.in.data(), (int)c.in.size(), buf, 16);
        // A failing row must return 0 and set its code; what the buffer holds then is not checked.
        if (c.error != 0) {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(GetLastError(), c.error);
            continue;
        }
        // The guard keeps a negative count from turning into a huge length in the string
        // constructor.
        EXPECT_EQ(std::u16string(buf, n > 0 ? n : 0), c.out);
        // A size query must promise just what the conversion wrote: the four UTF-8 bytes F0 9F 98
        // 80 give 2 both times, one surrogate pair.
        EXPECT_EQ(MultiByteToWideChar(c.cp, c.flags, c.in.data(), (int)c.in.size(), NULL, 0), n);
    }
}

TEST_F(MbWcTest, CountsFollowTheWindowsRules)
{
    // CP_ACP stands for the system code page, so without this line the four bytes would not be
    // read as two Japanese characters.
    zvplat::SetSystemCodePage(932);
    const char *text = "\x93\xFA\x96\x7B"; // two double-byte characters
    WCHAR buf[8];

    // -1 takes the NUL and counts it; a size query writes nothing.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, buf, 8), 3);
    EXPECT_EQ(buf[0], u'\u65E5');
    EXPECT_EQ(buf[1], u'\u672C');
    EXPECT_EQ(buf[2], 0);
    // An explicit length has no NUL.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 4, buf, 8), 2);
    // Too small a buffer fails and says why.
    SetLastError(0);
    // The text needs 3 units, two characters and the NUL, so room for 2 is one short.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, buf, 2), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);

    // The same for the way back: bytes, not characters.
    const WCHAR *wide = u"\u65E5A";
    // Two bytes for U+65E5, one for "A" and one for the NUL make 4.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, NULL, 0, NULL, NULL), 4);
    char out[8];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, out, 8, NULL, NULL), 4);
    EXPECT_STREQ(out, "\x93\xFA"
                      "A");
    SetLastError(0);
    // Three bytes would hold the text without its NUL, but -1 makes the NUL part of the input, so
    // the call has to fail.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, out, 3, NULL, NULL), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);

    // One bad argument to a row: no input, a length of 0, a negative length other than -1, and a
    // negative output size. The other arguments stay valid, so the error can come only from that
    // one.
    struct Bad
    {
        const char *in;
        int cb;
        int cch;
    } bad[] = {{NULL, -1, 8}, {text, 0, 8}, {text, -2, 8}, {text, -1, -1}};
    for (const Bad &b : bad) {
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, b.in, b.cb, buf, b.cch), 0);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }
}

TEST_F(MbWcTest, WideCharToMultiByteUsesTheDefaultCharacter)
{
    struct Case
    {
        UINT cp;
        std::u16string in;
        // NULL asks for the default character of the code page, which these rows expect to be "?".
        const char *defaultChar;
        std::string out;
        BOOL used;
    } cases[] = {
        {1252, u"\u00E9\u20AC", NULL, "\xE9\x80", FALSE},
        {1252, u"a\u3042b", NULL, "a?b", TRUE},
        {1252, u"a\u3042b", "#", "a#b", TRUE},
        {1252, u"\u0081", NULL, "\x81", FALSE},
        {932, u"\u3042\uFF71", NULL, "\x82\xA0\xB1", FALSE},
        {932, u"\u00E9", "\x81\x45", "\x81\x45", TRUE}, // a double-byte default character
        {932, u"x\xD800", NULL, "x?", TRUE},            // a lone surrogate
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "cp " << c.cp << " default " << (c.defaultChar ? c.defaultChar : "NULL"));
        char buf[16] = {};
        // 7 is neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the check
        // below, also in rows that expect FALSE.
        BOOL used = 7;
        int n = WideCharToMultiByte(c.cp, 0, c.in.data(), (int)c.in.size(), buf, 16, c.defaultChar,
                                    &used);
        EXPECT_EQ(std::string(buf, n > 0 ? n : 0), c.out);
        EXPECT_EQ(used, c.used);
    }

    // UTF-8 has no default character: the arguments must be NULL.
    char buf[8];
    // Only the pointer matters here: passing &used is refused for UTF-8 even though "a" would need
    // no replacement.
    BOOL used = FALSE;
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, buf, 8, NULL, &used), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // Without WC_ERR_INVALID_CHARS a lone surrogate is replaced and not refused; the 3 counts the
    // bytes EF BF BD.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\xD800", 1, buf, 8, NULL, NULL), 3); // U+FFFD
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD800", 1, buf, 8, NULL, NULL),
              0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_UNICODE_TRANSLATION);
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(1252, WC_COMPOSITECHECK, u"a", 1, buf, 8, NULL, NULL), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CALL_NOT_IMPLEMENTED);
}

TEST_F(MbWcTest, AnsiConversionsFollowTheSystemCodePage)
{
    // These are the pages a test starts with, so they must be read before the switch to 932 below.
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    EXPECT_EQ(zvplat::AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");
    zvplat::SetSystemCodePage(932);
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(zvplat::AnsiToUtf8("\x93\xFA"), "\xE6\x97\xA5");
    EXPECT_EQ(zvplat::Utf8ToAnsi("\xE6\x97\xA5"), "\x93\xFA");
    // Code page 932 is still set and has no place for U+00E9, which 1252 would have kept as the
    // byte E9.
    EXPECT_EQ(zvplat::Utf16ToAnsi(u"\u00E9"), "?");
    // This round trip passes through a surrogate pair and does not depend on the system code page.
    EXPECT_EQ(zvplat::Utf16ToUtf8(zvplat::Utf8ToUtf16("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
}

TEST_F(MbWcTest, LeadBytesBelongToTheirCodePage)
{
    // The rows for 932 probe the edges of its two lead-byte ranges, 0x81 to 0x9F and 0xE0 to 0xFC.
    // Between them lie single bytes such as 0xB1, a half-width katakana.
    struct Case
    {
        UINT cp;
        BYTE b;
        BOOL lead;
    } cases[] = {
        {932, 0x81, TRUE},  {932, 0x9F, TRUE},   {932, 0xA0, FALSE},     {932, 0xB1, FALSE},
        {932, 0xE0, TRUE},  {932, 0xFC, TRUE},   {932, 0xFD, FALSE},     {932, 0x41, FALSE},
        {936, 0x81, TRUE},  {936, 0xFE, TRUE},   {949, 0xB0, TRUE},      {950, 0xA4, TRUE},
        {950, 0x80, FALSE}, {1252, 0x81, FALSE}, {CP_UTF8, 0xE3, FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "cp " << c.cp << " byte " << (int)c.b);
        // The comparison is with TRUE itself, so a nonzero answer other than 1 fails.
        EXPECT_EQ(IsDBCSLeadByteEx(c.cp, c.b), c.lead);
    }
    // This form takes no code page and asks the system one, so the same byte changes its answer
    // after the switch.
    EXPECT_FALSE(IsDBCSLeadByte(0x82));
    zvplat::SetSystemCodePage(932);
    EXPECT_TRUE(IsDBCSLeadByte(0x82));
}
