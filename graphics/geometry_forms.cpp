// The user-size form entries, the paper source and the printer paper ids
// that device setup settles after the geometry.
#include "geometry.h"

#include <cstring>

#define SOURCE_KEEP_263 263
#define SOURCE_KEEP_264 264
#define SOURCE_KEEP_266 266
#define USERUNIT_INCH   0

namespace {

// Dots at the paper table's base resolution to 0.1 mm.
LONG DotsToMM(LONG lDots, LONG lBase)
{
    return lBase > 0 ? (LONG)((LONGLONG)lDots * 254 / lBase) : 0;
}

void FillUserEntry(FORMBASEENTRY *pe, WORD wFormId, LONG lWidth, LONG lLength, PCMODELINFO pmi,
                   const PAPERTABLE *pTable)
{
    memset(pe, 0, sizeof(*pe));
    pe->wFormId = wFormId;
    pe->wPaperId = wFormId == PAPER_USER ? PAPER_USER : wFormId;
    pe->lWidth = lWidth;
    pe->lLength = lLength;
    LONG lBase = pTable ? pTable->wBaseRes : 0;
    pe->lLeft = DotsToMM(MIWord(pmi, MI_MARGIN_X), lBase);
    pe->lTop = DotsToMM(MIWord(pmi, MI_MARGIN_Y), lBase);
    pe->lRight = lWidth - DotsToMM(MIWord(pmi, MI_MARGIN_R), lBase);
    pe->lBottom = lLength - DotsToMM(MIWord(pmi, MI_MARGIN_B), lBase);
    // Inside or outside the model's size limits, in dots at the model's base
    // resolution (widths at base X, lengths at base Y).
    PCMODELINFO pLimits = MITable(pmi, MI_LIMITS_OFF);
    LONG lBaseX = MIWord(pmi, MI_BASERES_X), lBaseY = MIWord(pmi, MI_BASERES_Y);
    LONG lMinW = DotsToMM(MIWord(pLimits, 0), lBaseX), lMinL = DotsToMM(MIWord(pLimits, 2), lBaseY);
    LONG lMaxW = DotsToMM(MIWord(pLimits, 4), lBaseX), lMaxL = DotsToMM(MIWord(pLimits, 6), lBaseY);
    BOOL bInside = lWidth >= lMinW && lWidth <= lMaxW && lLength >= lMinL && lLength <= lMaxL;
    pe->wFlags = (WORD)((bInside ? FBF_INSIDE : FBF_OUTSIDE) | FBF_USER_MM);
}

} // namespace

// A FORMBASE with entries for a user-size paper and a user-size output paper,
// before the last (user-defined size) entry; NULL when none is needed.
PFORMBASE AddedFormBase(const FORMBASE *pfb, PCMODELINFO pmi, const DRIVERDEVMODE *pdm,
                        const PAPERTABLE *pTable)
{
    if (pfb == NULL || pfb->cEntries == 0)
        return NULL;
    BOOL bPaper = IsUserPaper(pdm->dm.dmPaperSize);
    BOOL bOutput = IsUserPaper(pdm->ex.sOutputPaper);
    if (!bPaper && !bOutput)
        return NULL;
    WORD cAdded = (WORD)((bPaper ? 1 : 0) + (bOutput ? 1 : 0));
    PFORMBASE pNew = (PFORMBASE)ZVMemAlloc(FORMBASE_SIZE(pfb->cEntries + cAdded));
    if (pNew == NULL)
        return NULL;
    WORD n = 0;
    for (WORD i = 0; i + 1 < pfb->cEntries; i++)
        pNew->aEntry[n++] = pfb->aEntry[i];
    if (bPaper) {
        FORMBASEENTRY *pe = &pNew->aEntry[n++];
        FillUserEntry(pe, (WORD)pdm->dm.dmPaperSize, pdm->dm.dmPaperWidth, pdm->dm.dmPaperLength,
                      pmi, pTable);
        memcpy(pe->szName, pdm->dm.dmFormName, sizeof(pe->szName));
        pe->szName[31] = 0;
    }
    if (bOutput) {
        // The output size is in 0.1 mm, or 0.01 inch when its unit is 0,
        // converted with rounding as every user size is.
        LONG lW = pdm->ex.wUserWidth2, lL = pdm->ex.wUserLength2;
        if (pdm->ex.sUserUnit2 == USERUNIT_INCH) {
            lW = Convertmminch(pdm->ex.wUserWidth2, FALSE);
            lL = Convertmminch(pdm->ex.wUserLength2, FALSE);
        }
        FORMBASEENTRY *pe = &pNew->aEntry[n++];
        FillUserEntry(pe, (WORD)pdm->ex.sOutputPaper, lW, lL, pmi, pTable);
        pe->szName[0] = 0x0001;
    }
    pNew->aEntry[n++] = pfb->aEntry[pfb->cEntries - 1];
    pNew->cEntries = n;
    return pNew;
}

SHORT ZVChangeSource(const DEVICEPROPERTY *pdp, const DRIVERDEVMODE *pdm, WORD wOutputForm,
                     PCMODELINFO /*pmi*/)
{
    SHORT sSource = pdm->dm.dmDefaultSource;
    // Only the valid rows: the repair packs the kept rows to the front and
    // leaves the dropped ones behind them.
    DWORD cRows = pdp->wValidRows < DP_MAX_TRAYROWS ? pdp->wValidRows : DP_MAX_TRAYROWS;
    if (cRows == 0)
        return sSource;
    for (DWORD i = 0; i < cRows; i++)
        if (sSource >= 0 && pdp->aTray[i].wSource == (WORD)sSource &&
            pdp->aTray[i].wPaper == wOutputForm)
            return sSource;
    for (DWORD i = 0; i < cRows; i++)
        if (pdp->aTray[i].wPaper == wOutputForm)
            return (SHORT)pdp->aTray[i].wSource;
    for (DWORD i = 0; i < cRows; i++)
        if (pdp->aTray[i].wPaper != 0)
            return (SHORT)pdp->aTray[i].wSource;
    return sSource;
}

int ZVAdjustPDevice(HANDLE /*hPrinter*/, PDEV *pPDev, PCMODELINFO pmi, const DEVICEPROPERTY *pdp,
                    PDRIVERDEVMODE /*pdm*/, const FORMBASE *pfb, const PAPERTABLE * /*pTable*/)
{
    DRIVERDEVMODE *pdmPDev = &pPDev->dm;

    // 1. The paper source.
    SHORT sSource = pdmPDev->dm.dmDefaultSource;
    if ((MIByte(pmi, MI_CAPS85) & MI85_SOURCE_TRAYTABLE) && sSource != SOURCE_KEEP_263 &&
        sSource != SOURCE_KEEP_264 && sSource != SOURCE_KEEP_266)
        sSource = ZVChangeSource(pdp, pdmPDev, (WORD)pPDev->dwOutputPaper, pmi);
    pPDev->dwPaperSource = (DWORD)(LONG)sSource;

    // 2. Paper and output paper as printer paper ids.
    const FORMBASEENTRY *pPaper = ZVFindFormEntry(pfb, (WORD)pPDev->dwPaper);
    const FORMBASEENTRY *pOutput = ZVFindFormEntry(pfb, (WORD)pPDev->dwOutputPaper);
    LONG lPaper = pPaper ? pPaper->wPaperId : PAPER_USER;
    LONG lOutput = pOutput ? pOutput->wPaperId : PAPER_USER;

    // 3 and 4. Model papers must be in the model's paper list (all rows but the last).
    PCMODELINFO pRows = MITable(pmi, MI_PAPER_OFF);
    WORD cRows = MIWord(pmi, MI_PAPER_COUNT);
    auto findRow = [&](LONG lId) -> PCMODELINFO {
        for (WORD i = 0; i + 1 < cRows; i++)
            if (MIShort(pRows, (size_t)i * MI_PAPER_ROW) == lId)
                return pRows + (size_t)i * MI_PAPER_ROW;
        return NULL;
    };
    if (!IsUserPaper(lPaper) && findRow(lPaper) == NULL)
        lPaper = PAPER_USER;
    pPDev->dwOutputPaperCode = 0;
    if (!IsUserPaper(lOutput)) {
        PCMODELINFO pRow = findRow(lOutput);
        if (pRow != NULL) {
            pPDev->dwOutputPaperCode = MIWord(pRow, 2);
        } else {
            pdmPDev->ex.sUserUnit2 = 1;
            pdmPDev->ex.wUserWidth2 = (WORD)(pOutput ? pOutput->lWidth : 0);
            pdmPDev->ex.wUserLength2 = (WORD)(pOutput ? pOutput->lLength : 0);
            lOutput = PAPER_USER;
        }
    }

    // 5. The device mode copy carries what was chosen.
    pPDev->dwPaper = (DWORD)lPaper;
    pPDev->dwOutputPaper = (DWORD)lOutput;
    pdmPDev->dm.dmDefaultSource = sSource;
    pdmPDev->dm.dmPaperSize = (SHORT)lPaper;
    pdmPDev->ex.sOutputPaper = (SHORT)lOutput;
    return 1;
}
