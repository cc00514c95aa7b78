// The settings helpers: unit conversions, the vector length, the string
// helpers' own results and the printer information by kind.
#include <cmath>
#include <cstring>

#include "driver_printer.h"
#include "settings_fixture.h"
#include "zvplat/spooler.h"

// Pins down the exact results of the small helpers, including those that differ from their C
// library counterparts. The conversion, length and string tests call plain functions and need no
// printer. The later tests use the fixture, because they read printer information through a
// spooler handle or check a device mode stored with a printer.
TEST(SettingsUnits, ConversionsRoundAsThePageGeometryNeeds)
{
    // Lengths convert between 0.1 mm and 0.01 inch, rounded to nearest: 2100 * 100 / 254 is 826.8,
    // so 827. Going back, 827 * 254 / 100 is 2100.6, so 2101; a round trip may gain a unit.
    EXPECT_EQ(Convertmminch(2100, TRUE), 827);
    EXPECT_EQ(Convertmminch(827, FALSE), 2101);
    EXPECT_EQ(Convertmminch(65535, TRUE), 25801);
    EXPECT_EQ(Convertmminch(65535, FALSE), 166459);
    struct Case
    {
        LONG v, dpi;
        int dir;
        LONG expected;
    } cases[] = {
        {-2100, 600, 1, -4962},
        {2100, 600, 1, 4962},
        {0, 600, 1, 0},
        {2970, 300, 1, 3507},
        // Dots back to 0.1 mm: 600 dots at 600 dpi are one inch.
        {600, 600, 0, 254},
        {-600, 600, 2, -254},
        {4962, 600, 0, 2101},
        {1, 600, 0, 0},
        {100, 0, 0, 0}, // no resolution, no division
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + " at " + std::to_string(c.dpi) + " dir " +
                     std::to_string(c.dir));
        EXPECT_EQ(ConvertmmDot(c.v, c.dpi, c.dir), c.expected);
    }
}

TEST(SettingsUnits, HypotIsTheSmallestLengthNotBelowTheVector)
{
    struct Case
    {
        LONG a, b, expected;
    } cases[] = {{3, 4, 5}, {1, 1, 2}, {0, -7, 7}, {-9, 0, 9}, {0, 0, 0}, {5, 12, 13}, {6, 6, 9}};
    for (const Case &c : cases)
        EXPECT_EQ(ZVHypot(c.a, c.b), c.expected) << c.a << ", " << c.b;
    // Large values against a 64-bit reference: no overflow of the squares.
    for (LONG a : {46341, 100000, 1000000, 30000000})
        for (LONG b : {1, 46340, 999999}) {
            long long sum = (long long)a * a + (long long)b * b;
            // The double root is only a first guess; the two loops move it to the smallest n whose
            // square reaches the sum. 46341 is the first value whose square exceeds a signed
            // 32-bit integer.
            long long n = (long long)std::sqrt((double)sum);
            while (n * n < sum)
                n++;
            while (n > 0 && (n - 1) * (n - 1) >= sum)
                n--;
            EXPECT_EQ(ZVHypot(a, b), n) << a << ", " << b;
        }
}

TEST(SettingsStrings, OwnResultConventions)
{
    // The result is the limit less the characters matched: 5 - 3 is 2 here, although the strings
    // are equal. Zero means that all characters up to the limit agreed.
    EXPECT_EQ(ZVStrcmpn("abc", "abc", 5), 2);
    EXPECT_EQ(ZVStrcmpn("abcdef", "abcxyz", 3), 0);
    EXPECT_EQ(ZVStrcmpn("abc", "abd", 3), 1);
    EXPECT_EQ(ZVStrcmpn("abc", "xbc", 3), 3);
    EXPECT_EQ(ZVStrcmp("a", "a"), 0);
    // Unlike strcmp, the result only tells equal from different; it gives no order to sort by.
    EXPECT_EQ(ZVStrcmp("b", "a"), 1);
    EXPECT_EQ(ZVStrcmp("a", "b"), 1);
    EXPECT_EQ(ZVStrlen("abcd"), 4);
    char sz[8];
    // The copy counts its terminator, so three characters give 4.
    EXPECT_EQ(ZVStrcpy(sz, "abc"), 4);
    EXPECT_STREQ(sz, "abc");
    // The wide length is in bytes, 3 * 2, while the wide copy below counts characters.
    EXPECT_EQ(ZVWStrlen(u"abc"), 6);
    WCHAR wsz[8];
    EXPECT_EQ(ZVWStrcpy(wsz, u"abc"), 4);
    EXPECT_EQ(ZVWStrcmp(wsz, u"abc"), 0);
    EXPECT_EQ(ZVWStrcmp(wsz, u"abd"), 1);
    EXPECT_EQ(ZVWStrcmp(wsz, u"ab"), 1);
    // A cut copy is not terminated; at least one character is always copied.
    for (WCHAR &c : wsz)
        c = u'#';
    EXPECT_EQ(ZVWStrncpy(wsz, u"abcdef", 3), 3);
    EXPECT_EQ(wsz[2], u'c');
    EXPECT_EQ(wsz[3], u'#');
    // A source shorter than the limit is copied with its terminator, which is counted: 2 + 1.
    EXPECT_EQ(ZVWStrncpy(wsz, u"ab", 8), 3);
    EXPECT_EQ(wsz[2], 0);
    EXPECT_EQ(ZVWStrncpy(wsz, u"xy", 0), 1);
    EXPECT_EQ(wsz[0], u'x');
}

TEST_F(SettingsTest, CodePageConversions)
{
    ASSERT_TRUE(Setup(DESK));
    LPSTR psz = ZVUnicodeToMultiByte(u"caf\u00e9");
    ASSERT_NE(psz, nullptr);
    EXPECT_STREQ(psz, "caf\xe9");
    LPWSTR pwsz = ZVMultiByteToUnicode(psz);
    ASSERT_NE(pwsz, nullptr);
    EXPECT_EQ(std::u16string(pwsz), u"caf\u00e9");
    // Both conversions return allocated memory that the caller must release with ZVMemFree.
    ZVMemFree(psz);
    ZVMemFree(pwsz);
    EXPECT_EQ(ZVUnicodeToMultiByte(u""), nullptr);
    EXPECT_EQ(ZVMultiByteToUnicode(""), nullptr);
    EXPECT_EQ(ZVMultiByteToUnicode(NULL), nullptr);
}

TEST_F(SettingsTest, PrinterInformationByKind)
{
    ASSERT_TRUE(Setup(DESK));
    DWORD cb = 0;
    WCHAR wsz[64];
    ASSERT_TRUE(ZVGetSplData(m_hPrinter, NULL, SPL_DRIVERNAME, &cb));
    // Sizes are in bytes with the terminator: 12 characters and 1 more, times 2, is 26.
    EXPECT_EQ(cb, (DWORD)(strlen(DESK) + 1) * 2);
    ASSERT_TRUE(ZVGetSplData(m_hPrinter, wsz, SPL_PRINTERNAME, &cb));
    EXPECT_EQ(std::u16string(wsz), u"Test Printer");
    // No stored device mode, no server name: nothing, size 0.
    cb = 99;
    EXPECT_FALSE(ZVGetSplData(m_hPrinter, NULL, SPL_DEVMODE, &cb));
    EXPECT_EQ(cb, 0u);
    EXPECT_FALSE(ZVGetSplData(m_hPrinter, NULL, SPL_SERVERNAME, &cb));
    // The kernel build knows kinds 1 to 3 only.
    EXPECT_EQ(ZVGetSplData(m_hPrinter, NULL, SPL_PORTNAME, &cb), kZvKernel ? FALSE : TRUE);
    EXPECT_FALSE(ZVGetSplData(m_hPrinter, NULL, 7, &cb));
    EXPECT_FALSE(ZVGetSplData(m_hPrinter, NULL, 0, &cb));
}

TEST_F(SettingsTest, StoredDeviceModeOnlyOfTheDriversSize)
{
    ASSERT_TRUE(Setup(DESK));
    ClosePrinter(m_hPrinter);
    m_hPrinter = NULL;
    ASSERT_TRUE(zvplat::RemovePrinter(TEST_PRINTER));
    // The first pass stores the full private part, the second only the public DEVMODEW, which must
    // be refused as a whole.
    for (WORD wExtra : {(WORD)ZV_DRIVEREXTRA_SIZE, (WORD)0}) {
        SCOPED_TRACE(wExtra);
        DRIVERDEVMODE dm = m_def;
        dm.dm.dmDriverExtra = wExtra;
        zvplat::PrinterSetup setup = DriverPrinterSetup("Stored", DESK);
        setup.graphicsDll = "zvres.rsc";
        // The stored bytes must agree with dmDriverExtra, so the length follows wExtra.
        setup.devMode.assign((const BYTE *)&dm, (const BYTE *)&dm + sizeof(DEVMODEW) + wExtra);
        ASSERT_TRUE(zvplat::InstallPrinter(setup));
        HANDLE h = NULL;
        ASSERT_TRUE(OpenPrinterA((LPSTR) "Stored", &h, NULL));
        DRIVERDEVMODE out;
        memset(&out, 0, sizeof out);
        DWORD cb = 0;
        BOOL bOk = ZVGetSplData(h, &out, SPL_DEVMODE, &cb);
        EXPECT_EQ(bOk, wExtra == ZV_DRIVEREXTRA_SIZE);
        EXPECT_EQ(cb, bOk ? (DWORD)ZV_DEVMODE_SIZE : 0u);
        if (bOk) {
            EXPECT_TRUE(IsMyDevmode(&out.dm));
        }
        ClosePrinter(h);
        // The next pass installs a printer of the same name, so this one has to go first.
        ASSERT_TRUE(zvplat::RemovePrinter("Stored"));
    }
}
