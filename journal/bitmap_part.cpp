// Bitmap parts: a 24-byte head, the colour table and the rows of the surface
// from the top down. Pattern records pad each row to a multiple of 4; source
// images keep the surface's rows or are cut to the source rectangle.
#include <cstring>

#include "bitmap_part.h"

namespace {

// The product is taken in 64 bits so that a wide surface does not wrap before rounding. Ten pixels
// of 24 bits are 240 bits; 271 / 32 gives 8 units, so 32 bytes.
DWORD RowBytes(LONG cx, DWORD cBits)
{
    return (DWORD)((((ULONGLONG)cx * cBits) + 31) / 32 * 4);
}

} // namespace

// A pattern's bitmap part follows the rules of the source images (format,
// encoding and colour table by the surface format and the translation),
// with the whole surface and rows padded to a multiple of 4. Run-length
// patterns are not recorded.
static BOOL PlanPattern(SURFOBJ *pso, XLATEOBJ *pxlo, JNLIMAGEFORMAT *pfmt, JNLBITMAPHEAD *pHead)
{
    // A zero cUnit marks run-length data, which has no fixed rows to pad. BitmapObj_GetFormat has
    // already refused empty or negative sizes, so the height can be cast to unsigned below.
    if (pso == NULL || !BitmapObj_GetFormat(pso, pxlo, pfmt) || pfmt->cUnit == 0)
        return FALSE;
    LONG cx = pso->sizlBitmap.cx, cy = pso->sizlBitmap.cy;
    ULONGLONG cbRow = RowBytes(cx, pfmt->cBits);
    ULONGLONG cbData = cbRow * (ULONGLONG)cy;
    // Keeping the whole part within 31 bits makes the narrowing casts below lossless and lets the
    // callers add up the three sizes in a DWORD without wrapping.
    if (sizeof(JNLBITMAPHEAD) + pfmt->cbTable + cbData > 0x7FFFFFFF)
        return FALSE;
    pHead->wFormat = pfmt->wFormat;
    pHead->wEncoding = pfmt->wEncoding;
    pHead->lWidth = cx;
    pHead->lHeight = cy;
    pHead->lRowBytes = (LONG)cbRow;
    pHead->cbTable = pfmt->cbTable;
    pHead->cbData = (DWORD)cbData;
    return TRUE;
}

DWORD BitmapObj_GetFullSize(SURFOBJ *pso, XLATEOBJ *pxlo)
{
    JNLIMAGEFORMAT fmt;
    JNLBITMAPHEAD head;
    if (!PlanPattern(pso, pxlo, &fmt, &head))
        return 0;
    return (DWORD)sizeof(head) + head.cbTable + head.cbData;
}

// Plans the part again instead of taking a plan from the caller, so cb must be what the pattern
// form of BitmapObj_GetFullSize returns for the same surface and translation. On FALSE the buffer
// may already hold the head and some of the data.
BOOL BitmapObj_Fill(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, PBYTE pb, DWORD cb)
{
    JNLIMAGEFORMAT fmt;
    JNLBITMAPHEAD head;
    if (!PlanPattern(pso, pxlo, &fmt, &head) || cb != sizeof(head) + head.cbTable + head.cbData)
        return FALSE;
    memcpy(pb, &head, sizeof(head));
    JNLSINK sink = {pPDev, pb + sizeof(head), cb - (DWORD)sizeof(head), 0};
    // Palette entries in colour, or as greys on a monochrome device; the
    // bit-field masks of 16 and 32 bits as they are.
    BOOL bGrey = !(pPDev->dwDriverMode & DRVMODE_COLOR) && fmt.cBits <= 8;
    if (!(bGrey ? TransGrayTable(&sink, pso, pxlo, head.cbTable)
                : TransColorTable(&sink, pso, pxlo, head.cbTable)))
        return FALSE;
    // The byte count must come out exact: a table or row set shorter than planned fails here, and
    // a longer one is refused by the sink.
    return TransBits(&sink, pso, pxlo, NULL, (DWORD)head.lRowBytes) && sink.cbDone == sink.cb;
}

// ---- Source images ------------------------------------------------------------

namespace {

// Guards the readers of pulXlate; they index it only after this test or with sizes derived from
// it.
BOOL IsTableXlate(XLATEOBJ *pxlo)
{
    return pxlo != NULL && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate != NULL &&
           pxlo->cEntries > 0;
}

BOOL IsTrivialXlate(XLATEOBJ *pxlo)
{
    return pxlo != NULL && (pxlo->flXlate & XO_TRIVIAL);
}

// Table entries recorded for an indexed source: the translation's, at most
// as many as the pixels can index.
DWORD IndexedTableBytes(XLATEOBJ *pxlo, DWORD cBits)
{
    // A 4-bit source can index 16 entries, so a translation of 20 entries records 64 bytes and one
    // of 10 entries records 40.
    DWORD cMax = 1u << cBits;
    return 4 * (pxlo->cEntries < cMax ? pxlo->cEntries : cMax);
}

// 16 and 32 bits carry their masks when the source is bit fields, or when the
// translation is a conversion that does not take the top value to white.
BOOL UsesBitFields(XLATEOBJ *pxlo, ULONG ulTop)
{
    if (pxlo == NULL)
        return FALSE;
    if (pxlo->iSrcType & PAL_BITFIELDS)
        return TRUE;
    // XLATEOBJ_iXlate is the last test, reached only when neither a trivial nor a table
    // translation has settled the answer. ulTop is the probe pixel the caller picks for the depth.
    return !IsTrivialXlate(pxlo) && !(pxlo->flXlate & XO_TABLE) &&
           XLATEOBJ_iXlate(pxlo, ulTop) != 0xFFFFFF;
}

// The head, recorded rectangle and row size of a source image, with the
// converted image of the PDEV when there is one.
BOOL PlanImage(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, const RECTL *prclSrc,
               JNLBITMAPHEAD *pHead, RECTL *prclRecorded)
{
    JNLIMAGEFORMAT fmt;
    if (!BitmapObj_GetFormat(pso, pxlo, &fmt))
        return FALSE;
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    LONG cx = pso->sizlBitmap.cx, cy = pso->sizlBitmap.cy;
    // A bottom-up surface has a negative lDelta. It is widened before the negation because the
    // lowest LONG has no positive counterpart.
    DWORD cbDelta = (DWORD)(pso->lDelta < 0 ? -(LONGLONG)pso->lDelta : pso->lDelta);
    BOOL bCut = BitmapObj_IsCut(pPDev, pso, prclSrc);
    LONG cxCut = 0, cyCut = 0;
    ULONGLONG cbRow, cbData;
    JNLBITMAPHEAD head;
    RECTL rcl;
    if (bCut) {
        // A cut can only start on a whole byte, so the pixels before it in that byte are recorded
        // too. One-bit pixels 13 to 30 give lOffset 5 and cxCut 17: the width is 22, the row 3
        // bytes padded to 4, and the recorded rectangle runs from 5 to 22. cUnit is not zero here,
        // as BitmapObj_IsCut refuses run-length surfaces.
        LONG lOffset = prclSrc->left % (LONG)fmt.cUnit;
        cxCut = prclSrc->right - prclSrc->left;
        cyCut = prclSrc->bottom - prclSrc->top;
        cbRow = (((ULONGLONG)fmt.cBits * (ULONGLONG)(lOffset + cxCut) + 7) / 8 + 3) & ~3ull;
        head.lWidth = lOffset + cxCut;
        head.lHeight = cyCut;
        rcl = {lOffset, 0, lOffset + cxCut, cyCut};
    } else {
        cbRow = cbDelta;
        head.lWidth = cx;
        head.lHeight = cy;
        if (prclSrc != NULL)
            rcl = *prclSrc;
        else
            rcl = {0, 0, cx, cy};
    }
    // Run-length rows vary in length, so their size comes from the surface's byte count and not
    // from the stride.
    cbData = fmt.cUnit == 0 ? pso->cjBits : cbRow * (ULONGLONG)(DWORD)head.lHeight;
    if (cbRow > 0x7FFFFFFF || cbData > 0x7FFFFFFF)
        return FALSE;
    head.wFormat = fmt.wFormat;
    head.wEncoding = fmt.wEncoding;
    head.lRowBytes = (LONG)cbRow;
    head.cbTable = fmt.cbTable;
    head.cbData = (DWORD)cbData;

    // A converted image replaces the planned data size, so it must be in the PDEV before this
    // runs, and must stay the same between sizing the part and filling its head.
    if (pJnl->pbConverted != NULL) {
        head.cbData = pJnl->cbConverted;
        if (bCut) {
            // The converted form of a cut is described without leading pixels, so the rectangle
            // starts at 0 and the width drops lOffset.
            rcl = {0, 0, cxCut, cyCut};
            head.lWidth = cxCut;
            head.lHeight = cyCut;
        }
        // Converted grey rows and their compressed form are eight-bit grey
        // without a table, whatever the source was; a compressed one-bit
        // image keeps its format and its table.
        if (pJnl->wConvertedCode == 0 || fmt.cBits != 1) {
            head.wFormat = 3;
            head.cbTable = 0;
        }
        head.wEncoding = pJnl->wConvertedCode;
        if (pJnl->cbConvertedRow != 0)
            head.lRowBytes = (LONG)pJnl->cbConvertedRow;
    }
    // Checked again because the table is now added and the converted size may have replaced the
    // checked one. The outputs are written only after this, so a refusal leaves them untouched.
    if ((ULONGLONG)sizeof(JNLBITMAPHEAD) + head.cbTable + head.cbData > 0x7FFFFFFF)
        return FALSE;
    *pHead = head;
    if (prclRecorded != NULL)
        *prclRecorded = rcl;
    return TRUE;
}

} // namespace

DWORD GetBppFromSURFOBJ(SURFOBJ *pso)
{
    switch (pso->iBitmapFormat) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    case BMF_4RLE: return 4;
    case BMF_8RLE: return 8;
    default: return 0;
    }
}

// Works on a local copy and stores it only at the end, so *pfmt is unchanged on FALSE. Both the
// pattern and the image plans start here, which keeps their formats alike.
BOOL BitmapObj_GetFormat(SURFOBJ *pso, XLATEOBJ *pxlo, JNLIMAGEFORMAT *pfmt)
{
    if (pso == NULL || pso->sizlBitmap.cx <= 0 || pso->sizlBitmap.cy <= 0)
        return FALSE;
    JNLIMAGEFORMAT fmt = {0, 0, GetBppFromSURFOBJ(pso), 0, 1};
    switch (pso->iBitmapFormat) {
    case BMF_1BPP:
        // Without a translation the one-bit surface is recorded with no table. A trivial one
        // reserves 8 bytes for the black and white pair TransColorTable writes; any other
        // translation without a table is refused.
        fmt.cUnit = 8;
        if (IsTableXlate(pxlo))
            fmt.cbTable = IndexedTableBytes(pxlo, 1);
        else if (IsTrivialXlate(pxlo))
            fmt.cbTable = 8;
        else if (pxlo != NULL)
            return FALSE;
        break;
    case BMF_4BPP:
    case BMF_8BPP:
    case BMF_4RLE:
    case BMF_8RLE:
        if (!IsTableXlate(pxlo))
            return FALSE;
        fmt.cbTable = IndexedTableBytes(pxlo, fmt.cBits);
        fmt.wFormat = fmt.cBits == 4 ? 1 : 2;
        if (pso->iBitmapFormat == BMF_4BPP)
            fmt.cUnit = 2;
        if (pso->iBitmapFormat == BMF_4RLE || pso->iBitmapFormat == BMF_8RLE) {
            // The zero cUnit set with the encoding is what later steps test to take the size from
            // cjBits and to refuse patterns.
            fmt.wEncoding = pso->iBitmapFormat == BMF_4RLE ? 2 : 1;
            fmt.cUnit = 0;
        }
        break;
    case BMF_16BPP:
    case BMF_32BPP:
        fmt.wFormat = pso->iBitmapFormat == BMF_16BPP ? 4 : 7;
        if (UsesBitFields(pxlo, pso->iBitmapFormat == BMF_16BPP ? 0x7FFF : 0xFFFFFF)) {
            fmt.wEncoding = 3;
            // Three masks of 4 bytes each, the size TransColorTable writes for these depths.
            fmt.cbTable = 12;
        }
        break;
    case BMF_24BPP: fmt.wFormat = 5; break;
    default: return FALSE;
    }
    // Tests the pointer TransBits will read: pvBits for run-length data, pvScan0 for rows.
    if (fmt.cUnit == 0 ? pso->pvBits == NULL : pso->pvScan0 == NULL)
        return FALSE;
    *pfmt = fmt;
    return TRUE;
}

BOOL JnlSinkPut(JNLSINK *pSink, LPCVOID pv, DWORD cb)
{
    if (pSink->pb == NULL) {
        if (!JnlWrite(pSink->pPDev, pv, cb))
            return FALSE;
    } else {
        // Written as a subtraction so that a large cb cannot wrap; cbDone never exceeds cb in a
        // buffer sink that starts at 0. A refused put copies nothing and leaves the count alone.
        if (cb > pSink->cb - pSink->cbDone)
            return FALSE;
        memcpy(pSink->pb + pSink->cbDone, pv, cb);
    }
    pSink->cbDone += cb;
    return TRUE;
}

BOOL JnlSinkZeros(JNLSINK *pSink, DWORD cb)
{
    static const BYTE s_abZero[64] = {};
    while (cb > 0) {
        // Sends the zeros in pieces of the static block: 150 bytes go out as 64, 64 and 22.
        DWORD cbPart = cb < sizeof(s_abZero) ? cb : (DWORD)sizeof(s_abZero);
        if (!JnlSinkPut(pSink, s_abZero, cbPart))
            return FALSE;
        cb -= cbPart;
    }
    return TRUE;
}

BOOL BitmapObj_IsCut(PDEV *pPDev, SURFOBJ *pso, const RECTL *prclSrc)
{
    if (!(ZVJnlPDev(pPDev)->dwFlags & JNLF_CUTSOURCE) || prclSrc == NULL)
        return FALSE;
    // Run-length data has no fixed offset for a row or pixel to cut at.
    if (pso->iBitmapFormat == BMF_4RLE || pso->iBitmapFormat == BMF_8RLE)
        return FALSE;
    // A rectangle that does not start inside the surface is recorded with
    // the whole surface, as without the cut.
    return prclSrc->left >= 0 && prclSrc->top >= 0 && prclSrc->right > prclSrc->left &&
           prclSrc->bottom > prclSrc->top && prclSrc->left < pso->sizlBitmap.cx &&
           prclSrc->top < pso->sizlBitmap.cy;
}

DWORD BitmapObj_GetFullSize(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, const RECTL *prclSrc,
                            RECTL *prclRecorded, DWORD *pcbRow)
{
    JNLIMAGEFORMAT fmt;
    if (pPDev == NULL || !BitmapObj_GetFormat(pso, pxlo, &fmt))
        return 0;
    if (!(pPDev->dwDriverMode & DRVMODE_COLOR)) {
        // The previous image's conversion is dropped first, or PlanImage would size this source by
        // it. On success the new one stays in the PDEV for BitmapObj_FillFix.
        JnlFreeConvertedImage(pPDev);
        if (!ConvertColorImageToGrayScale(pPDev, pso, pxlo, prclSrc)) {
            JnlFreeConvertedImage(pPDev);
            return 0;
        }
    }
    JNLBITMAPHEAD head;
    if (!PlanImage(pPDev, pso, pxlo, prclSrc, &head, prclRecorded))
        return 0;
    if (pcbRow != NULL)
        *pcbRow = (DWORD)head.lRowBytes;
    return (DWORD)sizeof(head) + head.cbTable + head.cbData;
}

BOOL BitmapObj_FillFix(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, const RECTL *prclSrc, DWORD cbRow,
                       JNLBITMAPHEAD *pHead)
{
    if (!PlanImage(pPDev, pso, pxlo, prclSrc, pHead, NULL))
        return FALSE;
    // The caller's row size replaces the planned one while cbData stays as planned, so cbRow
    // should be the value BitmapObj_GetFullSize returned.
    pHead->lRowBytes = (LONG)cbRow;
    return TRUE;
}

BYTE JnlEntryGrey(XLATEOBJ *pxlo, ULONG ulEntry)
{
    DWORD dwR, dwG = (ulEntry >> 8) & 0xFF, dwB;
    if (pxlo != NULL && pxlo->iSrcType == PAL_RGB) {
        dwR = ulEntry & 0xFF;
        dwB = (ulEntry >> 16) & 0xFF;
    } else {
        dwR = (ulEntry >> 16) & 0xFF;
        dwB = ulEntry & 0xFF;
    }
    // The weights add up to 128, so white stays 255 and the result always fits a byte. Pure red
    // gives 38 * 255 / 128 = 75.
    return (BYTE)((76 * dwG + 38 * dwR + 14 * dwB) / 128);
}

BOOL TransColorTable(JNLSINK *pSink, SURFOBJ *pso, XLATEOBJ *pxlo, DWORD cbTable)
{
    DWORD cBits = GetBppFromSURFOBJ(pso);
    if (cbTable == 0)
        return TRUE;
    if (cBits == 16 || cBits == 32) {
        ULONG aMasks[3];
        MakeBitFieldsMask(pso, pxlo, aMasks);
        return JnlSinkPut(pSink, aMasks, sizeof(aMasks));
    }
    if (!IsTableXlate(pxlo)) {
        const DWORD adw[2] = {0x000000, 0xFFFFFF}; // trivial one-bit translation
        return cbTable == sizeof(adw) && JnlSinkPut(pSink, adw, sizeof(adw));
    }
    DWORD cEntries = cbTable / 4;
    ULONG aPalette[256];
    ULONG cPalette = 0;
    // aPalette holds 256 entries, hence the bound. Entries the palette call does not supply fall
    // back to the translation's own table in the loop.
    if (pxlo->iSrcType == PAL_INDEXED && cEntries <= 256)
        cPalette = XLATEOBJ_cGetPalette(pxlo, XO_SRCPALETTE, cEntries, aPalette);
    for (DWORD i = 0; i < cEntries; i++) {
        // An indexed palette holds its colours red first, as PAL_RGB entries.
        DWORD dw = i < cPalette ? aPalette[i] : pxlo->pulXlate[i];
        // Swaps the lowest and third bytes and keeps the other two: 0x00332211 becomes 0x00112233.
        if (pxlo->iSrcType == PAL_RGB || i < cPalette)
            dw = (dw & 0xFF00FF00) | ((dw & 0xFF) << 16) | ((dw >> 16) & 0xFF);
        if (!JnlSinkPut(pSink, &dw, 4))
            return FALSE;
    }
    return TRUE;
}

BOOL TransGrayTable(JNLSINK *pSink, SURFOBJ *pso, XLATEOBJ *pxlo, DWORD cbTable)
{
    (void)pso;
    DWORD cEntries = cbTable / 4;
    for (DWORD i = 0; i < cEntries; i++) {
        DWORD dw;
        // The multiplication repeats the grey in three bytes: 0x4B becomes 0x4B4B4B. Without a
        // table, two entries become black and white and a longer table an even ramp.
        if (IsTableXlate(pxlo))
            dw = JnlEntryGrey(pxlo, pxlo->pulXlate[i]) * 0x010101u;
        else if (cEntries == 2)
            dw = i ? 0xFFFFFF : 0x000000;
        else
            dw = (i & 0xFF) * 0x010101u;
        if (!JnlSinkPut(pSink, &dw, 4))
            return FALSE;
    }
    return TRUE;
}

const BYTE *JnlSurfaceRow(SURFOBJ *pso, LONG y, DWORD *pcb)
{
    if (pso->pvScan0 == NULL || y < 0 || y >= pso->sizlBitmap.cy)
        return NULL;
    *pcb = (DWORD)(pso->lDelta < 0 ? -(LONGLONG)pso->lDelta : pso->lDelta);
    // pvScan0 is the top row, so a negative lDelta walks down the image through falling addresses.
    // The product is taken at pointer width.
    return (const BYTE *)pso->pvScan0 + (LONG_PTR)y * pso->lDelta;
}

BOOL TransBits(JNLSINK *pSink, SURFOBJ *pso, XLATEOBJ *pxlo, const RECTL *prclCut, DWORD cbRow)
{
    DWORD cBits = GetBppFromSURFOBJ(pso);
    if (pso->iBitmapFormat == BMF_4RLE || pso->iBitmapFormat == BMF_8RLE)
        return pso->pvBits != NULL && JnlSinkPut(pSink, pso->pvBits, pso->cjBits);
    if (cBits == 0)
        return FALSE;
    LONG yFirst = 0, yEnd = pso->sizlBitmap.cy;
    DWORD cbSkip = 0;
    if (prclCut != NULL) {
        DWORD cUnit = cBits < 8 ? 8 / cBits : 1;
        // Rounds the left edge down to a byte boundary, matching the lOffset of PlanImage. A 4-bit
        // cut at pixel 7 starts at pixel 6 and skips 3 bytes, leaving pixel 7 as the second in its
        // byte.
        LONG lAligned = prclCut->left - prclCut->left % (LONG)cUnit;
        cbSkip = (DWORD)(((ULONGLONG)lAligned * cBits) / 8);
        yFirst = prclCut->top;
        yEnd = prclCut->bottom;
    }
    if (cbRow == 0)
        return TRUE;
    PBYTE pbRow = (PBYTE)ZVMemAlloc(cbRow);
    if (pbRow == NULL)
        return FALSE;
    // PAL_RGB sources hold red in the first byte; swapping the first and third bytes puts blue
    // first.
    BOOL bSwap = pxlo != NULL && pxlo->iSrcType == PAL_RGB && (cBits == 24 || cBits == 32);
    DWORD cbPixel = cBits / 8;
    ULONGLONG cbPixels = (ULONGLONG)cbPixel *
                         (ULONGLONG)(prclCut ? prclCut->right - prclCut->left : pso->sizlBitmap.cx);
    BOOL bOk = TRUE;
    for (LONG y = yFirst; y < yEnd && bOk; y++) {
        memset(pbRow, 0, cbRow);
        DWORD cbSrc = 0;
        const BYTE *pSrc = JnlSurfaceRow(pso, y, &cbSrc);
        if (pSrc != NULL && cbSkip < cbSrc) {
            // Copies no more than the source row has left and the record row holds; the cleared
            // remainder stays zero.
            DWORD cbCopy = cbSrc - cbSkip < cbRow ? cbSrc - cbSkip : cbRow;
            memcpy(pbRow, pSrc + cbSkip, cbCopy);
            if (bSwap) {
                // Stops at the last whole pixel copied and at the image width, so padding bytes
                // are never swapped.
                for (DWORD i = 0; i + cbPixel <= cbCopy && i < cbPixels; i += cbPixel) {
                    BYTE t = pbRow[i];
                    pbRow[i] = pbRow[i + 2];
                    pbRow[i + 2] = t;
                }
            }
        }
        // Rows outside the surface are still sent, as zeros, so the output keeps its planned size.
        // A failed put ends the loop through bOk, and the row buffer is still freed.
        bOk = JnlSinkPut(pSink, pbRow, cbRow);
    }
    ZVMemFree(pbRow);
    return bOk;
}
