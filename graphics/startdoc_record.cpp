// The StartDoc record: the type byte, three zero bytes and JOBSETTINGS, the
// job's settings as the despooler and the page command generator read them.
#include <cstring>

#include "graphics.h"
#include "jobsettings.h"
#include "outputops.h"
#include "settings.h"

#define IMAGEMODE_IMAGEPAGE 2

// Fills JOBSETTINGS from the PDEV; the document name only in a type-17 record.
static void FillJobSettings(PDEV *pPDev, JOBSETTINGS *pjs, BOOL bFirst)
{
    const DEVMODEW &dm = pPDev->dm.dm;
    pjs->wModelId = (WORD)pPDev->dwModelId;
    pjs->wOutputPaperCode = (WORD)pPDev->dwOutputPaperCode;
    pjs->dwSurfaceWidth = (DWORD)pPDev->lPrintableWidth;
    pjs->dwSurfaceLength = (DWORD)pPDev->lPrintableLength;
    if (pPDev->dwFlags & PDEVF_FITZOOM) {
        pjs->dwPrintableWidth = (DWORD)pPDev->lOutPrintableWidth;
        pjs->dwPrintableLength = (DWORD)pPDev->lOutPrintableLength;
    } else {
        pjs->dwPrintableWidth = (DWORD)(pPDev->lPageWidth - 2 * pPDev->lMarginX);
        pjs->dwPrintableLength = (DWORD)(pPDev->lPageLength - 2 * pPDev->lMarginY);
    }
    pjs->dwGlyphCache = (DWORD)pPDev->lGlyphCacheCapacity;
    pjs->wOrientation = (WORD)pPDev->dwOrientation;
    pjs->wPaper = (WORD)pPDev->dwPaper;
    pjs->sCopies = dm.dmCopies;
    pjs->wSource = (WORD)pPDev->dwPaperSource;
    pjs->wColor = (WORD)dm.dmColor;
    if (pPDev->dwFlags & PDEVF_COLLATEDEVMODE)
        pjs->wCollate = (WORD)dm.dmCollate;
    else
        pjs->wCollate = (pPDev->dm.ex.dwJobFlags & JOB_COLLATE) ? 1 : 0;
    pjs->wBooklet = (pPDev->dwDriverMode & DRVMODE_PERPAGEGLYPHS) ? 1 : 0;
    pjs->dwMemory = (DWORD)pPDev->lInstalledMemory;
    memcpy(pjs->szDataFile, pPDev->szDataFile, sizeof(pjs->szDataFile));
    pjs->szDataFile[MAX_PATH - 1] = 0;
    if (bFirst) {
        memcpy(pjs->szDocument, pPDev->szDocName, sizeof(pjs->szDocument));
        pjs->szDocument[sizeof(pjs->szDocument) - 1] = 0;
    }
    memcpy(pjs->szPrinter, pPDev->szPrinterName, sizeof(pjs->szPrinter));
    pjs->szPrinter[MAX_PATH - 1] = 0;

    // The private part, with the paper's own size in 0.1 mm.
    pjs->ex = pPDev->dm.ex;
    pjs->ex.sUserUnit = 1;
    pjs->ex.wUserWidth = (WORD)dm.dmPaperWidth;
    pjs->ex.wUserLength = (WORD)dm.dmPaperLength;
    if ((pPDev->dwDriverMode & DRVMODE_PAGEMASK) == DRVMODE_IMAGEPAGE) {
        pjs->ex.sImageMode = IMAGEMODE_IMAGEPAGE;
        if (pPDev->dwFlags & PDEVF_MODEL79_04CLEAR)
            pjs->ex.sPrintMode = 0;
    }
}

// Writes the record in four writes and commits it; the commit's answer.
BOOL SendStartDocRecord(PDEV *pPDev, BOOL bFirst)
{
    PFN_OutWrite pfnWrite = (PFN_OutWrite)pPDev->aModules[KMSLOT_OUTPUT].apfn[OUTIDX_WRITE];
    if (pfnWrite == NULL || pPDev->pOutputContext == NULL)
        return FALSE;
    JOBSETTINGS *pjs = (JOBSETTINGS *)ZVMemAlloc(sizeof(JOBSETTINGS));
    if (pjs == NULL)
        return FALSE;
    FillJobSettings(pPDev, pjs, bFirst);
    const BYTE bType = bFirst ? JNL_STARTDOC : JNL_RESTARTDOC;
    const BYTE bZero = 0;
    const WORD wZero = 0;
    BOOL bOk = pfnWrite(pPDev->pOutputContext, &bType, 1) &&
               pfnWrite(pPDev->pOutputContext, &bZero, 1) &&
               pfnWrite(pPDev->pOutputContext, &wZero, 2) &&
               pfnWrite(pPDev->pOutputContext, pjs, sizeof(JOBSETTINGS));
    ZVMemFree(pjs);
    return bOk && ZVCommitOutput(pPDev);
}
