// Building the FORMBASE from the spooler's forms: which forms the model can
// offer, which model paper each one prints as, and the form ids.
#include "build.h"
#include "settings.h"

// The spooler's forms (level 1, wide) in a new allocation; NULL on failure.
static FORM_INFO_1W *EnumSpoolerForms(HANDLE hPrinter, DWORD *pcForms)
{
    *pcForms = 0;
    DWORD cbNeeded = 0, cReturned = 0;
    BOOL bOk;
    if constexpr (kZvKernel)
        bOk = EngEnumForms(hPrinter, 1, NULL, 0, &cbNeeded, &cReturned);
    else
        bOk = EnumFormsW(hPrinter, 1, NULL, 0, &cbNeeded, &cReturned);
    if ((!bOk && GetLastError() != ERROR_INSUFFICIENT_BUFFER) || cbNeeded == 0)
        return NULL;
    FORM_INFO_1W *pForms = (FORM_INFO_1W *)ZVMemAlloc(cbNeeded);
    if (pForms == NULL)
        return NULL;
    if constexpr (kZvKernel)
        bOk = EngEnumForms(hPrinter, 1, (LPBYTE)pForms, cbNeeded, &cbNeeded, &cReturned);
    else
        bOk = EnumFormsW(hPrinter, 1, (LPBYTE)pForms, cbNeeded, &cbNeeded, &cReturned);
    if (!bOk || (SIZE_T)cReturned * sizeof(FORM_INFO_1W) > cbNeeded) {
        ZVMemFree(pForms);
        return NULL;
    }
    *pcForms = cReturned;
    return pForms;
}

// The model's size limits in 0.001 mm: smallest width, length, largest width, length.
static void GetModelLimits(PCMODELINFO pmi, LONG alLimits[4])
{
    PCMODELINFO pLimits = MITable(pmi, MI_LIMITS_OFF);
    LONG lBaseX = MIWord(pmi, MI_BASERES_X), lBaseY = MIWord(pmi, MI_BASERES_Y);
    for (int i = 0; i < 4; i++) {
        LONG lBase = (i % 2 == 0) ? lBaseX : lBaseY;
        alLimits[i] = lBase > 0 ? (LONG)((LONGLONG)MIWord(pLimits, 2 * i) * 25400 / lBase) : 0;
    }
}

static int WStrlenChars(LPCWSTR psz)
{
    return ZVWStrlen(psz) / (int)sizeof(WCHAR);
}

// Compares a name with at most 32 characters of another.
static BOOL SameName32(LPCWSTR psz1, LPCWSTR psz2)
{
    for (int i = 0; i < 32; i++) {
        if (psz1[i] != psz2[i])
            return FALSE;
        if (psz1[i] == 0)
            return TRUE;
    }
    return TRUE;
}

static void CopyName(WCHAR szDst[32], LPCWSTR pszSrc)
{
    int i = 0;
    for (; i < 31 && pszSrc[i]; i++)
        szDst[i] = pszSrc[i];
    for (; i < 32; i++)
        szDst[i] = 0;
}

static const PAPERINFO *FindPaperRow(const PAPERTABLE *pTable, SHORT sPaperId)
{
    return (const PAPERINFO *)ZVGetPaperInfo(pTable, sPaperId, PI_ROW, 0);
}

BOOL ZVIsUsableForm(const FORM_INFO_1W *pForm, PCMODELINFO pmi)
{
    if (pForm == NULL || pmi == NULL)
        return FALSE;
    if (pForm->Size.cx == 257000 && pForm->Size.cy == 364000)
        return TRUE;
    LONG alLimits[4];
    GetModelLimits(pmi, alLimits);
    return pForm->Size.cx >= alLimits[0] - 50 && pForm->Size.cy >= alLimits[1] - 50 &&
           pForm->pName != NULL && WStrlenChars(pForm->pName) < 32;
}

// The capacity of the FORMBASE being built is held in its count until the
// build is done, so that no placement can pass the allocation.
BOOL ZVFillForm(HANDLE hModule, const FORM_INFO_1W *pForm, PFORMBASE pfb, PCMODELINFO pmi,
                WORD wFormId, const PAPERTABLE *pTable, int cFilled, int *pcModelPlaced,
                BOOL *pbAdded)
{
    *pbAdded = FALSE;
    if (pForm == NULL || pForm->pName == NULL)
        return TRUE;
    BOOL bBase = ZVBaseIds(pmi);
    LONG alLimits[4];
    GetModelLimits(pmi, alLimits);
    LONG cx = pForm->Size.cx, cy = pForm->Size.cy;

    // 1. Inside or outside the model's size limits.
    WORD wFlags = (cx < alLimits[0] - 50 || cx > alLimits[2] + 50 || cy < alLimits[1] - 50 ||
                   cy > alLimits[3] + 50)
                      ? FBF_OUTSIDE
                      : FBF_INSIDE;

    // 2. The model paper of this size (and, for some papers, of this name).
    WCHAR szIndex[32] = {0};
    const PAPERINFO *p527 = FindPaperRow(pTable, 527);
    if (p527 != NULL)
        ZVLoadString(hModule, p527->wNameId, szIndex, 32, bBase);
    BOOL bIndexName = szIndex[0] != 0 && SameName32(pForm->pName, szIndex);

    int cRows = MIWord(pmi, MI_PAPER_COUNT);
    PCMODELINFO pRows = MITable(pmi, MI_PAPER_OFF);
    int iMatch = -1;
    const PAPERINFO *pMatch = NULL;
    WCHAR szMatch[32] = {0};
    for (int i = 0; i < cRows - 1; i++) {
        SHORT sPaper = MIShort(pRows, (size_t)i * MI_PAPER_ROW);
        const PAPERINFO *pPaper = FindPaperRow(pTable, sPaper);
        if (pPaper == NULL)
            break; // a paper missing from the table ends the search
        if (pPaper->wWidth != cx / 100 || pPaper->wLength != cy / 100)
            continue;
        WCHAR szName[32] = {0};
        ZVLoadString(hModule, pPaper->wNameId, szName, 32, bBase);
        BOOL bSameName = SameName32(pForm->pName, szName);
        if ((bIndexName || sPaper == 528 || sPaper == 523) && !bSameName)
            continue;
        iMatch = i;
        pMatch = pPaper;
        CopyName(szMatch, szName);
        break;
    }

    // 3., 4. The entry's place: the model paper's position, or after them.
    int iPos;
    if constexpr (kZvKernel) {
        iPos = cFilled;
    } else {
        if (iMatch >= 0)
            iPos = iMatch;
        else
            iPos = (cRows > 0 ? cRows - 1 : 0) + (cFilled - *pcModelPlaced);
    }
    if (iPos < 0 || iPos >= pfb->cEntries)
        return TRUE;
    FORMBASEENTRY *pe = &pfb->aEntry[iPos];
    if (pe->wFormId != 0)
        return TRUE; // that model paper is already placed
    pe->wFormId = wFormId;
    if (pMatch != NULL) {
        pe->wPaperId = (WORD)pMatch->sPaperId;
        if (MILong(pRows, (size_t)iMatch * MI_PAPER_ROW + 4) & 0x01)
            wFlags |= FBF_DUPLEX;
        CopyName(pe->szName, szMatch);
        if constexpr (!kZvKernel)
            (*pcModelPlaced)++;
    } else {
        pe->wPaperId = ZV_PAPER_USER;
        CopyName(pe->szName, pForm->pName);
    }
    pe->wFlags = wFlags;
    pe->lWidth = cx / 100;
    pe->lLength = cy / 100;

    // 5. The printable area: inset 5 mm when the form's area reaches the edges.
    const RECTL &rc = pForm->ImageableArea;
    if (rc.left < 5000 || rc.top < 5000 || rc.right > alLimits[2] - 5000 ||
        rc.bottom > alLimits[3] - 5000) {
        pe->lLeft = 50;
        pe->lTop = 50;
        pe->lRight = pe->lWidth - 50;
        pe->lBottom = pe->lLength - 50;
    } else {
        pe->lLeft = rc.left / 100;
        pe->lTop = rc.top / 100;
        pe->lRight = rc.right / 100;
        pe->lBottom = rc.bottom / 100;
    }
    *pbAdded = TRUE;
    return TRUE;
}

PFORMBASE ZVGetFormBase(HANDLE hModule, HANDLE hPrinter, PCMODELINFO pmi)
{
    if (pmi == NULL)
        return NULL;
    DWORD cForms = 0;
    FORM_INFO_1W *pForms = EnumSpoolerForms(hPrinter, &cForms);
    if (pForms == NULL)
        return NULL;
    PAPERTABLE *pTable = (PAPERTABLE *)ZVGetResource(hModule, RESID_PAPERTABLE, RES_PAPERTABLE);
    if (pTable == NULL) {
        ZVMemFree(pForms);
        return NULL;
    }

    // Room for every place a form can take: the model papers' positions, the
    // unmatched forms after them, and the user-size entry.
    int cRows = MIWord(pmi, MI_PAPER_COUNT);
    SIZE_T cCapacity = (SIZE_T)cForms + (cRows > 1 && !kZvKernel ? (SIZE_T)cRows - 1 : 0);
    if (cCapacity > 0xFFFE)
        cCapacity = 0xFFFE;
    PFORMBASE pfb = (PFORMBASE)ZVMemAlloc(FORMBASE_SIZE(cCapacity + 1));
    if (pfb == NULL) {
        ZVMemFree(pTable);
        ZVMemFree(pForms);
        return NULL;
    }
    pfb->cEntries = (WORD)cCapacity;

    int cFilled = 0, cModelPlaced = 0;
    WORD wRunning = 1;
    for (DWORD i = 0; i < cForms && cFilled <= 254; i++) {
        BOOL bUsable = ZVIsUsableForm(&pForms[i], pmi);
        WORD wFormId = wRunning++;
        if (kZvNt4Forms && wFormId == 48 && bUsable) {
            wFormId = 50;
            wRunning = 51;
        }
        if (!bUsable)
            continue;
        BOOL bAdded = FALSE;
        if (!ZVFillForm(hModule, &pForms[i], pfb, pmi, wFormId, pTable, cFilled, &cModelPlaced,
                        &bAdded)) {
            ZVMemFree(pfb);
            pfb = NULL;
            break;
        }
        if (bAdded)
            cFilled++;
    }
    ZVMemFree(pForms);
    if (pfb == NULL) {
        ZVMemFree(pTable);
        return NULL;
    }

    // Model papers missing from the spooler's forms leave empty places: close them up.
    int cKept = 0;
    for (SIZE_T i = 0; i < cCapacity; i++) {
        if (pfb->aEntry[i].wFormId == 0)
            continue;
        if ((SIZE_T)cKept != i)
            pfb->aEntry[cKept] = pfb->aEntry[i];
        cKept++;
    }
    for (SIZE_T i = (SIZE_T)cKept; i < cCapacity; i++)
        ZVMemset(&pfb->aEntry[i], 0, sizeof(FORMBASEENTRY));

    // The user-size entry, last: the size of A4 (paper 9), inset 5 mm.
    FORMBASEENTRY *pUser = &pfb->aEntry[cKept];
    pUser->wFormId = ZV_PAPER_USER;
    pUser->wPaperId = ZV_PAPER_USER;
    ULONG_PTR ulSize = ZVGetPaperInfo(pTable, 9, PI_SIZE, 0);
    pUser->lWidth = (LONG)((ulSize >> 16) & 0xFFFF);
    pUser->lLength = (LONG)(ulSize & 0xFFFF);
    pUser->lLeft = 50;
    pUser->lTop = 50;
    pUser->lRight = pUser->lWidth - 50;
    pUser->lBottom = pUser->lLength - 50;
    pUser->wFlags = FBF_INSIDE | FBF_USER_MM;
    ZVLoadString(hModule, STRID_USER_SIZE, pUser->szName, 32, ZVBaseIds(pmi));
    pfb->cEntries = (WORD)(cKept + 1);
    ZVMemFree(pTable);
    return pfb;
}
