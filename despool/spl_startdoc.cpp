// DrvSplStartDoc: the job's context, its information, and its folder.
#include <cstring>

#include "despool.h"

#ifdef ZV_DESPOOLER_W9X
// Windows 95/98: hPrinter is the printer or the output file that the host
// opened, dwMode its output mode (bit 31: start the status monitor).
ZVEXPORT HANDLE DrvSplStartDoc(HANDLE hPrinter, DWORD dwJobId, DWORD dwMode)
#else
ZVEXPORT HANDLE DrvSplStartDoc(HANDLE hPrinter, DWORD dwJobId)
#endif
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

#ifdef ZV_DESPOOLER_W9X
    DspJobInfo(pJob)->dwHostOutputMode = dwMode & ~DSP_HOSTMODE_MONITOR;
#endif
    InitInfo(pJob);
#ifdef ZV_DESPOOLER_W9X
    BOOL bReady = DspSettleTempFolder(pJob);
    if (bReady && (dwMode & DSP_HOSTMODE_MONITOR))
        DspStartStatusMonitor(pJob);
    bReady = bReady && DspJobFolderServices(pJob);
    // The job's folder is the one its first settings file is in.
    pJob->szTempFolder[0] = 0;
    if (!bReady) {
#else
    if (!DspSettleTempFolder(pJob) || !DspJobFolderServices(pJob)) {
#endif
        DspCloseFileList(pJob);
        DspDeletePageLock(pJob);
        GlobalFree(pJob);
        ZVSetLastError(ERROR_PATH_NOT_FOUND);
        return NULL;
    }
    return (HANDLE)pJob;
}
