// Document, page and band brackets, and escapes.
#include "graphics/ddi.h"
#include "graphics/graphics.h"

ZVEXPORT BOOL APIENTRY DrvStartDoc(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId)
{
    PDEV *pPDev = ZVSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    pPDev->dwFlags |= PDEVF_DOCOPEN;
    if ((pPDev->dwDriverMode & DRVMODE_PAGEMASK) == DRVMODE_IMAGEPAGE)
        return TRUE;
    PFN_DrvStartDoc pfn = (PFN_DrvStartDoc)ZVPageEntry(pPDev, IDX_STARTDOC);
    if (pfn == NULL)
        return FALSE;
    return pfn(pso, pwszDocName, dwJobId);
}

ZVEXPORT BOOL APIENTRY DrvEndDoc(SURFOBJ *pso, FLONG fl)
{
    PDEV *pPDev = ZVSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    BOOL bResult = TRUE;
    if ((pPDev->dwDriverMode & DRVMODE_PAGEMASK) != DRVMODE_IMAGEPAGE) {
        PFN_DrvEndDoc pfn = (PFN_DrvEndDoc)ZVPageEntry(pPDev, IDX_ENDDOC);
        bResult = pfn != NULL && pfn(pso, fl);
    }
    if (bResult)
        bResult = ZVCommitOutput(pPDev);
    pPDev->dwFlags &= ~PDEVF_DOCOPEN;
    return bResult;
}

ZVEXPORT BOOL APIENTRY DrvStartPage(SURFOBJ *pso)
{
    PDEV *pPDev = ZVSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    PFN_DrvStartPage pfn = (PFN_DrvStartPage)ZVPageEntry(pPDev, IDX_STARTPAGE);
    if (pfn == NULL)
        return FALSE;
    return pfn(pso);
}

// The page module ends the page; the commit's answer is the page's result.
ZVEXPORT BOOL APIENTRY DrvSendPage(SURFOBJ *pso)
{
    PDEV *pPDev = ZVSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    PFN_DrvSendPage pfn = (PFN_DrvSendPage)ZVPageEntry(pPDev, IDX_SENDPAGE);
    if (pfn == NULL || !pfn(pso))
        return FALSE;
    return ZVCommitOutput(pPDev);
}

// Banding belongs to the image page module whatever the driver mode; a
// journal device has no such entries, and the call fails cleanly.
ZVEXPORT BOOL APIENTRY DrvStartBanding(SURFOBJ *pso, POINTL *pptl)
{
    PDEV *pPDev = ZVSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    PFN_DrvStartBanding pfn =
        (PFN_DrvStartBanding)ZVSlotEntry(&pPDev->aModules[KMSLOT_IMAGEPAGE], IDX_STARTBANDING);
    if (pfn == NULL)
        return FALSE;
    return pfn(pso, pptl);
}

ZVEXPORT BOOL APIENTRY DrvNextBand(SURFOBJ *pso, POINTL *pptl)
{
    PDEV *pPDev = ZVSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    PFN_DrvNextBand pfn = (PFN_DrvNextBand)ZVSlotEntry(&pPDev->aModules[KMSLOT_IMAGEPAGE], IDX_NEXTBAND);
    if (pfn == NULL)
        return FALSE;
    return pfn(pso, pptl);
}

// No escape is answered yet: 0 means not supported.
ZVEXPORT ULONG APIENTRY DrvEscape(SURFOBJ *pso, ULONG /*iEsc*/, ULONG /*cjIn*/, PVOID /*pvIn*/, ULONG /*cjOut*/,
                                  PVOID /*pvOut*/)
{
    if (ZVSurfacePDev(pso) == NULL)
        return 0;
    return 0;
}
