// Image page module stand-in (driver mode 1): enough for a device in image
// mode to be enabled, given a surface and disabled. It draws nothing itself;
// the surface it makes hooks nothing, so the engine draws on its own.
#include "kernelmodule.h"
#include "pdev.h"
#include "win/engine.h"

#define IMAGEPAGE_TAIL 16

namespace {

BOOL EnablePDEV(PDEV *pPDev, DRIVERDEVMODE *, ULONG *, DEVINFO *pdi)
{
    HPALETTE hpal = EngCreatePalette(PAL_BGR, 0, NULL, 0, 0, 0);
    if (hpal == NULL)
        return FALSE;
    pPDev->hpal = hpal;
    if (pdi != NULL)
        pdi->hpalDefault = (HPALETTE__ *)hpal;
    return TRUE;
}

void DisablePDEV(PDEV *pPDev)
{
    if (pPDev->hpal != NULL) {
        EngDeletePalette(pPDev->hpal);
        pPDev->hpal = NULL;
    }
}

HSURF EnableSurface(PDEV *pPDev)
{
    SIZEL sizl = {pPDev->lPrintableWidth > 0 ? pPDev->lPrintableWidth : 1,
                  pPDev->lPrintableLength > 0 ? pPDev->lPrintableLength : 1};
    HSURF hsurf = EngCreateDeviceSurface((DHSURF)pPDev, sizl, BMF_24BPP);
    if (hsurf != NULL && !EngAssociateSurface(hsurf, pPDev->hdev, 0)) {
        EngDeleteSurface(hsurf);
        return NULL;
    }
    return hsurf;
}

void DisableSurface(PDEV *pPDev)
{
    if (pPDev->hsurf != NULL)
        EngDeleteSurface(pPDev->hsurf);
}

BOOL StartPage(SURFOBJ *)
{
    return TRUE;
}
BOOL SendPage(SURFOBJ *)
{
    return TRUE;
}
BOOL Band(SURFOBJ *, POINTL *pptl)
{
    if (pptl != NULL)
        pptl->x = pptl->y = -1; // one band: the page is done
    return TRUE;
}
ULONG DitherColor(DHPDEV, ULONG, ULONG, ULONG *)
{
    return 0;
}

const INDEXADDRESS s_aRows[] = {
    {IDX_ENABLEPDEV, 0, (ZVPFN)EnablePDEV},
    {IDX_DISABLEPDEV, 0, (ZVPFN)DisablePDEV},
    {IDX_ENABLESURFACE, 0, (ZVPFN)EnableSurface},
    {IDX_DISABLESURFACE, 0, (ZVPFN)DisableSurface},
    {IDX_STARTPAGE, 0, (ZVPFN)StartPage},
    {IDX_STARTBANDING, 0, (ZVPFN)Band},
    {IDX_NEXTBAND, 0, (ZVPFN)Band},
    {IDX_SENDPAGE, 0, (ZVPFN)SendPage},
    {IDX_DITHERCOLOR, 0, (ZVPFN)DitherColor},
};

} // namespace

ZVEXPORT ULONG ZvEnable(ZVPFN *apfnTable)
{
    for (const INDEXADDRESS &row : s_aRows)
        apfnTable[row.wIndex] = row.pfn;
    return IMAGEPAGE_TAIL;
}
