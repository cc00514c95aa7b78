// The graphics engine's way in: DrvEnableDriver and the table of entries.
#include "ddi.h"
#include "graphics.h"

static DRVFN gadrvfn[] = {
    {INDEX_DrvEnablePDEV, (PFN)DrvEnablePDEV},
    {INDEX_DrvCompletePDEV, (PFN)DrvCompletePDEV},
    {INDEX_DrvDisablePDEV, (PFN)DrvDisablePDEV},
    {INDEX_DrvEnableSurface, (PFN)DrvEnableSurface},
    {INDEX_DrvDisableSurface, (PFN)DrvDisableSurface},
    {INDEX_DrvResetPDEV, (PFN)DrvResetPDEV},
    {INDEX_DrvRealizeBrush, (PFN)DrvRealizeBrush},
    {INDEX_DrvDitherColor, (PFN)DrvDitherColor},
    {INDEX_DrvLineTo, (PFN)DrvLineTo},
    {INDEX_DrvStrokePath, (PFN)DrvStrokePath},
    {INDEX_DrvFillPath, (PFN)DrvFillPath},
    {INDEX_DrvStrokeAndFillPath, (PFN)DrvStrokeAndFillPath},
    {INDEX_DrvBitBlt, (PFN)DrvBitBlt},
    {INDEX_DrvCopyBits, (PFN)DrvCopyBits},
    {INDEX_DrvStretchBlt, (PFN)DrvStretchBlt},
    {INDEX_DrvTextOut, (PFN)DrvTextOut},
    {INDEX_DrvEscape, (PFN)DrvEscape},
    {INDEX_DrvSendPage, (PFN)DrvSendPage},
    {INDEX_DrvStartPage, (PFN)DrvStartPage},
    {INDEX_DrvEndDoc, (PFN)DrvEndDoc},
    {INDEX_DrvStartDoc, (PFN)DrvStartDoc},
    {INDEX_DrvGetGlyphMode, (PFN)DrvGetGlyphMode},
    {INDEX_DrvStartBanding, (PFN)DrvStartBanding},
    {INDEX_DrvNextBand, (PFN)DrvNextBand},
    {INDEX_DrvQueryAdvanceWidths, (PFN)DrvQueryAdvanceWidths},
#ifndef ZV_KERNEL_MODE
    {INDEX_DrvStretchBltROP, (PFN)DrvStretchBltROP},
#endif
};

// Accepts engine version 0x20000 or later and an answer record at least as
// large as DRVENABLEDATA; fills it with the driver version and the table.
ZVEXPORT BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA *pded)
{
    if (iEngineVersion < DDI_DRIVER_VERSION_NT4 || pded == NULL || cj < 12 ||
        cj < sizeof(DRVENABLEDATA)) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
    pded->c = sizeof(gadrvfn) / sizeof(gadrvfn[0]);
    pded->pdrvfn = gadrvfn;
    return TRUE;
}

#ifndef ZV_KERNEL_MODE
// The module handle of this DLL, kept at process attach.
static HINSTANCE s_hModule;

ZVEXPORT BOOL APIENTRY DllEntryPoint(HINSTANCE hInstance, DWORD dwReason, PVOID /*pvReserved*/)
{
    if (dwReason == DLL_PROCESS_ATTACH)
        s_hModule = hInstance;
    return TRUE;
}

// The spooler asks whether this is a user-mode driver: it is, in a DWORD TRUE.
ZVEXPORT BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf,
                                          PDWORD pcbNeeded)
{
    if (dwMode != DRVQUERY_USERMODE)
        return FALSE;
    if (pcbNeeded != NULL)
        *pcbNeeded = sizeof(DWORD);
    if (pBuffer == NULL || cbBuf < sizeof(DWORD))
        return FALSE;
    *(DWORD *)pBuffer = TRUE;
    return TRUE;
}

ZVEXPORT void APIENTRY DrvDisableDriver(void) {}
#endif
