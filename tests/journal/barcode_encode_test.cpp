// The barcode symbologies: check characters against the standards' worked
// examples, the parity patterns, CODE128 code-set switching, UPC-E
// expansion, the postal customer code's positions and the segment check.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "barcode.h"

namespace {

BARSYMBOL Encode(UINT uType, const char *psz, BOOL bExpect = TRUE)
{
    BARSYMBOL s;
    EXPECT_EQ(bExpect, BarEncode(uType, (const BYTE *)psz, (UINT)strlen(psz), &s))
        << uType << " " << psz;
    return s;
}

std::string Text(const BARSYMBOL &s)
{
    return std::string((const char *)s.aText, s.cText);
}

// The bar list as a string: guards l c r e, start <, stop >, place _, digits
// with their set (a1, b1, c1) and values in brackets.
std::string Bars(const BARSYMBOL &s)
{
    std::string r;
    for (UINT i = 0; i < s.cBar; i++) {
        const BARENTRY &e = s.aBar[i];
        switch (e.bKind) {
        case BARK_PLACE: r += "_"; break;
        case BARK_GUARD_L: r += "l"; break;
        case BARK_GUARD_C: r += "c"; break;
        case BARK_GUARD_R: r += "r"; break;
        case BARK_GUARD_E: r += "e"; break;
        case BARK_START: r += "<"; break;
        case BARK_STOP: r += ">"; break;
        case BARK_SET_A:
        case BARK_SET_B:
        case BARK_SET_C:
            r += (char)('a' + (e.bKind - BARK_SET_A));
            r += (char)('0' + e.bValue);
            break;
        default: r += "[" + std::to_string(e.bValue) + "]"; break;
        }
    }
    return r;
}

struct Case
{
    UINT uType;
    const char *pszIn;
    int iCheck;
    const char *pszBars;
    const char *pszText;
};

TEST(BarcodeEncode, SymbolsAgainstWorkedExamples)
{
    const Case cases[] = {
        // JAN-8 of the standard's example 9638507(4).
        {300, "9638507", 4, "la9a6a3a8cc5c0c7c4r", " 9638 5074 "},
        // JAN-13 4901234567894: parity ABAABB from the first digit 4.
        {302, "490123456789", 4, "_la9b0a1a2b3b4cc5c6c7c8c9c4r", "4 901234 567894 "},
        // JAN-13 of the standard's example 5901234123457: ABBAAB.
        {321, "590123412345", 7, "_la9b0b1a2a3b4cc1c2c3c4c5c7r", "5 901234 123457 "},
        // UPC-A 03600029145(2) as a JAN-13 with the first digit 0.
        {318, "03600029145", 2, "_la0a3a6a0a0a0cc2c9c1c4c5c2r", "0  36000 29145 2"},
        // UPC-E 123456 expands to 01234500006, check 5, parity EOOEEO.
        {319, "123456", 5, "_lb1a2a3b4b5a6e", "0 1234565"},
        // CODE39 C O D E 3 9 with check (12+24+13+14+3+9) mod 43 = W.
        {306, "CODE39", 32, "<[12][24][13][14][3][9][32]>", ""},
        {307, "CODE39", 32, "<[12][24][13][14][3][9][32]>", "CODE39W"},
        {305, "CODE39", -1, "<[12][24][13][14][3][9]>", "CODE39"},
        {304, "A_%", -1, "<[10][38][42]>", ""},
        // CODE128: set B throughout, a switch to set C, a start in set C.
        {308, "AB12", 35, "[104][33][34][99][12][35][106]", ""},
        {308, "12AB", 37, "[105][12][100][33][34][37][106]", ""},
        {308, "A1B", 67, "[104][33][17][34][67][106]", ""},
        {308, "123", 65, "[105][12][100][19][65][106]", ""},
        {308, "1234", 82, "[105][12][34][82][106]", ""},
        // A lone pair between switches collapses back into set B.
        {308, "A12B", 52, "[104][33][17][18][34][52][106]", ""},
        {308, "AB123456CD", 94, "[104][33][34][99][12][34][56][100][35][36][94][106]", ""},
        // Interleaved 2 of 5: a 0 in front when the count with check is odd.
        {311, "123", 6, "<[12][36]>", ""},
        {312, "12", 3, "<[1][23]>", "0123"},
        {310, "123", -1, "<[1][23]>", "0123"},
        {309, "1234", -1, "<[12][34]>", ""},
        // NW-7: missing start and stop are A; check before the stop.
        {316, "123", 10, "[16][1][2][3][10][16]", "A123-A"},
        {314, "123", -1, "[16][1][2][3][16]", "A123A"},
        {313, "B12D", -1, "[17][1][2][19]", ""},
        {325, "C$:D", 4, "[18][11][12][4][19]", "C$:4D"},
        // Postal: 7 digits, the rest CC4, check 18.
        {317, "1234567", 18,
         "<[1][2][3][4][5][6][7][14][14][14][14][14][14][14][14][14][14][14][14][14][18]>", ""},
        // The hyphen in the postal number is skipped, letters take a control
        // character and a digit, other hyphens stay.
        {317, "263-0023-3B", 4,
         "<[2][6][3][0][0][2][3][10][3][11][1][14][14][14][14][14][14][14][14][14][4]>", ""},
        // A letter at the last position keeps its control character only.
        {317, "1234567123456789012Z", 6,
         "<[1][2][3][4][5][6][7][1][2][3][4][5][6][7][8][9][0][1][2][13][6]>", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.uType) + " " + c.pszIn);
        BARSYMBOL s = Encode(c.uType, c.pszIn);
        EXPECT_EQ(c.iCheck, s.iCheck);
        EXPECT_EQ(c.pszBars, Bars(s));
        EXPECT_EQ(c.pszText, Text(s));
    }
}

TEST(BarcodeEncode, UpceExpandsByItsSixthDigit)
{
    const struct
    {
        const char *pszE, *pszA;
    } cases[] = {
        {"123450", "01200000345"}, {"123451", "01210000345"}, {"123452", "01220000345"},
        {"123453", "01230000045"}, {"123454", "01234000005"}, {"123455", "01234500005"},
        {"123459", "01234500009"},
    };
    for (const auto &c : cases) {
        BYTE a[12] = {};
        BarUpceToUpca((const BYTE *)c.pszE, a);
        EXPECT_EQ(c.pszA, std::string((const char *)a, 11)) << c.pszE;
    }
    // The UPC-E check digit is that of the expanded UPC-A number.
    BARSYMBOL e = Encode(319, "042526");
    BARSYMBOL a = Encode(318, "00425200006");
    EXPECT_EQ(a.iCheck, e.iCheck);
}

TEST(BarcodeEncode, SegmentCheckCount)
{
    const struct
    {
        UINT uType;
        const char *psz;
        UINT uWant;
    } cases[] = {
        {300, "1234567", 1},      {300, "123456", 2},      {300, "12345678", 2},
        {302, "123456789012", 1}, {302, "12345678901", 2}, {318, "12345678901", 1},
        {319, "123456", 1},       {319, "1234567", 2},     {302, "12345678901A", 2},
        {313, "A1234B", 1},       {313, "12A34", 2},       {313, "1234", 1},
        {313, "12E4", 2},         {304, "ABC-$", 1},       {304, "abc", 2},
        {308, "a b~", 1},         {308, "\x7f", 2},        {309, "1", 1},
        {317, "1234567", 1},      {317, "123-4567", 1},    {317, "1234567-3-1-2", 1},
        {317, "123456", 2},       {317, "12-34567", 2},    {317, "1234567--3", 2},
        {317, "1234567-3a", 2},   {317, "1234567AB", 1},   {304, "", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.uWant, BarCheckCount(c.uType, (const BYTE *)c.psz, (UINT)strlen(c.psz)))
            << c.uType << " '" << c.psz << "'";
}

TEST(BarcodeEncode, BadInputIsRefused)
{
    // Characters outside the set, wrong lengths and overlong segments encode
    // nothing; the caller draws them as the font's glyphs.
    Encode(302, "49012345678X", FALSE);
    Encode(300, "12345", FALSE);
    Encode(304, "abc", FALSE);
    Encode(313, "1A2", FALSE);
    std::string sLong(BAR_MAX_CHARS + 1, '1');
    Encode(308, sLong.c_str(), FALSE);
    // The longest CODE128 segment that alternates sets fits the lists.
    std::string sMix;
    while (sMix.size() < BAR_MAX_CHARS)
        sMix += "1A";
    BARSYMBOL s = Encode(308, sMix.c_str());
    EXPECT_LE(s.cBar, (UINT)BAR_MAX_ENTRIES);
    BARSYMBOL t;
    EXPECT_FALSE(BarEncode(304, NULL, 3, &t));
    EXPECT_FALSE(BarEncode(299, (const BYTE *)"1", 1, &t));
}

} // namespace

TEST(BarcodeEncode, SizeCheckBoundaries)
{
    // At 720 dpi the em in pixels is the em in 1/720 inch.
    const struct
    {
        UINT uType;
        ULONG ulEm;
        BOOL bPass;
    } cases[] = {
        {317, 78, FALSE},  {317, 79, TRUE},  {317, 115, TRUE},  {317, 116, FALSE},
        {300, 518, FALSE}, {320, 519, TRUE}, {302, 598, FALSE}, {319, 599, TRUE},
        {304, 258, FALSE}, {324, 259, TRUE}, {305, 358, FALSE}, {325, 359, TRUE},
        {301, 358, FALSE}, {301, 359, TRUE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.bPass, BarSizeCheck(c.uType, c.ulEm, 720)) << c.uType << " " << c.ulEm;
    // At 600 dpi the postal code's 7.9 points begin at an em of 66 pixels
    // (66 x 720 / 600 = 79.2 in 1/720 inch; 65 gives 78).
    EXPECT_FALSE(BarSizeCheck(317, 65, 600));
    EXPECT_TRUE(BarSizeCheck(317, 66, 600));
    EXPECT_FALSE(BarSizeCheck(317, 66, 0));
    // Without the family strings no name is a barcode family.
    const WCHAR wsz[] = {'Z', 'O', 'R', 'V', 'A', ' ', 'J', 'A', 'N', '8', 0};
    EXPECT_EQ(BarTypeOfName(wsz, NULL), 0u);
}
