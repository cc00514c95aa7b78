// The 4x4 transform-block coder (WriteHadamardBlock) of methods 11, 21 and 22.
#pragma once

#include "code_tables.h"

// The predictors a caller keeps per block stream.
struct HADPRED
{
    SHORT sPrevDC;
    SHORT sPrevCount;
};

// How the coder writes its byte values: through a Huffman table (method 11) or the
// category table (methods 21, 22); exactly one is set.
struct HADCODER
{
    const HUFTABLE *pHuf;
    const CATTABLE *pCat;
};

// Codes one block x[row * 4 + col] with the shifts s[0..15] (rounding 2^(s - 1)).
void WriteHadamardBlock(BITWRITER *pbw, const HADCODER *pCoder, const SHORT *px,
                        const BYTE *pbShift, HADPRED *pPred);

// The coefficients' (column pattern, row pattern) for k0..k15.
extern const BYTE g_abHadamardOrder[16][2];
