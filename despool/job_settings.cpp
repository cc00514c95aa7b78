// Taking a StartDoc record: the job values it sets, the page header template
// it fills, and the job-settings file that carries it to the replay.
#include <cstring>

#include "despool.h"

// Derives the replay values of a settings record: collation, duplex, the
// reserve job, the pages per sheet, and the start of a form job.
BOOL InitDevmodePrinter(PDESPOOLJOB pJob, const STARTDOCRECORD *pRec, BOOL bFirst)
{
    const JOBSETTINGS *pjs = &pRec->js;
    const DRIVEREXTRA *pex = &pjs->ex;
    pJob->ph.dwFlags = DspHasFlag(pJob, DSP_ORIENTONLY) ? PAGEHEADER_ORIENTONLY : 0;

    if (bFirst) {
        if (pjs->wCollate == 1 && !(pex->wLayout & LAYOUT_PRNCOLLATE)) {
            DspSetFlags(pJob, DSP_COLLATE);
        } else {
            DspClearFlags(pJob, DSP_COLLATE);
            pJob->dwCopies = 1;
        }
        if (pex->wLayout & LAYOUT_DUPLEX)
            DspSetFlags(pJob, DSP_DUPLEX);
        else
            DspClearFlags(pJob, DSP_DUPLEX);
        // The reserve fields come from the record being taken: it is the
        // job's first settings block, whose copy is made after this step.
        JOBINFO *pji = DspJobInfo(pJob);
        pji->dwFlags = (pex->dwJobFlags & JOB_RESERVE) ? JOBINFO_RESERVE : 0;
        pji->dwReserveMode = pex->dwReserveMode;
        memcpy(pji->szReservePassword, pex->szReservePassword, sizeof pji->szReservePassword);
        memcpy(pji->szReserveUser, pex->szReserveUser, sizeof pji->szReserveUser);
        memcpy(pji->szReserveJob, pex->szReserveJob, sizeof pji->szReserveJob);
    }

    DspClearFlags(pJob, DSP_BOOKLET | DSP_SECTIONS);
    DWORD dwN = 1;
    BOOL bSections = FALSE;
    if (pex->wLayout & LAYOUT_MERGE) {
        switch (pex->sMergeKind) {
        case 1: dwN = 2; break;
        case 3: dwN = 4; break;
        case 2:
            DspSetFlags(pJob, DSP_BOOKLET);
            pJob->wBookletOrder = pex->wMergeOrder;
            if (pex->dwHeaderFlags & 0x01) {
                bSections = TRUE;
                DspSetFlags(pJob, DSP_SECTIONS);
                // A section size of 0 would divide by zero in the sheet counts.
                dwN = pex->sBookletSheets > 0 ? (DWORD)pex->sBookletSheets : 1;
            } else {
                dwN = 2;
            }
            break;
        default: break;
        }
    }
    if (DspHasFlag(pJob, DSP_DUPLEX) && !bSections)
        dwN *= 2;
    pJob->dwPagesPerSheet = dwN;

    // A form job takes the next page; pages before it, when there are any,
    // print first (the form job's start ends their replay).
    if (pex->sOverlayMode == 2 && !DspHasFlag(pJob, DSP_FORMJOB))
        return DspStartFormJob(pJob);
    return TRUE;
}

// Stores a settings record as the job's current settings and writes its
// settings file. bFirst: the record starts the job's settings (copies,
// reverse order and the watermark switches are taken from it).
BOOL InitDevmode(PDESPOOLJOB pJob, const STARTDOCRECORD *pRec, BOOL bFirst, LPCSTR pszHostFile)
{
    const JOBSETTINGS *pjs = &pRec->js;
    if (!DspHasFlag(pJob, DSP_ORIENTONLY)) {
        if (pJob->dwRunPages != 0 && pJob->dwPagesPerSheet != 0)
            pJob->dwEarlierSheets += (pJob->dwRunPages + pJob->dwRunBlanks) / pJob->dwPagesPerSheet;
        pJob->dwRunPages = 0;
        pJob->dwRunBlanks = 0;
        // The new run's held tags (reverse order, booklet) begin here.
        pJob->dwHoldRunStart = (DWORD)InterlockedCompareExchange(&pJob->tag2.lWritten, 0, 0);
    }

    // The data file path must be a terminated string that fits the field.
    if (memchr(pjs->szDataFile, 0, sizeof pjs->szDataFile) == NULL) {
        ZVSetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // The replay thread reads the data file for its lookups: it is taken
    // while no replay runs; a later record naming another one keeps the job's.
    if (strcmp(pJob->szDataFile, pjs->szDataFile) != 0 && pJob->hReplayThread == NULL)
        strcpy(pJob->szDataFile, pjs->szDataFile);
    memcpy(&pJob->js, pjs, sizeof pJob->js);

    if (bFirst) {
        // Copies below 1 would ask for billions of collated plays.
        pJob->dwCopies = pjs->sCopies > 0 ? (DWORD)pjs->sCopies : 1;
        if (pjs->ex.wLayout & LAYOUT_REVERSE)
            DspSetFlags(pJob, DSP_REVERSE);
        else
            DspClearFlags(pJob, DSP_REVERSE);
        if (pjs->ex.wLayout & LAYOUT_WATERMARK)
            DspSetFlags(pJob, DSP_WATERMARK);
        else
            DspClearFlags(pJob, DSP_WATERMARK);
        if (pjs->ex.wLayout & LAYOUT_BIT200)
            DspSetFlags(pJob, DSP_WMFIRSTONLY);
        else
            DspClearFlags(pJob, DSP_WMFIRSTONLY);
    }

    WORD awColor[3] = {(WORD)pjs->ex.sMatching, (WORD)pjs->ex.sMatchSub, (WORD)pjs->ex.sCarried364};
    memcpy(pJob->ph.awColor, awColor, sizeof awColor);
    memcpy(pJob->ph.awColorAgain, awColor, sizeof awColor);

    if (!InitDevmodePrinter(pJob, pRec, bFirst))
        return FALSE;

    memcpy(pJob->ph.abWatermark, pjs->ex.abWatermark, sizeof pJob->ph.abWatermark);

    if (pszHostFile != NULL) {
        // The host's file already carries the signature and the block: the
        // page headers name it, and the replay finds it in the job's folder.
        size_t cchPath = strlen(pszHostFile);
        if (cchPath >= sizeof pJob->szSettingsFile) {
            ZVSetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        memcpy(pJob->szSettingsFile, pszHostFile, cchPath + 1);
    } else {
        HANDLE hFile = MyCreateTempFile(pJob, GENERIC_WRITE, TRUE, pJob->szSettingsFile);
        if (hFile == INVALID_HANDLE_VALUE)
            return FALSE;
        DWORD cbWritten = 0;
        BOOL bOk = WriteFile(hFile, pjs, sizeof *pjs, &cbWritten, NULL) && cbWritten == sizeof *pjs;
        CloseHandle(hFile);
        if (!bOk) {
            MyDeleteFile(pJob, pJob->szSettingsFile);
            pJob->szSettingsFile[0] = 0;
            DspMessage(pJob, DSPMSG_TEMPFILE);
            return FALSE;
        }
    }
    LPCSTR pszName = DspFileName(pJob->szSettingsFile);
    memset(pJob->ph.szSettingsFile, 0, sizeof pJob->ph.szSettingsFile);
    strncpy(pJob->ph.szSettingsFile, pszName, sizeof pJob->ph.szSettingsFile - 1);
    return TRUE;
}
