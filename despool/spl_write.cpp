// DrvSplWritePrinter: settings records between pages (assembled when they
// arrive in pieces), page data into the page file, and pass-through data
// straight to the output module.
#include <cstring>

#include "despool.h"
#include "le.h"

[[maybe_unused]] static BOOL IsPassThroughMarker(const BYTE *pb, DWORD cb)
{
    return cb == PASSTHROUGH_MARKER_SIZE && pb[0] == JNL_PASSTHROUGH &&
           memcmp(pb + offsetof(PASSTHROUGHMARKER, szMaker), PASSTHROUGH_MAKER,
                  sizeof PASSTHROUGH_MAKER) == 0;
}

static BOOL TakeMarkerLength(PDESPOOLJOB pJob, const BYTE *pb)
{
    DWORD dwLength = LeGet32(pb + offsetof(PASSTHROUGHMARKER, dwLength));
    if (dwLength > 0x7FFFFFFF) { // no raw block is that long: refused rather than counted negative
        DspMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    pJob->lPassLeft = (LONG)dwLength;
    return TRUE;
}

// The first pass-through marker: the job becomes a pass-through job whose
// data goes straight to the output module. A replay that already runs is
// finished first (its pages print), so that nothing waits for tags that a
// pass-through job never writes.
[[maybe_unused]] static BOOL StartPassThrough(PDESPOOLJOB pJob, const BYTE *pb)
{
    if (pJob->hReplayThread != NULL) {
        if (!DspFinishTags(pJob))
            DspSetFlags(pJob, DSP_FAILED);
        DspJoinReplay(pJob);
        FreeZVLibrary(pJob);
        if (DspHasFlag(pJob, DSP_FAILED))
            return FALSE;
    }
    DspClearFlags(pJob, DSP_COLLATE | DSP_REVERSE);
    DspSetFlags(pJob, DSP_PASSTHROUGH);
    pJob->dwCopies = 1;
    pJob->dwPagesPerSheet = 1;
    if (!LoadZVLibrary(pJob))
        return FALSE;
    OUTPUTPARAM op;
    memset(&op, 0, sizeof op);
    op.dwMode = 2;
    op.hPrinter = pJob->hPrinter;
    op.pPageLock = pJob->pPageLock; // the output module may enter it around its output
    OUTPUTOPS *pOps = NULL;
    LONG lOpen = pJob->pfnOutputOpen(&op, &pOps);
    if ((SHORT)lOpen <= 0 || pOps == NULL) {
        DspMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    pJob->pOps = pOps;
    DspCloseFile(&pJob->hPageFile);
    MyDeleteFile(pJob, pJob->szPageFile);
    pJob->szPageFile[0] = 0;
    MyDeleteFile(pJob, pJob->szSettingsFile);
    pJob->szSettingsFile[0] = 0;
    return TakeMarkerLength(pJob, pb);
}

[[maybe_unused]] static BOOL WritePassThrough(PDESPOOLJOB pJob, const BYTE *pb, DWORD cb,
                                              LPDWORD pcbWritten)
{
    if (pJob->lPassLeft > 0) {
        // Only the bytes the marker announced are raw: what follows them is not.
        DWORD cbRaw = cb < (DWORD)pJob->lPassLeft ? cb : (DWORD)pJob->lPassLeft;
        if (pJob->pOps == NULL || !pJob->pOps->pfnWrite(pJob->pOps, pb, cbRaw)) {
            DspMessage(pJob, DSPMSG_DESPOOL);
            return FALSE;
        }
        pJob->lPassLeft -= (LONG)cbRaw;
        *pcbWritten = cbRaw;
        return TRUE;
    }
    if (IsPassThroughMarker(pb, cb)) {
        if (!TakeMarkerLength(pJob, pb))
            return FALSE;
        *pcbWritten = PASSTHROUGH_MARKER_SIZE;
        return TRUE;
    }
    *pcbWritten = cb; // not announced as raw: dropped
    return TRUE;
}

// Takes a complete StartDoc record.
BOOL DspTakeRecord(PDESPOOLJOB pJob, const STARTDOCRECORD *pRec, LPCSTR pszHostFile)
{
    if (pRec->head.bType == JNL_STARTDOC) {
        // A document starts once: what follows its first page continues it
        // (record 18). A start after a page is no stream the driver writes,
        // and would change the job's first settings under a running replay.
        if (pJob->dwRunPages != 0 || pJob->dwEarlierSheets != 0 || pJob->tag1.hFile != NULL ||
            DspHasFlag(pJob, DSP_PASSTHROUGH)) {
            DspMessage(pJob, DSPMSG_DESPOOL);
            ZVSetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        // A start before any page replaces the one before it, and its file.
        if (pJob->szSettingsFile[0]) {
            MyDeleteFile(pJob, pJob->szSettingsFile);
            pJob->szSettingsFile[0] = 0;
        }
        if (!InitDevmode(pJob, pRec, TRUE, pszHostFile))
            return FALSE;
        memcpy(&pJob->jsFirst, &pRec->js, sizeof pJob->jsFirst);
        return TRUE;
    }
    // A continued document.
    if (pJob->dwRunPages == 0 && pJob->dwEarlierSheets == 0) {
        if (pJob->szSettingsFile[0]) {
            MyDeleteFile(pJob, pJob->szSettingsFile);
            pJob->szSettingsFile[0] = 0;
        }
        BOOL bFirst = !DspHasFlag(pJob, DSP_FORMJOB);
        if (!InitDevmode(pJob, pRec, bFirst, pszHostFile))
            return FALSE;
        // A job that begins with a continued record takes it as its first settings.
        if (pJob->jsFirst.szDataFile[0] == 0)
            memcpy(&pJob->jsFirst, &pRec->js, sizeof pJob->jsFirst);
        return TRUE;
    }
    if (IsChangedDevmode(pJob, &pRec->js) == 0)
        return TRUE;
    if (DspHasFlag(pJob, DSP_PASSTHROUGH)) {
        // No page of a pass-through job reads a settings file and no sheet
        // is tagged: the new settings take the place of the old file.
        if (pJob->szSettingsFile[0]) {
            MyDeleteFile(pJob, pJob->szSettingsFile);
            pJob->szSettingsFile[0] = 0;
        }
        return InitDevmode(pJob, pRec, FALSE, pszHostFile);
    }
    if (!DspHasFlag(pJob, DSP_ORIENTONLY)) {
        BOOL bEnded =
            DspHasFlag(pJob, DSP_BOOKLET) ? CreateTag_NPBOOK(pJob) : InsertNullPages(pJob);
        if (!bEnded)
            return FALSE;
    }
    if (DspHasFlag(pJob, DSP_UNUSEDSETTINGS)) {
        MyDeleteFile(pJob, pJob->szSettingsFile);
        pJob->szSettingsFile[0] = 0;
    }
    if (!InitDevmode(pJob, pRec, FALSE, pszHostFile))
        return FALSE;
    DspSetFlags(pJob, DSP_UNUSEDSETTINGS);
    return TRUE;
}

// Bytes between pages: StartDoc records, assembled across calls. The bytes
// a record announces after its block are skipped.
static BOOL WriteRecords(PDESPOOLJOB pJob, const BYTE *pb, DWORD cb, LPDWORD pcbWritten)
{
    if (pJob->cbRecordSkip > 0) {
        DWORD cbSkip = cb < pJob->cbRecordSkip ? cb : pJob->cbRecordSkip;
        pJob->cbRecordSkip -= cbSkip;
        *pcbWritten = cbSkip;
        return TRUE;
    }
    if (pJob->cbRecord == 0 && pb[0] != JNL_STARTDOC && pb[0] != JNL_RESTARTDOC) {
        ZVSetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    DWORD cbTake = STARTDOC_RECORD_SIZE - pJob->cbRecord;
    if (cbTake > cb)
        cbTake = cb;
    memcpy((PBYTE)&pJob->rec + pJob->cbRecord, pb, cbTake);
    pJob->cbRecord += cbTake;
    if (pJob->cbRecord < STARTDOC_RECORD_SIZE) {
        *pcbWritten = cbTake;
        return TRUE;
    }
    pJob->cbRecord = 0;
    WORD wExtra = (WORD)((pJob->rec.head.wExtra + 3) & ~3); // rounded in 16 bits
    if (!DspTakeRecord(pJob, &pJob->rec, NULL))
        return FALSE;
    DWORD cbSkip = cb - cbTake < wExtra ? cb - cbTake : wExtra;
    pJob->cbRecordSkip = wExtra - cbSkip;
    *pcbWritten = cbTake + cbSkip;
    return TRUE;
}

ZVEXPORT BOOL DrvSplWritePrinter(HANDLE hDriver, LPVOID pBuf, DWORD cbBuf, LPDWORD pcbWritten)
{
    PDESPOOLJOB pJob = (PDESPOOLJOB)hDriver;
    if (pJob == NULL || pcbWritten == NULL || (pBuf == NULL && cbBuf != 0)) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcbWritten = 0;
    const BYTE *pb = (const BYTE *)pBuf;
    LONG lFlags = DspFlags(pJob);

    if (lFlags & DSP_CAPTURE) {
        DWORD cbDone = 0;
        if (pJob->hCapture == NULL || !WriteFile(pJob->hCapture, pb, cbBuf, &cbDone, NULL) ||
            cbDone != cbBuf) {
            DspMessage(pJob, DSPMSG_TEMPFILE);
            return FALSE;
        }
        *pcbWritten = cbBuf;
        return TRUE;
    }
    if (lFlags & (DSP_FAILED | DSP_FORMDONE)) {
        *pcbWritten = cbBuf;
        return TRUE;
    }
    if (cbBuf == 0)
        return TRUE;

    if (lFlags & DSP_INPAGE) {
#ifndef ZV_DESPOOLER_W9X // the host hands over no raw data
        if (lFlags & DSP_PASSTHROUGH)
            return WritePassThrough(pJob, pb, cbBuf, pcbWritten);
        if (IsPassThroughMarker(pb, cbBuf)) {
            if (!StartPassThrough(pJob, pb))
                return FALSE;
            *pcbWritten = PASSTHROUGH_MARKER_SIZE;
            return TRUE;
        }
#endif
        if (pJob->hPageFile == NULL)
            return FALSE;
        return WriteFile(pJob->hPageFile, pb, cbBuf, pcbWritten, NULL);
    }
    return WriteRecords(pJob, pb, cbBuf, pcbWritten);
}
