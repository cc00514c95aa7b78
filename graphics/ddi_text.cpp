// Text output and the glyph mode.
#include "ddi.h"
#include "device_fonts.h"
#include "graphics.h"

#define MIX_NOP 0x0B0B

// Device fonts are numbered from 1; a device font needs device-font mode.
ZVEXPORT BOOL APIENTRY DrvTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco,
                                  RECTL *prclExtra, RECTL *prclOpaque, BRUSHOBJ *pboFore,
                                  BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix)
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
        if (!(pPDev->dwDriverMode & DRVMODE_DEVICEFONTS) || pfo->iFace < 1 ||
            pfo->iFace > pPDev->cDevFonts) {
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

// Advance widths of device fonts in 28.4; faces are numbered 1..count. A
// failure answers 0 for widths and -1 for easy widths, with last error 87.
ZVEXPORT BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH *phg,
                                             PVOID pvWidths, ULONG cGlyphs)
{
    if (iMode != QAW_GETWIDTHS && iMode != QAW_GETEASYWIDTHS) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL bFailed = iMode == QAW_GETEASYWIDTHS ? (BOOL)-1 : FALSE;
    PDEV *pPDev = ZVCheckPDev(dhpdev);
    if (pPDev == NULL)
        return bFailed;
    if (cGlyphs == 0)
        return TRUE;
    if (!ZVDevFontWidths(pPDev, pfo, phg, (USHORT *)pvWidths, cGlyphs))
        return bFailed;
    return TRUE;
}
