// Code tables shared by the grey and colour methods: the canonical Huffman tables 1
// and 2 (indexed by a byte value) and the category table of methods 21 and 22.
#pragma once

#include "bit_writer.h"

// Codes per length 1..12 of HufmanDefTable1 (methods 10, 11) and HufmanDefTable2 (method 20).
extern const BYTE g_abHufmanDefTable1[12];
extern const BYTE g_abHufmanDefTable2[12];

// A Huffman table as built in a work area: per byte value its code, bit-reversed for the
// writer, and its length (768 bytes).
struct HUFTABLE
{
    WORD awCode[256];
    BYTE abLen[256];
};

// MakeHufmanTable1: canonical codes from the counts per length; the symbols are taken in
// the order 0, +1, -1, +2, -2, ..., +127, -127, +128 (as bytes mod 256).
void MakeHufmanTable1(const BYTE *pbCounts, HUFTABLE *pTable);

// Category table (HufmanDefTable3): a prefix {code, length} per category 0..8.
struct CATTABLE
{
    BYTE abPrefix[9][2];
};
void MakeHufmanTable2(CATTABLE *pTable);

inline void ZVPutHuffman(BITWRITER *pbw, const HUFTABLE *pTable, BYTE v)
{
    ZVPutBits(pbw, pTable->awCode[v], pTable->abLen[v]);
}

// A signed byte by its category c (bit length of |v|): the prefix, then c extra bits
// (v for v > 0, v - 1 for v < 0, mod 2^c); category 8 (-128) has none.
void ZVPutCategory(BITWRITER *pbw, const CATTABLE *pTable, BYTE v);

// Bit length of |v| for a signed byte (8 for -128).
inline DWORD ZVCategoryOf(signed char v)
{
    DWORD dwAbs = v < 0 ? (DWORD)(-(int)v) : (DWORD)v;
    DWORD c = 0;
    while (dwAbs) {
        c++;
        dwAbs >>= 1;
    }
    return c;
}
