// Builds the canonical Huffman tables and the category table in the caller's work area.
#include "code_tables.h"

// Entry n counts the codes of n + 1 bits; each table sums to 256, one code per byte value.
const BYTE g_abHufmanDefTable1[12] = {0, 2, 1, 1, 3, 4, 5, 6, 12, 14, 24, 184};
const BYTE g_abHufmanDefTable2[12] = {0, 1, 2, 2, 4, 4, 7, 9, 14, 17, 24, 172};

// The s-th symbol of the order 0, +1, -1, +2, -2, ..., +127, -127, +128, as a byte.
static BYTE SymbolAt(DWORD s)
{
    if (s == 0)
        return 0;
    // Odd s gives the positive values, even s the negative ones: 3 gives 2, 4 gives 254 (-2).
    return (s & 1) ? (BYTE)((s + 1) / 2) : (BYTE)(256 - s / 2);
}

static WORD ReverseBits(DWORD dwCode, DWORD cBits)
{
    // The writer sends the lowest bit first, so 110 is stored as 011.
    DWORD dwOut = 0;
    for (DWORD i = 0; i < cBits; i++)
        dwOut |= ((dwCode >> i) & 1) << (cBits - 1 - i);
    return (WORD)dwOut;
}

void MakeHufmanTable1(const BYTE *pbCounts, HUFTABLE *pTable)
{
    DWORD dwCode = 0;
    DWORD s = 0;
    for (DWORD cLen = 1; cLen <= 12; cLen++) {
        // Table 1 gives 00 and 01 to symbols 0 and +1; the next code, 2, doubles to 100 for -1.
        dwCode <<= 1;
        for (DWORD n = 0; n < pbCounts[cLen - 1] && s < 256; n++) {
            BYTE bSym = SymbolAt(s++);
            pTable->awCode[bSym] = ReverseBits(dwCode, cLen);
            pTable->abLen[bSym] = (BYTE)cLen;
            dwCode++;
        }
    }
}

void MakeHufmanTable2(CATTABLE *pTable)
{
    // These prefixes go out unreversed, so they're already in the writer's bit order.
    static const BYTE s_abDef[9][2] = {{0, 2}, {2, 2},  {1, 2},  {3, 4}, {11, 4},
                                       {7, 5}, {23, 5}, {15, 5}, {31, 5}};
    for (DWORD c = 0; c < 9; c++) {
        pTable->abPrefix[c][0] = s_abDef[c][0];
        pTable->abPrefix[c][1] = s_abDef[c][1];
    }
}

void ZVPutCategory(BITWRITER *pbw, const CATTABLE *pTable, BYTE v)
{
    signed char sv = (signed char)v;
    DWORD c = ZVCategoryOf(sv);
    DWORD dwCode = pTable->abPrefix[c][0];
    DWORD cBits = pTable->abPrefix[c][1];
    if (c >= 1 && c <= 7) {
        // The top extra bit tells the sign: in category 2, +3 gives 3 and -3 gives -4 mod 4 = 0.
        DWORD dwExtra = (DWORD)(sv > 0 ? sv : sv - 1) & ((1u << c) - 1);
        // The extra bits follow the prefix, least significant bit first.
        dwCode |= dwExtra << cBits;
        cBits += c;
    }
    ZVPutBits(pbw, dwCode, cBits);
}
