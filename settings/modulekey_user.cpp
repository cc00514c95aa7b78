// Module-key lookup of the user-mode builds: the key is read from the
// "User Mode Printer Driver Information" section of the data file and its
// value joined to the data file's folder.
#include <cstring>

#include "modulekey.h"
#include "win/profile.h"
#include "win/spooler.h"

// The table of the user-mode build this library is compiled for.
#ifndef ZV_USER_KEYTABLE
#define ZV_USER_KEYTABLE ZVKB_U34
#endif

// Steps shared by the printer-handle and the data-file forms.
static int LookupInDataFile(ZVKEYBUILD build, int iIndex, LPSTR szOut, LPCSTR pszDataFile)
{
    LPCSTR pszKey = ZVModuleKeyName(build, iIndex);
    if (pszKey == NULL || pszDataFile == NULL)
        return 0;

    CHAR szValue[MAX_PATH];
    GetPrivateProfileStringA(ZV_USER_SECTION, pszKey, "Error", szValue, MAX_PATH, pszDataFile);
    // A missing key reads as the default, so a value that is literally "Error" is missing too.
    if (strcmp(szValue, "Error") == 0)
        return 0;

    const char *pszSlash = strrchr(pszDataFile, '\\');
    size_t cchFolder = pszSlash ? (size_t)(pszSlash - pszDataFile) + 1 : 0;
    size_t cchValue = strlen(szValue);
    if (cchFolder + cchValue >= MAX_PATH)
        return 0; // the result would not fit the caller's path buffer
    memmove(szOut, pszDataFile, cchFolder);
    memcpy(szOut + cchFolder, szValue, cchValue + 1);
    return 1;
}

int ZVGetModuleName(HANDLE hPrinter, int iIndex, LPSTR szOut)
{
    if (szOut == NULL)
        return 0;

    DWORD cbNeeded = 0;
    GetPrinterDriverA(hPrinter, NULL, 2, NULL, 0, &cbNeeded);
    if (cbNeeded == 0)
        return 0;
    BYTE *pbInfo = (BYTE *)GlobalAlloc(GPTR, cbNeeded);
    if (pbInfo == NULL)
        return 0;

    int iResult = 0;
    CHAR szDataFile[MAX_PATH];
    if (GetPrinterDriverA(hPrinter, NULL, 2, pbInfo, cbNeeded, &cbNeeded)) {
        DRIVER_INFO_2A *pInfo = (DRIVER_INFO_2A *)pbInfo;
        if (pInfo->pDataFile != NULL && strlen(pInfo->pDataFile) < MAX_PATH) {
            strcpy(szDataFile, pInfo->pDataFile);
            iResult = LookupInDataFile(ZV_USER_KEYTABLE, iIndex, szOut, szDataFile);
        }
    }
    GlobalFree(pbInfo);
    return iResult;
}

int ZVGetModuleName(HANDLE /*hIgnored*/, int iIndex, LPSTR szOut, LPCSTR pszDataFile)
{
    if (szOut == NULL)
        return 0;
    return LookupInDataFile(ZVKB_S76, iIndex, szOut, pszDataFile);
}
