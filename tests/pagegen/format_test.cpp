// The generator's own formatted writes: the text the output module's printf
// would make, in one write, and plain decimals at the ends of the 32-bit range.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>

#include "pagegen_support.h"

namespace {

// The converters return a length and leave the text unterminated, so the test adds the zero before
// comparing. Sixteen bytes are enough for the longest result, the 11 characters of -2147483648.
TEST(VtFormat, DecimalsMatchPrintfOverTheRange)
{
    // The values sit on both sides of a change in digit count, such as 9 and 10, and include
    // INT_MIN, whose magnitude doesn't fit in a signed 32-bit value.
    const LONG signedCases[] = {0,         1,          -1,      9,       10,
                                -10,       99,         100,     12345,   -98765,
                                999999999, 1000000000, INT_MAX, INT_MIN, INT_MIN + 1};
    for (LONG l : signedCases) {
        char sz[16], szWant[16];
        DWORD cch = VtDecimalSigned(sz, l);
        sz[cch] = 0;
        snprintf(szWant, sizeof szWant, "%d", (int)l);
        EXPECT_STREQ(sz, szWant) << l;
    }
    const ULONG unsignedCases[] = {0u, 7u, 4294967295u, 4294967294u, 2147483648u, 1000000000u};
    for (ULONG ul : unsignedCases) {
        char sz[16], szWant[16];
        DWORD cch = VtDecimal(sz, ul, FALSE);
        sz[cch] = 0;
        snprintf(szWant, sizeof szWant, "%u", (unsigned)ul);
        EXPECT_STREQ(sz, szWant) << ul;
    }
}

// Counts the writes beside what they hold, so that a command is one write.
struct WriteCount
{
    // Must stay the first member: CountingWrite gets a pointer to the ops inside it and casts that
    // back to the whole WriteCount.
    CaptureOps cap;
    int writes = 0;
};
BOOL CountingWrite(OUTPUTOPS *pOps, LPCVOID pData, DWORD cbData)
{
    WriteCount *w = reinterpret_cast<WriteCount *>(pOps);
    w->writes++;
    w->cap.out.append(static_cast<const char *>(pData), cbData);
    return TRUE;
}

TEST(VtFormat, PlaceholdersAsTheModulesPrintfInOneWrite)
{
    std::string longText(1000, 'x');
    struct Case
    {
        const char *name;
        std::string want;
        // A std::function rather than a plain function pointer, because the long-text case
        // captures longText.
        std::function<BOOL(OUTPUTOPS *)> write;
    } cases[] = {
        {"signed and unsigned", "\x1D-5;4294967295;42vlE",
         [](OUTPUTOPS *p) {
             // Here %l and %ul are complete placeholders for a LONG and a ULONG, whereas in C's
             // printf the l is just a length modifier. The letters after %d are plain command
             // text.
             return VtFormatOps(p, GS "%l;%ul;%dvlE", (LONG)-5, (ULONG)0xFFFFFFFF, 42);
         }},
        {"lowest signed", "-2147483648",
         [](OUTPUTOPS *p) { return VtFormatOps(p, "%l", INT_MIN); }},
        {"percent and a stray one", "100% %q",
         [](OUTPUTOPS *p) { return VtFormatOps(p, "100%% %q"); }},
        {"a trailing percent", "a%", [](OUTPUTOPS *p) { return VtFormatOps(p, "a%"); }},
        {"a null text", "[]", [](OUTPUTOPS *p) { return VtFormatOps(p, "[%s]", (LPCSTR)NULL); }},
        {"a text longer than the stack buffer", "<" + longText + ">1",
         [&](OUTPUTOPS *p) { return VtFormatOps(p, "<%s>%l", longText.c_str(), (LONG)1); }},
    };
    for (const Case &c : cases) {
        WriteCount w;
        // Replaces just pfnWrite. Output sent through the other CaptureOps functions would reach
        // the text but leave the count at 0, so the check for one write would fail.
        w.cap.ops.pfnWrite = CountingWrite;
        EXPECT_TRUE(c.write(&w.cap.ops)) << c.name;
        EXPECT_EQ(w.cap.out, c.want) << c.name;
        EXPECT_EQ(w.writes, 1) << c.name;
    }
}

} // namespace
