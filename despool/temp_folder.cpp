// The job's temporary folder: the system's temporary folder (or the Windows
// folder) tested by creating a file there, then the folder services that run
// against it before the job's own files are made.
#include <cstring>

#include "despool.h"
#include "win/registry.h"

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
        strcpy(szFolder + cch, "\\");   // a drive root names its folder with the backslash
    if (GetTempFileNameA(szFolder, "", 0, szProbe) == 0)
        return FALSE;
    DeleteFileA(szProbe);
    return TRUE;
}

// Settles the system temporary folder into the job. FALSE when there is none
// (the job cannot be taken).
BOOL DsplSettleTempFolder(PDESPOOLJOB pJob)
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
    if (szFolder[0] == 0)
        return FALSE;   // no data file is known yet: nothing can report it but the caller's failure
    strcpy(pJob->szTempFolder, szFolder);
    return TRUE;
}

// The TempFilePath value of the driver key: the job's folder when a file
// can be created there. Without the key or the value, or when the folder is
// not usable, the folder stays as it is.
static void UseTempFilePath(PDESPOOLJOB pJob)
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
    szValue[cbValue < MAX_PATH ? cbValue : MAX_PATH] = 0;   // the value need not end in a NUL
    size_t cch = strlen(szValue);
    if (cch > 0 && szValue[cch - 1] == '\\')
        szValue[--cch] = 0;
    if (cch == 0 || cch >= MAX_PATH || !FolderUsable(szValue))
        return;
    strcpy(pJob->szTempFolder, szValue);
}

// Services that run against the settled system folder at the start of a
// job, in this order: the daily clean-up of old despooler files (a later
// step), the TempFilePath setting of the driver key (which may move the
// job's folder), and the capture switch (a later step; until then nothing
// is captured or kept). FALSE refuses the job (a capture file that cannot
// be created).
BOOL DsplJobFolderServices(PDESPOOLJOB pJob)
{
    UseTempFilePath(pJob);
    return TRUE;
}
