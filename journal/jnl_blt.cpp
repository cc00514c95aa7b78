// Bit-block transfers: BitBlt, CopyBits, StretchBlt and StretchBltROP become
// JNL_BITBLT records, with the source image inside the record. Masks with a
// real four-operand ROP go to the engine, which draws them through CopyBits.
#include <cstring>

#include "bitmap_part.h"
#include "jnl_module.h"
#include "split_clip.h"

// Turns transfer calls into journal records. A handler turns away or hands to the engine what it
// does not record, splits a complex clip into calls to itself, sends the clip, and passes the
// rectangles to SendBitBlt, which writes the record. Reversed destinations first go through
// StretchMirrored, which draws a mirrored copy. The journal is a stream, so clip and brush go out
// before the transfer that uses them, and sizes before the data they count. JnlCopyBits is also
// the way back for work given to the engine, including halftoned patterns, which it passes to
// JnlCapturePattern.
BOOL JnlCapturePattern(PDEV *pPDev, SURFOBJ *psoSrc, XLATEOBJ *pxlo);

#define ROP3_PATTERN     0x01
#define ROP3_SOURCE      0x02
#define ROP3_DESTINATION 0x04

namespace {

// The elements a ROP3 code uses: those whose value changes the result.
BYTE Rop3Elements(BYTE r)
{
    // Bit n of a ROP3 code is the result for pattern, source and destination read as the binary
    // number n, pattern highest. An element matters if the half with it on differs from the half
    // with it off. For 0xCC the two nibbles are equal, so no pattern; 0x33 ^ 0xCC leaves bits
    // under 0x33, so source; 0x66 ^ 0xCC = 0xAA leaves none under 0x55, so no destination.
    BYTE b = 0;
    if ((((r >> 4) ^ r) & 0x0F) != 0)
        b |= ROP3_PATTERN;
    if ((((r >> 2) ^ r) & 0x33) != 0)
        b |= ROP3_SOURCE;
    if ((((r >> 1) ^ r) & 0x55) != 0)
        b |= ROP3_DESTINATION;
    return b;
}

// The low byte applies where the mask is set, the high byte where it is clear: 0xAACC copies the
// source under set bits and keeps the destination elsewhere.
BYTE RopForeground(ROP4 rop4)
{
    return (BYTE)(rop4 & 0xFF);
}
BYTE RopBackground(ROP4 rop4)
{
    return (BYTE)((rop4 >> 8) & 0xFF);
}
// With equal bytes the result is the same on both sides of the mask, so the mask can be left out.
BOOL RopIsFourOperand(ROP4 rop4)
{
    return RopForeground(rop4) != RopBackground(rop4);
}

// Either byte is enough: 0xAACC uses the source through its low byte although 0xAA alone does not.
BOOL RopUses(ROP4 rop4, BYTE bElement)
{
    return ((Rop3Elements(RopForeground(rop4)) | Rop3Elements(RopBackground(rop4))) & bElement) !=
           0;
}

LONG Abs(LONG l)
{
    return l < 0 ? -l : l;
}

// The larger of the two axes' enlargement, in tenths.
DWORD StretchRatio(const RECTL *prclDst, const RECTL *prclSrc)
{
    // Extents are absolute, so a mirrored rectangle gives the same ratio as an upright one. 100 x
    // 100 stretched to 250 x 100 gives 25 and 10, and 25 is returned. An empty source axis counts
    // as 10, unscaled, which also avoids dividing by zero; the division truncates.
    LONGLONG sw = Abs(prclSrc->right - prclSrc->left), sh = Abs(prclSrc->bottom - prclSrc->top);
    LONGLONG dw = Abs(prclDst->right - prclDst->left), dh = Abs(prclDst->bottom - prclDst->top);
    LONGLONG rx = sw ? dw * 10 / sw : 10, ry = sh ? dh * 10 / sh : 10;
    LONGLONG r = rx > ry ? rx : ry;
    return r > 0xFFFFFFFF ? 0xFFFFFFFF : (DWORD)r;
}

// A locked work bitmap; FALSE when it cannot be made.
BOOL CreateWork(LONG cx, LONG cy, ULONG iFormat, DWORD cBits, FLONG fl, HSURF *phsurf,
                SURFOBJ **ppso)
{
    if (cx <= 0 || cy <= 0 || cBits == 0)
        return FALSE;
    // Rows are rounded up to whole bytes and then to four bytes: 5 pixels of 24 bits are 120 bits,
    // 15 bytes, 16 after rounding. The 64-bit arithmetic keeps the product from wrapping before
    // the size test below.
    ULONGLONG cbRow = (((ULONGLONG)cBits * (ULONGLONG)cx + 7) / 8 + 3) & ~3ull;
    if (cbRow * (ULONGLONG)cy > 0x7FFFFFFF)
        return FALSE;
    SIZEL sizl = {cx, cy};
    HSURF hsurf = (HSURF)EngCreateBitmap(sizl, (LONG)cbRow, iFormat, fl, NULL);
    if (hsurf == NULL)
        return FALSE;
    SURFOBJ *pso = EngLockSurface(hsurf);
    if (pso == NULL) {
        // On failure nothing is left allocated and the output parameters are untouched, so the
        // caller must call DeleteWork only after TRUE.
        EngDeleteSurface(hsurf);
        return FALSE;
    }
    *phsurf = hsurf;
    *ppso = pso;
    return TRUE;
}

// The lock is released first, since a surface must not be deleted while it is still locked.
void DeleteWork(HSURF hsurf, SURFOBJ *pso)
{
    EngUnlockSurface(pso);
    EngDeleteSurface(hsurf);
}

// The mask's bitmap part: the whole one-bit surface without a table.
BOOL MaskHead(SURFOBJ *psoMask, JNLBITMAPHEAD *pHead)
{
    if (psoMask->iBitmapFormat != BMF_1BPP || psoMask->pvScan0 == NULL ||
        psoMask->sizlBitmap.cx <= 0 || psoMask->sizlBitmap.cy <= 0)
        return FALSE;
    // The stride is negative for a bottom-up surface; it is widened before the sign change because
    // the lowest LONG has no positive counterpart. A stride of -4 with 10 rows gives 4 row bytes
    // and 40 data bytes.
    ULONGLONG cbRow =
        (ULONGLONG)(psoMask->lDelta < 0 ? -(LONGLONG)psoMask->lDelta : psoMask->lDelta);
    ULONGLONG cbData = cbRow * (ULONGLONG)psoMask->sizlBitmap.cy;
    // The limit stays below the LONG maximum, which leaves room for SendBitBlt to add the header
    // size without overflow.
    if (cbData > 0x7FFFFFF0)
        return FALSE;
    pHead->wFormat = 0;
    pHead->wEncoding = 0;
    pHead->lWidth = psoMask->sizlBitmap.cx;
    pHead->lHeight = psoMask->sizlBitmap.cy;
    pHead->lRowBytes = (LONG)cbRow;
    pHead->cbTable = 0;
    pHead->cbData = (DWORD)cbData;
    return TRUE;
}

// The source rectangle of a transfer from a source origin.
RECTL MovedTo(const RECTL *prcl, const POINTL *pptl)
{
    // Only the position changes, so the transfer is unscaled: destination (10,20)-(110,70) with
    // origin (5,5) gives (5,5)-(105,55). Nothing is clipped to the source bitmap here.
    RECTL rcl = {pptl->x, pptl->y, pptl->x + (prcl->right - prcl->left),
                 pptl->y + (prcl->bottom - prcl->top)};
    return rcl;
}

// Stretches the source into a top-down work bitmap of the destination's size,
// mirrored on each reversed axis, and records it with the normalised
// destination. The work bitmap has the source's format, so the stretch copies
// pixel values; the call's translation is applied once, by the record.
BOOL StretchMirrored(PDEV *pPDev, SURFOBJ *psoSrc, XLATEOBJ *pxlo, COLORADJUSTMENT *pca,
                     POINTL *pptlHTOrg, RECTL *prclDst, RECTL *prclSrc, BRUSHOBJ *pbo, ROP4 rop4)
{
    LONG cx = Abs(prclDst->right - prclDst->left), cy = Abs(prclDst->bottom - prclDst->top);
    BOOL bFlipX = prclDst->right < prclDst->left, bFlipY = prclDst->bottom < prclDst->top;
    // The engine cannot draw into a run-length surface, so the work bitmap takes the uncompressed
    // format of the same depth, in which the pixel values keep their meaning.
    ULONG iFormat = psoSrc->iBitmapFormat;
    if (iFormat == BMF_4RLE)
        iFormat = BMF_4BPP;
    else if (iFormat == BMF_8RLE)
        iFormat = BMF_8BPP;
    HSURF hWork;
    SURFOBJ *psoWork;
    if (!CreateWork(cx, cy, iFormat, GetBppFromSURFOBJ(psoSrc), BMF_TOPDOWN, &hWork, &psoWork))
        return FALSE;
    // Swapped edges make the engine mirror. A destination running from left 200 to right 100 gives
    // cx 100, a work rectangle from 100 to 0, and a recorded destination from 100 to 200.
    RECTL rclInto = {bFlipX ? cx : 0, bFlipY ? cy : 0, bFlipX ? 0 : cx, bFlipY ? 0 : cy};
    // COLORONCOLOR drops or repeats pixels without mixing them. A mode that averages would compute
    // with palette indexes and produce unrelated colours.
    BOOL bOk = EngStretchBlt(psoWork, psoSrc, NULL, NULL, NULL, pca, pptlHTOrg, &rclInto, prclSrc,
                             NULL, COLORONCOLOR);
    if (bOk) {
        RECTL rclWork = {0, 0, cx, cy};
        RECTL rclDst = {
            bFlipX ? prclDst->right : prclDst->left, bFlipY ? prclDst->bottom : prclDst->top,
            bFlipX ? prclDst->left : prclDst->right, bFlipY ? prclDst->top : prclDst->bottom};
        // The work bitmap now has the destination's size, so SendBitBlt records it at a stretch
        // ratio of 10. It must stay locked until this call returns, because its pixels are read
        // there.
        bOk = SendBitBlt(pPDev, psoWork, NULL, pbo, pxlo, &rclWork, NULL, pptlHTOrg, &rclDst, rop4);
    }
    DeleteWork(hWork, psoWork);
    return bOk;
}

} // namespace

// Measures first and writes afterwards: image and mask sizes are settled before the record's first
// byte, so a source or mask that cannot be described leaves no half-written transfer. The source
// goes in only if the ROP uses it, the mask only if the two ROP bytes differ. The record's order
// is head, destination, source part, mask part, and the flags say which parts follow.
BOOL SendBitBlt(PDEV *pPDev, SURFOBJ *psoSrc, SURFOBJ *psoMask, BRUSHOBJ *pbo, XLATEOBJ *pxlo,
                RECTL *prclSrc, POINTL *pptlMask, POINTL *pptlBrush, RECTL *prclDst, ROP4 rop4)
{
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    BOOL bSource = psoSrc != NULL && prclSrc != NULL && RopUses(rop4, ROP3_SOURCE);
    BOOL bMask = psoMask != NULL && pptlMask != NULL && RopIsFourOperand(rop4);
    // A solid brush has no origin to give, so the brush goes out without one.
    (void)pptlBrush;
    if (pbo != NULL && RopUses(rop4, ROP3_PATTERN)) {
        // A brush that cannot be sent ends the call only when there is neither source nor mask;
        // otherwise the transfer is still recorded.
        if (!SendSetBrush(pPDev, pbo) && !bSource && !bMask)
            return FALSE;
    }

    RECTL rclRecorded = {0, 0, 0, 0};
    DWORD cbRow = 0, cbPart = 0, cbMaskPart = 0;
    JNLBITMAPHEAD head, headMask;
    if (bSource) {
        // Set before the bitmap part is measured and filled, so it describes this transfer and not
        // the last one during that work.
        pJnl->dwStretchRatio = StretchRatio(prclDst, prclSrc);
        cbPart = BitmapObj_GetFullSize(pPDev, psoSrc, pxlo, prclSrc, &rclRecorded, &cbRow);
        if (cbPart == 0 || !BitmapObj_FillFix(pPDev, psoSrc, pxlo, prclSrc, cbRow, &head))
            return FALSE;
    }
    if (bMask) {
        if (!MaskHead(psoMask, &headMask))
            return FALSE;
        cbMaskPart = (DWORD)sizeof(headMask) + headMask.cbData;
    }

    // The form follows the values the record carries: the destination, the
    // recorded source rectangle and the mask origin.
    BOOL bLong = JnlRectNeedsLong(prclDst) || (bSource && JnlRectNeedsLong(&rclRecorded)) ||
                 (bMask && (JnlNeedsLong(pptlMask->x) || JnlNeedsLong(pptlMask->y)));
    // One form serves the whole record: bLong picks the opcode here and the coordinate width in
    // every JnlWriteRect and JnlWritePoints call below, so a reader can tell the width from the
    // opcode alone.
    BYTE bFlags = (BYTE)((bSource ? JNL_BLT_SOURCE : 0) | (bMask ? JNL_BLT_MASK : 0));
    const JNLBITBLTHEAD blt = {(BYTE)(bLong ? JNL_BITBLT_L : JNL_BITBLT), bFlags,
                               (WORD)(RopForeground(rop4) | (RopBackground(rop4) << 8))};
    BOOL bOk = JnlWrite(pPDev, &blt, sizeof(blt)) && JnlWriteRect(pPDev, prclDst, bLong);
    if (bOk && bSource) {
        bOk = JnlWriteRect(pPDev, &rclRecorded, bLong) && JnlWrite(pPDev, &cbPart, 4) &&
              JnlWrite(pPDev, &head, sizeof(head));
        // The same sink takes the colour table and then the pixels, so its cbDone ends as the
        // count of both, which the padding below relies on.
        JNLSINK sink = {pPDev, NULL, 0, 0};
        if (bOk && head.cbTable != 0)
            bOk = (pPDev->dwDriverMode & DRVMODE_COLOR)
                      ? TransColorTable(&sink, psoSrc, pxlo, head.cbTable)
                      : TransGrayTable(&sink, psoSrc, pxlo, head.cbTable);
        if (bOk) {
            // An image already held in converted form is written as it is; otherwise TransBits
            // produces the rows now, limited to prclSrc only when the image is cut.
            if (pJnl->pbConverted != NULL)
                bOk = JnlSinkPut(&sink, pJnl->pbConverted, pJnl->cbConverted);
            else
                bOk = TransBits(&sink, psoSrc, pxlo,
                                BitmapObj_IsCut(pPDev, psoSrc, prclSrc) ? prclSrc : NULL, cbRow);
        }
        // cbPart has already been written, so a shorter image is filled up with zeros to keep the
        // next item where the reader expects it: a part of 1000 bytes with 990 written gets 10
        // more.
        DWORD cbWritten = (DWORD)sizeof(head) + sink.cbDone;
        if (bOk && cbWritten < cbPart)
            bOk = JnlWriteZeros(pPDev, cbPart - cbWritten);
    }
    if (bOk && bMask) {
        // The mask goes out untranslated and whole; pptlMask in front of it tells where in it the
        // transfer begins.
        JNLSINK sink = {pPDev, NULL, 0, 0};
        bOk = JnlWritePoints(pPDev, pptlMask, 1, bLong) && JnlWrite(pPDev, &cbMaskPart, 4) &&
              JnlWrite(pPDev, &headMask, sizeof(headMask)) &&
              TransBits(&sink, psoMask, NULL, NULL, (DWORD)headMask.lRowBytes);
    }
    return bOk;
}

BOOL JnlBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
               RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo, POINTL *pptlBrush,
               ROP4 rop4)
{
    PDEV *pPDev = JnlSurfacePDev(psoTrg);
    if (pPDev == NULL || prclTrg == NULL)
        return FALSE;
    // Past this test a mask can only come with equal ROP bytes, and SendBitBlt then leaves it out.
    if (psoMask != NULL && RopIsFourOperand(rop4))
        return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo,
                         pptlBrush, rop4);
    // Each piece comes back through this function with a clip of its own. The recursion ends
    // because a piece is expected not to need splitting again, a condition that NeedsSplit and
    // SplitClip must keep between them.
    if (NeedsSplit(pPDev, pco))
        return SplitClip(pco, [&](CLIPOBJ *prc) {
            return JnlBitBlt(psoTrg, psoSrc, psoMask, prc, pxlo, prclTrg, pptlSrc, pptlMask, pbo,
                             pptlBrush, rop4);
        });
    SendClip(pPDev, pco);

    RECTL rclSrc;
    // Stays NULL for a call without a source, such as a pattern fill, and SendBitBlt then records
    // no image.
    RECTL *prclSrc = NULL;
    if (psoSrc != NULL && pptlSrc != NULL) {
        rclSrc = MovedTo(prclTrg, pptlSrc);
        prclSrc = &rclSrc;
    }

    // Monochrome source AND brush: painted into a 24-bit work bitmap first;
    // when that cannot be done the call is recorded as it came.
    if (!(pPDev->dwDriverMode & DRVMODE_COLOR) && rop4 == 0xEAEA && prclSrc != NULL) {
        HSURF hWork;
        SURFOBJ *psoWork;
        // The work bitmap keeps the row direction of the source.
        FLONG fl = psoSrc->lDelta > 0 ? BMF_TOPDOWN : 0;
        if (CreateWork(psoSrc->sizlBitmap.cx, psoSrc->sizlBitmap.cy, BMF_24BPP, 24, fl, &hWork,
                       &psoWork)) {
            LONG cx = prclTrg->right - prclTrg->left, cy = prclTrg->bottom - prclTrg->top;
            RECTL rclWork = {0, 0, cx, cy};
            BOOL bOk = FALSE;
            // 0xEA is D | (P & S), done here in two steps: 0xC0 puts P & S into the work bitmap,
            // then 0xEE ORs that onto the destination. Brush and translation are used up in the
            // first step, so the second is given neither.
            if (EngBitBlt(psoWork, psoSrc, NULL, NULL, pxlo, &rclWork, pptlSrc, NULL, pbo,
                          pptlBrush, 0xC0C0))
                bOk = SendBitBlt(pPDev, psoWork, NULL, NULL, NULL, &rclWork, NULL, NULL, prclTrg,
                                 0xEEEE);
            DeleteWork(hWork, psoWork);
            if (bOk)
                return TRUE;
        }
    }
    return SendBitBlt(pPDev, psoSrc, psoMask, pbo, pxlo, prclSrc, pptlMask, pptlBrush, prclTrg,
                      rop4);
}

// A copy from the device answers with white; a copy to the device during a
// pattern capture is the halftoned pattern being realised.
BOOL JnlCopyBits(SURFOBJ *psoDst, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclDst,
                 POINTL *pptlSrc)
{
    if (psoDst == NULL || psoSrc == NULL)
        return FALSE;
    // Reading back happens when the engine draws for the driver and first fetches the target area;
    // it then works on blank paper.
    if (psoSrc->iType == STYPE_DEVICE) {
        PDEV *pPDev = JnlSurfacePDev(psoSrc);
        return pPDev != NULL && prclDst != NULL && EngEraseSurface(psoDst, prclDst, 0xFFFFFF);
    }
    PDEV *pPDev = JnlSurfacePDev(psoDst);
    if (pPDev == NULL)
        return FALSE;
    // Tested ahead of the rectangles and the clip: a captured pattern belongs in the brush's
    // memory, and no clip or transfer may reach the journal for it.
    if (ZVJnlPDev(pPDev)->dwFlags & JNLF_PATCAPTURE)
        return JnlCapturePattern(pPDev, psoSrc, pxlo);
    if (prclDst == NULL || pptlSrc == NULL)
        return FALSE;
    if (NeedsSplit(pPDev, pco))
        return SplitClip(pco, [&](CLIPOBJ *prc) {
            return JnlCopyBits(psoDst, psoSrc, prc, pxlo, prclDst, pptlSrc);
        });
    SendClip(pPDev, pco);
    RECTL rclSrc = MovedTo(prclDst, pptlSrc);
    return SendBitBlt(pPDev, psoSrc, NULL, NULL, pxlo, &rclSrc, NULL, NULL, prclDst, 0xCCCC);
}

BOOL JnlStretchBlt(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                   COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDst, RECTL *prclSrc,
                   POINTL *pptlMask, ULONG iMode)
{
    PDEV *pPDev = JnlSurfacePDev(psoDst);
    if (pPDev == NULL || psoSrc == NULL || prclDst == NULL || prclSrc == NULL)
        return FALSE;
    // Unlike the other handlers, this one has no ROP to test, so every masked call goes to the
    // engine.
    if (psoMask != NULL)
        return EngStretchBlt(psoDst, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDst, prclSrc,
                             pptlMask, iMode);
    if (NeedsSplit(pPDev, pco))
        return SplitClip(pco, [&](CLIPOBJ *prc) {
            return JnlStretchBlt(psoDst, psoSrc, psoMask, prc, pxlo, pca, pptlHTOrg, prclDst,
                                 prclSrc, pptlMask, iMode);
        });
    SendClip(pPDev, pco);
    // The scaling is not done here: the record carries source and destination rectangles of
    // different sizes. Equal edges count as upright, so only a truly reversed axis pays for a work
    // bitmap.
    if (prclDst->right >= prclDst->left && prclDst->bottom >= prclDst->top)
        return SendBitBlt(pPDev, psoSrc, NULL, NULL, pxlo, prclSrc, NULL, NULL, prclDst, 0xCCCC);
    return StretchMirrored(pPDev, psoSrc, pxlo, pca, pptlHTOrg, prclDst, prclSrc, NULL, 0xCCCC);
}

// The user-mode build's stretch with a brush and a ROP; a masked four-operand
// call goes to the engine's stretch with the ROP.
BOOL JnlStretchBltROP(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                      XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDst,
                      RECTL *prclSrc, POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, ROP4 rop4)
{
    PDEV *pPDev = JnlSurfacePDev(psoDst);
    if (pPDev == NULL || psoSrc == NULL || prclDst == NULL || prclSrc == NULL)
        return FALSE;
    if (psoMask != NULL && RopIsFourOperand(rop4))
        return EngStretchBltROP(psoDst, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDst,
                                prclSrc, pptlMask, iMode, pbo, rop4);
    if (NeedsSplit(pPDev, pco))
        return SplitClip(pco, [&](CLIPOBJ *prc) {
            return JnlStretchBltROP(psoDst, psoSrc, psoMask, prc, pxlo, pca, pptlHTOrg, prclDst,
                                    prclSrc, pptlMask, iMode, pbo, rop4);
        });
    SendClip(pPDev, pco);
    if (prclDst->right >= prclDst->left && prclDst->bottom >= prclDst->top)
        return SendBitBlt(pPDev, psoSrc, psoMask, pbo, pxlo, prclSrc, pptlMask, pptlHTOrg, prclDst,
                          rop4);
    // The mask is not passed on, which changes nothing: a mask that gets this far comes with equal
    // ROP bytes.
    return StretchMirrored(pPDev, psoSrc, pxlo, pca, pptlHTOrg, prclDst, prclSrc, pbo, rop4);
}
