// DrvSplStartDoc: the job's context, its information, and its folder.
#include <cstring>

#include "despool.h"

ZVEXPORT HANDLE DrvSplStartDoc(HANDLE hPrinter, DWORD dwJobId)
{
    PDESPOOLJOB pJob = (PDESPOOLJOB)GlobalAlloc(GPTR, sizeof(DESPOOLJOB));
    // The page lock comes before anything else of the job.
    if (pJob != NULL && !DspCreatePageLock(pJob)) {
        GlobalFree(pJob);
        pJob = NULL;
    }
    if (pJob == NULL || !DspOpenFileList(pJob)) {
        if (pJob) {
            DspDeletePageLock(pJob);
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
    if (!DspSettleTempFolder(pJob) || !DspJobFolderServices(pJob)) {
        DspCloseFileList(pJob);
        DspDeletePageLock(pJob);
        GlobalFree(pJob);
        ZVSetLastError(ERROR_PATH_NOT_FOUND);
        return NULL;
    }
    return (HANDLE)pJob;
}
