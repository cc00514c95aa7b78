// Binding the job-control and output modules, and the job-language bracket.
#include <cstring>

#include "despool.h"

// Windows 95/98 has an output module of its own.
#ifdef ZV_DESPOOLER_W9X
#define DSP_OUTPUT_KEY MK_OUTPUT95
#else
#define DSP_OUTPUT_KEY MK_OUTPUT
#endif

// Binds the job-control module (ordinals 1 to 5, all required) and the
// output module (ordinal 1). Message 505 and FALSE on any failure, with
// nothing left bound.
BOOL LoadZVLibrary(PDESPOOLJOB pJob)
{
    CHAR szModule[MAX_PATH];
    if (pJob->hJobCon != NULL && pJob->hOutput != NULL)
        return TRUE;
    FreeZVLibrary(pJob);
    if (!ZVGetModuleName(NULL, MK_JOBCON, szModule, pJob->szDataFile) ||
        (pJob->hJobCon = LoadLibraryA(szModule)) == NULL)
        goto failed;
    pJob->pfnJobConOpen =
        (PFN_JobConOpen)GetProcAddress(pJob->hJobCon, MAKEINTRESOURCEA(JOBCON_ORDINAL_OPEN));
    pJob->pfnJobConClose =
        (PFN_JobConClose)GetProcAddress(pJob->hJobCon, MAKEINTRESOURCEA(JOBCON_ORDINAL_CLOSE));
    pJob->pfnJobConReserved = (PFN_JobConReserved)GetProcAddress(
        pJob->hJobCon, MAKEINTRESOURCEA(JOBCON_ORDINAL_RESERVED));
    pJob->pfnJobConPage =
        (PFN_JobConPage)GetProcAddress(pJob->hJobCon, MAKEINTRESOURCEA(JOBCON_ORDINAL_PAGE));
    pJob->pfnJobConSettings = (PFN_JobConSettings)GetProcAddress(
        pJob->hJobCon, MAKEINTRESOURCEA(JOBCON_ORDINAL_SETTINGS));
    if (!pJob->pfnJobConOpen || !pJob->pfnJobConClose || !pJob->pfnJobConReserved ||
        !pJob->pfnJobConPage || !pJob->pfnJobConSettings)
        goto failed;
    if (!ZVGetModuleName(NULL, DSP_OUTPUT_KEY, szModule, pJob->szDataFile) ||
        (pJob->hOutput = LoadLibraryA(szModule)) == NULL)
        goto failed;
    pJob->pfnOutputOpen =
        (PFN_OutputOpen)GetProcAddress(pJob->hOutput, MAKEINTRESOURCEA(OUTPUT_ORDINAL_OPEN));
    if (pJob->pfnOutputOpen == NULL)
        goto failed;
    return TRUE;

failed:
    FreeZVLibrary(pJob);
    DspMessage(pJob, DSPMSG_DESPOOL);
    return FALSE;
}

void FreeZVLibrary(PDESPOOLJOB pJob)
{
    if (pJob->hJobCon)
        FreeLibrary(pJob->hJobCon);
    if (pJob->hOutput)
        FreeLibrary(pJob->hOutput);
    pJob->hJobCon = NULL;
    pJob->pfnJobConOpen = NULL;
    pJob->pfnJobConClose = NULL;
    pJob->pfnJobConReserved = NULL;
    pJob->pfnJobConPage = NULL;
    pJob->pfnJobConSettings = NULL;
    pJob->hOutput = NULL;
    pJob->pfnOutputOpen = NULL;
}

// Calls the job-language generator's start (ordinal 11) or end (12) with the
// job's parameters and a fresh copy of the model record. A missing generator
// or ordinal skips the call silently; a missing resource module or model
// record shows message 505 and skips it.
void CallZJLGen(PDESPOOLJOB pJob, BOOL bStart)
{
    CHAR szModule[MAX_PATH];
    if (!ZVGetModuleName(NULL, MK_ZJLGEN, szModule, pJob->szDataFile))
        return;
    HMODULE hGen = LoadLibraryA(szModule);
    if (hGen == NULL)
        return;
    PMODELINFO pmi = DspCopyModelRecord(pJob->szDataFile, pJob->jsFirst.wModelId);
    if (pmi == NULL) {
        DspMessage(pJob, DSPMSG_DESPOOL);
        FreeLibrary(hGen);
        return;
    }
    ZJLGENPARAM *pzp = &pJob->zi.zjl;
    if (bStart) {
        pzp->pOps = pJob->pOps;
        pzp->pSettings = &pJob->jsFirst;
        pzp->pfnPrintf = pJob->pOps ? pJob->pOps->pfnPrintf : NULL;
        pzp->pfnWriteString = pJob->pOps ? pJob->pOps->pfnWriteString : NULL;
        pzp->pPaperTable = NULL;
        pzp->wFormIndex = 0;
    }
    pzp->pModelInfo = pmi;
    PFN_ZjlGen pfn = (PFN_ZjlGen)GetProcAddress(
        hGen, MAKEINTRESOURCEA(bStart ? ZJLGEN_ORDINAL_JOBSTART : ZJLGEN_ORDINAL_JOBEND));
    if (pfn != NULL)
        pfn(pzp);
    pzp->pModelInfo = NULL;
    DspFreeModelRecord(pmi);
    FreeLibrary(hGen);
}
