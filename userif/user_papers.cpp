// The printer's user papers (tag data, category 3) as form base entries with
// form ids from 1000, placed before the form base's last entry (the
// user-defined size).
#include <cstring>

#include "tag_library.h"
#include "userif.h"

namespace {

#define USERPAPER_RECORD 12
#define USERPAPER_FIRST  1000

struct USERPAPER
{
    SHORT sId;
    SHORT sWidth;
    SHORT sLength;
    BYTE abUnused[2];
    LONG lUnit; // 1: 0.1 mm, 0: 0.01 inch
};
static_assert(sizeof(USERPAPER) == USERPAPER_RECORD);

LONG DotsToTenthMM(LONG lDots, LONG lRes)
{
    return lRes > 0 ? lDots * 254 / lRes : 0;
}

LONG LimitToTenthMM(LONG lDots, LONG lRes)
{
    return lRes > 0 ? (lDots * 254 + lRes / 2) / lRes : 0;
}

// The entry of one user paper; FALSE when its record is not a usable size.
BOOL MakeEntry(PCMODELINFO pmi, WORD wSubId, const USERPAPER &rec, LPCSTR pszName,
               FORMBASEENTRY *pe)
{
    if (rec.sWidth <= 0 || rec.sLength <= 0 || wSubId > 0xFFFF - USERPAPER_FIRST)
        return FALSE;
    BOOL bMM = rec.lUnit == 1;
    LONG lWidth = bMM ? rec.sWidth : Convertmminch((WORD)rec.sWidth, FALSE);
    LONG lLength = bMM ? rec.sLength : Convertmminch((WORD)rec.sLength, FALSE);
    LONG lResX = MIWord(pmi, MI_BASERES_X), lResY = MIWord(pmi, MI_BASERES_Y);
    memset(pe, 0, sizeof(*pe));
    pe->wFormId = (WORD)(wSubId + USERPAPER_FIRST);
    pe->wPaperId = pe->wFormId;
    pe->lWidth = lWidth;
    pe->lLength = lLength;
    pe->lLeft = DotsToTenthMM(MIWord(pmi, MI_MARGIN_X), lResX);
    pe->lTop = DotsToTenthMM(MIWord(pmi, MI_MARGIN_Y), lResY);
    pe->lRight = lWidth - DotsToTenthMM(MIWord(pmi, MI_MARGIN_R), lResX);
    pe->lBottom = lLength - DotsToTenthMM(MIWord(pmi, MI_MARGIN_B), lResY);
    LPWSTR pszWide = ZVMultiByteToUnicode(pszName);
    if (pszWide != NULL) {
        int n = ZVWStrlen(pszWide) / (int)sizeof(WCHAR);
        if (n > 31)
            n = 31;
        memcpy(pe->szName, pszWide, (size_t)n * sizeof(WCHAR));
        ZVMemFree(pszWide);
    }
    WORD wLimits = MIWord(pmi, MI_LIMITS_OFF);
    LONG lMinW = LimitToTenthMM(MIWord(pmi, wLimits), lResX);
    LONG lMinL = LimitToTenthMM(MIWord(pmi, wLimits + 2), lResY);
    LONG lMaxW = LimitToTenthMM(MIWord(pmi, wLimits + 4), lResX);
    LONG lMaxL = LimitToTenthMM(MIWord(pmi, wLimits + 6), lResY);
    BOOL bInside = lWidth >= lMinW && lWidth <= lMaxW && lLength >= lMinL && lLength <= lMaxL;
    pe->wFlags = (WORD)((bInside ? FBF_INSIDE : FBF_OUTSIDE) | (bMM ? FBF_USER_MM : FBF_USER_INCH));
    return TRUE;
}

// The new form base from the open tag data; NULL when it holds no user paper.
PFORMBASE MergeUserPapers(const TAGLIBRARY &lib, HANDLE hTag, PCMODELINFO pmi, const FORMBASE *pfb)
{
    LONG cIds = lib.pfnGetSubID(hTag, NULL, TAGCAT_USERPAPER);
    if (cIds <= 0 || cIds > 0xFFFF || pfb->cEntries == 0)
        return NULL;
    WORD *pwIds = (WORD *)ZVMemAlloc((SIZE_T)cIds * sizeof(WORD));
    if (pwIds == NULL)
        return NULL;
    LONG cFilled = lib.pfnGetSubID(hTag, pwIds, TAGCAT_USERPAPER);
    if (cFilled < cIds)
        cIds = cFilled < 0 ? 0 : cFilled;
    size_t cMax = (size_t)pfb->cEntries + (size_t)cIds;
    PFORMBASE pNew = cIds > 0 && cMax <= 0xFFFF ? (PFORMBASE)ZVMemAlloc(FORMBASE_SIZE(cMax)) : NULL;
    if (pNew == NULL) {
        ZVMemFree(pwIds);
        return NULL;
    }
    WORD cOld = pfb->cEntries;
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
        if (MakeEntry(pmi, pwIds[i], rec, szName, &pNew->aEntry[cNew]))
            cNew++;
    }
    ZVMemFree(pwIds);
    if (cNew == cOld - 1) {
        ZVMemFree(pNew);
        return NULL;
    }
    pNew->aEntry[cNew++] = pfb->aEntry[cOld - 1];
    pNew->cEntries = cNew;
    return pNew;
}

} // namespace

PFORMBASE ZVChangeFormBase(HANDLE hResource, HANDLE hPrinter, PCMODELINFO pmi, PFORMBASE pfb,
                           DWORD dwLangFlag)
{
    if (pmi == NULL)
        return NULL;
    PFORMBASE pBuilt = NULL;
    if (pfb == NULL) {
        pBuilt = ZVGetFormBase(hResource, hPrinter, pmi);
        if (pBuilt == NULL)
            return NULL;
        pfb = pBuilt;
    }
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
    ZVMemFree(pBuilt);
    return pNew;
}
