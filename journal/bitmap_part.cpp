// Bitmap parts of pattern records: a 24-byte head, the colour table and the
// rows of the surface from the top down, each padded to a multiple of 4.
#include <cstring>

#include "journal/bitmap_part.h"

namespace {

struct FORMATINFO
{
    WORD wFormat;
    DWORD cBits;
    DWORD cTable;   // colour-table entries
};

BOOL FormatOf(ULONG iBitmapFormat, FORMATINFO *pfi)
{
    switch (iBitmapFormat) {
    case BMF_1BPP: *pfi = {0, 1, 2}; return TRUE;
    case BMF_4BPP: *pfi = {1, 4, 16}; return TRUE;
    case BMF_8BPP: *pfi = {2, 8, 256}; return TRUE;
    case BMF_16BPP: *pfi = {4, 16, 3}; return TRUE; // three bit-field masks
    case BMF_24BPP: *pfi = {5, 24, 0}; return TRUE;
    case BMF_32BPP: *pfi = {7, 32, 0}; return TRUE;
    default: return FALSE;
    }
}

DWORD RowBytes(LONG cx, DWORD cBits) { return (DWORD)((((ULONGLONG)cx * cBits) + 31) / 32 * 4); }

// A palette entry as the table holds it: 0x00RRGGBB, or its grey on a monochrome device.
DWORD TableEntry(PDEV *pPDev, DWORD dwEngine)
{
    if (pPDev->dwDriverMode & DRVMODE_COLOR)
        return dwEngine & 0xFFFFFF;
    DWORD dwRgb = ((dwEngine & 0xFF) << 16) | (dwEngine & 0xFF00) | ((dwEngine >> 16) & 0xFF);
    return BrushObj_TransColor(pPDev, dwRgb);
}

} // namespace

DWORD BitmapObj_GetFullSize(SURFOBJ *pso)
{
    FORMATINFO fi;
    if (pso == NULL || !FormatOf(pso->iBitmapFormat, &fi) || pso->sizlBitmap.cx <= 0 || pso->sizlBitmap.cy <= 0)
        return 0;
    ULONGLONG cb = sizeof(JNLBITMAPHEAD) + 4ull * fi.cTable +
                   (ULONGLONG)RowBytes(pso->sizlBitmap.cx, fi.cBits) * (ULONGLONG)pso->sizlBitmap.cy;
    return cb > 0x7FFFFFFF ? 0 : (DWORD)cb;
}

BOOL BitmapObj_Fill(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, PBYTE pb, DWORD cb)
{
    FORMATINFO fi;
    if (cb != BitmapObj_GetFullSize(pso) || cb == 0 || !FormatOf(pso->iBitmapFormat, &fi) || pso->pvScan0 == NULL)
        return FALSE;
    LONG cx = pso->sizlBitmap.cx, cy = pso->sizlBitmap.cy;
    DWORD cbRow = RowBytes(cx, fi.cBits);
    JNLBITMAPHEAD head;
    head.wFormat = fi.wFormat;
    head.wEncoding = fi.wFormat == 4 ? 3 : 0;
    head.lWidth = cx;
    head.lHeight = cy;
    head.lRowBytes = (LONG)cbRow;
    head.cbTable = 4 * fi.cTable;
    head.cbData = cbRow * (DWORD)cy;
    memcpy(pb, &head, sizeof(head));

    DWORD *pTable = (DWORD *)(pb + sizeof(head));
    if (fi.wFormat == 4) {
        // 16-bit pixels: the masks of red, green and blue (5-5-5 unless the source says otherwise).
        ULONG aMasks[3] = {0x7C00, 0x03E0, 0x001F};
        if (pxlo != NULL)
            XLATEOBJ_cGetPalette(pxlo, XO_SRCBITFIELDS, 3, aMasks);
        memcpy(pTable, aMasks, sizeof(aMasks));
    } else {
        for (DWORD i = 0; i < fi.cTable; i++) {
            DWORD dwEngine;
            if (pxlo != NULL && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate != NULL && i < pxlo->cEntries)
                dwEngine = pxlo->pulXlate[i];
            else
                dwEngine = (fi.cTable == 2) ? (i ? 0xFFFFFF : 0) : (i * 255 / (fi.cTable - 1)) * 0x010101;
            DWORD dw = TableEntry(pPDev, dwEngine);
            memcpy(&pTable[i], &dw, 4);
        }
    }

    PBYTE pbData = pb + sizeof(head) + head.cbTable;
    DWORD cbDelta = (DWORD)(pso->lDelta < 0 ? -pso->lDelta : pso->lDelta);
    DWORD cbCopy = cbRow < cbDelta ? cbRow : cbDelta;
    BOOL bSwap = pxlo != NULL && pxlo->iSrcType == PAL_RGB && (fi.cBits == 24 || fi.cBits == 32);
    for (LONG y = 0; y < cy; y++) {
        const BYTE *pSrc = (const BYTE *)pso->pvScan0 + (LONG_PTR)y * pso->lDelta;
        PBYTE pDst = pbData + (SIZE_T)y * cbRow;
        memset(pDst, 0, cbRow);
        memcpy(pDst, pSrc, cbCopy);
        if (bSwap) {
            DWORD cbPixel = fi.cBits / 8;
            for (LONG x = 0; x < cx; x++) {
                BYTE t = pDst[x * cbPixel];
                pDst[x * cbPixel] = pDst[x * cbPixel + 2];
                pDst[x * cbPixel + 2] = t;
            }
        }
    }
    return TRUE;
}
