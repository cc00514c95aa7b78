// Text output and the glyph mode.
#include "graphics/ddi.h"
#include "graphics/graphics.h"

#define MIX_NOP 0x0B0B

// Device fonts are numbered from 1; a device font needs device-font mode.
ZVEXPORT BOOL APIENTRY DrvTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                                  RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg,
                                  MIX mix)
{
    if (mix == MIX_NOP)
        return TRUE;
    if (pstro == NULL || pfo == NULL || pco == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PDEV *pPDev = ZVSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    if (pfo->flFontType & FO_TYPE_DEVICE) {
        if (!(pPDev->dwDriverMode & DRVMODE_DEVICEFONTS) || pfo->iFace < 1 || pfo->iFace > pPDev->cDevFonts) {
            ZVSetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    PFN_DrvTextOut pfn = (PFN_DrvTextOut)ZVPageEntry(pPDev, IDX_TEXTOUT);
    if (pfn == NULL)
        return FALSE;
    return pfn(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

// Glyphs always come as bitmaps.
ZVEXPORT ULONG APIENTRY DrvGetGlyphMode(DHPDEV /*dhpdev*/, FONTOBJ * /*pfo*/)
{
    return FM_GLYPHBITS;
}

// Advance widths of device fonts; faces are numbered 1..count.
ZVEXPORT BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH *phg,
                                             PVOID pvWidths, ULONG cGlyphs)
{
    PDEV *pPDev = ZVCheckPDev(dhpdev);
    if (pPDev == NULL)
        return FALSE;
    if (pfo == NULL || phg == NULL || pvWidths == NULL || pfo->iFace < 1 || pfo->iFace > pPDev->cDevFonts) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The device-font table is empty until device fonts are loaded.
    ZVSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
