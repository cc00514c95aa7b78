// Packs one row of the rectangle into whole bytes, shifting away the bit position of
// its first pixel, reversing or complementing it as the method asks.
#include "row_fetch.h"

#include <string.h>

static BYTE ReadPixel(const BYTE *pbSrc, size_t dwBit, DWORD dwBpp)
{
    BYTE b = pbSrc[dwBit >> 3];
    if (dwBpp == 8)
        return b;
    DWORD dwShift = 8 - dwBpp - (dwBit & 7);
    return (BYTE)((b >> dwShift) & ((1u << dwBpp) - 1));
}

static void FetchMirrored(const CompressContext *pcc, const BYTE *pbSrc, BYTE *pbRow, size_t cbRow)
{
    DWORD dwBpp = pcc->wBpp;
    memset(pbRow, 0, cbRow);
    for (DWORD i = 0; i < pcc->cx; i++) {
        size_t dwSrcBit = pcc->wBitPos + (size_t)(pcc->cx - 1 - i) * dwBpp;
        BYTE bPixel = ReadPixel(pbSrc, dwSrcBit, dwBpp);
        size_t dwDstBit = (size_t)i * dwBpp;
        pbRow[dwDstBit >> 3] |= (BYTE)(bPixel << (8 - dwBpp - (dwDstBit & 7)));
    }
}

void ZVFetchRow(const CompressContext *pcc, DWORD iRow, BYTE *pbRow, BOOL fMirror, BOOL fInvert)
{
    const BYTE *pbSrc = ZVRowStart(pcc, iRow);
    size_t cBits = (size_t)pcc->cx * pcc->wBpp;
    size_t cbRow = (cBits + 7) / 8;
    DWORD dwPos = pcc->wBitPos;

    if (fMirror && (pcc->wBpp == 1 || pcc->wBpp == 4 || pcc->wBpp == 8))
        FetchMirrored(pcc, pbSrc, pbRow, cbRow);
    else if (dwPos == 0)
        memcpy(pbRow, pbSrc, cbRow);
    else {
        // Only the bytes the rectangle touches are read.
        size_t cbTouched = (dwPos + cBits + 7) / 8;
        for (size_t i = 0; i < cbRow; i++) {
            BYTE bHigh = (BYTE)(pbSrc[i] << dwPos);
            BYTE bLow = (i + 1 < cbTouched) ? (BYTE)(pbSrc[i + 1] >> (8 - dwPos)) : 0;
            pbRow[i] = bHigh | bLow;
        }
    }
    if (fInvert)
        for (size_t i = 0; i < cbRow; i++)
            pbRow[i] = (BYTE)~pbRow[i];
    // Padding after the last pixel is zero, also for inverted rows.
    if (cBits & 7)
        pbRow[cbRow - 1] &= (BYTE)(0xFF << (8 - (cBits & 7)));
}
