// The two compress entries: they check the rectangle against the source, find its
// first row and the step between rows, fill the work-area header and run the method.
#include "method.h"

static DWORD RunMethod(const COMPRESSMETHOD *pMethod, DWORD dwMethod, DWORD dwColorOrder,
                       DWORD dwBpp, DWORD x, DWORD cx, DWORD cy, BOOL fMirror, const BYTE *pbFirst,
                       LONG lStep, BYTE *pOut, DWORD cbOut, PVOID pWork)
{
    CompressContext *pcc = (CompressContext *)pWork;
    pcc->wMethod = ZVCOMP_METHOD(dwMethod);
    pcc->wParam = ZVCOMP_PARAM(dwMethod);
    if (pcc->wMethod == ZVCOMP_ADAPTIVE)
        pcc->wParam &= (WORD)~ZVCOMP_INVERT;
    pcc->pbOut = pOut;
    pcc->cbOut = cbOut;
    pcc->cx = cx;
    pcc->cy = cy;
    pcc->dwColorOrder = dwColorOrder;
    pcc->wBpp = (WORD)dwBpp;
    pcc->wBitPos = (WORD)(((ULONGLONG)x * dwBpp) & 7);
    pcc->lStep = lStep;
    pcc->fMirror = fMirror ? 1 : 0;
    pcc->pbFirst = pbFirst;
    for (BYTE &b : pcc->abReserved)
        b = 0;
    return pMethod->pfnCompress(pcc);
}

ZVEXPORT DWORD WINAPI ZVCompressImage(DWORD dwMethod, DWORD x, DWORD y, DWORD cx, DWORD cy,
                                      const BITMAPINFOHEADER *pbmi, DWORD dwColorOrder,
                                      const BYTE *pBits, BYTE *pOut, DWORD cbOut, PVOID pWork)
{
    if (cx == 0 || cy == 0 || pWork == NULL || pbmi == NULL || pBits == NULL || pOut == NULL)
        return 0;
    // The sums are taken in 64 bits so that a huge x or y cannot wrap past the check.
    if (pbmi->biWidth <= 0 || (ULONGLONG)pbmi->biWidth < (ULONGLONG)x + cx)
        return 0;
    if (pbmi->biHeight == 0)
        return 0;
    LONGLONG llHeight = pbmi->biHeight;
    ULONGLONG cAbsHeight = (ULONGLONG)(llHeight < 0 ? -llHeight : llHeight);
    if (cAbsHeight < (ULONGLONG)y + cy)
        return 0;
    DWORD dwBpp = pbmi->biBitCount;
    if (dwBpp == 0 || dwBpp > 32)
        return 0;
    const COMPRESSMETHOD *pMethod = ZVFindMethod(ZVCOMP_METHOD(dwMethod));
    if (pMethod == NULL)
        return 0;

    // DWORD-aligned rows.
    ULONGLONG cbStride = (((ULONGLONG)dwBpp * (ULONGLONG)pbmi->biWidth + 7) / 8 + 3) & ~3ull;
    if (cbStride > 0x7FFFFFFFull)
        return 0;
    const BYTE *pbFirst = pBits + (ULONGLONG)x * dwBpp / 8;
    LONG lStep;
    if (pbmi->biHeight > 0) {
        // Bottom-up: the rectangle's top row on the page is the last of its rows in memory.
        pbFirst += cbStride * ((ULONGLONG)y + cy - 1);
        lStep = -(LONG)cbStride;
    } else {
        pbFirst += cbStride * y;
        lStep = (LONG)cbStride;
    }
    if (ZVCOMP_METHOD(dwMethod) == ZVCOMP_ADAPTIVE && (ZVCOMP_PARAM(dwMethod) & ZVCOMP_INVERT))
        dwColorOrder |= ZVCOMP_INVERT;
    return RunMethod(pMethod, dwMethod, dwColorOrder, dwBpp, x, cx, cy, FALSE, pbFirst, lStep, pOut,
                     cbOut, pWork);
}

ZVEXPORT DWORD WINAPI ZVCompressBitsImage(DWORD dwMethod, DWORD x, DWORD y, DWORD cx, DWORD cy,
                                          LONG lSrcWidth, LONG lSrcHeight, DWORD dwBpp,
                                          DWORD dwColorOrder, const BYTE *pBits, LONG lStride,
                                          BYTE *pOut, DWORD cbOut, PVOID pWork)
{
    if (cx == 0 || cy == 0)
        return 0;
    if (lSrcWidth == 0 || lSrcHeight == 0 || pWork == NULL || pBits == NULL || pOut == NULL)
        return 0;
    const COMPRESSMETHOD *pMethod = ZVFindMethod(ZVCOMP_METHOD(dwMethod));
    if (pMethod == NULL || !pMethod->fBitsEntry || dwBpp == 0 || dwBpp > 32)
        return 0;
    if (lStride == (LONG)0x80000000)
        return 0;

    LONGLONG llWidth = lSrcWidth;
    BOOL fMirror = llWidth < 0;
    if (fMirror)
        llWidth = -llWidth;
    if ((ULONGLONG)llWidth < (ULONGLONG)x + cx)
        return 0;
    LONGLONG llHeight = lSrcHeight;
    const BYTE *pbFirst = pBits + (ULONGLONG)x * dwBpp / 8;
    LONG lStep;
    if (llHeight < 0) {
        // Rows run upwards in memory.
        llHeight = -llHeight;
        pbFirst += (LONG_PTR)lStride * (LONG_PTR)((ULONGLONG)y + cy - 1);
        lStep = -lStride;
    } else {
        pbFirst += (LONG_PTR)lStride * (LONG_PTR)y;
        lStep = lStride;
    }
    if ((ULONGLONG)llHeight < (ULONGLONG)y + cy)
        return 0;
    // The invert bit of method 5 comes from the caller's colour order here.
    return RunMethod(pMethod, dwMethod, dwColorOrder, dwBpp, x, cx, cy, fMirror, pbFirst, lStep,
                     pOut, cbOut, pWork);
}
