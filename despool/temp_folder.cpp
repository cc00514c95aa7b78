// The job's temporary folder: the system's temporary folder (or the Windows
// folder) tested by creating a file there, then the folder services that run
// against it before the job's own files are made: the daily clean-up of
// despooler files that earlier jobs left behind, the TempFilePath setting,
// and the capture switch that service staff set by hand.
#include <cstring>

#include "despool.h"
#include "win/registry.h"

#define CAPTURE_KEY         "SOFTWARE\\ZORVA\\PRINTER\\ZVCLUE"
#define CAPTURE_VALUE       "ZVCLUE"
#define CAPTURE_FILE_VALUE  "ZVCLUEFILE"
#define CAPTURE_NEXT_JOB    1 // the next job's stream goes into the capture file
#define CAPTURE_KEEP_FILES  2 // no job file is deleted
#define ERASE_TIME_VALUE    "LastEraseTime"
#define ERASE_PREFIX        "DSP"
#define ERASE_AGE_SECONDS   86401 // a file this old or older is left over from an earlier day
#define FILETIME_PER_SECOND 10000000ULL
#define SERVICE_KEY_ACCESS  (KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY)

// The box that tells of a job without a folder (text "Fatal Error",
// caption "ZORVA", an OK button) has no window system to appear in here:
// the refused job is all that reports it.
static void ShowFatalError(void) {}

// TRUE when a uniquely named file can be created (and is deleted again) in
// the folder (no trailing backslash).
static BOOL FolderUsable(LPCSTR pszFolder)
{
    if (*pszFolder == 0)
        return FALSE;
    CHAR szFolder[MAX_PATH + 1];
    CHAR szProbe[MAX_PATH];
    size_t cch = strlen(pszFolder);
    if (cch + 2 > sizeof szFolder)
        return FALSE;
    memcpy(szFolder, pszFolder, cch + 1);
    if (szFolder[cch - 1] == ':')
        strcpy(szFolder + cch, "\\"); // a drive root names its folder with the backslash
    if (GetTempFileNameA(szFolder, "", 0, szProbe) == 0)
        return FALSE;
    DeleteFileA(szProbe);
    return TRUE;
}

// Settles the system temporary folder into the job. FALSE when there is none
// (the job cannot be taken).
BOOL DspSettleTempFolder(PDESPOOLJOB pJob)
{
    CHAR szFolder[MAX_PATH];
    DWORD cch = GetTempPathA(MAX_PATH, szFolder);
    if (cch == 0 || cch >= MAX_PATH)
        szFolder[0] = 0;
    else if (szFolder[cch - 1] == '\\')
        szFolder[cch - 1] = 0;
    if (!FolderUsable(szFolder))
        szFolder[0] = 0;
    if (szFolder[0] == 0) {
        UINT cchWin = GetWindowsDirectoryA(szFolder, MAX_PATH);
        if (cchWin == 0 || cchWin >= MAX_PATH)
            szFolder[0] = 0;
    }
    if (szFolder[0] == 0) {
        ShowFatalError(); // no data file is known yet: no message of the message program either
        return FALSE;
    }
    strcpy(pJob->szTempFolder, szFolder);
    return TRUE;
}

// The TempFilePath value of the driver key: the job's folder when a file
// can be created there. Without the key or the value, or when the folder is
// not usable, the folder stays as it is.
[[maybe_unused]] static void UseTempFilePath(PDESPOOLJOB pJob)
{
    if (pJob->szDriverKey[0] == 0)
        return;
    HKEY hKey = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pJob->szDriverKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return;
    CHAR szValue[MAX_PATH + 1];
    DWORD dwType = 0, cbValue = MAX_PATH;
    LONG lResult = RegQueryValueExA(hKey, "TempFilePath", NULL, &dwType, (LPBYTE)szValue, &cbValue);
    RegCloseKey(hKey);
    if (lResult != ERROR_SUCCESS || dwType != REG_SZ || cbValue == 0)
        return;
    szValue[cbValue < MAX_PATH ? cbValue : MAX_PATH] = 0; // the value need not end in a NUL
    size_t cch = strlen(szValue);
    if (cch > 0 && szValue[cch - 1] == '\\')
        szValue[--cch] = 0;
    if (cch == 0 || cch >= MAX_PATH || !FolderUsable(szValue))
        return;
    strcpy(pJob->szTempFolder, szValue);
}

// ---- Daily clean-up ---------------------------------------------------------------

static ULONGLONG FileTimeSeconds(const FILETIME *pft)
{
    return (((ULONGLONG)pft->dwHighDateTime << 32) | pft->dwLowDateTime) / FILETIME_PER_SECOND;
}

// TRUE when the file begins with the despooler's signature.
static BOOL HasSignature(LPCSTR pszPath)
{
    HANDLE hFile = CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE; // passed over
    BYTE abHead[ZV_SIGNATURE_SIZE];
    DWORD cbRead = 0;
    BOOL bRead = ReadFile(hFile, abHead, sizeof abHead, &cbRead, NULL) && cbRead == sizeof abHead;
    CloseHandle(hFile);
    return bRead && memcmp(abHead, ZV_FILE_SIGNATURE, ZV_SIGNATURE_SIZE) == 0;
}

// Deletes the files "<prefix>*.tmp" of the job's folder that were last
// written a day ago or earlier and carry the despooler's signature; files of
// other programs with the same prefix, and younger files, stay.
static void EraseOldFiles(PDESPOOLJOB pJob, LPCSTR pszPrefix)
{
    size_t cchFolder = strlen(pJob->szTempFolder);
    size_t cchPrefix = strlen(pszPrefix);
    if (cchFolder == 0 || cchFolder + 1 + cchPrefix + sizeof "*.tmp" > MAX_PATH)
        return;
    CHAR szPattern[MAX_PATH];
    memcpy(szPattern, pJob->szTempFolder, cchFolder);
    szPattern[cchFolder] = '\\';
    memcpy(szPattern + cchFolder + 1, pszPrefix, cchPrefix);
    strcpy(szPattern + cchFolder + 1 + cchPrefix, "*.tmp");

    FILETIME ftNow;
    GetSystemTimeAsFileTime(&ftNow);
    ULONGLONG ullNow = FileTimeSeconds(&ftNow);
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA(szPattern, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        ULONGLONG ullWritten = FileTimeSeconds(&fd.ftLastWriteTime);
        if (ullWritten > ullNow || ullNow - ullWritten < ERASE_AGE_SECONDS)
            continue;
        CHAR szPath[MAX_PATH];
        if (memchr(fd.cFileName, 0, sizeof fd.cFileName) == NULL ||
            !DspJobPath(pJob, fd.cFileName, szPath))
            continue;
        if (HasSignature(szPath))
            DeleteFileA(szPath);
    } while (FindNextFileA(hFind, &fd));
    FindClose(hFind);
}

// Year, then month, then day: negative when the first day is the earlier.
static int CompareDay(const SYSTEMTIME *pst1, const SYSTEMTIME *pst2)
{
    if (pst1->wYear != pst2->wYear)
        return pst1->wYear < pst2->wYear ? -1 : 1;
    if (pst1->wMonth != pst2->wMonth)
        return pst1->wMonth < pst2->wMonth ? -1 : 1;
    if (pst1->wDay != pst2->wDay)
        return pst1->wDay < pst2->wDay ? -1 : 1;
    return 0;
}

// Once a day, on the first job of a new day (by the job's date), the
// despooler files that earlier jobs left in the settled folder are deleted.
// The day of the last clean-up is kept in the driver key; a job dated before
// it (a clock set back) only stores its own date.
static void DailyCleanUp(PDESPOOLJOB pJob)
{
    if (pJob->szDriverKey[0] == 0)
        return;
    HKEY hKey = NULL;
#ifdef ZV_DESPOOLER_W9X
    // No installer made the key on Windows 95/98: the first job does.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, pJob->szDriverKey, 0, NULL, 0, SERVICE_KEY_ACCESS, NULL,
                        &hKey, NULL) != ERROR_SUCCESS)
        return;
#else
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pJob->szDriverKey, 0, SERVICE_KEY_ACCESS, &hKey) !=
        ERROR_SUCCESS)
        return;
#endif
    const SYSTEMTIME *pstJob = &pJob->stJobDate;
    SYSTEMTIME stLast;
    memset(&stLast, 0, sizeof stLast);
    DWORD dwType = REG_BINARY, cb = sizeof stLast;
    LONG lResult = RegQueryValueExA(hKey, ERASE_TIME_VALUE, NULL, &dwType, (LPBYTE)&stLast, &cb);
    if (lResult == ERROR_MORE_DATA && cb > sizeof stLast) {
        // A longer value: its first 16 bytes count.
        PBYTE pb = (PBYTE)GlobalAlloc(GPTR, cb);
        lResult = pb ? RegQueryValueExA(hKey, ERASE_TIME_VALUE, NULL, &dwType, pb, &cb)
                     : ERROR_NOT_ENOUGH_MEMORY;
        if (lResult == ERROR_SUCCESS)
            memcpy(&stLast, pb, sizeof stLast);
        if (pb)
            GlobalFree(pb);
    }
    if (lResult == ERROR_FILE_NOT_FOUND) {
        RegSetValueExA(hKey, ERASE_TIME_VALUE, 0, REG_BINARY, (const BYTE *)pstJob, sizeof *pstJob);
        RegCloseKey(hKey);
        return;
    }
    if (lResult == ERROR_SUCCESS) {
        int iOrder = CompareDay(&stLast, pstJob);
        if (iOrder != 0) {
            RegSetValueExA(hKey, ERASE_TIME_VALUE, 0, REG_BINARY, (const BYTE *)pstJob,
                           sizeof *pstJob);
            if (iOrder < 0) {
                EraseOldFiles(pJob, ERASE_PREFIX);
#ifdef ZV_DESPOOLER_W9X
                // The rendering side's files of earlier days go too.
                EraseOldFiles(pJob, "~ZVG");
                EraseOldFiles(pJob, "~ZVJ");
#endif
            }
        }
    }
    RegCloseKey(hKey);
}

// ---- Capture switch -------------------------------------------------------------

// A capture file is named by a full path: a drive root or a share, with no
// "." or ".." in it. A relative name would land in whatever folder the
// spooler works in.
static BOOL IsFullCapturePath(LPCSTR psz)
{
    size_t i;
    if (((psz[0] | 0x20) >= 'a' && (psz[0] | 0x20) <= 'z') && psz[1] == ':' &&
        (psz[2] == '\\' || psz[2] == '/'))
        i = 3;
    else if ((psz[0] == '\\' || psz[0] == '/') && (psz[1] == '\\' || psz[1] == '/'))
        i = 2;
    else
        return FALSE;
    BOOL bServer = i == 2;
    while (psz[i] != 0) {
        size_t cch = strcspn(psz + i, "\\/");
        if (cch == 0 || (cch == 1 && psz[i] == '.') ||
            (cch == 2 && psz[i] == '.' && psz[i + 1] == '.'))
            return FALSE;
        if (bServer && cch == 1 && psz[i] == '?')
            return FALSE; // no device namespace
        bServer = FALSE;
        i += cch;
        if (psz[i] != 0)
            i++;
    }
    return psz[i - 1] != '\\' && psz[i - 1] != '/';
}

// Creates the capture file named by the switch's key. Without a name the
// capture stands without a file (every write of the job fails); FALSE when
// a named file cannot be created.
static BOOL OpenCaptureFile(PDESPOOLJOB pJob, HKEY hKey)
{
    CHAR szPath[MAX_PATH + 1];
    DWORD dwType = REG_SZ, cb = MAX_PATH;
    LONG lResult = RegQueryValueExA(hKey, CAPTURE_FILE_VALUE, NULL, &dwType, (LPBYTE)szPath, &cb);
    if (lResult == ERROR_FILE_NOT_FOUND)
        return TRUE;
    if (lResult != ERROR_SUCCESS || dwType != REG_SZ)
        return FALSE;
    szPath[cb < MAX_PATH ? cb : MAX_PATH] = 0; // the value need not end in a NUL
    if (!IsFullCapturePath(szPath))
        return FALSE;
    HANDLE hFile =
        CreateFileA(szPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    pJob->hCapture = hFile;
    return TRUE;
}

// The capture switch: 2 keeps every job file, 1 captures this job (and is
// put back to 0 at once, so that only one job is captured). FALSE refuses
// the job: the capture file cannot be created.
static BOOL ReadCaptureSwitch(PDESPOOLJOB pJob)
{
    HKEY hKey = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, CAPTURE_KEY, 0, SERVICE_KEY_ACCESS, &hKey) !=
        ERROR_SUCCESS)
        return TRUE;
    DWORD dwValue = 0, dwType = REG_DWORD, cb = sizeof dwValue;
    BOOL bOk = TRUE;
    if (RegQueryValueExA(hKey, CAPTURE_VALUE, NULL, &dwType, (LPBYTE)&dwValue, &cb) ==
            ERROR_SUCCESS &&
        dwType == REG_DWORD && cb == sizeof dwValue) {
        if (dwValue == CAPTURE_KEEP_FILES) {
            DspSetFlags(pJob, DSP_KEEPFILES);
        } else if (dwValue == CAPTURE_NEXT_JOB) {
            DspSetFlags(pJob, DSP_CAPTURE);
            DWORD dwOff = 0;
            RegSetValueExA(hKey, CAPTURE_VALUE, 0, REG_DWORD, (const BYTE *)&dwOff, sizeof dwOff);
            bOk = OpenCaptureFile(pJob, hKey);
        }
    }
    RegCloseKey(hKey);
    return bOk;
}

// Services that run against the settled system folder at the start of a
// job, in this order: the daily clean-up of old despooler files, the
// TempFilePath setting of the driver key (which may move the job's folder),
// and the capture switch. FALSE refuses the job (a capture file that cannot
// be created).
BOOL DspJobFolderServices(PDESPOOLJOB pJob)
{
    DailyCleanUp(pJob);
#ifndef ZV_DESPOOLER_W9X // the host's settings files name the job's folder
    UseTempFilePath(pJob);
#endif
    return ReadCaptureSwitch(pJob);
}
