// The kernel output module as the graphics DLL uses it: open at surface
// enable, commit after records, close at surface disable.
#include <cstring>

#include "graphics.h"
#include "outputops.h"

BOOL ZVOpenOutput(PDEV *pPDev)
{
    PFN_OutOpen pfnOpen = (PFN_OutOpen)pPDev->aModules[KMSLOT_OUTPUT].apfn[OUTIDX_OPEN];
    if (pfnOpen == NULL)
        return FALSE;
    OUTPUTPARAM param;
    memset(&param, 0, sizeof(param));
#ifdef ZV_KERNEL_MODE
    param.dwMode = 0;
#else
    // Mode 3 when the printer collates more than one copy itself; the
    // output's writes go to the despooler's write entry.
    param.dwMode = (pPDev->dm.ex.wLayout & LAYOUT_PRNCOLLATE) && pPDev->dm.dm.dmCopies > 1 ? 3 : 2;
    param.pfnSplWritePrinter = (PVOID)pPDev->aModules[KMSLOT_DESPOOLER].apfn[IDX_SPLWRITEPRINTER];
#endif
    param.hPrinter = pPDev->hPrinter;
    // Only an answer of 1, taken as 16 bits, opens the output.
    return (WORD)pfnOpen(&param, &pPDev->pOutputContext) == 1;
}

void ZVCloseOutput(PDEV *pPDev)
{
    PFN_OutClose pfnClose = (PFN_OutClose)pPDev->aModules[KMSLOT_OUTPUT].apfn[OUTIDX_CLOSE];
    if (pfnClose != NULL && pPDev->pOutputContext != NULL)
        pfnClose(pPDev->pOutputContext);
    pPDev->pOutputContext = NULL;
}

BOOL ZVCommitOutput(PDEV *pPDev)
{
    PFN_OutCommit pfnCommit = (PFN_OutCommit)pPDev->aModules[KMSLOT_OUTPUT].apfn[OUTIDX_COMMIT];
    if (pfnCommit == NULL || pPDev->pOutputContext == NULL)
        return FALSE;
    return pfnCommit(pPDev->pOutputContext);
}
