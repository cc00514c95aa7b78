// Bit-block transfers: a transfer without a source image is recorded as its
// destination rectangle and ROP, with the brush first when the ROP uses it.
#include <cstring>

#include "journal/journal.h"

BOOL JnlCapturePattern(PDEV *pPDev, SURFOBJ *psoSrc, XLATEOBJ *pxlo);

namespace {

// ROP3 (low byte) uses the pattern when the pattern bit changes the result.
BOOL RopUsesPattern(ROP4 rop4)
{
    BYTE rop3 = (BYTE)rop4;
    return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F);
}

BOOL RopUsesSource(ROP4 rop4)
{
    BYTE rop3 = (BYTE)rop4;
    return ((rop3 >> 2) & 0x33) != (rop3 & 0x33);
}

} // namespace

BOOL JnlBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ * /*psoMask*/, CLIPOBJ *pco, XLATEOBJ * /*pxlo*/,
               RECTL *prclTrg, POINTL * /*pptlSrc*/, POINTL * /*pptlMask*/, BRUSHOBJ *pbo, POINTL * /*pptlBrush*/,
               ROP4 rop4)
{
    PDEV *pPDev = JnlSurfacePDev(psoTrg);
    if (pPDev == NULL || prclTrg == NULL)
        return FALSE;
    // Source images and masks are recorded with the image records.
    if (RopUsesSource(rop4) || psoSrc != NULL || (rop4 >> 8) != (rop4 & 0xFF))
        return FALSE;
    SendClip(pPDev, pco);
    if (RopUsesPattern(rop4) && pbo != NULL)
        SendSetBrush(pPDev, pbo);
    BOOL bLong = JnlRectNeedsLong(prclTrg);
    const BYTE ab[4] = {(BYTE)(bLong ? JNL_BITBLT_L : JNL_BITBLT), 0, (BYTE)rop4, (BYTE)(rop4 >> 8)};
    return JnlWrite(pPDev, ab, sizeof(ab)) && JnlWriteRect(pPDev, prclTrg, bLong);
}

BOOL JnlStretchBlt(SURFOBJ * /*psoDst*/, SURFOBJ * /*psoSrc*/, SURFOBJ * /*psoMask*/, CLIPOBJ * /*pco*/,
                   XLATEOBJ * /*pxlo*/, COLORADJUSTMENT * /*pca*/, POINTL * /*pptlHTOrg*/, RECTL * /*prclDst*/,
                   RECTL * /*prclSrc*/, POINTL * /*pptlMask*/, ULONG /*iMode*/)
{
    return FALSE;
}

BOOL JnlStretchBltROP(SURFOBJ * /*psoDst*/, SURFOBJ * /*psoSrc*/, SURFOBJ * /*psoMask*/, CLIPOBJ * /*pco*/,
                      XLATEOBJ * /*pxlo*/, COLORADJUSTMENT * /*pca*/, POINTL * /*pptlHTOrg*/, RECTL * /*prclDst*/,
                      RECTL * /*prclSrc*/, POINTL * /*pptlMask*/, ULONG /*iMode*/, BRUSHOBJ * /*pbo*/,
                      ROP4 /*rop4*/)
{
    return FALSE;
}

// A copy from the device answers with white; a copy to the device during a
// pattern capture is the halftoned pattern being realised.
BOOL JnlCopyBits(SURFOBJ *psoDst, SURFOBJ *psoSrc, CLIPOBJ * /*pco*/, XLATEOBJ *pxlo, RECTL *prclDst,
                 POINTL * /*pptlSrc*/)
{
    if (psoDst == NULL || psoSrc == NULL)
        return FALSE;
    if (psoSrc->iType == STYPE_DEVICE) {
        PDEV *pPDev = JnlSurfacePDev(psoSrc);
        return pPDev != NULL && prclDst != NULL && EngEraseSurface(psoDst, prclDst, 0xFFFFFF);
    }
    PDEV *pPDev = JnlSurfacePDev(psoDst);
    if (pPDev == NULL)
        return FALSE;
    if (ZVJnlPDev(pPDev)->dwFlags & JNLF_PATCAPTURE)
        return JnlCapturePattern(pPDev, psoSrc, pxlo);
    return FALSE;
}
