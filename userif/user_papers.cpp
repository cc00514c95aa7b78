// The printer's user papers (tag data, category 3) as form base entries with
// form ids from 1000, placed before the form base's last entry (the
// user-defined size).
#include "user_papers.h"

#include <cstring>

#include "tag_library.h"
#include "userif.h"

namespace {

// An inch is 254 tenths of a millimetre. The result is truncated: 50 dots at 300 dpi give 12700 /
// 300 = 42. A model without a resolution yields 0 instead of a division by zero.
LONG DotsToTenthMM(LONG lDots, LONG lRes)
{
    return lRes > 0 ? lDots * 254 / lRes : 0;
}

// lUnits is the number of units in an inch, 254 or 100. Adding half the resolution before dividing
// rounds to the nearest: 1000 dots at 300 dpi in tenths of a millimetre give 254150 / 300 = 847,
// where plain division would give 846.
LONG LimitIn(LONG lDots, LONG lRes, LONG lUnits)
{
    return lRes > 0 ? (lDots * lUnits + lRes / 2) / lRes : 0;
}

// The entry of one user paper; FALSE when its record is not a usable size.
BOOL MakeEntry(PCMODELINFO pmi, WORD wSubId, const USERPAPER &rec, LPCSTR pszName,
               FORMBASEENTRY *pe)
{
    // Sub-ids above 64535 are refused because adding 1000 would wrap the 16-bit form id.
    if (rec.sWidth <= 0 || rec.sLength <= 0 || wSubId > 0xFFFF - USERPAPER_FIRST)
        return FALSE;
    BOOL bMM = rec.lUnit == 1;
    // Entries hold 0.1 mm whatever the paper's own unit, so an inch record is converted here; the
    // flags set below remember which unit it came in.
    LONG lWidth = bMM ? rec.sWidth : Convertmminch((WORD)rec.sWidth, FALSE);
    LONG lLength = bMM ? rec.sLength : Convertmminch((WORD)rec.sLength, FALSE);
    LONG lResX = MIWord(pmi, MI_BASERES_X), lResY = MIWord(pmi, MI_BASERES_Y);
    memset(pe, 0, sizeof(*pe));
    pe->wFormId = (WORD)(wSubId + USERPAPER_FIRST);
    pe->wPaperId = pe->wFormId;
    pe->lWidth = lWidth;
    pe->lLength = lLength;
    // The four edges are coordinates from the top left corner, so the right and bottom margins are
    // subtracted from the size: width 2100 with a right margin of 42 gives 2058.
    pe->lLeft = DotsToTenthMM(MIWord(pmi, MI_MARGIN_X), lResX);
    pe->lTop = DotsToTenthMM(MIWord(pmi, MI_MARGIN_Y), lResY);
    pe->lRight = lWidth - DotsToTenthMM(MIWord(pmi, MI_MARGIN_R), lResX);
    pe->lBottom = lLength - DotsToTenthMM(MIWord(pmi, MI_MARGIN_B), lResY);
    LPWSTR pszWide = ZVMultiByteToUnicode(pszName);
    if (pszWide != NULL) {
        // ZVWStrlen counts bytes, hence the division. A longer name is cut to 31 characters, and
        // the zero after it comes from the memset above.
        int n = ZVWStrlen(pszWide) / (int)sizeof(WCHAR);
        if (n > 31)
            n = 31;
        memcpy(pe->szName, pszWide, (size_t)n * sizeof(WCHAR));
        ZVMemFree(pszWide);
    }
    // A paper outside the model's limits still gets its entry and is only flagged. The test takes
    // the record in its own unit, not the converted size.
    BOOL bInside = _ChackPaperSize(pmi, &rec);
    pe->wFlags = (WORD)((bInside ? FBF_INSIDE : FBF_OUTSIDE) | (bMM ? FBF_USER_MM : FBF_USER_INCH));
    return TRUE;
}

// The new form base from the open tag data; NULL when it holds no user paper.
PFORMBASE MergeUserPapers(const TAGLIBRARY &lib, HANDLE hTag, PCMODELINFO pmi, const FORMBASE *pfb)
{
    // Called without a buffer, this answers the number of ids; the second call fills them in and
    // may report fewer, in which case the smaller count is used.
    LONG cIds = lib.pfnGetSubID(hTag, NULL, TAGCAT_USERPAPER);
    if (cIds <= 0 || cIds > 0xFFFF || pfb->cEntries == 0)
        return NULL;
    WORD *pwIds = (WORD *)ZVMemAlloc((SIZE_T)cIds * sizeof(WORD));
    if (pwIds == NULL)
        return NULL;
    LONG cFilled = lib.pfnGetSubID(hTag, pwIds, TAGCAT_USERPAPER);
    if (cFilled < cIds)
        cIds = cFilled < 0 ? 0 : cFilled;
    // Room for the case that every id becomes an entry. The total has to fit the 16-bit cEntries.
    size_t cMax = (size_t)pfb->cEntries + (size_t)cIds;
    PFORMBASE pNew = cIds > 0 && cMax <= 0xFFFF ? (PFORMBASE)ZVMemAlloc(FORMBASE_SIZE(cMax)) : NULL;
    if (pNew == NULL) {
        ZVMemFree(pwIds);
        return NULL;
    }
    WORD cOld = pfb->cEntries;
    // The last entry is held back and appended after the user papers. The check for an empty form
    // base above keeps cOld - 1 from going below zero.
    memcpy(pNew->aEntry, pfb->aEntry, (size_t)(cOld - 1) * sizeof(FORMBASEENTRY));
    WORD cNew = (WORD)(cOld - 1);
    for (LONG i = 0; i < cIds; i++) {
        CHAR szName[TAG_NAME_MAX] = {0};
        if (lib.pfnGetSubName(hTag, pwIds[i], szName, TAGCAT_USERPAPER) == TAG_OK)
            continue; // a factory entry, not a user paper
        szName[TAG_NAME_MAX - 1] = 0;
        USERPAPER rec;
        memset(&rec, 0, sizeof(rec));
        if (lib.pfnGetSubstance(hTag, pwIds[i], &rec, USERPAPER_RECORD, TAGCAT_USERPAPER) != TAG_OK)
            continue;
        // The index moves on only for a usable record, so a rejected one leaves no gap.
        if (MakeEntry(pmi, pwIds[i], rec, szName, &pNew->aEntry[cNew]))
            cNew++;
    }
    ZVMemFree(pwIds);
    if (cNew == cOld - 1) {
        ZVMemFree(pNew);
        return NULL;
    }
    // With 20 old entries and two usable papers, cNew runs from 19 to 21, the old last entry lands
    // at index 21 and the count becomes 22.
    pNew->aEntry[cNew++] = pfb->aEntry[cOld - 1];
    pNew->cEntries = cNew;
    return pNew;
}

} // namespace

// The model stores the offset of four consecutive words: minimum width, minimum length, maximum
// width and maximum length, in dots of its base resolution. Widths use the X resolution and
// lengths the Y resolution.
PAPERLIMITS ZVModelPaperLimits(PCMODELINFO pmi, BOOL bMM)
{
    WORD off = MIWord(pmi, MI_LIMITS_OFF);
    LONG lResX = MIWord(pmi, MI_BASERES_X), lResY = MIWord(pmi, MI_BASERES_Y);
    LONG lUnits = bMM ? 254 : 100;
    return {LimitIn(MIWord(pmi, off), lResX, lUnits), LimitIn(MIWord(pmi, off + 2), lResY, lUnits),
            LimitIn(MIWord(pmi, off + 4), lResX, lUnits),
            LimitIn(MIWord(pmi, off + 6), lResY, lUnits)};
}

PCMODELINFO ZVGetInputSourceLimit(PCMODELINFO pmi, const DRIVERDEVMODE *pdm)
{
    if (pmi == NULL || pdm == NULL)
        return NULL;
    WORD n = MIWord(pmi, MI_INSRC_COUNT);
    if (n == 0 || MIWord(pmi, MI_INSRC_OFF) == 0)
        return NULL;
    // The result points at the start of the first matching row, so the caller reads the sizes at
    // offsets 2, 4, 6 and 8 from it.
    PCMODELINFO p = MITable(pmi, MI_INSRC_OFF);
    for (WORD i = 0; i < n; i++)
        if (MIShort(p, (size_t)i * MI_INSRC_ROW) == pdm->dm.dmDefaultSource)
            return p + (size_t)i * MI_INSRC_ROW;
    return NULL;
}

void ZVUserSizeLimits(PCMODELINFO pmi, const DRIVERDEVMODE *pdm, PAPERLIMITS *pMM,
                      PAPERLIMITS *pInch)
{
    // A source row is already in 0.1 mm, so its inch limits are derived from it by truncation:
    // 2100 becomes 210000 / 254 = 826. Without a row both units are computed from the model's
    // dots.
    PCMODELINFO pRow = ZVGetInputSourceLimit(pmi, pdm);
    if (pRow == NULL) {
        *pMM = ZVModelPaperLimits(pmi, TRUE);
        *pInch = ZVModelPaperLimits(pmi, FALSE);
        return;
    }
    *pMM = {MIWord(pRow, 2), MIWord(pRow, 4), MIWord(pRow, 6), MIWord(pRow, 8)};
    *pInch = {pMM->lMinW * 100 / 254, pMM->lMinL * 100 / 254, pMM->lMaxW * 100 / 254,
              pMM->lMaxL * 100 / 254};
}

BOOL ZVSetwFreeSizePhy(PDRIVERDEVMODE pdm, const FORMBASE *pfb)
{
    if (pdm == NULL || pfb == NULL)
        return FALSE;
    for (WORD i = 0; i < pfb->cEntries; i++) {
        const FORMBASEENTRY &e = pfb->aEntry[i];
        if (e.wFormId != (WORD)pdm->ex.sOutputPaper)
            continue;
        // Entry sizes are in 0.1 mm, so only a metric user paper is copied as it is; an entry
        // without that flag is converted to 0.01 inch.
        if (e.wFlags & FBF_USER_MM) {
            pdm->ex.sUserUnit2 = 1;
            pdm->ex.wUserWidth2 = (WORD)e.lWidth;
            pdm->ex.wUserLength2 = (WORD)e.lLength;
        } else {
            pdm->ex.sUserUnit2 = 0;
            pdm->ex.wUserWidth2 = (WORD)Convertmminch((WORD)e.lWidth, TRUE);
            pdm->ex.wUserLength2 = (WORD)Convertmminch((WORD)e.lLength, TRUE);
        }
        return TRUE;
    }
    return FALSE;
}

// With limits 826 to 1400, 825 becomes 826 and 1401 becomes 1400, but 824 comes back as 824. The
// caller still has to test the range itself.
LONG CheckPermit(LONG lValue, LONG lMin, LONG lMax)
{
    if (lValue == lMin - 1)
        return lMin;
    if (lValue == lMax + 1)
        return lMax;
    return lValue;
}

BOOL _ChackPaperSize(PCMODELINFO pmi, const USERPAPER *pRec)
{
    if (pmi == NULL || pRec == NULL)
        return FALSE;
    BOOL bMM = pRec->lUnit == 1;
    // The limits are fetched in the paper's own unit, so the paper's size is compared unconverted.
    // Both bounds are inclusive.
    PAPERLIMITS l = ZVModelPaperLimits(pmi, bMM);
    return pRec->sWidth >= l.lMinW && pRec->sWidth <= l.lMaxW && pRec->sLength >= l.lMinL &&
           pRec->sLength <= l.lMaxL;
}

BOOL _GetFreePaperTagFile(TAGLIBRARY *pLib, HANDLE hPrinter)
{
    return pLib != NULL && ZVLoadTagLibrary(hPrinter, pLib);
}

HANDLE _OpenTagFile(const TAGLIBRARY *pLib, HANDLE hPrinter, DWORD dwLangFlag)
{
    LPSTR pszName = ZVGetFriendlyNameA(hPrinter);
    HANDLE hTag = NULL;
    // The open call answers 0 on failure; the handle is then reset so that NULL is the single
    // failure result.
    if (pszName == NULL || pLib->pfnOpenTag(&hTag, pszName, (LONG)dwLangFlag) == 0)
        hTag = NULL;
    ZVMemFree(pszName);
    return hTag;
}

void _CloseTagFile(const TAGLIBRARY *pLib, HANDLE hTag)
{
    if (hTag != NULL)
        pLib->pfnCloseTag(hTag);
}

PFORMBASE _ReMakeFormBase(PUIDATA p)
{
    // The model's form base with the user papers; with none left, the
    // model's form base alone.
    PFORMBASE pNew =
        ZVChangeFormBase(p->hResource, p->hPrinter, p->pModelInfo, NULL, p->dwLangFlag);
    if (pNew == NULL)
        pNew = ZVGetFormBase(p->hResource, p->hPrinter, p->pModelInfo);
    return pNew;
}

namespace {

enum TAGOP
{
    TAGOP_ADD,
    TAGOP_DELETE,
    TAGOP_CHANGE
};

// Makes one change in the tag data, then builds a new form base from it. The record's own form
// base is not touched; the caller receives the new one.
PFORMBASE ChangeUserPaper(PUIDATA p, TAGOP op, const USERPAPER *pRec, LPCSTR pszName)
{
    if (p == NULL || pRec == NULL || (op == TAGOP_ADD && (pszName == NULL || pszName[0] == 0)))
        return NULL;
    // Delete and change find the paper by its form id, and ids below 1000 belong to no user paper.
    // Form id 1003 means sub-id 3.
    if (op != TAGOP_ADD && pRec->sId < USERPAPER_FIRST)
        return NULL;
    TAGLIBRARY lib;
    if (!_GetFreePaperTagFile(&lib, p->hPrinter))
        return NULL;
    HANDLE hTag = _OpenTagFile(&lib, p->hPrinter, p->dwLangFlag);
    BOOL bDone = FALSE;
    if (hTag != NULL) {
        USERPAPER rec = *pRec;
        LONG lSubId = pRec->sId - USERPAPER_FIRST;
        switch (op) {
        case TAGOP_ADD:
            rec.sId = 0;
            // Insert reports success with a positive number, while delete and change answer
            // TAG_OK.
            bDone = lib.pfnSubInsert(hTag, &rec, pszName, USERPAPER_RECORD, TAGCAT_USERPAPER) > 0;
            break;
        case TAGOP_DELETE:
            bDone = lib.pfnSubDelete(hTag, lSubId, TAGCAT_USERPAPER) == TAG_OK;
            break;
        case TAGOP_CHANGE:
            bDone =
                lib.pfnSubChange(hTag, lSubId, &rec, USERPAPER_RECORD, TAGCAT_USERPAPER) == TAG_OK;
            break;
        }
        // The tag data and the library are released before the rebuild, which loads and opens them
        // again itself to read the changed papers.
        _CloseTagFile(&lib, hTag);
    }
    ZVFreeTagLibrary(&lib);
    return bDone ? _ReMakeFormBase(p) : NULL;
}

} // namespace

PFORMBASE ZVAddFormBase(PUIDATA p, const USERPAPER *pRec, LPCSTR pszName)
{
    return ChangeUserPaper(p, TAGOP_ADD, pRec, pszName);
}

PFORMBASE ZVDelFormBase(PUIDATA p, const USERPAPER *pRec, LPCSTR /*pszName*/)
{
    return ChangeUserPaper(p, TAGOP_DELETE, pRec, NULL);
}

PFORMBASE ZVChangeFormBaseData(PUIDATA p, const USERPAPER *pRec)
{
    return ChangeUserPaper(p, TAGOP_CHANGE, pRec, NULL);
}

PFORMBASE ZVChangeFormBase(HANDLE hResource, HANDLE hPrinter, PCMODELINFO pmi, PFORMBASE pfb,
                           DWORD dwLangFlag)
{
    if (pmi == NULL)
        return NULL;
    // Only a form base built here is freed here. One passed in stays the caller's, even when a new
    // one is returned.
    PFORMBASE pBuilt = NULL;
    if (pfb == NULL) {
        pBuilt = ZVGetFormBase(hResource, hPrinter, pmi);
        if (pBuilt == NULL)
            return NULL;
        pfb = pBuilt;
    }
    // Stays NULL when the name, the library or the tag data is unavailable, just as when there are
    // no user papers. LoadForms then keeps the model's form base.
    PFORMBASE pNew = NULL;
    TAGLIBRARY lib;
    LPSTR pszName = ZVGetFriendlyNameA(hPrinter);
    if (pszName != NULL && ZVLoadTagLibrary(hPrinter, &lib)) {
        HANDLE hTag = NULL;
        if (lib.pfnOpenTag(&hTag, pszName, (LONG)dwLangFlag) != 0) {
            pNew = MergeUserPapers(lib, hTag, pmi, pfb);
            lib.pfnCloseTag(hTag);
        }
        ZVFreeTagLibrary(&lib);
    }
    ZVMemFree(pszName);
    // Can go now because the merge copied the entries it needed.
    ZVMemFree(pBuilt);
    return pNew;
}
