// The Windows 95/98 build's DrvSplSetDevmode: the settings files that the
// despool host hands over. Each holds 16 bytes for the signature and the job
// settings block; the despooler signs it and takes it as the run's settings
// file, so that the page headers name it.
#include <cstring>

#include "despool.h"
#include "win/strings.h"

#ifdef ZV_DESPOOLER_W9X
#define HOST_SETTINGS_SIZE (ZV_SIGNATURE_SIZE + sizeof(JOBSETTINGS))

// The folder part of a path, without its trailing backslash: FALSE when
// there is none or it does not fit.
static BOOL FolderOf(LPCSTR pszPath, LPSTR pszFolder)
{
    LPCSTR pszName = DspFileName(pszPath);
    size_t cch = (size_t)(pszName - pszPath);
    if (cch < 2 || cch > MAX_PATH)
        return FALSE;
    memcpy(pszFolder, pszPath, cch - 1);
    pszFolder[cch - 1] = 0;
    return TRUE;
}

BOOL DspInJobFolder(PDESPOOLJOB pJob, LPCSTR pszPath)
{
    CHAR szFolder[MAX_PATH];
    if (pszPath == NULL || strnlen(pszPath, MAX_PATH) >= MAX_PATH || !FolderOf(pszPath, szFolder))
        return FALSE;
    LPCSTR pszName = DspFileName(pszPath);
    if (*pszName == 0 || strlen(pszName) >= PAGEHEADER_NAME_SIZE || strchr(pszName, '/') != NULL)
        return FALSE;
    return lstrcmpiA(szFolder, pJob->szTempFolder) == 0;
}

static BOOL AppendCapture(PDESPOOLJOB pJob, const void *pv, DWORD cb)
{
    DWORD cbDone = 0;
    return pJob->hCapture != NULL && WriteFile(pJob->hCapture, pv, cb, &cbDone, NULL) &&
           cbDone == cb;
}

ZVEXPORT BOOL DrvSplSetDevmode(HANDLE hDriver, LPCSTR pszPath, DWORD dwType)
{
    PDESPOOLJOB pJob = (PDESPOOLJOB)hDriver;
    if (pJob == NULL || pszPath == NULL) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONG lFlags = DspFlags(pJob);
    if (lFlags & (DSP_FAILED | DSP_FORMDONE))
        return TRUE;
    // The first settings file names the job's folder: every later file of
    // the job, and every file a page header names, is looked up there.
    if (pJob->szTempFolder[0] == 0 && !FolderOf(pszPath, pJob->szTempFolder)) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lFlags & DSP_INPAGE)
        return TRUE;
    if (!DspInJobFolder(pJob, pszPath)) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    // Handed over, the file is the job's: it goes when no page needs it.
    DspOwnFile(pJob, pszPath);
    HANDLE hFile = CreateFileA(pszPath, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_TEMPORARY, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE; // the host reports a file it cannot hand over
    DWORD dwHigh = 0;
    DWORD cbFile = GetFileSize(hFile, &dwHigh);
    // The block is read whole from the view: a shorter file is a truncated one.
    HANDLE hMapping = NULL;
    PBYTE pb = NULL;
    if (dwHigh == 0 && cbFile != INVALID_FILE_SIZE && cbFile >= HOST_SETTINGS_SIZE)
        pb = MyCreateFileMapping(hFile, cbFile, TRUE, &hMapping);
    if (pb == NULL) {
        CloseHandle(hFile);
        DspMessage(pJob, DSPMSG_TEMPFILE);
        return FALSE;
    }
    memcpy(pb, ZV_FILE_SIGNATURE, ZV_SIGNATURE_SIZE);

    BOOL bOk = TRUE;
    BOOL bDelete = FALSE;
    if (lFlags & DSP_CAPTURE) {
        BYTE abHead[4] = {(BYTE)dwType, 0, 0, 0};
        bOk = AppendCapture(pJob, abHead, sizeof abHead) &&
              AppendCapture(pJob, pb + ZV_SIGNATURE_SIZE, cbFile - ZV_SIGNATURE_SIZE);
        bDelete = bOk;
    } else if (dwType == DSP_SETDEVMODE_FIRST || dwType == DSP_SETDEVMODE_CHANGED) {
        STARTDOCRECORD *pRec = (STARTDOCRECORD *)GlobalAlloc(GPTR, sizeof(STARTDOCRECORD));
        if (pRec == NULL) {
            bOk = FALSE;
        } else {
            pRec->head.bType = dwType == DSP_SETDEVMODE_FIRST ? JNL_STARTDOC : JNL_RESTARTDOC;
            memcpy(&pRec->js, pb + ZV_SIGNATURE_SIZE, sizeof pRec->js);
            bOk = DspTakeRecord(pJob, pRec, pszPath);
            if (bOk && dwType == DSP_SETDEVMODE_FIRST)
                memcpy(&pJob->jsFirst, &pRec->js, sizeof pJob->jsFirst);
            GlobalFree(pRec);
            // Settings that change nothing leave the file unused.
            bDelete = bOk && strcmp(pJob->szSettingsFile, pszPath) != 0;
        }
    }
    MyCloseFileMapping(pb, hMapping);
    CloseHandle(hFile);
    if (!bOk) {
        DspMessage(pJob, DSPMSG_TEMPFILE);
        return FALSE;
    }
    if (bDelete)
        MyDeleteFile(pJob, pszPath);
    return TRUE;
}
#endif
