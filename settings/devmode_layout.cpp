// Layout steps of the validation: zoom, duplex, page merge, header and collation.
#include "settings.h"
#include "validate.h"

// Settles zoom, duplex, page merge, header and collation in the device mode, in place.
// ValidateLayout runs the steps in the order they need: duplex decides LAYOUT_DUPLEX, which one
// merge kind requires, and the header step refreshes the items that collation then scans. Missing
// printer data counts as no duplex unit and no room to collate. Zoom keeps the fit only for a
// supported output paper; otherwise both ratios return to 100 and the output paper becomes the
// job's own.
static void ValidateZoom(VALIDATECTX *pv)
{
    DEVMODEW *pdm = &pv->pdm->dm;
    DRIVEREXTRA *px = &pv->pdm->ex;
    BOOL bFit = (px->wLayout & LAYOUT_FIT) != 0;
    if (bFit && SupportPaper(px->sOutputPaper, pv->pfb, TRUE)) {
        if (px->wLayout & LAYOUT_ZOOM) {
            // The average is what is limited, not each axis: 30 and 60 average 45, so both become
            // 50, while 40 and 80 average 60 and stay as they are.
            int iAverage = ((int)px->wZoomX + px->wZoomY) / 2;
            if (iAverage < 50)
                px->wZoomX = px->wZoomY = 50;
            else if (iAverage > 200)
                px->wZoomX = px->wZoomY = 200;
            return;
        }
        if (IsModelPaper(pdm->dmPaperSize) && IsModelPaper(px->sOutputPaper)) {
            WORD awRatio[2] = {100, 100};
            ZVGetZoomRatio(pv->pfb, (WORD)px->sOutputPaper, (WORD)pdm->dmPaperSize, awRatio);
            px->wZoomX = awRatio[0];
            px->wZoomY = awRatio[1];
            return;
        }
        LONG lWidth = 0, lLength = 0;
        if (IsModelPaper(px->sOutputPaper)) {
            ZVGetFormMMSize(pv->pfb, (WORD)px->sOutputPaper, &lWidth, &lLength);
        } else if (px->sOutputPaper == ZV_PAPER_USER) {
            lWidth = UserSizeMM(px->sUserUnit, px->wUserWidth);
            lLength = UserSizeMM(px->sUserUnit, px->wUserLength);
        } else {
            lWidth = UserSizeMM(px->sUserUnit2, px->wUserWidth2);
            lLength = UserSizeMM(px->sUserUnit2, px->wUserLength2);
        }
        // Whole percent, rounded down: an output width of 1485 on a paper width of 2970 gives 50.
        // A paper size of zero or less would break the division and gives 100.
        px->wZoomX = pdm->dmPaperWidth > 0 ? (WORD)(lWidth * 100 / pdm->dmPaperWidth) : 100;
        px->wZoomY = pdm->dmPaperLength > 0 ? (WORD)(lLength * 100 / pdm->dmPaperLength) : 100;
        return;
    }
    if (bFit)
        px->wLayout &= (WORD) ~(LAYOUT_FIT | LAYOUT_ZOOM);
    else
        px->wLayout &= (WORD)~LAYOUT_ZOOM;
    px->wZoomX = px->wZoomY = 100;
    px->sOutputPaper = pdm->dmPaperSize;
}

static void ValidateDuplex(VALIDATECTX *pv)
{
    DEVMODEW *pdm = &pv->pdm->dm;
    DRIVEREXTRA *px = &pv->pdm->ex;
    BOOL bUnit = pv->pdp != NULL && (pv->pdp->dwUnitFlags & DPU_DUPLEX);
    if (!bUnit) {
        pdm->dmDuplex = DMDUP_SIMPLEX;
        pdm->dmFields &= ~(DWORD)DM_DUPLEX;
        px->wLayout &= (WORD) ~(LAYOUT_DUPLEX | LAYOUT_BIT20);
        return;
    }
    // Relies on the Windows values running 1 to 3 from simplex to horizontal. Anything else
    // becomes simplex with its field bit cleared, and the next test then ends the step.
    if (pdm->dmDuplex >= DMDUP_SIMPLEX && pdm->dmDuplex <= DMDUP_HORIZONTAL) {
        pdm->dmFields |= DM_DUPLEX;
    } else {
        pdm->dmFields &= ~(DWORD)DM_DUPLEX;
        pdm->dmDuplex = DMDUP_SIMPLEX;
    }
    if (pdm->dmDuplex == DMDUP_SIMPLEX) {
        px->wLayout &= (WORD) ~(LAYOUT_DUPLEX | LAYOUT_BIT20);
        return;
    }
    px->wLayout |= LAYOUT_DUPLEX;
    BOOL bPortrait = IsPortrait(pv->pdm);
    if (px->sBindEdge < 0 || px->sBindEdge > 2)
        px->sBindEdge = bPortrait ? 0 : 1;
    SHORT sMaxMargin = MIShort(pv->pmi, MI_MAXBINDMARGIN);
    // A margin above the model's limit is reset to 0, not cut down to the limit.
    if (px->sBindMargin1 > sMaxMargin)
        px->sBindMargin1 = 0;
    if (px->sBindMargin2 > sMaxMargin)
        px->sBindMargin2 = 0;
    // Merge kind 2 dictates the edge. Otherwise portrait with vertical duplex, or landscape with
    // another duplex, may not use edge 1, and the remaining pairs may not use edge 0: portrait
    // with horizontal duplex turns 0 into 1. Edge 2 is kept in both cases.
    if (px->sMergeKind == 2)
        px->sBindEdge = bPortrait ? (px->wMergeOrder == 1 ? 2 : 0) : 1;
    else if ((bPortrait && pdm->dmDuplex == DMDUP_VERTICAL) ||
             (!bPortrait && pdm->dmDuplex != DMDUP_VERTICAL)) {
        if (px->sBindEdge == 1)
            px->sBindEdge = 0;
    } else if (px->sBindEdge == 0) {
        px->sBindEdge = 1;
    }
}

static void ValidatePageMerge(VALIDATECTX *pv)
{
    DRIVEREXTRA *px = &pv->pdm->ex;
    BOOL bPortrait = IsPortrait(pv->pdm);
    if (px->sColorPrintPath == 0)
        px->wLayout &= (WORD)~LAYOUT_MERGE;
    if (!(px->wLayout & LAYOUT_MERGE))
        px->wLayout &= (WORD)~LAYOUT_FRAME;
    // A reference, so the assignments below write straight into the device mode.
    WORD &wArr = px->wMergeArrange;
    // Kind 1 ends with 4 or 5 in portrait and with 6 in landscape.
    if (px->sMergeKind == 1) {
        if (wArr < 4 || wArr > 6)
            wArr = bPortrait ? 4 : 6;
        if (bPortrait && wArr == 6)
            wArr = 4;
        if (!bPortrait && wArr != 6)
            wArr = 6;
    } else if (px->sMergeKind == 3) {
        if (wArr >= 4)
            wArr = 0;
    } else if (px->sMergeKind == 2 && (px->wLayout & LAYOUT_DUPLEX)) {
        // Whenever the order is replaced, the binding edge is set with it, because ValidateDuplex
        // chose the edge from the old order. The pairs match its rule: portrait order 1 with edge
        // 2, order 0 with edge 0, and landscape with edge 1.
        if (wArr < 4 || wArr > 6) {
            if (bPortrait) {
                wArr = 4;
                px->wMergeOrder = 1;
                px->sBindEdge = 2;
            } else {
                wArr = 6;
                px->wMergeOrder = 2;
                px->sBindEdge = 1;
            }
        } else if (bPortrait) {
            // An arrangement left from landscape restarts with order 0; 5 becomes 4 but keeps its
            // order.
            if (wArr == 6) {
                wArr = 4;
                px->wMergeOrder = 0;
                px->sBindEdge = 0;
            } else if (wArr == 5) {
                wArr = 4;
            }
            if (px->wMergeOrder > 1) {
                px->wMergeOrder = 1;
                px->sBindEdge = 2;
            }
        } else {
            if (wArr != 6) {
                wArr = 6;
                px->wMergeOrder = 2;
                px->sBindEdge = 1;
            }
            // Catches a landscape arrangement that was already 6 but still carries a portrait
            // order of 0 or 1.
            if (px->wMergeOrder < 2) {
                px->wMergeOrder = 2;
                px->sBindEdge = 1;
            }
        }
    } else {
        // Also reached by kind 2 without duplex, which therefore loses its merge.
        px->wLayout &= (WORD) ~(LAYOUT_MERGE | LAYOUT_FRAME);
    }
}

static void ValidateHeader(VALIDATECTX *pv)
{
    DRIVEREXTRA *px = &pv->pdm->ex;
    // Unless the printer settings claim the header, the job's own flags and items stand.
    if (pv->pdp == NULL || !(pv->pdp->dwPrinterSettings & DPS_HEADER_PRINTER))
        return;
    if (pv->pdp->dwPrinterSettings & DPS_HEADER_ON)
        px->dwHeaderFlags |= 0x0002;
    else
        px->dwHeaderFlags &= ~(DWORD)0x0002;
    px->dwHeaderItems = pv->pdp->dwHeaderItems;
}

static void ValidateCollate(VALIDATECTX *pv)
{
    DEVMODEW *pdm = &pv->pdm->dm;
    DRIVEREXTRA *px = &pv->pdm->ex;
    PCMODELINFO pmi = pv->pmi;
    BOOL bDmCollate = (MIByte(pmi, MI_CAPS85) & MI85_DMCOLLATE) != 0;
    BOOL bCollates = bDmCollate ? pdm->dmCollate == 1 : (px->dwJobFlags & JOB_COLLATE) != 0;
    LONG lNeeded = MILong(pmi, MI_COLLATEMEM);
    // A hard disk is enough by itself. Memory counts only if the model states a nonzero need.
    BOOL bRoom = pv->pdp != NULL && ((pv->pdp->dwUnitFlags & DPU_HARDDISK) ||
                                     (lNeeded != 0 && pv->pdp->lMemory >= lNeeded));
    if (bCollates && bRoom)
        px->wLayout |= LAYOUT_PRNCOLLATE;
    else
        px->wLayout &= (WORD)~LAYOUT_PRNCOLLATE;

    // A header item of code 5 needs the driver's own collation.
    if ((MIByte(pmi, MI_CAPS81) & MI81_HEADER) && (px->dwHeaderFlags & 0x0002)) {
        // Six items of four bits each, lowest first: 0x50 holds 5 as its second item. One match is
        // enough; it turns the collate request on and takes back the printer collation that may
        // have been set just above.
        for (int i = 0; i < 6; i++) {
            if (((px->dwHeaderItems >> (4 * i)) & 0x0F) != 5)
                continue;
            if (bDmCollate)
                pdm->dmCollate = 1;
            else
                px->dwJobFlags |= JOB_COLLATE;
            px->wLayout &= (WORD)~LAYOUT_PRNCOLLATE;
            break;
        }
    }
}

void ValidateLayout(VALIDATECTX *pv)
{
    ValidateZoom(pv);
    ValidateDuplex(pv);
    ValidatePageMerge(pv);
    ValidateHeader(pv);
    // The two bits may not stand together, and reverse wins.
    if (pv->pdm->ex.wLayout & LAYOUT_REVERSE)
        pv->pdm->ex.wLayout &= (WORD)~LAYOUT_BIT200;
    ValidateCollate(pv);
}
