// Bit-block transfers, brushes and dithering, forwarded to the page module.
#include "ddi.h"
#include "graphics.h"

// Passes the engine's transfer, brush and dither calls to whichever page module serves the
// surface, with their arguments unchanged. The surface entries look up a function by index and
// return FALSE when there is none. Dithering has no surface to start from, so it checks the PDEV
// and reads the module table itself. Raster operations that leave the destination alone are
// answered before any lookup.
#define ROP4_NOP 0xAAAA // destination kept as it is

ZVEXPORT BOOL APIENTRY DrvBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                 XLATEOBJ *pxlo, RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask,
                                 BRUSHOBJ *pbo, POINTL *pptlBrush, ROP4 rop4)
{
    // The low byte applies where the mask is set and the high byte where it is clear, so both must
    // be AA. 0xAACC still copies the source under the mask and has to be forwarded.
    if (rop4 == ROP4_NOP)
        return TRUE;
    PFN_DrvBitBlt pfn = ZVSurfaceEntry<PFN_DrvBitBlt>(psoTrg, IDX_BITBLT);
    if (pfn == NULL)
        return FALSE;
    return pfn(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush,
               rop4);
}

// Exactly one side is the device surface and the other a bitmap; the PDEV
// is the device surface's.
ZVEXPORT BOOL APIENTRY DrvCopyBits(SURFOBJ *psoDst, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                   RECTL *prclDst, POINTL *pptlSrc)
{
    if (psoDst == NULL || psoSrc == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SURFOBJ *psoDevice = NULL;
    // Two bitmaps, or two device surfaces, match neither branch and leave psoDevice NULL, which
    // ends in the invalid parameter error below.
    if (psoDst->iType == STYPE_DEVICE && psoSrc->iType == STYPE_BITMAP)
        psoDevice = psoDst;
    else if (psoSrc->iType == STYPE_DEVICE && psoDst->iType == STYPE_BITMAP)
        psoDevice = psoSrc;
    if (psoDevice == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PFN_DrvCopyBits pfn = ZVSurfaceEntry<PFN_DrvCopyBits>(psoDevice, IDX_COPYBITS);
    if (pfn == NULL)
        return FALSE;
    // The module receives both surfaces in their original order, so it must work out the direction
    // of the copy for itself.
    return pfn(psoDst, psoSrc, pco, pxlo, prclDst, pptlSrc);
}

ZVEXPORT BOOL APIENTRY DrvStretchBlt(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask,
                                     CLIPOBJ *pco, XLATEOBJ *pxlo, COLORADJUSTMENT *pca,
                                     POINTL *pptlHTOrg, RECTL *prclDst, RECTL *prclSrc,
                                     POINTL *pptlMask, ULONG iMode)
{
    // The destination alone selects the module; the source and mask are passed on without being
    // looked at here.
    PFN_DrvStretchBlt pfn = ZVSurfaceEntry<PFN_DrvStretchBlt>(psoDst, IDX_STRETCHBLT);
    if (pfn == NULL)
        return FALSE;
    return pfn(psoDst, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDst, prclSrc, pptlMask,
               iMode);
}

#ifndef ZV_KERNEL_MODE
// A destination-only no-op answers at once; everything else is the page module's.
ZVEXPORT BOOL APIENTRY DrvStretchBltROP(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask,
                                        CLIPOBJ *pco, XLATEOBJ *pxlo, COLORADJUSTMENT *pca,
                                        POINTL *pptlHTOrg, RECTL *prclDst, RECTL *prclSrc,
                                        POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, ROP4 rop4)
{
    // Tested before the lookup, so the call succeeds even when the destination has no page module
    // to serve it.
    if (rop4 == 0xAAAA)
        return TRUE;
    PFN_DrvStretchBltROP pfn = ZVSurfaceEntry<PFN_DrvStretchBltROP>(psoDst, IDX_STRETCHBLTROP);
    if (pfn == NULL)
        return FALSE;
    return pfn(psoDst, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDst, prclSrc, pptlMask,
               iMode, pbo, rop4);
}
#endif

ZVEXPORT BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern,
                                       SURFOBJ *psoMask, XLATEOBJ *pxlo, ULONG iHatch)
{
    // The target surface picks the module, because the brush is realized for that device; the
    // pattern and mask are only its input.
    PFN_DrvRealizeBrush pfn = ZVSurfaceEntry<PFN_DrvRealizeBrush>(psoTarget, IDX_REALIZEBRUSH);
    if (pfn == NULL)
        return FALSE;
    return pfn(pbo, psoTarget, psoPattern, psoMask, pxlo, iHatch);
}

// Only the image page module dithers; everywhere else the answer is 0
// (use the solid colour), without a last error.
ZVEXPORT ULONG APIENTRY DrvDitherColor(DHPDEV dhpdev, ULONG iMode, ULONG rgb, ULONG *pul)
{
    PDEV *pPDev = (PDEV *)dhpdev;
    // The order matters: NULL is ruled out before the signature is read, and the signature is
    // checked before the mode is relied on. The mask drops the mode bits that do not select a page
    // module.
    if (pPDev == NULL || pPDev->dwSignature != PDEV_SIGNATURE ||
        (pPDev->dwDriverMode & DRVMODE_PAGEMASK) != DRVMODE_IMAGEPAGE)
        return 0;
    PFN_DrvDitherColor pfn =
        (PFN_DrvDitherColor)pPDev->aModules[KMSLOT_IMAGEPAGE].apfn[IDX_DITHERCOLOR];
    if (pfn == NULL)
        return 0;
    return pfn(dhpdev, iMode, rgb, pul);
}
