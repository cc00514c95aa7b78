// The replay thread: opens the output module, brackets the job with the
// job-language generator, and plays the play file sheet by sheet through the
// job-control module while the spooler's thread still appends to it.
#include <cstring>

#include "despool.h"
#include "le.h"

#define REPLAY_POLL_MS 100

// Sheet results.
#define SHEET_FAILED  0 // message 505, abort
#define SHEET_PLAYED  1
#define SHEET_STOPPED 2 // abort without a (further) message

struct REPLAYCURSOR
{
    const BYTE *pbTags; // the play file's tags (after the signature)
    DWORD cbComplete;   // end of the last complete sheet
    PAGEHEADER ph;      // header of the current page
    BOOL bHeader;       // ph holds a header read from a page file
    JOBSETTINGS js;     // settings read from the current settings file
    CHAR szLastSettings[PAGEHEADER_NAME_SIZE];
    // In reverse order a settings file can be needed again after another
    // one (a sheet that straddles an orientation change): such files are
    // deleted at the end of the replay instead of at their read.
    CHAR (*paKept)[PAGEHEADER_NAME_SIZE];
    DWORD cKept;
    DWORD cMaxKept;
};

// Keeps a settings file for deletion at the end. FALSE when the list cannot grow.
static BOOL KeepSettings(REPLAYCURSOR *pCur, LPCSTR pszName)
{
    for (DWORD i = 0; i < pCur->cKept; i++)
        if (strcmp(pCur->paKept[i], pszName) == 0)
            return TRUE;
    if (pCur->cKept == pCur->cMaxKept) {
        DWORD cMax = pCur->cMaxKept ? 2 * pCur->cMaxKept : 8;
        SIZE_T cb = (SIZE_T)cMax * PAGEHEADER_NAME_SIZE;
        HGLOBAL h =
            pCur->paKept ? GlobalReAlloc(pCur->paKept, cb, GMEM_MOVEABLE) : GlobalAlloc(GPTR, cb);
        if (h == NULL)
            return FALSE;
        pCur->paKept = (CHAR(*)[PAGEHEADER_NAME_SIZE])h;
        pCur->cMaxKept = cMax;
    }
    strcpy(pCur->paKept[pCur->cKept++], pszName);
    return TRUE;
}

static void DeleteKeptSettings(PDESPOOLJOB pJob, REPLAYCURSOR *pCur)
{
    for (DWORD i = 0; i < pCur->cKept; i++) {
        CHAR szPath[MAX_PATH];
        if (DspJobPath(pJob, pCur->paKept[i], szPath))
            MyDeleteFile(pJob, szPath);
    }
    if (pCur->paKept)
        GlobalFree(pCur->paKept);
    pCur->paKept = NULL;
    pCur->cKept = pCur->cMaxKept = 0;
}

// The block handed to the job-control module: one copy per play when the
// despooler collates, and no panel reversal where the pages are reordered.
// Whether the run is a booklet is the block's own: the spooler's thread may
// be taking another run's settings meanwhile, and collated copies play the
// earlier runs again after the last.
static void AdjustSettings(PDESPOOLJOB pJob, JOBSETTINGS *pjs)
{
    LONG lFlags = DspFlags(pJob);
    BOOL bBooklet = (pjs->ex.wLayout & LAYOUT_MERGE) && pjs->ex.sMergeKind == 2;
    if (lFlags & (DSP_COLLATE | DSP_FORMJOB))
        pjs->sCopies = 1;
    if (((lFlags & DSP_DUPLEX) && (lFlags & DSP_REVERSE)) || bBooklet)
        pjs->ex.wPaperFlags &= (WORD)~0x0100;
}

// Reads a page file's header into the cursor and writes the job's watermark
// into it. SHEET_FAILED when the file cannot be opened, SHEET_STOPPED (after
// message 503) when its header cannot be mapped.
static int ReadHeader(PDESPOOLJOB pJob, REPLAYCURSOR *pCur, LPCSTR pszPath)
{
    HANDLE hPage = CreateFileA(pszPath, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_TEMPORARY, NULL);
    if (hPage == INVALID_HANDLE_VALUE)
        return SHEET_FAILED;
    HANDLE hMapping = NULL;
    PBYTE pb = MyCreateFileMapping(hPage, PAGEHEADER_SIZE, TRUE, &hMapping);
    if (pb == NULL) {
        CloseHandle(hPage);
        DspMessage(pJob, DSPMSG_MEMORY);
        return SHEET_STOPPED;
    }
    memcpy(&pCur->ph, pb, sizeof pCur->ph);
    pCur->bHeader = TRUE;
    if (!(DspHasFlag(pJob, DSP_WMFIRSTONLY) && pCur->ph.dwWatermark == 0)) {
        pCur->ph.dwWatermark = pJob->dwJobWatermark;
        memcpy(pCur->ph.abWatermark, pJob->abJobWatermark, sizeof pCur->ph.abWatermark);
        memcpy(pb + offsetof(PAGEHEADER, dwWatermark), &pCur->ph.dwWatermark, sizeof(DWORD));
        memcpy(pb + offsetof(PAGEHEADER, abWatermark), pCur->ph.abWatermark, WMB_BLOCK_SIZE);
    }
    MyCloseFileMapping(pb, hMapping);
    CloseHandle(hPage);
    return SHEET_PLAYED;
}

// Sends new settings when the page's header names another settings file.
static int CheckSettings(PDESPOOLJOB pJob, REPLAYCURSOR *pCur, DWORD dwCopiesLeft)
{
    if (memchr(pCur->ph.szSettingsFile, 0, sizeof pCur->ph.szSettingsFile) == NULL)
        return SHEET_FAILED;
    if (strcmp(pCur->ph.szSettingsFile, pCur->szLastSettings) == 0)
        return SHEET_PLAYED;
    strcpy(pCur->szLastSettings, pCur->ph.szSettingsFile);
    HANDLE hFile = MyOpenFile(pJob, pCur->szLastSettings);
    if (hFile == INVALID_HANDLE_VALUE)
        return SHEET_FAILED;
    DWORD cbRead = 0;
    BOOL bRead =
        ReadFile(hFile, &pCur->js, sizeof pCur->js, &cbRead, NULL) && cbRead == sizeof pCur->js;
    CloseHandle(hFile);
    if (!bRead)
        return SHEET_FAILED;
    if ((pJob->dwCopies == 1 || !DspHasFlag(pJob, DSP_COLLATE) || dwCopiesLeft == 0) &&
        !(DspHasFlag(pJob, DSP_REVERSE) && KeepSettings(pCur, pCur->szLastSettings))) {
        CHAR szPath[MAX_PATH];
        if (DspJobPath(pJob, pCur->szLastSettings, szPath))
            MyDeleteFile(pJob, szPath);
    }
    if (pJob->hJobConJob != NULL) {
        if (pCur->ph.dwFlags & PAGEHEADER_ORIENTONLY) {
            AdjustSettings(pJob, &pCur->js);
            pJob->hJobConJob =
                pJob->pfnJobConSettings(pJob->hJobConJob, &pCur->js, NULL, pJob->pOps, NULL, NULL);
        } else {
            pJob->pfnJobConClose(pJob->hJobConJob);
            pJob->hJobConJob = NULL;
        }
    }
    return SHEET_PLAYED;
}

// Deletes the page files of the sheet [dwStart, dwEnd).
static void DeleteSheetFiles(PDESPOOLJOB pJob, const BYTE *pb, DWORD dwStart, DWORD dwEnd)
{
    for (DWORD off = dwStart; off < dwEnd;) {
        LONG cb = DspTagLength(pb + off, dwEnd - off);
        if (cb <= 0)
            return;
        CHAR szPath[MAX_PATH];
        if (pb[off] == REPLAYTAG_PAGE && pb[off + 1] != 0 &&
            DspJobPath(pJob, (LPCSTR)pb + off + 1, szPath))
            MyDeleteFile(pJob, szPath);
        off += (DWORD)cb;
    }
}

// Plays the sheet at *pOff (its first page tag) up to and including its 255.
static int ReplayJob_1Page(PDESPOOLJOB pJob, REPLAYCURSOR *pCur, DWORD *pOff, BOOL bReadHeaders,
                           DWORD dwCopiesLeft)
{
    const BYTE *pb = pCur->pbTags;
    DWORD dwEnd = pCur->cbComplete;
    DWORD dwStart = *pOff, off = *pOff;
    BOOL bDelete = !DspHasFlag(pJob, DSP_KEEPFILES) && (pJob->dwCopies == 1 || dwCopiesLeft == 0);
    BOOL bPending = TRUE;
    BOOL bHeaders = bReadHeaders;

    while (off < dwEnd && pb[off] == REPLAYTAG_PAGE) {
        LONG cbTag = DspTagLength(pb + off, dwEnd - off);
        if (cbTag <= 0)
            return SHEET_FAILED;
        if (DspHasFlag(pJob, DSP_FAILED))
            return SHEET_STOPPED; // the job is being stopped: no further page goes out
        LPCSTR pszName = (LPCSTR)pb + off + 1;
        CHAR szPage[MAX_PATH];
        BOOL bBlank = *pszName == 0;
        if (!bBlank && !DspJobPath(pJob, pszName, szPage))
            return SHEET_FAILED;

        // A blank page borrows the header of the next page of its sheet.
        if (bHeaders) {
            LPCSTR pszHeader = bBlank ? NULL : pszName;
            for (DWORD next = off + (DWORD)cbTag;
                 pszHeader == NULL && next < dwEnd && pb[next] == REPLAYTAG_PAGE;) {
                LONG cbNext = DspTagLength(pb + next, dwEnd - next);
                if (cbNext <= 0)
                    return SHEET_FAILED;
                if (pb[next + 1] != 0)
                    pszHeader = (LPCSTR)pb + next + 1;
                next += (DWORD)cbNext;
            }
            if (pszHeader == NULL) {
                bHeaders = FALSE; // only blanks are left in this sheet
            } else {
                CHAR szHeader[MAX_PATH];
                if (!DspJobPath(pJob, pszHeader, szHeader))
                    return SHEET_FAILED;
                int iRead = ReadHeader(pJob, pCur, szHeader);
                if (iRead != SHEET_PLAYED)
                    return iRead;
            }
        }
        if (pCur->bHeader && (bPending || (pCur->ph.dwFlags & PAGEHEADER_ORIENTONLY))) {
            bPending = FALSE;
            int iCheck = CheckSettings(pJob, pCur, dwCopiesLeft);
            if (iCheck != SHEET_PLAYED)
                return iCheck;
        }
        if (pJob->hJobConJob == NULL) {
            if (!pCur->bHeader)
                return SHEET_FAILED; // a sheet of blanks before any page: no settings to open with
            AdjustSettings(pJob, &pCur->js);
            pJob->hJobConJob = pJob->pfnJobConOpen(&pCur->js, NULL, pJob->pOps, NULL, NULL);
            if (pJob->hJobConJob == NULL)
                return SHEET_FAILED;
        }
        if (!pJob->pfnJobConPage(pJob->hJobConJob, bBlank ? NULL : szPage, bDelete, NULL,
                                 DspJobInfo(pJob)))
            return SHEET_STOPPED;
        off += (DWORD)cbTag;
    }
    if (off >= dwEnd || pb[off] != REPLAYTAG_ENDSET)
        return SHEET_FAILED;
    off++;
    pJob->dwSheetsPlayed++;
    if (pJob->dwCopies == 1 || dwCopiesLeft == 0)
        DeleteSheetFiles(pJob, pb, dwStart, off);
    *pOff = off;
    return SHEET_PLAYED;
}

// The end of the last complete sheet (or end of job) in [dwFrom, dwWritten),
// walking the tags; -1 when a byte is no tag.
static LONG CompleteEnd(const BYTE *pb, DWORD dwFrom, DWORD dwWritten)
{
    DWORD dwEnd = dwFrom;
    for (DWORD off = dwFrom; off < dwWritten;) {
        LONG cb = DspTagLength(pb + off, dwWritten - off);
        if (cb < 0)
            return -1;
        if (cb == 0)
            break;
        off += (DWORD)cb;
        // Page tags end in their NUL; a sheet end, a collate tag and the end
        // of job end in 255 or 254.
        if (pb[off - 1] == REPLAYTAG_ENDSET || pb[off - 1] == REPLAYTAG_ENDJOB)
            dwEnd = off;
    }
    return (LONG)dwEnd;
}

// Replays the whole play file dwCount more times (collated copies).
static int PlayCollated(PDESPOOLJOB pJob, REPLAYCURSOR *pCur, DWORD dwCollateAt, DWORD dwCount)
{
    for (DWORD c = 1; c <= dwCount; c++) {
        DspJobInfo(pJob)->dwCopyNumber++;
        // Each copy sends its settings again at its first page: the open
        // handle is closed and opened anew there, or keeps going with the
        // new settings when that page only turns the orientation.
        pCur->szLastSettings[0] = 0;
        DWORD off = 0;
        while (off < dwCollateAt) {
            BYTE b = pCur->pbTags[off];
            if (b == REPLAYTAG_PAGE) {
                int iSheet = ReplayJob_1Page(pJob, pCur, &off, TRUE, dwCount - c);
                if (iSheet != SHEET_PLAYED)
                    return iSheet;
            } else if (b == REPLAYTAG_ENDSET) {
                off++;
            } else {
                return SHEET_FAILED;
            }
        }
    }
    return SHEET_PLAYED;
}

static void CloseJobCon(PDESPOOLJOB pJob)
{
    if (pJob->hJobConJob != NULL) {
        pJob->pfnJobConClose(pJob->hJobConJob);
        pJob->hJobConJob = NULL;
    }
}

// The job's end: page total, the job-language end and the output module's
// finish. FALSE when the output could not be finished whole (a write that
// failed on its way to the printer).
static BOOL EndReplay(PDESPOOLJOB pJob, REPLAYCURSOR *pCur)
{
    SHORT sCopies = pCur->bHeader ? pCur->js.sCopies : pJob->jsFirst.sCopies;
    JOBINFO *pji = DspJobInfo(pJob);
    pji->dwTotalPages = DspHasFlag(pJob, DSP_COLLATE)
                            ? pJob->dwSheetsPlayed
                            : pJob->dwSheetsPlayed * (DWORD)(sCopies > 0 ? sCopies : 1);
    CallZJLGen(pJob, FALSE);
    BOOL bFinished = TRUE;
    if (pJob->pOps != NULL && pJob->pOps->pfnFinish != NULL)
        bFinished = pJob->pOps->pfnFinish(pJob->pOps);
    pJob->pOps = NULL;
    // A form job writes into its form file, which ends with the replay.
    if (DspHasFlag(pJob, DSP_FORMJOB) && pJob->hPrinter != NULL) {
        CloseHandle(pJob->hPrinter);
        pJob->hPrinter = NULL;
    }
    return bFinished;
}

DWORD WINAPI ReplayJob(LPVOID pv)
{
    PDESPOOLJOB pJob = (PDESPOOLJOB)pv;
    if (pJob == NULL || pJob->tag1.hFile == NULL || DspHasFlag(pJob, DSP_FAILED))
        return 0;

    OUTPUTPARAM op;
    memset(&op, 0, sizeof op);
#ifdef ZV_DESPOOLER_W9X
    // The host opened the printer or the output file: its mode says which.
    op.dwMode = DspHasFlag(pJob, DSP_FORMJOB) ? 1 : DspJobInfo(pJob)->dwHostOutputMode;
    op.hPrinter = pJob->hPrinter;
#else
    op.dwMode = DspHasFlag(pJob, DSP_FORMJOB) ? 1 : 2;
    op.hPrinter = pJob->hPrinter;
    op.pPageLock = pJob->pPageLock; // the output module may enter it around its output
#endif
    OUTPUTOPS *pOps = NULL;
    LONG lOpen = pJob->pfnOutputOpen(&op, &pOps);
    if ((SHORT)lOpen < 0 || pOps == NULL) {
        // Nothing can be printed: the job fails and says so, rather than
        // taking its pages as if they had printed.
        DspSetFlags(pJob, DSP_FAILED);
        DspMessage(pJob, DSPMSG_OUTPUT);
        if (DspHasFlag(pJob, DSP_FORMJOB) && pJob->hPrinter != NULL) {
            CloseHandle(pJob->hPrinter);
            pJob->hPrinter = NULL;
        }
        return 0;
    }
    pJob->pOps = pOps;
    CallZJLGen(pJob, TRUE);

    REPLAYCURSOR *pCur = (REPLAYCURSOR *)GlobalAlloc(GPTR, sizeof(REPLAYCURSOR));
    int iEnd = pCur ? SHEET_PLAYED : SHEET_FAILED; // SHEET_PLAYED while running
    BOOL bDone = FALSE;
    DWORD dwPos = 0;
    DWORD dwMessage = pCur ? DSPMSG_DESPOOL : DSPMSG_MEMORY;

    while (iEnd == SHEET_PLAYED && !bDone) {
        LONG lWritten = InterlockedCompareExchange(&pJob->tag1.lWritten, 0, 0);
        if ((DWORD)lWritten > dwPos) {
            // The tag lock keeps the play file from growing while it is mapped.
            DspEnterTagLock(pJob);
            HANDLE hMapping = NULL;
            PBYTE pbView = MyCreateFileMapping(
                pJob->tag1.hFile, ZV_SIGNATURE_SIZE + (DWORD)lWritten, FALSE, &hMapping);
            if (pbView == NULL) {
                DspLeaveTagLock(pJob);
                iEnd = SHEET_FAILED;
                break;
            }
            pCur->pbTags = pbView + ZV_SIGNATURE_SIZE;
            LONG lEnd = CompleteEnd(pCur->pbTags, dwPos, (DWORD)lWritten);
            if (lEnd < 0)
                iEnd = SHEET_FAILED; // a byte that is no tag aborts the job at once
            pCur->cbComplete = lEnd < 0 ? dwPos : (DWORD)lEnd;
            DWORD off = dwPos;
            while (iEnd == SHEET_PLAYED && !bDone && off < pCur->cbComplete) {
                BYTE b = pCur->pbTags[off];
                if (b == REPLAYTAG_PAGE) {
                    iEnd = ReplayJob_1Page(pJob, pCur, &off, TRUE, 1);
                } else if (b == REPLAYTAG_COLLATE) {
                    iEnd = PlayCollated(pJob, pCur, off, LeGet32(pCur->pbTags + off + 1));
                    off += REPLAYTAG_COLLATE_SIZE;
                } else if (b == REPLAYTAG_ENDJOB) {
                    CloseJobCon(pJob);
                    CHAR szPath[MAX_PATH];
                    if (pCur->szLastSettings[0] && DspJobPath(pJob, pCur->szLastSettings, szPath))
                        MyDeleteFile(pJob, szPath);
                    bDone = TRUE;
                    off++;
                } else if (b == REPLAYTAG_ENDSET) {
                    off++;
                } else {
                    iEnd = SHEET_FAILED;
                }
                dwPos = off;
                if (iEnd == SHEET_PLAYED && !bDone && DspHasFlag(pJob, DSP_FAILED))
                    iEnd = SHEET_STOPPED;
            }
            pCur->pbTags = NULL;
            MyCloseFileMapping(pbView, hMapping);
            DspLeaveTagLock(pJob);
        }
        if (iEnd != SHEET_PLAYED || bDone)
            break;
        // Woken when the spooler side counts new play-file bytes; the
        // timeout bounds the wait for a stop from outside.
        if (pJob->hTagWritten == NULL ||
            WaitForSingleObject(pJob->hTagWritten, REPLAY_POLL_MS) == WAIT_FAILED)
            Sleep(REPLAY_POLL_MS);
        // A job stopped from outside (a failure on the spooler's side, or
        // DrvSplClose) ends here, with its bracket closed.
        if (DspHasFlag(pJob, DSP_FAILED))
            iEnd = SHEET_STOPPED;
    }

    if (iEnd != SHEET_PLAYED) {
        if (iEnd == SHEET_FAILED)
            DspMessage(pJob, dwMessage);
        DspSetFlags(pJob, DSP_FAILED);
        CloseJobCon(pJob);
    }
    BOOL bFinished;
    if (pCur) {
        DeleteKeptSettings(pJob, pCur);
        bFinished = EndReplay(pJob, pCur);
        GlobalFree(pCur);
    } else {
        REPLAYCURSOR cur;
        memset(&cur, 0, sizeof cur);
        bFinished = EndReplay(pJob, &cur);
    }
    // Output that did not reach the printer whole fails the job, and the
    // user hears of it unless the failure that stopped the replay was told.
    if (!bFinished) {
        if (iEnd != SHEET_FAILED)
            DspMessage(pJob, DSPMSG_DESPOOL);
        DspSetFlags(pJob, DSP_FAILED);
    }
    return 0;
}

// Starts the replay thread after the first page. FALSE when it cannot start.
BOOL DspStartReplay(PDESPOOLJOB pJob)
{
    // An auto-reset event: a tag written before the thread looks is not lost.
    if (pJob->hTagWritten == NULL)
        pJob->hTagWritten = CreateEventA(NULL, FALSE, FALSE, NULL);
    pJob->hReplayThread = CreateThread(NULL, 0, ReplayJob, pJob, 0, NULL);
    return pJob->hReplayThread != NULL;
}

// Waits for the replay thread to end and closes its handle; message 505
// when the wait fails.
void DspJoinReplay(PDESPOOLJOB pJob)
{
    if (pJob->hReplayThread != NULL) {
        if (WaitForSingleObject(pJob->hReplayThread, INFINITE) == WAIT_FAILED)
            DspMessage(pJob, DSPMSG_DESPOOL);
        CloseHandle(pJob->hReplayThread);
        pJob->hReplayThread = NULL;
    }
    if (pJob->hTagWritten != NULL)
        CloseHandle(pJob->hTagWritten);
    pJob->hTagWritten = NULL;
}
