// Source images on a monochrome device: grey rows from 8-, 16-, 24- and
// 32-bit sources, and compression through the PDEV's compression entries.
// The result is the PDEV's converted image, kept until the next source image.
#include <cstring>

#include "bitmap_part.h"
#include "compress.h"

#define JNL_HEADER_SIZE_FIELD 44 // what the compressors have always been given
#define JNL_MAX_IMAGE         0x7FFFFFFFull

namespace {

BYTE Grey(DWORD dwR, DWORD dwG, DWORD dwB)
{
    return (BYTE)((76 * dwG + 38 * dwR + 14 * dwB) / 128);
}

BOOL IsTableXlate(XLATEOBJ *pxlo)
{
    return pxlo != NULL && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate != NULL &&
           pxlo->cEntries > 0;
}

DWORD Channel(DWORD dwPixel, ULONG ulMask)
{
    DWORD dwShift, dwWidth;
    GetBitFieldInformation(ulMask, &dwShift, &dwWidth);
    if (dwWidth == 0)
        return 0;
    ULONGLONG ullMax = (1ull << dwWidth) - 1;
    return (DWORD)((((ULONGLONG)(dwPixel & ulMask) >> dwShift) * 255) / ullMax);
}

// The method word for the image, 0 when it is not compressed.
DWORD CompressionMethod(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    if (pso->iBitmapFormat == BMF_1BPP) {
        if (!IsTableXlate(pxlo) || pxlo->cEntries != 2)
            return 0;
        if (pxlo->pulXlate[0] == 0x000000 && pxlo->pulXlate[1] == 0xFFFFFF)
            return ZVCOMP_MAKEWORD(ZVCOMP_ADAPTIVE, ZVCOMP_INVERT);
        if (pxlo->pulXlate[0] == 0xFFFFFF && pxlo->pulXlate[1] == 0x000000)
            return ZVCOMP_MAKEWORD(ZVCOMP_ADAPTIVE, 0);
        return 0;
    }
    DWORD dwLimit = pPDev->dwDeviceResX == 300 ? 10 : 20;
    return ZVCOMP_MAKEWORD(pJnl->dwStretchRatio > dwLimit ? ZVCOMP_GREYHADAMARD : ZVCOMP_GREY, 0);
}

// Compresses the converted grey rows, or a one-bit source as it lies. The
// compressed data replaces the plain data only when it is smaller.
BOOL CompressImage(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, BOOL bCut, const RECTL *prclSrc,
                   LONG cx, LONG cy)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    DWORD dwMethod = CompressionMethod(pPDev, pso, pxlo);
    if (dwMethod == 0)
        return TRUE;
    PFN_ZVGetCompressBufferSize pfnSize =
        (PFN_ZVGetCompressBufferSize)pPDev->aModules[KMSLOT_COMPRESS].apfn[KMCOMPRESS_BUFFERSIZE];
    PFN_ZVCompressImage pfnImage =
        (PFN_ZVCompressImage)pPDev->aModules[KMSLOT_COMPRESS].apfn[KMCOMPRESS_IMAGE];
    if (pfnSize == NULL || pfnImage == NULL)
        return FALSE;

    BITMAPINFOHEADER bmi;
    memset(&bmi, 0, sizeof(bmi));
    bmi.biSize = JNL_HEADER_SIZE_FIELD;
    bmi.biPlanes = 1;
    DWORD x = 0, y = 0, cBits;
    const BYTE *pBits;
    ULONGLONG cbPlain;
    if (pJnl->pbConverted != NULL) {
        // Grey rows, top-down, as wide as the region.
        cBits = 8;
        bmi.biWidth = cx;
        bmi.biHeight = -cy;
        pBits = pJnl->pbConverted;
        cbPlain = pJnl->cbConverted;
    } else {
        // A one-bit source read in place: the compressor takes rows of the
        // width's own DWORD-aligned size, so any other stride stays plain.
        cBits = 1;
        LONG cxSurf = pso->sizlBitmap.cx, cySurf = pso->sizlBitmap.cy;
        ULONGLONG cbDelta = (ULONGLONG)(pso->lDelta < 0 ? -(LONGLONG)pso->lDelta : pso->lDelta);
        if (cbDelta != ((ULONGLONG)cxSurf + 31) / 32 * 4)
            return TRUE;
        LONG lLeft = bCut ? prclSrc->left : 0, lTop = bCut ? prclSrc->top : 0;
        if (lLeft + cx > cxSurf || lTop + cy > cySurf)
            return TRUE;
        BOOL bTopDown = pso->lDelta > 0;
        bmi.biWidth = cxSurf;
        bmi.biHeight = bTopDown ? -cySurf : cySurf;
        x = (DWORD)lLeft;
        y = bTopDown ? (DWORD)lTop : (DWORD)(cySurf - lTop - cy);
        pBits = bTopDown ? (const BYTE *)pso->pvScan0
                         : (const BYTE *)pso->pvScan0 + (LONG_PTR)(cySurf - 1) * pso->lDelta;
        bmi.biSizeImage = (DWORD)(cbDelta * (ULONGLONG)cySurf);
        LONG lOffset = bCut ? prclSrc->left % 8 : 0;
        cbPlain = bCut ? ((((ULONGLONG)(lOffset + cx) + 7) / 8 + 3) & ~3ull) * (ULONGLONG)cy
                       : cbDelta * (ULONGLONG)cySurf;
    }
    bmi.biBitCount = (WORD)cBits;
    if (pJnl->pbConverted != NULL)
        bmi.biSizeImage = pJnl->cbConverted;

    DWORD cbWork = pfnSize(dwMethod, x, y, (DWORD)cx, (DWORD)cy, &bmi);
    if (cbWork == 0)
        return FALSE;
    ULONGLONG cbRowOut = ((ULONGLONG)cBits * (ULONGLONG)cx + 31) / 32 * 4;
    ULONGLONG cbOut = cbRowOut * (ULONGLONG)cy;
    if (cbOut > JNL_MAX_IMAGE)
        return FALSE;
    PBYTE pbWork = (PBYTE)ZVMemAlloc(cbWork);
    PBYTE pbOut = (PBYTE)ZVMemAlloc((SIZE_T)cbOut);
    if (pbWork == NULL || pbOut == NULL) {
        ZVMemFree(pbWork);
        ZVMemFree(pbOut);
        return FALSE;
    }
    DWORD cbResult =
        pfnImage(dwMethod, x, y, (DWORD)cx, (DWORD)cy, &bmi, 0, pBits, pbOut, (DWORD)cbOut, pbWork);
    ZVMemFree(pbWork);
    if (cbResult == 0 || cbResult >= cbPlain) {
        ZVMemFree(pbOut);
        return TRUE;
    }
    ZVMemFree(pJnl->pbConverted);
    pJnl->pbConverted = pbOut;
    pJnl->cbConverted = cbResult;
    pJnl->wConvertedCode = ZVCOMP_METHOD(dwMethod);
    pJnl->cbConvertedRow = (DWORD)cbRowOut;
    return TRUE;
}

// The converted image: cy grey rows of cx pixels, each row padded to 4 bytes,
// kept in the device for the record. convert(pSrc, cbSrc, pDst) makes each row
// from the source row at its height, where the surface has one; FALSE when the
// image would be too large or cannot be had.
template <class F>
BOOL ConvertRows(PDEV *pPDev, SURFOBJ *pso, LONG y0, LONG cx, LONG cy, F convert)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    ULONGLONG cbRow = ((ULONGLONG)cx + 3) & ~3ull;
    if (cbRow * (ULONGLONG)cy > JNL_MAX_IMAGE)
        return FALSE;
    PBYTE pb = (PBYTE)ZVMemAlloc((SIZE_T)(cbRow * (ULONGLONG)cy));
    if (pb == NULL)
        return FALSE;
    for (LONG y = 0; y < cy; y++) {
        DWORD cbSrc = 0;
        const BYTE *pSrc = JnlSurfaceRow(pso, y0 + y, &cbSrc);
        if (pSrc != NULL)
            convert(pSrc, cbSrc, pb + (SIZE_T)y * (SIZE_T)cbRow);
    }
    pJnl->pbConverted = pb;
    pJnl->cbConverted = (DWORD)(cbRow * (ULONGLONG)cy);
    pJnl->cbConvertedRow = (DWORD)cbRow;
    return TRUE;
}

// Grey rows of an 8-bit source through the grey form of its table.
BOOL ConvertIndexed(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, LONG x0, LONG y0, LONG cx, LONG cy)
{
    BYTE abGrey[256];
    memset(abGrey, 0, sizeof(abGrey));
    for (ULONG i = 0; i < pxlo->cEntries && i < 256; i++)
        abGrey[i] = JnlEntryGrey(pxlo, pxlo->pulXlate[i]);
    return ConvertRows(pPDev, pso, y0, cx, cy, [&](const BYTE *pSrc, DWORD cbSrc, PBYTE pDst) {
        for (LONG x = 0; x < cx; x++) {
            ULONGLONG i = (ULONGLONG)x0 + (ULONGLONG)x;
            pDst[x] = i < cbSrc ? abGrey[pSrc[i]] : 0;
        }
    });
}

// Grey rows of a 16-, 24- or 32-bit source.
BOOL ConvertDirect(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, LONG x0, LONG y0, LONG cx, LONG cy)
{
    return ConvertRows(pPDev, pso, y0, cx, cy, [&](const BYTE *pSrc, DWORD cbSrc, PBYTE pDst) {
        TransOneUnitsColor(pso, pxlo, pSrc, cbSrc, x0, cx, pDst);
    });
}

} // namespace

void GetBitFieldInformation(ULONG ulMask, DWORD *pdwShift, DWORD *pdwWidth)
{
    DWORD dwShift = 0, dwWidth = 0;
    if (ulMask != 0) {
        while (!((ulMask >> dwShift) & 1))
            dwShift++;
        while (dwShift + dwWidth < 32 && ((ulMask >> (dwShift + dwWidth)) & 1))
            dwWidth++;
    }
    *pdwShift = dwShift;
    *pdwWidth = dwWidth;
}

void MakeBitFieldsMask(SURFOBJ *pso, XLATEOBJ *pxlo, ULONG aMasks[3])
{
    BOOL b16 = pso->iBitmapFormat == BMF_16BPP;
    if (pxlo != NULL && pxlo->pulXlate != NULL && pxlo->cEntries >= 3) {
        memcpy(aMasks, pxlo->pulXlate, 3 * sizeof(ULONG));
        return;
    }
    if (pxlo != NULL && !(pxlo->flXlate & XO_TRIVIAL)) {
        // Translate each single bit: the byte it lands in names its channel.
        aMasks[0] = aMasks[1] = aMasks[2] = 0;
        for (DWORD i = 0; i < (b16 ? 16u : 32u); i++) {
            ULONG ul = XLATEOBJ_iXlate(pxlo, 1u << i);
            if (ul & 0xFF)
                aMasks[2] |= 1u << i;
            else if (ul & 0xFF00)
                aMasks[1] |= 1u << i;
            else if (ul & 0xFF0000)
                aMasks[0] |= 1u << i;
        }
        return;
    }
    // No conversion to learn from: the source's own masks, else 5-5-5 or 8-8-8.
    if (pxlo != NULL && XLATEOBJ_cGetPalette(pxlo, XO_SRCBITFIELDS, 3, aMasks) == 3)
        return;
    aMasks[0] = b16 ? 0x7C00 : 0xFF0000;
    aMasks[1] = b16 ? 0x03E0 : 0x00FF00;
    aMasks[2] = b16 ? 0x001F : 0x0000FF;
}

void TransOneUnitsColor(SURFOBJ *pso, XLATEOBJ *pxlo, const BYTE *pRow, DWORD cbRow, LONG x,
                        LONG cx, PBYTE pbOut)
{
    DWORD cBits = GetBppFromSURFOBJ(pso);
    DWORD cbPixel = cBits / 8;
    ULONG aMasks[3] = {0, 0, 0};
    if (cBits == 16 || cBits == 32)
        MakeBitFieldsMask(pso, pxlo, aMasks);
    BOOL bRgb = pxlo != NULL && pxlo->iSrcType == PAL_RGB;
    for (LONG i = 0; i < cx; i++) {
        ULONGLONG ullAt = ((ULONGLONG)x + (ULONGLONG)i) * cbPixel;
        if (cbPixel == 0 || ullAt + cbPixel > cbRow) {
            pbOut[i] = 0;
            continue;
        }
        const BYTE *p = pRow + ullAt;
        if (cBits == 24) {
            pbOut[i] = bRgb ? Grey(p[0], p[1], p[2]) : Grey(p[2], p[1], p[0]);
        } else {
            DWORD dwPixel = 0;
            memcpy(&dwPixel, p, cbPixel);
            pbOut[i] = Grey(Channel(dwPixel, aMasks[0]), Channel(dwPixel, aMasks[1]),
                            Channel(dwPixel, aMasks[2]));
        }
    }
}

void JnlFreeConvertedImage(PDEV *pPDev)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    ZVMemFree(pJnl->pbConverted);
    pJnl->pbConverted = NULL;
    pJnl->cbConverted = 0;
    pJnl->wConvertedCode = 0;
    pJnl->cbConvertedRow = 0;
}

BOOL ConvertColorImageToGrayScale(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, const RECTL *prclSrc)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    if (pPDev->dwDriverMode & DRVMODE_COLOR)
        return TRUE;
    BOOL bCut = BitmapObj_IsCut(pPDev, pso, prclSrc);
    LONG x0 = bCut ? prclSrc->left : 0, y0 = bCut ? prclSrc->top : 0;
    LONG cx = bCut ? prclSrc->right - prclSrc->left : pso->sizlBitmap.cx;
    LONG cy = bCut ? prclSrc->bottom - prclSrc->top : pso->sizlBitmap.cy;
    BOOL bOk = TRUE;
    switch (pso->iBitmapFormat) {
    case BMF_1BPP: break;
    case BMF_8BPP:
        if (!(pJnl->dwFlags & JNLF_COMPRESS) || !IsTableXlate(pxlo))
            return TRUE;
        bOk = ConvertIndexed(pPDev, pso, pxlo, x0, y0, cx, cy);
        break;
    case BMF_16BPP:
    case BMF_24BPP:
    case BMF_32BPP: bOk = ConvertDirect(pPDev, pso, pxlo, x0, y0, cx, cy); break;
    default:
        // Four-bit and run-length sources go as they are, with a grey table.
        return TRUE;
    }
    if (!bOk)
        return FALSE;
    if (!(pJnl->dwFlags & JNLF_COMPRESS) || (pJnl->dwFlags & JNLF_PATCAPTURE))
        return TRUE;
    return CompressImage(pPDev, pso, pxlo, bCut, prclSrc, cx, cy);
}
