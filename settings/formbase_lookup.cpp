// Lookups in the FORMBASE by form id and by name, and the user-size entry.
#include "settings.h"

// Walks the FORMBASE from the front for a form id, and the getters below answer from the first
// entry that has it. An id with no entry gives NULL, FALSE or 0, depending on the getter. Entries
// and names are handed out as pointers into the FORMBASE itself, so they must not outlive it.
// ZVCheckUserDefinePaperSize alone writes to the FORMBASE, so the user size must be set before it
// is read.
const FORMBASEENTRY *ZVFindFormEntry(const FORMBASE *pfb, WORD wFormId)
{
    // Id 0 marks an empty place while ZVGetFormBase builds the entries, so it never names a form.
    if (pfb == NULL || wFormId == 0)
        return NULL;
    for (WORD i = 0; i < pfb->cEntries; i++)
        if (pfb->aEntry[i].wFormId == wFormId)
            return &pfb->aEntry[i];
    return NULL;
}

WORD ZVGetPrnFormId(const FORMBASE *pfb, WORD wFormId)
{
    const FORMBASEENTRY *pe = ZVFindFormEntry(pfb, wFormId);
    // A form that matched no model paper gives ZV_PAPER_USER here; 0 means the id is unknown.
    return pe ? pe->wPaperId : 0;
}

BOOL ZVGetFormMMSize(const FORMBASE *pfb, WORD wFormId, PLONG plWidth, PLONG plLength)
{
    const FORMBASEENTRY *pe = ZVFindFormEntry(pfb, wFormId);
    if (pe == NULL)
        return FALSE;
    // Sizes are in 0.1 mm: a spooler form 210000 wide was stored as 2100.
    if (plWidth)
        *plWidth = pe->lWidth;
    if (plLength)
        *plLength = pe->lLength;
    return TRUE;
}

BOOL ZVGetFormImageArea(const FORMBASE *pfb, WORD wFormId, PRECTL prcl)
{
    const FORMBASEENTRY *pe = ZVFindFormEntry(pfb, wFormId);
    if (pe == NULL || prcl == NULL)
        return FALSE;
    prcl->left = pe->lLeft;
    prcl->top = pe->lTop;
    prcl->right = pe->lRight;
    prcl->bottom = pe->lBottom;
    return TRUE;
}

LPCWSTR ZVGetFormName(const FORMBASE *pfb, WORD wFormId)
{
    const FORMBASEENTRY *pe = ZVFindFormEntry(pfb, wFormId);
    return pe ? pe->szName : NULL;
}

BOOL ZVGetFormCapDuplex(const FORMBASE *pfb, WORD wFormId)
{
    const FORMBASEENTRY *pe = ZVFindFormEntry(pfb, wFormId);
    return pe != NULL && (pe->wFlags & FBF_DUPLEX) != 0;
}

WORD ZVGetFormId(const FORMBASE *pfb, LPCWSTR pszName)
{
    if (pfb == NULL || pszName == NULL)
        return 0;
    for (WORD i = 0; i < pfb->cEntries; i++) {
        const WCHAR *p = pfb->aEntry[i].szName;
        int k = 0;
        while (k < 32 && p[k] == pszName[k] && p[k] != 0)
            k++;
        // An entry name of 32 characters needs no terminator; it matches only if pszName ends
        // right after them.
        if (k == 32 ? pszName[32] == 0 : (p[k] == 0 && pszName[k] == 0))
            return pfb->aEntry[i].wFormId;
    }
    return 0;
}

// Ratios in percent; a page of no size gives 100 instead of a division by zero.
BOOL ZVGetZoomRatio(const FORMBASE *pfb, WORD wOutputId, WORD wPageId, PWORD pwRatios)
{
    const FORMBASEENTRY *pOut = ZVFindFormEntry(pfb, wOutputId);
    const FORMBASEENTRY *pPage = ZVFindFormEntry(pfb, wPageId);
    if (pOut == NULL || pPage == NULL || pwRatios == NULL)
        return FALSE;
    // Multiplying first keeps the percentage, and the fraction is dropped: output 1480 on page
    // 2100 gives 148000 / 2100 = 70.
    pwRatios[0] = pPage->lWidth > 0 ? (WORD)(pOut->lWidth * 100 / pPage->lWidth) : 100;
    pwRatios[1] = pPage->lLength > 0 ? (WORD)(pOut->lLength * 100 / pPage->lLength) : 100;
    return TRUE;
}

PFORMBASE ZVCheckUserDefinePaperSize(PFORMBASE pfb, const DRIVERDEVMODE *pdm)
{
    if (pfb == NULL || pdm == NULL)
        return pfb;
    for (WORD i = 0; i < pfb->cEntries; i++) {
        FORMBASEENTRY *pe = &pfb->aEntry[i];
        if (pe->wFormId != ZV_PAPER_USER)
            continue;
        if (pdm->dm.dmPaperSize == ZV_PAPER_USER) {
            pe->lWidth = pdm->dm.dmPaperWidth;
            pe->lLength = pdm->dm.dmPaperLength;
        } else {
            // Without a user size in the public part, the private part's size is used, and exactly
            // one unit flag is left set.
            BOOL bMM = pdm->ex.sUserUnit != 0;
            pe->lWidth = bMM ? pdm->ex.wUserWidth : Convertmminch(pdm->ex.wUserWidth, FALSE);
            pe->lLength = bMM ? pdm->ex.wUserLength : Convertmminch(pdm->ex.wUserLength, FALSE);
            pe->wFlags = (WORD)((pe->wFlags & ~(FBF_USER_MM | FBF_USER_INCH)) |
                                (bMM ? FBF_USER_MM : FBF_USER_INCH));
        }
        pe->lLeft = 50;
        pe->lTop = 50;
        pe->lRight = pe->lWidth - 50;
        pe->lBottom = pe->lLength - 50;
        break;
    }
    return pfb;
}
