// The work-area size queries: the method's published size plus what the header of this
// build needs beyond 48 bytes.
#include "method.h"

// Both queries end here. The sum is formed in 64 bits, so it can't wrap before ZVSizeSum gets it.
static DWORD WorkAreaSize(const COMPRESSMETHOD *pMethod, DWORD cx, DWORD dwBpp)
{
    DWORD cb = pMethod->pfnWorkSize(cx, dwBpp);
    // A size of 0 must stay 0; adding the growth would make it look like a usable size.
    if (cb == 0)
        return 0;
    return ZVSizeSum((ULONGLONG)cb + ZVCOMP_HEADER_GROWTH);
}

ZVEXPORT DWORD WINAPI ZVGetCompressBitsBufferSize(DWORD dwMethod, DWORD x, DWORD y, DWORD cx,
                                                  DWORD cy, LONG lSrcWidth, LONG lSrcHeight,
                                                  DWORD dwBpp, DWORD dwFlags)
{
    const COMPRESSMETHOD *pMethod = ZVFindMethod(ZVCOMP_METHOD(dwMethod));
    // ZVCompressBitsImage refuses the same methods, so no size is given for a call that would
    // fail.
    if (pMethod == NULL || !pMethod->fBitsEntry)
        return 0;
    return WorkAreaSize(pMethod, cx, dwBpp);
}

ZVEXPORT DWORD WINAPI ZVGetCompressBufferSize(DWORD dwMethod, DWORD x, DWORD y, DWORD cx, DWORD cy,
                                              const BITMAPINFOHEADER *pbmi)
{
    const COMPRESSMETHOD *pMethod = ZVFindMethod(ZVCOMP_METHOD(dwMethod));
    if (pMethod == NULL || pbmi == NULL)
        return 0;
    // Only the width and the depth enter the size.
    return WorkAreaSize(pMethod, cx, pbmi->biBitCount);
}
