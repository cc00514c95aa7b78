// The method record every compression method file exports, and the id table lookup.
#pragma once

#include "compress.h"

// One compression method: its id, its work-area size (published 32-bit size, before
// the header growth of this build), whether ZVGetCompressBitsBufferSize and
// ZVCompressBitsImage offer it, and its compressor (bytes written, 0 = failed or did
// not fit). The state behind the CompressContext is the method's own.
struct COMPRESSMETHOD
{
    WORD wId;
    BOOL fBitsEntry;
    DWORD (*pfnWorkSize)(DWORD cx, DWORD dwBpp); // 0 = size does not fit a DWORD
    DWORD (*pfnCompress)(CompressContext *pcc);
};

// The method record of an id, NULL when the method is not offered.
const COMPRESSMETHOD *ZVFindMethod(WORD wId);

// The method's own state behind the work-area header.
inline BYTE *ZVWorkState(CompressContext *pcc)
{
    return (BYTE *)pcc + sizeof(CompressContext);
}

// Bytes of a row of cx pixels at dwBpp bits, 0 when it does not fit a DWORD.
inline DWORD ZVRowBytes(DWORD cx, DWORD dwBpp)
{
    ULONGLONG cb = ((ULONGLONG)cx * dwBpp + 7) / 8;
    return cb > 0xFFFFFFFFull ? 0 : (DWORD)cb;
}

// A published size a + b × n checked against the DWORD range (0 when it overflows).
inline DWORD ZVSizeSum(ULONGLONG cb)
{
    return cb > 0xFFFFFFFFull ? 0 : (DWORD)cb;
}

extern const COMPRESSMETHOD g_Method003;
extern const COMPRESSMETHOD g_Method004;
extern const COMPRESSMETHOD g_Method005;
extern const COMPRESSMETHOD g_Method010;
extern const COMPRESSMETHOD g_Method011;
extern const COMPRESSMETHOD g_Method020;
extern const COMPRESSMETHOD g_Method021;
extern const COMPRESSMETHOD g_Method022;
extern const COMPRESSMETHOD g_Method030;
extern const COMPRESSMETHOD g_Method240;
extern const COMPRESSMETHOD g_Method241;
extern const COMPRESSMETHOD g_Method242;
