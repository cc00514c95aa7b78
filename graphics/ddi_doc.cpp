// Document, page and band brackets, and escapes.
#include "ddi.h"
#include "graphics.h"
#include "settings.h"

// The substitution table of the document: printer data or the model's default.
static void LoadTTSubstTable(PDEV *pPDev)
{
    ZVMemFree(pPDev->pSubstTable);
    pPDev->pSubstTable = NULL;
    PTTSUBSTTABLE pTable = NULL;
    if (ZVLoadTTSubstTable(pPDev->hPrinter, pPDev->aModules[KMSLOT_RESOURCE].hModule,
                           (WORD)pPDev->dwSubstTableId, &pTable) &&
        pTable != NULL) {
        pPDev->pSubstTable = pTable;
    } else {
        ZVMemFree(pTable);
        pPDev->dwFlags &= ~PDEVF_TTSUBST; // substitution is off for this PDEV
    }
}

#ifndef ED_ABORTDOC
#define ED_ABORTDOC 1
#endif

// A despooler job that DrvStartDoc started for a document that then failed
// to start is closed again (user-mode build).
static void DropNewJob(PDEV *pPDev, BOOL bNewJob)
{
#ifndef ZV_KERNEL_MODE
    if (bNewJob)
        ZVSplClose(pPDev);
#else
    (void)pPDev;
    (void)bNewJob;
#endif
}

static void FreeTTSubstTable(PDEV *pPDev)
{
    ZVMemFree(pPDev->pSubstTable);
    pPDev->pSubstTable = NULL;
}

ZVEXPORT BOOL APIENTRY DrvStartDoc(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId)
{
    PDEV *pPDev = ZVSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    pPDev->lGlyphCacheCapacity = 2000;
    if (pwszDocName != NULL && pwszDocName[0] != 0) {
        ULONG cch = 0;
        while (pwszDocName[cch] != 0 && cch < 63)
            cch++;
        ULONG cb = 0;
        EngUnicodeToMultiByteN(pPDev->szDocName, 63, &cb, pwszDocName, cch * sizeof(WCHAR));
        pPDev->szDocName[cb < 63 ? cb : 63] = 0;
    }

    // The page slot is settled before the record is written, so that a
    // missing entry leaves no record and no open document behind.
    PFN_DrvStartDoc pfn = NULL;
    switch (pPDev->dwDriverMode & DRVMODE_PAGEMASK) {
    case DRVMODE_IMAGEPAGE: break;
    case DRVMODE_PRINTERPAGE:
    case DRVMODE_JOURNAL:
        pfn = (PFN_DrvStartDoc)ZVPageEntry(pPDev, IDX_STARTDOC);
        if (pfn == NULL)
            return FALSE;
        break;
    default: ZVSetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }

    BOOL bNewJob = FALSE;
#ifndef ZV_KERNEL_MODE
    // The despooler's job: refused before anything starts when a document is
    // already open here; kept when a reset within a document handed this
    // PDEV its running job; otherwise a new one (the job of an ended
    // document, even one carried over by a reset between documents, is
    // closed first: it takes no second document).
    if ((pPDev->dwFlags & PDEVF_DOCOPEN) && !(pPDev->dwFlags & PDEVF_RESETREPLACED)) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!(pPDev->dwFlags & PDEVF_RESETREPLACED) || !(pPDev->dwFlags & PDEVF_DOCOPEN) ||
        pPDev->hSplJob == NULL) {
        if (!ZVSplStartDoc(pPDev, dwJobId))
            return FALSE;
        bNewJob = TRUE;
    } else {
        ZVSplUseJob(pPDev);
    }
#endif

    if (pPDev->dwFlags & PDEVF_DOCOPEN) {
        // A second document on one PDEV is refused, unless this PDEV replaced a reset one.
        if (!(pPDev->dwFlags & PDEVF_RESETREPLACED)) {
            ZVSetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (!SendStartDocRecord(pPDev, FALSE)) {
            DropNewJob(pPDev, bNewJob);
            return FALSE;
        }
        pPDev->dwFlags &= ~PDEVF_RESETREPLACED;
    } else {
        if (!SendStartDocRecord(pPDev, TRUE)) {
            DropNewJob(pPDev, bNewJob);
            return FALSE;
        }
        pPDev->dwFlags |= PDEVF_DOCOPEN;
        pPDev->dwFlags &= ~PDEVF_RESETREPLACED;
    }

    if ((pPDev->dwDriverMode & DRVMODE_DEVICEFONTS) && (pPDev->dwFlags & PDEVF_TTSUBST))
        LoadTTSubstTable(pPDev);
    return pfn ? pfn(pso, pwszDocName, dwJobId) : TRUE;
}

ZVEXPORT BOOL APIENTRY DrvEndDoc(SURFOBJ *pso, FLONG fl)
{
    PDEV *pPDev = ZVSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    PFN_DrvEndDoc pfn = NULL;
    switch (pPDev->dwDriverMode & DRVMODE_PAGEMASK) {
    case DRVMODE_IMAGEPAGE: break;
    default:
        pfn = (PFN_DrvEndDoc)ZVPageEntry(pPDev, IDX_ENDDOC);
        if (pfn == NULL)
            return FALSE;
    }
    // Freed once: whoever frees the table clears the pointer.
    FreeTTSubstTable(pPDev);
    if (pfn != NULL)
        pfn(pso, fl);
    ZVCommitOutput(pPDev);
#ifndef ZV_KERNEL_MODE
    // An aborted document's job is aborted and closed at once: no replay of
    // it is left running and nothing calls it again.
    if (fl & ED_ABORTDOC) {
        ZVSplAbort(pPDev);
        ZVSplClose(pPDev);
    } else {
        ZVSplEndDoc(pPDev);
    }
#endif
    pPDev->dwFlags &= ~PDEVF_DOCOPEN;
    return TRUE;
}

ZVEXPORT BOOL APIENTRY DrvStartPage(SURFOBJ *pso)
{
    PDEV *pPDev = ZVSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    PFN_DrvStartPage pfn = (PFN_DrvStartPage)ZVPageEntry(pPDev, IDX_STARTPAGE);
    if (pfn == NULL)
        return FALSE;
#ifndef ZV_KERNEL_MODE
    if (!ZVSplStartPage(pPDev))
        return FALSE;
#endif
    return pfn(pso);
}

// A bitmap surface goes to the image page module first; a journal device has
// its page end written; the commit's answer is the page's result.
ZVEXPORT BOOL APIENTRY DrvSendPage(SURFOBJ *pso)
{
    PDEV *pPDev = ZVSurfacePDev(pso);
    if (pPDev == NULL)
        return FALSE;
    if (pso->iType == STYPE_BITMAP) {
        PFN_DrvSendPage pfnImage =
            (PFN_DrvSendPage)ZVSlotEntry(&pPDev->aModules[KMSLOT_IMAGEPAGE], IDX_SENDPAGE);
        if (pfnImage == NULL || !pfnImage(pso)) {
            ZVSetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    if ((pPDev->dwDriverMode & DRVMODE_PAGEMASK) == DRVMODE_JOURNAL) {
        PFN_DrvSendPage pfn = (PFN_DrvSendPage)ZVPageEntry(pPDev, IDX_SENDPAGE);
        if (pfn != NULL)
            pfn(pso);
    }
    BOOL bCommitted = ZVCommitOutput(pPDev);
#ifndef ZV_KERNEL_MODE
    if (!ZVSplEndPage(pPDev))
        return FALSE;
#endif
    return bCommitted;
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
    PFN_DrvNextBand pfn =
        (PFN_DrvNextBand)ZVSlotEntry(&pPDev->aModules[KMSLOT_IMAGEPAGE], IDX_NEXTBAND);
    if (pfn == NULL)
        return FALSE;
    BOOL bBand = pfn(pso, pptl);
#ifndef ZV_KERNEL_MODE
    // The last band ends the page as DrvSendPage does, despooler included.
    if (pptl != NULL && pptl->x == -1 && pptl->y == -1)
        DrvSendPage(pso);
#endif
    return bBand;
}
