// Working records of the marks, their tag records and blocks, and the list
// of a printer's marks loaded from the tag data.
#include <cstdlib>
#include <cstring>

#include "wm.h"

// Converts a mark between its working WATERSET, its stored tag record and the block of the chosen
// mark, and moves the records through the callbacks in PUIDATA. Saving goes through
// WMBuildTagRecord and loading through WMTagRecordToWaterset; both use one flags word, made of the
// text value times 4, predefined times 2 and choice. WMLoadList joins the pieces: it reads the
// records, takes ids and names from the tag list and selects the mark whose id the block holds.
// The list it fills belongs to the caller until WMFreeList.
WORD WMEncodeFlags(const WATERSET *p)
{
    return (WORD)(p->wTextMark * 4 + p->dwPredefined * 2 + p->wChoice);
}

// Undoes WMEncodeFlags: 6 gives wTextMark 1, dwPredefined 1 and wChoice 0. dwBitmapMark is derived
// from the text bit and is not read when encoding, so a mark changed between text and picture
// needs its wTextMark changed too.
void WMDecodeFlags(WATERSET *p, WORD wFlags)
{
    p->wTextMark = (WORD)(wFlags >> 2);
    p->dwPredefined = (wFlags % 4) / 2;
    p->wChoice = (WORD)(wFlags % 2);
    p->wRawFlags = wFlags;
    p->dwBitmapMark = (wFlags & WMF_TEXT) ? 0 : 1;
}

// Red goes into the lowest byte, as in a COLORREF, so pure blue is 0xFF0000.
DWORD WMColorWord(const WATERSET *p)
{
    return ((DWORD)p->bBlue << 16) | ((DWORD)p->bGreen << 8) | p->bRed;
}

static void PutField(CHAR *pField, size_t cbField, LPCSTR psz)
{
    WMCopyField(pField, cbField, psz);
}

void SetCommonWatersetDefaults(PWATERSET pList, WORD wId, int i, LPCSTR pszName)
{
    WATERSET *p = &pList[i];
    p->wId = wId;
    p->dwPredefined = 0;
    p->wChoice = 0;
    PutField(p->szName, sizeof p->szName, pszName);
    p->wDensity = 20;
    p->wSize = 50;
    p->sPosition = 0;
    p->sOffsetX = 0;
}

void SetTextWatersetDefaults(PWATERSET pList, int i, DWORD dwOptions)
{
    WATERSET *p = &pList[i];
    p->dwBitmapMark = 0;
    p->wDensity = 20;
    p->wSize = 50;
    p->sPosition = 0;
    p->dwCircle = 0;
    p->dwBox = 0;
    MakeDefaultFont(&p->lf, 0);
    p->bBlue = 0;
    p->bGreen = 0;
    p->bRed = (dwOptions & WMOPT_BLACKONLY) ? 0 : 255;
    p->sDegree = WM_ANGLE_DEFAULT;
    // Degrees and radians are kept side by side and must be changed together.
    p->dRadian = WM_ANGLE_DEFAULT * WM_DEG2RAD;
}

void SetBmpWatersetDefaults(PWATERSET pList, int i)
{
    WATERSET *p = &pList[i];
    p->dwBitmapMark = 1;
    p->bBlue = p->bGreen = p->bRed = 0;
    memset(p->szText, 0, sizeof p->szText);
    p->sDegree = 0;
    p->dRadian = 0;
    p->dwCircle = 0;
    p->dwBox = 0;
    MakeDefaultFont(&p->lf, 1);
    // An empty rectangle makes WMPlaceMark go by position and offsets.
    SetRectEmpty(&p->rcBound);
}

void WMBuildTagRecord(const WATERSET *p, SHORT sAngle, WATERMARKTAGRECORD *pRec)
{
    // Clears reserved fields and padding too, so no stray stack bytes are stored.
    memset(pRec, 0, sizeof *pRec);
    pRec->wId = p->wId;
    pRec->wKind = 0;
    pRec->wFlags = WMEncodeFlags(p);
    PutField(pRec->szImage, sizeof pRec->szImage, p->szImage);
    pRec->dwColor = WMColorWord(p);
    pRec->wDensity = p->wDensity;
    // The angle is a parameter so that ChangeTagFile can store 0 for a picture.
    pRec->sAngle = sAngle;
    pRec->sPosition = p->sPosition;
    pRec->wSize = p->wSize;
    pRec->sOffsetX = p->sOffsetX;
    pRec->sOffsetY = p->sOffsetY;
    PutField(pRec->szName, sizeof pRec->szName, p->szName);
    PutField(pRec->szText, sizeof pRec->szText, p->szText);
    PutField(pRec->szThumb, sizeof pRec->szThumb, p->szThumb);
    pRec->alRect[0] = p->rcBound.left;
    pRec->alRect[1] = p->rcBound.top;
    pRec->alRect[2] = p->rcBound.right;
    pRec->alRect[3] = p->rcBound.bottom;
    pRec->lf = p->lf;
    // Bytes behind the face name's end are zero in records made here.
    CHAR szFace[WM_FACE_SIZE];
    memcpy(szFace, p->lf.lfFaceName, sizeof szFace);
    szFace[WM_FACE_SIZE - 1] = 0;
    PutField(pRec->lf.lfFaceName, sizeof pRec->lf.lfFaceName, szFace);
    pRec->wCircle = (WORD)p->dwCircle;
    pRec->wBox = (WORD)p->dwBox;
}

// Leaves wId and szName alone; WMLoadList fills them from the tag list.
void WMTagRecordToWaterset(const WATERMARKTAGRECORD *pRec, DWORD dwOptions, WATERSET *p)
{
    WMDecodeFlags(p, pRec->wFlags);
    p->wSize = pRec->wSize;
    p->wDensity = pRec->wDensity;
    p->sPosition = pRec->sPosition;
    p->sOffsetX = pRec->sOffsetX;
    p->sOffsetY = pRec->sOffsetY;
    p->rcBound.left = pRec->alRect[0];
    p->rcBound.top = pRec->alRect[1];
    p->rcBound.right = pRec->alRect[2];
    p->rcBound.bottom = pRec->alRect[3];
    p->lf = pRec->lf;
    p->lf.lfFaceName[WM_FACE_SIZE - 1] = 0;
    p->dwCircle = pRec->wCircle;
    p->dwBox = pRec->wBox;
    if (dwOptions & WMOPT_BLACKONLY) {
        p->bRed = p->bGreen = p->bBlue = 0;
    } else {
        p->bRed = (BYTE)(pRec->dwColor & 0xFF);
        p->bGreen = (BYTE)((pRec->dwColor >> 8) & 0xFF);
        p->bBlue = (BYTE)((pRec->dwColor >> 16) & 0xFF);
    }
    p->sDegree = pRec->sAngle;
    p->dRadian = pRec->sAngle * WM_DEG2RAD;
    // Strings from the tag data are cut at their fields' ends.
    PutField(p->szImage, sizeof p->szImage, "");
    memcpy(p->szImage, pRec->szImage, sizeof p->szImage - 1);
    PutField(p->szThumb, sizeof p->szThumb, "");
    memcpy(p->szThumb, pRec->szThumb, sizeof p->szThumb - 1);
    PutField(p->szText, sizeof p->szText, "");
    if (!p->dwBitmapMark)
        memcpy(p->szText, pRec->szText, sizeof p->szText - 1);
}

void WMWriteBlock(BYTE *pbBlock, const WATERSET *p, SHORT sAngle)
{
    WATERMARKTAGRECORD rec;
    WMBuildTagRecord(p, sAngle, &rec);
    const BYTE *pbRec = reinterpret_cast<const BYTE *>(&rec);
    // Everything but the reserved word at 6 and the font id at 268.
    memcpy(pbBlock, pbRec, 6);
    // The bytes between the three copies keep what the block held before.
    memcpy(pbBlock + WMB_IMAGEFILE, pbRec + WMB_IMAGEFILE, WMB_FONTID - WMB_IMAGEFILE);
    memcpy(pbBlock + WMB_COLOR, pbRec + WMB_COLOR, WMB_BLOCK_SIZE - WMB_COLOR);
}

// A new mark has no id until it is inserted, so the record is stored twice: first with the wId
// found in p, then with the id the insert returned. p->wId is not changed; the caller gets the id
// as the result, or -1.
LONG SaveTagFile(PUIDATA pUi, PWATERSET p)
{
    WATERMARKTAGRECORD rec;
    WMBuildTagRecord(p, p->sDegree, &rec);
    if (pUi == NULL || pUi->pfnSubInsert == NULL)
        return -1;
    LONG lId = pUi->pfnSubInsert(pUi->hTag, &rec, p->szName, WM_TAGRECORD_SIZE, TAGCAT_WATERMARK);
    // Sub-id 0 is the factory defaults record: never a new mark's.
    if (lId <= 0 || lId > 0xFFFF)
        return -1;
    // The stored record carries its own id, not the placeholder.
    rec.wId = (WORD)lId;
    pUi->pfnSubChange(pUi->hTag, lId, &rec, WM_TAGRECORD_SIZE, TAGCAT_WATERMARK);
    return lId;
}

// Empties the rectangle in the caller's mark as well as in the record, even when storing then
// fails, so the mark is next placed by its position.
BOOL ChangeTagFile(PUIDATA pUi, PWATERSET p)
{
    SetRectEmpty(&p->rcBound);
    WATERMARKTAGRECORD rec;
    WMBuildTagRecord(p, WMIsText(p) ? p->sDegree : 0, &rec);
    if (pUi == NULL || pUi->pfnSubChange == NULL)
        return FALSE;
    return pUi->pfnSubChange(pUi->hTag, p->wId, &rec, WM_TAGRECORD_SIZE, TAGCAT_WATERMARK) ==
           TAG_OK;
}

BOOL WMReadTagRecord(PUIDATA pUi, LONG lSubId, WATERMARKTAGRECORD *pRec)
{
    memset(pRec, 0, sizeof *pRec);
    if (pUi->pfnGetSubstance == NULL)
        return FALSE;
    if (pUi->pfnGetSubstance(pUi->hTag, lSubId, pRec, WM_TAGRECORD_SIZE, TAGCAT_WATERMARK) !=
        TAG_OK) {
        // A failed read may have filled part of the record, so it is zeroed again.
        memset(pRec, 0, sizeof *pRec);
        return FALSE;
    }
    return TRUE;
}

BOOL WMLoadList(PUIDATA pUi, DWORD dwOptions, WMLIST *pl)
{
    memset(pl, 0, sizeof *pl);
    if (pUi == NULL || pUi->pfnGetSubID == NULL || pUi->pfnGetSubName == NULL)
        return FALSE;
    // The call without a buffer gives the number of ids, entry 0 included. A count of 4 means
    // marks at 1 to 3, and the loop below starts at 1 for that reason.
    LONG lCount = pUi->pfnGetSubID(pUi->hTag, NULL, TAGCAT_WATERMARK);
    WORD n = (WORD)(lCount - 1);
    if (lCount <= 1 || n == 0)
        return FALSE;
    WORD *pwIds = (WORD *)calloc((size_t)n + 1, sizeof(WORD));
    pl->pList = (PWATERSET)calloc(WM_LIST_MAX, sizeof(WATERSET));
    if (pwIds == NULL || pl->pList == NULL) {
        free(pwIds);
        WMFreeList(pl);
        return FALSE;
    }
    pUi->pfnGetSubID(pUi->hTag, pwIds, TAGCAT_WATERMARK);
    WORD wBlockId = pUi->pWatermark ? *(const WORD *)pUi->pWatermark : 0;
    BOOL bFound = FALSE;
    for (int k = 1; k <= n && pl->cList < WM_LIST_MAX; k++) {
        WATERMARKTAGRECORD rec;
        // A record that cannot be read is left out rather than filled from
        // whatever the buffer held.
        if (!WMReadTagRecord(pUi, pwIds[k], &rec))
            continue;
        WATERSET *p = &pl->pList[pl->cList];
        memset(p, 0, sizeof *p);
        CHAR szName[TAG_NAME_MAX + 1] = {0};
        pUi->pfnGetSubName(pUi->hTag, pwIds[k], szName, TAGCAT_WATERMARK);
        szName[TAG_NAME_MAX - 1] = 0;
        WMTagRecordToWaterset(&rec, dwOptions, p);
        // The list's sub-id is the mark's id: a record's own bytes 0-1 may
        // still hold the placeholder of a mark that was never re-stored.
        p->wId = pwIds[k];
        PutField(p->szName, sizeof p->szName, szName);
        // iSel is an index into the list, not k, which runs ahead once a record is left out. With
        // no match it stays 0, the first mark.
        if (!bFound && pwIds[k] == wBlockId) {
            bFound = TRUE;
            pl->iSel = pl->cList;
            pl->sStartDegree = p->sDegree;
        }
        pl->cList++;
    }
    free(pwIds);
    // An empty list counts as failure, so after TRUE the element at iSel exists.
    if (pl->cList == 0) {
        WMFreeList(pl);
        return FALSE;
    }
    if (!bFound)
        pl->sStartDegree = pl->pList[0].sDegree;
    return TRUE;
}

void WMFreeList(WMLIST *pl)
{
    free(pl->pList);
    pl->pList = NULL;
    pl->cList = 0;
}
