// The user-mode build drives the despooler in its own process: the job of
// each document and its page brackets, through the despooler slot.
#include "graphics.h"

#ifndef ZV_KERNEL_MODE
#include "outputops.h"

static ZVPFN SplEntry(PDEV *pPDev, int iIndex)
{
    return pPDev->aModules[KMSLOT_DESPOOLER].apfn[iIndex];
}

// The job handle goes into the output module's context, whose writes reach
// the despooler's DrvSplWritePrinter with it.
static void SetOutputJob(PDEV *pPDev)
{
    if (pPDev->pOutputContext != NULL)
        *(HANDLE *)((BYTE *)pPDev->pOutputContext + OUTCTX_SPLJOB) = pPDev->hSplJob;
}

BOOL ZVSplStartDoc(PDEV *pPDev, DWORD dwJobId)
{
    PFN_DrvSplStartDoc pfn = (PFN_DrvSplStartDoc)SplEntry(pPDev, IDX_SPLSTARTDOC);
    if (pfn == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The job of an earlier document on this surface is closed before a new
    // one starts, so that no job and no replay of it is left behind.
    ZVSplClose(pPDev);
    pPDev->hSplJob = pfn(pPDev->hPrinter, dwJobId);
    if (pPDev->hSplJob == NULL)
        return FALSE;
    SetOutputJob(pPDev);
    return TRUE;
}

void ZVSplUseJob(PDEV *pPDev)
{
    SetOutputJob(pPDev);
}

// A page bracket of the job, which takes the job handle alone; FALSE with
// last error 87 when there is no such entry or no job.
template <typename PFN>
static BOOL SplPageBracket(PDEV *pPDev, int iIndex)
{
    PFN pfn = (PFN)SplEntry(pPDev, iIndex);
    if (pfn == NULL || pPDev->hSplJob == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return pfn(pPDev->hSplJob);
}

BOOL ZVSplStartPage(PDEV *pPDev)
{
    return SplPageBracket<PFN_DrvSplStartPage>(pPDev, IDX_SPLSTARTPAGE);
}

BOOL ZVSplEndPage(PDEV *pPDev)
{
    return SplPageBracket<PFN_DrvSplEndPage>(pPDev, IDX_SPLENDPAGE);
}

void ZVSplEndDoc(PDEV *pPDev)
{
    PFN_DrvSplEndDoc pfn = (PFN_DrvSplEndDoc)SplEntry(pPDev, IDX_SPLENDDOC);
    if (pfn != NULL && pPDev->hSplJob != NULL)
        pfn(pPDev->hSplJob);
}

void ZVSplAbort(PDEV *pPDev)
{
    PFN_DrvSplAbort pfn = (PFN_DrvSplAbort)SplEntry(pPDev, IDX_SPLABORT);
    if (pfn != NULL && pPDev->hSplJob != NULL)
        pfn(pPDev->hSplJob);
}

// Closes the job and forgets it, here and in the output context.
void ZVSplClose(PDEV *pPDev)
{
    PFN_DrvSplClose pfn = (PFN_DrvSplClose)SplEntry(pPDev, IDX_SPLCLOSE);
    HANDLE hJob = pPDev->hSplJob;
    pPDev->hSplJob = NULL;
    SetOutputJob(pPDev);
    if (pfn != NULL && hJob != NULL)
        pfn(hJob);
}

// The job and the despooler itself go to the PDEV that replaces a reset one.
void ZVSplMoveJob(PDEV *pOld, PDEV *pNew)
{
    if (pOld->aModules[KMSLOT_DESPOOLER].hModule == NULL)
        return;
    if (pNew->aModules[KMSLOT_DESPOOLER].hModule != NULL) {
        ZVSplClose(pNew);
        FreeDespooler(pNew);
    }
    pNew->aModules[KMSLOT_DESPOOLER] = pOld->aModules[KMSLOT_DESPOOLER];
    pNew->hSplJob = pOld->hSplJob;
    pOld->aModules[KMSLOT_DESPOOLER].hModule = NULL;
    pOld->hSplJob = NULL;
    SetOutputJob(pOld);
    SetOutputJob(pNew);
}
#endif
