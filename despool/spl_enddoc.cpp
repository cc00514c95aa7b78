// DrvSplEndDoc, DrvSplAbort and DrvSplClose: the tail tags, the join of the
// replay, and the removal of the job's files.
#include <cstring>

#include "despool.h"

// A job that failed leaves nothing in the output file the host opened for
// it: the host makes that file anew for each job, so all its bytes are the
// job's, and a short job would otherwise look like a whole one (the failure
// is told only by a message, which may not reach anyone). A form job's form
// file and the printer keep what they got.
static void CutFailedOutput(PDESPOOLJOB pJob)
{
#ifdef ZV_DESPOOLER_W9X
    if (DspHasFlag(pJob, DSP_FAILED) && !DspHasFlag(pJob, DSP_FORMJOB) && pJob->hPrinter != NULL &&
        DspJobInfo(pJob)->dwHostOutputMode == DSP_HOSTMODE_FILE &&
        SetFilePointer(pJob->hPrinter, 0, NULL, FILE_BEGIN) != INVALID_SET_FILE_POINTER)
        SetEndOfFile(pJob->hPrinter);
#else
    (void)pJob;
#endif
}

// Writes the tail of a job that has pages: the last sheet, the reordered
// sheets, the collate tag and the end of job. FALSE when a tag failed.
BOOL DspFinishTags(PDESPOOLJOB pJob)
{
    if (!DspOrderTail(pJob))
        return FALSE;
    if (pJob->tag2.hFile != NULL) {
        DspCloseFile(&pJob->tag2.hFile);
        MyDeleteFile(pJob, pJob->tag2.szPath);
        InterlockedExchange(&pJob->tag2.lWritten, 0);
    }
    static const BYTE bEnd = REPLAYTAG_ENDJOB;
    return WriteReplayTag(pJob, &bEnd, 1, TAGFILE_PLAY);
}

ZVEXPORT void DrvSplEndDoc(HANDLE hDriver)
{
    PDESPOOLJOB pJob = (PDESPOOLJOB)hDriver;
    if (pJob == NULL)
        return;
    DspReleasePageLock(pJob); // before the replay is waited for
    LONG lFlags = DspFlags(pJob);
    if (lFlags & DSP_CAPTURE) {
        DspCloseFile(&pJob->hCapture);
        return;
    }
    // A stream that ends inside a page or inside a record is incomplete:
    // the job fails rather than printing what arrived.
    if (!(lFlags & (DSP_FAILED | DSP_PASSTHROUGH | DSP_FORMDONE)) &&
        ((lFlags & DSP_INPAGE) || pJob->cbRecord != 0 || pJob->cbRecordSkip != 0)) {
        DspMessage(pJob, DSPMSG_DESPOOL);
        DspSetFlags(pJob, DSP_FAILED);
    }
    lFlags = DspFlags(pJob);
    BOOL bPages = pJob->dwRunPages != 0 || pJob->dwEarlierSheets != 0;
    // A tail that cannot be written fails the job, so that the replay ends
    // (closing its bracket) instead of waiting for an end that never comes.
    if (!(lFlags & (DSP_FAILED | DSP_PASSTHROUGH)) && bPages && !DspFinishTags(pJob))
        DspSetFlags(pJob, DSP_FAILED);
    DspJoinReplay(pJob);
    CutFailedOutput(pJob);
    if ((lFlags & DSP_PASSTHROUGH) && pJob->pOps != NULL) {
        // Raw data that did not reach the printer whole fails the job.
        BOOL bFinished = pJob->pOps->pfnFinish(pJob->pOps);
        pJob->pOps = NULL;
        if (!bFinished && !DspHasFlag(pJob, DSP_FAILED)) {
            DspMessage(pJob, DSPMSG_DESPOOL);
            DspSetFlags(pJob, DSP_FAILED);
        }
    }
}

ZVEXPORT void DrvSplAbort(HANDLE hDriver)
{
    PDESPOOLJOB pJob = (PDESPOOLJOB)hDriver;
    if (pJob == NULL)
        return;
    DspReleasePageLock(pJob);
    if (DspHasFlag(pJob, DSP_FORMJOB))
        FormErrorHandler(pJob);
}

ZVEXPORT void DrvSplClose(HANDLE hDriver)
{
    PDESPOOLJOB pJob = (PDESPOOLJOB)hDriver;
    if (pJob == NULL)
        return;
    DspReleasePageLock(pJob);
    // The replay is stopped and joined before anything it uses goes away;
    // it ends at its next tag or poll, with its bracket closed.
    if (pJob->hReplayThread != NULL) {
        DspSetFlags(pJob, DSP_FAILED);
        DspJoinReplay(pJob);
        CutFailedOutput(pJob);
    }
    if (pJob->pOps != NULL) { // a pass-through job that was not ended
        pJob->pOps->pfnFinish(pJob->pOps);
        pJob->pOps = NULL;
    }
    FreeZVLibrary(pJob);
    DspCloseFile(&pJob->tag1.hFile);
    DspCloseFile(&pJob->tag2.hFile);
    DspCloseFile(&pJob->hPageFile);
    // What the job made and has not deleted yet (pages not played, settings
    // files, the tag files, a watermark copy) goes, each file once; the
    // names the tags hold are not read again, since the replay may have
    // freed them for other jobs.
    DspDeleteJobFiles(pJob);
    DspCloseFileList(pJob);
    DspCloseFile(&pJob->hCapture);
    if (DspHasFlag(pJob, DSP_FORMJOB) && pJob->hPrinter != NULL)
        CloseHandle(pJob->hPrinter); // the form file, when no replay closed it
    DspDeletePageLock(pJob);
    GlobalFree(pJob);
}
