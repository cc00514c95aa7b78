// Backups of the settings that a dialog works on: the device mode and form
// base of the record, or any block of the dialog's own.
#include <cstring>

#include "frame.h"
#include "userif.h"

BOOL BackupPrivateData(PUIDATA p, PDRIVERDEVMODE *ppdmWork, PFORMBASE *ppfbWork)
{
    if (p == NULL || p->pDevmode == NULL || p->pFormBase == NULL || p->pSavedDevmode != NULL ||
        p->pSavedFormBase != NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PDRIVERDEVMODE pdm = (PDRIVERDEVMODE)HeapAlloc(p->hHeap, 0, ZV_DEVMODE_SIZE);
    size_t cbForms = FORMBASE_SIZE(p->pFormBase->cEntries);
    PFORMBASE pfb = (PFORMBASE)ZVMemAlloc(cbForms);
    if (pdm == NULL || pfb == NULL) {
        if (pdm != NULL)
            HeapFree(p->hHeap, 0, pdm);
        ZVMemFree(pfb);
        return FALSE;
    }
    memcpy(pdm, p->pDevmode, ZV_DEVMODE_SIZE);
    memcpy(pfb, p->pFormBase, cbForms);
    p->pSavedDevmode = p->pDevmode;
    p->pSavedFormBase = p->pFormBase;
    p->pDevmode = pdm;
    p->pFormBase = pfb;
    if (ppdmWork != NULL)
        *ppdmWork = pdm;
    if (ppfbWork != NULL)
        *ppfbWork = pfb;
    return TRUE;
}

// Accepted: the working copies go over the saved ones. Either way the saved
// ones are current again and the copies are gone. A form base that grew is
// copied only into a block large enough for it: when that block cannot be
// had, the saved one is kept unchanged and the result is FALSE.
BOOL RestorePrivateData(PUIDATA p, PDRIVERDEVMODE *ppdmWork, PFORMBASE *ppfbWork, BOOL bAccept)
{
    if (p == NULL || p->pSavedDevmode == NULL || p->pSavedFormBase == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL bResult = TRUE;
    if (bAccept) {
        memcpy(p->pSavedDevmode, p->pDevmode, ZV_DEVMODE_SIZE);
        size_t cbWork = FORMBASE_SIZE(p->pFormBase->cEntries);
        if (p->pFormBase->cEntries != p->pSavedFormBase->cEntries) {
            PFORMBASE pNew = (PFORMBASE)ZVMemAlloc(cbWork);
            if (pNew != NULL) {
                ZVMemFree(p->pSavedFormBase);
                p->pSavedFormBase = pNew;
            } else
                bResult = FALSE;
        }
        if (bResult)
            memcpy(p->pSavedFormBase, p->pFormBase, cbWork);
    }
    HeapFree(p->hHeap, 0, p->pDevmode);
    ZVMemFree(p->pFormBase);
    p->pDevmode = p->pSavedDevmode;
    p->pFormBase = p->pSavedFormBase;
    p->pSavedDevmode = NULL;
    p->pSavedFormBase = NULL;
    if (ppdmWork != NULL)
        *ppdmWork = p->pDevmode;
    if (ppfbWork != NULL)
        *ppfbWork = p->pFormBase;
    return bResult;
}

BOOL BackupDlgData(PUIDATA p, PVOID pBlock, DWORD cb)
{
    if (p == NULL || pBlock == NULL || cb == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PVOID pCopy = ZVMemAlloc(cb);
    if (pCopy == NULL)
        return FALSE;
    memcpy(pCopy, pBlock, cb);
    ZVMemFree(p->pDlgBackup);
    p->pDlgBackup = pCopy;
    return TRUE;
}

// With bAccept the kept copy goes back into the block; the copy is freed either way.
BOOL RestoreDlgData(PUIDATA p, PVOID pBlock, DWORD cb, BOOL bAccept)
{
    if (p == NULL)
        return TRUE;
    if (bAccept && p->pDlgBackup != NULL && pBlock != NULL)
        memcpy(pBlock, p->pDlgBackup, cb);
    ZVMemFree(p->pDlgBackup);
    p->pDlgBackup = NULL;
    return TRUE;
}
