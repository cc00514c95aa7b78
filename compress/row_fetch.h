// Row fetching shared by all methods: where a row of the rectangle starts, and the
// packed form of a row (first pixel in the most significant bit of the first byte,
// bits beyond the last pixel zero).
#pragma once

#include "compress.h"

// First byte of row iRow of the rectangle (row 0 is the first row compressed).
inline const BYTE *ZVRowStart(const CompressContext *pcc, DWORD iRow)
{
    return pcc->pbFirst + (LONG_PTR)iRow * (LONG_PTR)pcc->lStep;
}

// Byte offset of pixel i of a row of whole-byte pixels, honouring the mirror flag.
inline size_t ZVPixelOffset(const CompressContext *pcc, DWORD i, DWORD cbPixel)
{
    return (size_t)(pcc->fMirror ? pcc->cx - 1 - i : i) * cbPixel;
}

// Packs row iRow into pbRow ((cx × bpp + 7) / 8 bytes). fMirror reverses the pixel order
// (1, 4 and 8 bpp), fInvert complements the source bits; the padding bits stay zero.
void ZVFetchRow(const CompressContext *pcc, DWORD iRow, BYTE *pbRow, BOOL fMirror, BOOL fInvert);
