// Whether a continued StartDoc record changes the job's settings, and
// whether the change only rotates the page.
#include <cstring>

#include "despool.h"
#include "le.h"

// The page merge value of a block: the merge kind with page merge on, else
// the word at 748 when job flag 0x01 selects it, else 0.
static WORD MergeValue(const DRIVEREXTRA *pex)
{
    if (pex->wLayout & LAYOUT_MERGE)
        return (WORD)pex->sMergeKind;
    if (pex->dwJobFlags & 0x01)
        return LeGet16(pex->abCarried748);
    return 0;
}

static WORD Word808(const DRIVEREXTRA *pex)
{
    return (WORD)pex->sPrintDensity;
}

// 0 same, nonzero changed. An orientation-only change (orientation swapped
// with the four size words, page merge off) returns 1 and sets the
// orientation-only flag; any other result clears it.
int IsChangedDevmode(PDESPOOLJOB pJob, const JOBSETTINGS *pNew)
{
    const JOBSETTINGS *pOld = &pJob->js;
    const DRIVEREXTRA *po = &pOld->ex;
    const DRIVEREXTRA *pn = &pNew->ex;
    int iResult;

    if (pOld->wOrientation != pNew->wOrientation && pNew->dwSurfaceWidth == pOld->dwSurfaceLength &&
        pNew->dwSurfaceLength == pOld->dwSurfaceWidth &&
        pNew->dwPrintableWidth == pOld->dwPrintableLength &&
        pNew->dwPrintableLength == pOld->dwPrintableWidth)
        iResult = 2;
    else
        iResult = (pOld->dwSurfaceWidth != pNew->dwSurfaceWidth ||
                   pOld->dwSurfaceLength != pNew->dwSurfaceLength ||
                   pOld->dwPrintableWidth != pNew->dwPrintableWidth ||
                   pOld->dwPrintableLength != pNew->dwPrintableLength)
                      ? 1
                      : 0;

    BOOL bDiff = pOld->wColor != pNew->wColor || pOld->wPaper != pNew->wPaper ||
                 pOld->wSource != pNew->wSource || po->sImageMode != pn->sImageMode ||
                 po->sResX != pn->sResX || po->sResY != pn->sResY ||
                 po->sPaperType != pn->sPaperType || po->wLayout != pn->wLayout ||
                 po->sOutputTray != pn->sOutputTray || MergeValue(po) != MergeValue(pn);

    if (po->wLayout & LAYOUT_FIT)
        bDiff = bDiff || po->wZoomX != pn->wZoomX || po->wZoomY != pn->wZoomY;
    if (po->wLayout & LAYOUT_DUPLEX) {
        if (pOld->wOrientation == pNew->wOrientation)
            bDiff = bDiff || po->sBindEdge != pn->sBindEdge;
        bDiff =
            bDiff || po->sBindMargin1 != pn->sBindMargin1 || po->sBindMargin2 != pn->sBindMargin2;
        if (po->sMergeKind == 2)
            bDiff = bDiff || po->wMergeOrder != pn->wMergeOrder;
    }

    bDiff = bDiff || po->sOffsetX != pn->sOffsetX || po->sOffsetY != pn->sOffsetY ||
            po->wFontFlags != pn->wFontFlags || po->wPaperFlags != pn->wPaperFlags ||
            po->sOverlayMode != pn->sOverlayMode;
    if (pn->sOverlayMode != 0)
        bDiff = bDiff || po->sOverlayMemory != pn->sOverlayMemory ||
                po->sOverlaySub != pn->sOverlaySub || po->lOverlayNumber != pn->lOverlayNumber;

    bDiff = bDiff || po->wHalftone != pn->wHalftone || po->wDensity != pn->wDensity ||
            po->sColorPreset != pn->sColorPreset || po->sMatching != pn->sMatching;
    if (pn->sMatching == 1)
        bDiff = bDiff || memcmp(po->aCM, pn->aCM, sizeof po->aCM) != 0;

    bDiff = bDiff || po->wGraphicsFlags != pn->wGraphicsFlags || po->sPrintMode != pn->sPrintMode;
    if (pn->sMatching == 2)
        bDiff = bDiff || po->lMatchLevel != pn->lMatchLevel ||
                po->lMatchIntent != pn->lMatchIntent || po->sCarried364 != pn->sCarried364 ||
                po->sMatchSub != pn->sMatchSub;

    bDiff = bDiff || po->sMatchTable != pn->sMatchTable || po->dwJobFlags != pn->dwJobFlags ||
            po->sPaperKind != pn->sPaperKind;
    if (pn->wPaperFlags & 0x8000)
        bDiff = bDiff || po->sStaplePos != pn->sStaplePos;
    // The mailbox selection matters when the new output tray is the mailbox tray (303).
    if (pn->sOutputTray == OUTTRAY_MAILBOX)
        bDiff = bDiff || po->dwMailbox != pn->dwMailbox;
    bDiff = bDiff || Word808(po) != Word808(pn);

    if (bDiff)
        iResult = 1;
    if (iResult == 2 && MergeValue(pn) == 0) {
        DspSetFlags(pJob, DSP_ORIENTONLY);
        return 1;
    }
    DspClearFlags(pJob, DSP_ORIENTONLY);
    return iResult;
}
