// Small text helpers of the dialogs: names cut on whole characters, the
// angle edit's parse, and the lists of files made or made obsolete.
#include <cstdlib>
#include <cstring>

#include "win/strings.h"
#include "wm.h"

void CheckStringName(LPSTR psz, int n)
{
    if (psz == NULL || n < 0)
        return;
    // Walk whole characters (a lead byte takes its trail byte with it) and
    // stop before the first one that would end past n bytes.
    int i = 0;
    while (psz[i] != 0) {
        int cb = (IsDBCSLeadByte((BYTE)psz[i]) && psz[i + 1] != 0) ? 2 : 1;
        if (i + cb > n)
            break;
        i += cb;
    }
    psz[i] = 0;
}

BOOL AddFileToList(WMFILELIST *pl, LPCSTR pszPath)
{
    if (pszPath == NULL || *pszPath == 0)
        return TRUE;
    if (pl->c == pl->cAlloc) {
        int cNew = pl->cAlloc ? pl->cAlloc * 2 : 8;
        void *pv = realloc(pl->pPaths, (size_t)cNew * WM_PATH_SIZE);
        if (pv == NULL)
            return FALSE;
        pl->pPaths = (CHAR(*)[WM_PATH_SIZE])pv;
        pl->cAlloc = cNew;
    }
    WMCopyField(pl->pPaths[pl->c], WM_PATH_SIZE, pszPath);
    pl->c++;
    return TRUE;
}

void DeleteListFiles(WMFILELIST *pl)
{
    for (int i = 0; i < pl->c; i++)
        WMDeleteOwnFile(pl->pPaths[i]);
    pl->c = 0;
}

void WMFreeFileList(WMFILELIST *pl)
{
    free(pl->pPaths);
    pl->pPaths = NULL;
    pl->c = pl->cAlloc = 0;
}

int WMNormaliseAngle(int iAngle)
{
    iAngle %= 360;
    if (iAngle > 180)
        iAngle -= 360;
    if (iAngle < -180)
        iAngle += 360;
    return iAngle;
}

void GetTextStampDegree(LPCSTR pszEdit, int iCurrent, WMANGLEPARSE *pap)
{
    memset(pap, 0, sizeof *pap);
    pap->bNegative = iCurrent < 0;
    CHAR szDigits[8] = {0};
    int cDigits = 0, cRead = 0;
    BOOL bRemoved = FALSE;
    for (; pszEdit != NULL && pszEdit[cRead] != 0 && cRead < 4; cRead++) {
        CHAR ch = pszEdit[cRead];
        if (ch >= '0' && ch <= '9') {
            szDigits[cDigits++] = ch;
            continue;
        }
        if (ch == '+')
            pap->bNegative = FALSE;
        else if (ch == '-')
            pap->bNegative = TRUE;
        bRemoved = TRUE;
    }
    if (pszEdit != NULL && pszEdit[cRead] != 0)
        bRemoved = TRUE;
    int iMagnitude = 0;
    BOOL bZero = TRUE;
    for (int i = 0; i < cDigits; i++)
        if (szDigits[i] != '0')
            bZero = FALSE;
    if (bZero) {
        pap->bNegZero = pap->bNegative && cRead > 0;
        pap->bNegative = FALSE;
        iMagnitude = 0;
    } else if (cDigits == 4) {
        // A fourth digit is refused: the angle stays and the edit drops it.
        iMagnitude = iCurrent < 0 ? -iCurrent : iCurrent;
        szDigits[3] = 0;
        bRemoved = TRUE;
    } else {
        iMagnitude = atoi(szDigits);
        if (iMagnitude > 360) {
            iMagnitude = 360;
            strcpy(szDigits, "360");
            bRemoved = TRUE;
        }
    }
    pap->iAngle = pap->bNegative ? -iMagnitude : iMagnitude;
    pap->bRewrite = bRemoved;
    strcpy(pap->szText, szDigits);
}
