// Recognising a PDEV and finding the page module's entries in it.
#include "graphics.h"

// Turns a raw handle or a surface into a PDEV only when its signature and page mode pass, then
// finds entries in the module slot that mode selects. Each refusal sets ERROR_INVALID_PARAMETER
// and answers NULL, so callers need only test the pointer.
PDEV *ZVCheckPDev(PVOID pv)
{
    PDEV *pPDev = (PDEV *)pv;
    if (pPDev == NULL || pPDev->dwSignature != PDEV_SIGNATURE) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    DWORD dwPage = pPDev->dwDriverMode & DRVMODE_PAGEMASK;
    if (dwPage < DRVMODE_IMAGEPAGE || dwPage > DRVMODE_JOURNAL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    return pPDev;
}

PDEV *ZVSurfacePDev(SURFOBJ *pso)
{
    if (pso == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    return ZVCheckPDev(pso->dhpdev);
}

KERNELMODULE *ZVPageSlot(PDEV *pPDev)
{
    switch (pPDev->dwDriverMode & DRVMODE_PAGEMASK) {
    case DRVMODE_IMAGEPAGE: return &pPDev->aModules[KMSLOT_IMAGEPAGE];
    case DRVMODE_PRINTERPAGE: return &pPDev->aModules[KMSLOT_PRINTERPAGE];
    // Any mode but the two above takes the journal slot; nothing is refused here, so check the
    // PDEV first.
    default: return &pPDev->aModules[KMSLOT_JOURNAL];
    }
}

ZVPFN ZVSlotEntry(KERNELMODULE *pSlot, int iIndex)
{
    ZVPFN pfn = (iIndex >= 0 && iIndex < KM_TABLE_SIZE) ? pSlot->apfn[iIndex] : NULL;
    if (pfn == NULL)
        ZVSetLastError(ERROR_INVALID_PARAMETER);
    return pfn;
}
