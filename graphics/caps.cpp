// The device's capabilities for the graphics engine: GDIINFO and DEVINFO.
#include <cstring>

#include "geometry.h"

// Turns the page geometry, zoom and scale held in the PDEV into the two records the engine plans
// its drawing by. Both functions fill a zeroed local record and copy out no more than the caller's
// size, so a shorter caller gets the leading members. Building GDIINFO also updates the PDEV's
// printable size.
#define GCAPS_PRINTER                                                                              \
    0x053F // Béziers, wide lines, both fill modes, halftone, dithers, opaque rectangles

// Fills the record and copies it up to the caller's size; the page module
// completes the colour members.
void ZVSetGDIINFO(PDEV *pPDev, ULONG cjCaps, ULONG *pdevcaps)
{
    GDIINFO gi;
    memset(&gi, 0, sizeof(gi));
    LONG lDpiX = (LONG)pPDev->dwDeviceResX, lDpiY = (LONG)pPDev->dwDeviceResY;
    LONG zX = pPDev->lZoomX, zY = pPDev->lZoomY;
    LONG lScale = pPDev->lScale > 0 ? pPDev->lScale : 100;

    gi.ulVersion = GDI_DRIVER_VERSION;
    gi.ulTechnology = DT_RASPRINTER;
    // Whole millimetres, enlarged by the inverse of the scale: 4800 pixels at 600 dpi give 203,
    // and a scale of 50 makes that 406.
    if (lDpiX > 0)
        gi.ulHorzSize =
            (ULONG)(((LONGLONG)pPDev->lPrintableWidth * 254 / (lDpiX * 10)) * 100 + lScale / 2) /
            lScale;
    if (lDpiY > 0)
        gi.ulVertSize =
            (ULONG)(((LONGLONG)pPDev->lPrintableLength * 254 / (lDpiY * 10)) * 100 + lScale / 2) /
            lScale;
    gi.ulHorzRes = (ULONG)((pPDev->lPageWidth - 2 * pPDev->lMarginX) * zX / 1000);
    gi.ulVertRes = (ULONG)((pPDev->lPageLength - 2 * pPDev->lMarginY) * zY / 1000);
    // Stored only after the millimetre sizes above have used the earlier values; moving this up
    // would change them.
    pPDev->lPrintableWidth = (LONG)gi.ulHorzRes;
    pPDev->lPrintableLength = (LONG)gi.ulVertRes;
    gi.flRaster = 0;
    // Zoom is in thousandths and scale in percent: 600 dpi at zoom 1000 and scale 50 reports 300.
    gi.ulLogPixelsX = (ULONG)((lDpiX * zX / 1000) * lScale + 50) / 100;
    gi.ulLogPixelsY = (ULONG)((lDpiY * zY / 1000) * lScale + 50) / 100;
    gi.flTextCaps = 0x1BD5;
    gi.ulAspectX = (ULONG)(lDpiX * zX / 10000);
    gi.ulAspectY = (ULONG)(lDpiY * zY / 10000);
    gi.ulAspectXY = (ULONG)((LONGLONG)(lDpiX * zX / 100) * 1414 / 100000);
    gi.xStyleStep = 1;
    gi.yStyleStep = 1;
    // 600 dpi at zoom 1000 gives 12; below 50 dpi the division gives 0, hence the floor of 1.
    gi.denStyleStep = lDpiX * zX / 50000;
    if (gi.denStyleStep < 1)
        gi.denStyleStep = 1;
    gi.ptlPhysOffset.x = pPDev->lMarginX * zX / 1000;
    gi.ptlPhysOffset.y = pPDev->lMarginY * zY / 1000;
    gi.szlPhysSize.cx = pPDev->lPageWidth * zX / 1000;
    gi.szlPhysSize.cy = pPDev->lPageLength * zY / 1000;
    gi.ulNumPalReg = 0;
    if (pdevcaps != NULL)
        memcpy(pdevcaps, &gi, cjCaps < sizeof(gi) ? cjCaps : sizeof(gi));
}

void ZVSetDevInfo(PDEV *pPDev, ULONG cjDevInfo, DEVINFO *pdi)
{
    DEVINFO di;
    memset(&di, 0, sizeof(di));
    di.flGraphicsCaps = GCAPS_PRINTER;
    if (pPDev->dm.ex.dwJobFlags & JOB_NOJOURNAL)
        di.flGraphicsCaps |= GCAPS_DONTJOURNAL;
    di.cFonts = 0;
    // At 600 dpi this is 80 pixels, or 9.6 points.
    LONG lHeight = (LONG)pPDev->dwDeviceResX * 96 / 720;
    di.lfDefaultFont.lfHeight = lHeight;
    di.lfAnsiVarFont.lfHeight = lHeight;
    di.lfAnsiFixFont.lfHeight = lHeight;
    USHORT usOem = 0, usAnsi = 0;
    EngGetCurrentCodePage(&usOem, &usAnsi);
    di.lfDefaultFont.lfCharSet = usAnsi == pPDev->dwPrinterCodePage ? pPDev->bPrinterCharSet : 0;
    di.lfDefaultFont.lfPitchAndFamily = 0x12;
    di.lfAnsiVarFont.lfPitchAndFamily = 0x12;
    di.lfAnsiFixFont.lfPitchAndFamily = 0x31;
    if (pdi != NULL)
        memcpy(pdi, &di, cjDevInfo < sizeof(di) ? cjDevInfo : sizeof(di));
}
