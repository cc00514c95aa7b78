// The glyph layout of the generated barcode fonts, the family names and the
// typed characters' advances.
#include "settings.h"
#include "barcode.h"

// Maps characters and encoded entries to glyph numbers, offsets and widths by table lookup and
// scaled arithmetic. A font is recognised by name first; the type found then leads to its family,
// which selects the tables. This division is the shared scaling step: it rounds halves up and
// gives 0 for a zero divisor.
ULONG BarUlDiv(ULONG a, ULONG b)
{
    if (b == 0)
        return 0;
    ULONG q = a / b;
    return (a % b) * 2 >= b ? q + 1 : q;
}

HGLYPH BarCharGlyph(BARFAMILY f, BYTE ch)
{
    if ((UINT)f >= BAR_FAMILY_COUNT)
        return BAR_GLYPH_UNLISTED;
    return g_abBarCharGlyph[f][ch];
}

// Reverses BarCharGlyph by searching the printable characters; the lowest one wins if several
// share a glyph. The result 0 means no character, and BarInSet refuses it.
BYTE BarGlyphChar(BARFAMILY f, HGLYPH hg)
{
    if ((UINT)f >= BAR_FAMILY_COUNT || f == BARF_NONE || hg == BAR_GLYPH_UNLISTED ||
        hg >= BAR_GLYPH_BARS)
        return 0;
    for (UINT ch = 0x20; ch < 0x7F; ch++)
        if (g_abBarCharGlyph[f][ch] == hg)
            return (BYTE)ch;
    return 0;
}

HGLYPH BarTextGlyph(BARFAMILY f, BYTE ch)
{
    if ((UINT)f >= BAR_FAMILY_COUNT || g_abBarTextGlyph[f][ch] == 0)
        return 2; // the empty glyph
    return g_abBarTextGlyph[f][ch];
}

UINT BarOffsetGroup(UINT uType)
{
    switch (uType) {
    case 300:
    case 320: return 0;
    case 302:
    case 318:
    case 319:
    case 321: return 1;
    case 301:
    case 303: return 2;
    case 308: return 4;
    case 317: return 7;
    default:
        switch (BarFamily(uType)) {
        case BARF_CODE39: return 3;
        case BARF_ITF: return 5;
        default: return 6;
        }
    }
}

ULONG BarInkOffset(UINT uType, HGLYPH hg, BOOL bBack)
{
    // The tables start with glyph 1, so glyph 0 would read in front of them.
    if (hg == 0 || hg > 256)
        return 0;
    UINT g = BarOffsetGroup(uType);
    return bBack ? wBarBackOffset[g][hg - 1] : wBarFrontOffset[g][hg - 1];
}

// Each digit set has ten consecutive glyphs: digit 3 is number 8 in set A, 18 in set B and 28 in
// set C, counted from BAR_GLYPH_BARS. Code 39 uses one glyph for both start and stop.
HGLYPH BarBarGlyph(BARFAMILY f, const BARENTRY &e)
{
    switch (f) {
    case BARF_JAN8:
    case BARF_JAN13:
    case BARF_UPCA:
    case BARF_UPCE:
        switch (e.bKind) {
        case BARK_SET_A: return BAR_GLYPH_BARS + 5 + e.bValue;
        case BARK_SET_B: return BAR_GLYPH_BARS + 15 + e.bValue;
        case BARK_SET_C: return BAR_GLYPH_BARS + 25 + e.bValue;
        case BARK_GUARD_L: return BAR_GLYPH_BARS + 1;
        case BARK_GUARD_C: return BAR_GLYPH_BARS + 2;
        case BARK_GUARD_R: return BAR_GLYPH_BARS + 3;
        case BARK_GUARD_E: return BAR_GLYPH_BARS + 4;
        default: return BAR_GLYPH_BARS; // the empty place
        }
    case BARF_CODE39: return e.bKind == BARK_VALUE ? BAR_GLYPH_BARS + 1 + e.bValue : BAR_GLYPH_BARS;
    case BARF_CODE128:
    case BARF_NW7: return BAR_GLYPH_BARS + e.bValue;
    default: // interleaved 2 of 5 and the postal code: start, stop, values
        if (e.bKind == BARK_START)
            return BAR_GLYPH_BARS;
        if (e.bKind == BARK_STOP)
            return BAR_GLYPH_BARS + 1;
        return BAR_GLYPH_BARS + 2 + e.bValue;
    }
}

UINT BarTypeOfName(const WCHAR *pwszFamily, HANDLE hRes)
{
    static const WCHAR kPrefix[] = {'Z', 'O', 'R', 'V', 'A'};
    // Turns other fonts away before any resource string is loaded.
    for (int i = 0; i < 5; i++)
        if (pwszFamily[i] != kPrefix[i])
            return 0;
    for (UINT uType = BAR_TYPE_FIRST; uType <= BAR_TYPE_LAST; uType++) {
        WCHAR wsz[65];
        if (ZVLoadString(hRes, uType, wsz, 65, FALSE) <= 0)
            return 0; // a missing string ends the search
        int i = 0;
        while (i < 64 && wsz[i] != 0 && wsz[i] == pwszFamily[i])
            i++;
        // The loop stops at a difference or at the end of the string, so equality here means both
        // names ended together; a longer name does not match.
        if (i == 64 || wsz[i] == pwszFamily[i])
            return uType;
    }
    return 0;
}

BOOL BarSizeCheck(UINT uType, ULONG ulEm, ULONG ulResolution)
{
    // Keeps ulEm * 720 within 32 bits.
    if (ulResolution == 0 || ulEm > 0xFFFFFFFFu / 720)
        return FALSE;
    // The em height in 1/720 inch: 84 pixels at 600 dpi give 101, which suits type 317.
    ULONG h = BarUlDiv(ulEm * 720, ulResolution);
    switch (uType) {
    case 317: return h >= 79 && h <= 115;
    case 300:
    case 320: return h >= 519;
    case 302:
    case 318:
    case 319:
    case 321: return h >= 599;
    default: return h >= (BarHasText(uType) ? 359u : 259u);
    }
}

ULONG BarScreenWidth(UINT uType, BYTE ch, ULONG ulEm)
{
    static const WORD kA[BAR_TYPE_COUNT] = {172, 248, 120, 200, 552, 404, 592, 432, 234,
                                            296, 212, 336, 240, 440, 320, 476, 348, 1320,
                                            132, 144, 172, 120, 440, 320, 476, 348};
    if (uType < BAR_TYPE_FIRST || uType > BAR_TYPE_LAST)
        return 0;
    ULONG a = kA[uType - BAR_TYPE_FIRST];
    // A digit's width is half of this, as two digits share one symbol in code set C.
    if (uType == 308 && !(ch >= '0' && ch <= '9'))
        a = 468;
    // Twice the table width, because EncodePostal gives a letter two positions.
    if (uType == 317 && ch >= 'A' && ch <= 'Z')
        a = 2640;
    // The widths are in 1/1024 em: type 300 at 1000 pixels advances 168.
    return BarUlDiv(a * ulEm, 1024);
}
