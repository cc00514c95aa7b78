// DrvSplStartDoc: the job's context, its information, and its folder.
#include <cstring>

#include "despool.h"

ZVEXPORT HANDLE DrvSplStartDoc(HANDLE hPrinter, DWORD dwJobId)
{
    PDESPOOLJOB pJob = (PDESPOOLJOB)GlobalAlloc(GPTR, sizeof(DESPOOLJOB));
    // The page lock comes before anything else of the job.
    if (pJob != NULL && !DsplCreatePageLock(pJob)) {
        GlobalFree(pJob);
        pJob = NULL;
    }
    if (pJob == NULL || !DsplOpenFileList(pJob)) {
        if (pJob) {
            DsplDeletePageLock(pJob);
            GlobalFree(pJob);
        }
        ZVSetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    pJob->hPrinter = hPrinter;
    pJob->dwJobId = dwJobId;
    pJob->dwCopies = 1;
    pJob->dwPagesPerSheet = 1;
    memcpy(pJob->ph.achSignature, ZV_FILE_SIGNATURE, ZV_SIGNATURE_SIZE);

    InitInfo(pJob);
    if (!DsplSettleTempFolder(pJob) || !DsplJobFolderServices(pJob)) {
        DsplCloseFileList(pJob);
        DsplDeletePageLock(pJob);
        GlobalFree(pJob);
        ZVSetLastError(ERROR_PATH_NOT_FOUND);
        return NULL;
    }
    return (HANDLE)pJob;
}
