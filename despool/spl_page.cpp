// DrvSplStartPage and DrvSplEndPage: one page file per page, its tag in the
// play file, and the replay started at the end of the first page.
#include <cstring>

#include "despool.h"

#ifdef ZV_DESPOOLER_W9X
// A capture job keeps the page's journal records, behind the header slot,
// and the page file goes.
static BOOL CapturePageFile(PDESPOOLJOB pJob, LPCSTR pszPath)
{
    BOOL bOk = FALSE;
    HANDLE hFile = CreateFileA(pszPath, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_TEMPORARY, NULL);
    if (hFile != INVALID_HANDLE_VALUE) {
        DWORD dwHigh = 0;
        DWORD cbFile = GetFileSize(hFile, &dwHigh);
        HANDLE hMapping = NULL;
        PBYTE pb = NULL;
        if (dwHigh == 0 && cbFile != INVALID_FILE_SIZE && cbFile > PAGEHEADER_SIZE)
            pb = MyCreateFileMapping(hFile, cbFile, TRUE, &hMapping);
        if (pb != NULL) {
            memcpy(pb, ZV_FILE_SIGNATURE, ZV_SIGNATURE_SIZE);
            DWORD cbRecords = cbFile - PAGEHEADER_SIZE, cbDone = 0;
            bOk = pJob->hCapture != NULL &&
                  WriteFile(pJob->hCapture, pb + PAGEHEADER_SIZE, cbRecords, &cbDone, NULL) &&
                  cbDone == cbRecords;
        }
        MyCloseFileMapping(pb, hMapping);
        CloseHandle(hFile);
    }
    if (!bOk) {
        DspMessage(pJob, DSPMSG_TEMPFILE);
        return FALSE;
    }
    DeleteFileA(pszPath);
    return TRUE;
}

// Windows 95/98: the host hands over the page file, whose first bytes are
// the slot for the page header.
ZVEXPORT BOOL DrvSplStartPage(HANDLE hDriver, LPCSTR pszPageFile)
{
    PDESPOOLJOB pJob = (PDESPOOLJOB)hDriver;
    if (pJob == NULL || pszPageFile == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DspClearFlags(pJob, DSP_UNUSEDSETTINGS);
    LONG lFlags = DspFlags(pJob);
    if (lFlags & DSP_CAPTURE)
        return CapturePageFile(pJob, pszPageFile);
    if (lFlags & (DSP_FAILED | DSP_FORMDONE))
        return TRUE;
    // The tag names the file without its folder: it must be in the job's.
    if (pJob->szSettingsFile[0] == 0 || pJob->hPageFile != NULL ||
        !DspInJobFolder(pJob, pszPageFile)) {
        DspMessage(pJob, DSPMSG_DESPOOL);
        ZVSetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    DspSetFlags(pJob, DSP_INPAGE);
    strcpy(pJob->szPageFile, pszPageFile);
    DspOwnFile(pJob, pszPageFile);
    pJob->hPageFile = CreateFileA(pszPageFile, GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_TEMPORARY, NULL);
    if (pJob->hPageFile == INVALID_HANDLE_VALUE) {
        pJob->hPageFile = NULL;
        DspMessage(pJob, DSPMSG_TEMPFILE);
        return FALSE;
    }
#else
ZVEXPORT BOOL DrvSplStartPage(HANDLE hDriver)
{
    PDESPOOLJOB pJob = (PDESPOOLJOB)hDriver;
    if (pJob == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DspClearFlags(pJob, DSP_UNUSEDSETTINGS);
    LONG lFlags = DspFlags(pJob);
    if (lFlags & (DSP_CAPTURE | DSP_FAILED | DSP_FORMDONE))
        return TRUE;
    DspReleasePageLock(pJob);
    // A pass-through job writes no page files and no tags.
    if (lFlags & DSP_PASSTHROUGH) {
        DspSetFlags(pJob, DSP_INPAGE);
        return TRUE;
    }
    // A page needs the settings of a StartDoc record, and pages do not nest.
    if (pJob->szSettingsFile[0] == 0 || pJob->cbRecord != 0 || pJob->cbRecordSkip != 0 ||
        pJob->hPageFile != NULL) {
        DspMessage(pJob, DSPMSG_DESPOOL);
        ZVSetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }

    DspSetFlags(pJob, DSP_INPAGE);
    pJob->hPageFile = MyCreateTempFile(pJob, GENERIC_WRITE, FALSE, pJob->szPageFile);
    if (pJob->hPageFile == INVALID_HANDLE_VALUE) {
        pJob->hPageFile = NULL;
        return FALSE;
    }
#endif
    if (!DspWritePageHeader(pJob))
        return FALSE;
    if (pJob->tag1.hFile == NULL && !DspCreateTagFile(pJob, &pJob->tag1))
        return FALSE;
    if (pJob->tag2.hFile == NULL && DspHasFlag(pJob, DSP_REVERSE | DSP_BOOKLET) &&
        !DspCreateTagFile(pJob, &pJob->tag2))
        return FALSE;
    return TRUE;
}

ZVEXPORT BOOL DrvSplEndPage(HANDLE hDriver)
{
    PDESPOOLJOB pJob = (PDESPOOLJOB)hDriver;
    if (pJob == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONG lFlags = DspFlags(pJob);
    if (lFlags & (DSP_CAPTURE | DSP_FAILED | DSP_FORMDONE))
        return TRUE;
    if (lFlags & DSP_FORMJOB)
        DspSetFlags(pJob, DSP_FORMDONE);
    DspClearFlags(pJob, DSP_INPAGE);
    if (lFlags & DSP_PASSTHROUGH) {
        DspTakePageLock(pJob);
        return TRUE;
    }

    if (pJob->hPageFile == NULL) {
        DspMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    DspCloseFile(&pJob->hPageFile);
    BYTE abTag[1 + PAGEHEADER_NAME_SIZE];
    LPCSTR pszName = DspFileName(pJob->szPageFile);
    size_t cchName = strlen(pszName);
    if (cchName >= PAGEHEADER_NAME_SIZE) {
        DspMessage(pJob, DSPMSG_DESPOOL);
        return FALSE;
    }
    abTag[0] = REPLAYTAG_PAGE;
    memcpy(abTag + 1, pszName, cchName + 1);
    if (!WriteReplayTag(pJob, abTag, (DWORD)(cchName + 2), TAGFILE_BYORDER))
        return FALSE;
    pJob->szPageFile[0] = 0; // the tag file names it from now on
    pJob->dwRunPages++;
    lFlags = DspFlags(pJob);
    if (lFlags & DSP_BOOKLET) {
        DWORD dwSection = 4 * (pJob->dwPagesPerSheet ? pJob->dwPagesPerSheet : 1);
        if ((lFlags & DSP_SECTIONS) && !(lFlags & DSP_REVERSE) &&
            (pJob->dwRunPages + pJob->dwRunBlanks) % dwSection == 0) {
            // A section's sheets go into the play file in one piece.
            DspEnterTagLock(pJob);
            BOOL bSorted = CreateTag_NPBOOK(pJob);
            DspLeaveTagLock(pJob);
            if (!bSorted)
                return FALSE;
        }
    } else if (!EndPageProc(pJob)) {
        return FALSE;
    }

    // The binding reports its own failure; one message per failure.
    if (pJob->hReplayThread == NULL) {
        if (!CheckPageHeader(pJob)) {
            DspMessage(pJob, DSPMSG_DESPOOL);
            return FALSE;
        }
        if (!LoadZVLibrary(pJob))
            return FALSE;
        if (!DspStartReplay(pJob)) {
            DspMessage(pJob, DSPMSG_DESPOOL);
            return FALSE;
        }
    }
    DspTakePageLock(pJob);
    return TRUE;
}
