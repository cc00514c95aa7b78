// Device and surface handlers: the colour capabilities the journal module
// adds to GDIINFO and DEVINFO, its flags, and the device surface it hooks.
#include <cstring>

#include "jnl_module.h"

// Sets up and takes down what the drawing handlers depend on. Enabling the device fills in the
// capabilities the engine plans with and turns the print settings into flags that the brush and
// transfer code read later. Enabling the surface then creates the device surface and names the
// calls the driver takes over. Teardown clears what it frees, so it can follow a partial setup.
#define JNL_HOOKS                                                                                  \
    (HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |              \
     HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS)
#ifdef ZV_KERNEL_MODE
#define JNL_HOOKMASK JNL_HOOKS // 1515
#else
// The extra hook is 8192, which brings 1515 to 9707.
#define JNL_HOOKMASK (JNL_HOOKS | HOOK_STRETCHBLTROP) // 9707
#endif

#define PRINTFLAG_SPLITNOT  0x02 // complex clips reach the device whole
#define PRINTFLAG_BLACKTEXT 0x40

// Either output structure may be NULL and is then skipped. The flags decided here are both set and
// cleared, so an old value does not survive a second call with other settings.
BOOL JnlEnablePDEV(PDEV *pPDev, DRIVERDEVMODE *pdm, ULONG *pGdiInfo, DEVINFO *pDevInfo)
{
    if (pPDev == NULL)
        return FALSE;
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    // Without a device mode from the caller, the one stored in the PDEV decides.
    const DRIVERDEVMODE *pdmUse = pdm ? pdm : &pPDev->dm;
    WORD wPrintFlags = pdmUse->ex.wGraphicsFlags;
    BOOL bPrintModeZero = pdmUse->ex.sPrintMode == 0;
    BOOL bColor = (pPDev->dwDriverMode & DRVMODE_COLOR) != 0;
    GDIINFO *pgi = (GDIINFO *)pGdiInfo;

    if (bColor) {
        if (pgi) {
            pgi->cBitsPixel = 24;
            pgi->ulNumColors = 0xFFFFFF;
        }
    } else {
        if (wPrintFlags & PRINTFLAG_BLACKTEXT)
            pJnl->dwFlags |= JNLF_BLACKTEXT;
        else
            pJnl->dwFlags &= ~JNLF_BLACKTEXT;
        if (pgi) {
            pgi->cBitsPixel = 1;
            pgi->ulNumColors = 2;
        }
    }
    if (pgi)
        pgi->cPlanes = 1;

    // No entries are needed, since the palette describes direct colours by byte order. The handle
    // is kept in the PDEV until JnlDisablePDEV deletes it.
    HPALETTE hpal = EngCreatePalette(PAL_BGR, 0, NULL, 0, 0, 0);
    if (hpal == NULL)
        return FALSE;
    pPDev->hpal = hpal;
    if (pDevInfo) {
        pDevInfo->hpalDefault = (HPALETTE__ *)hpal;
        // Makes the engine pass dithered colours to JnlRealizeBrush with RB_DITHERCOLOR, where
        // they become solid brushes.
        pDevInfo->flGraphicsCaps |= GCAPS_DITHERONREALIZE;
        pDevInfo->iDitherFormat = BMF_24BPP;
    }

    if (!bColor) {
        if (pgi) {
            pgi->ulDevicePelsDPI = 300;
            pgi->ulPrimaryOrder = PRIMARY_ORDER_ABC;
            // The 8 x 8 halftone cell repeats evenly in the sides of 8 and 16 that JnlRealizeBrush
            // uses for square patterns.
            pgi->ulHTPatternSize = HT_PATSIZE_8x8_M;
            pgi->ulHTOutputFormat = HT_FORMAT_1BPP;
            pgi->flHTFlags = HT_FLAG_HAS_BLACK_DYE;
        }
        // Left alone on colour devices, where JnlRealizeBrush returns before reading it.
        if (bPrintModeZero)
            pJnl->dwFlags |= JNLF_SQUAREPATTERN;
        else
            pJnl->dwFlags &= ~JNLF_SQUAREPATTERN;
    }
    if (!bColor && bPrintModeZero)
        pJnl->dwFlags |= JNLF_COMPRESS;
    else
        pJnl->dwFlags &= ~JNLF_COMPRESS;
    // The setting is a negative: when present it turns splitting off, so splitting is the default.
    if (wPrintFlags & PRINTFLAG_SPLITNOT)
        pJnl->dwFlags &= ~JNLF_SPLITCLIP;
    else
        pJnl->dwFlags |= JNLF_SPLITCLIP;
    pJnl->dwFlags |= JNLF_CUTSOURCE;
    return TRUE;
}

// Frees what a document may have left behind; each pointer is cleared as it
// goes, so a document that ended normally frees nothing twice.
void JnlDisablePDEV(PDEV *pPDev)
{
    if (pPDev == NULL)
        return;
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    JnlFreeGlyphBank(pJnl);
    ZVMemFree(pJnl->pBarcode);
    pJnl->pBarcode = NULL;
    ZVMemFree(pJnl->pbConverted);
    pJnl->pbConverted = NULL;
    pJnl->cbConverted = 0;
    if (pPDev->hpal != NULL) {
        EngDeletePalette(pPDev->hpal);
        pPDev->hpal = NULL;
    }
}

HSURF JnlEnableSurface(PDEV *pPDev)
{
    if (pPDev == NULL)
        return NULL;
    JNLPDEV *pJnl = ZVJnlPDev(pPDev);
    SIZEL sizl = {pPDev->lPrintableWidth, pPDev->lPrintableLength};
    // The surface carries the PDEV as its handle and is 24 bits deep even when GDIINFO reports a
    // one-bit device.
    HSURF hsurf = EngCreateDeviceSurface((DHSURF)pPDev, sizl, BMF_24BPP);
    if (hsurf == NULL)
        return NULL;
    pPDev->hsurf = hsurf;
    if (pPDev->dwDriverMode & DRVMODE_COLOR)
        pJnl->dwFlags |= JNLF_COLOR;
    else
        pJnl->dwFlags &= ~JNLF_COLOR;
    pJnl->dwReserved0 = 0;
    // Without this call the engine would not send the hooked drawing here. On failure the stored
    // handle is cleared as well, so JnlDisableSurface does not delete it again.
    if (!EngAssociateSurface(hsurf, pPDev->hdev, JNL_HOOKMASK)) {
        EngDeleteSurface(hsurf);
        pPDev->hsurf = NULL;
        return NULL;
    }
    return hsurf;
}

void JnlDisableSurface(PDEV *pPDev)
{
    if (pPDev == NULL || pPDev->hsurf == NULL)
        return;
    EngDeleteSurface(pPDev->hsurf);
    pPDev->hsurf = NULL;
}

// Nothing is carried over from the old PDEV; JnlStartDoc builds a new glyph bank for the document
// that follows.
BOOL JnlResetPDEV(PDEV * /*pOld*/, PDEV * /*pNew*/)
{
    return TRUE;
}
