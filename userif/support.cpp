// Small helpers of the interface DLL: its modules, the printer's names and
// the test whether user-defined data may be stored.
#include <cstring>

#include "modulekey.h"
#include "userif.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/loader.h"

// Answers questions about a printer by asking the spooler, the driver's data or the file system
// afresh on each call; apart from this module handle nothing is kept between calls. Buffers
// obtained on the way are released before returning, while the resource module and the friendly
// name go to the caller.
HMODULE hModule = NULL;

BOOL ZVIsHighEnd(PCMODELINFO pmi)
{
    // A missing model record counts as not high-end, so GetUIResource then takes the ordinary
    // resource module.
    return pmi != NULL && (MIByte(pmi, MI_CAPS81) & MI81_HIGHEND) != 0;
}

HMODULE GetUIResource(HANDLE hPrinter, PCMODELINFO pmi)
{
    CHAR szPath[MAX_PATH];
    if (!ZVGetModuleName(hPrinter, ZVIsHighEnd(pmi) ? MK_UIRESOURCEHE : MK_UIRESOURCE, szPath))
        return NULL;
    // Mapped as data only: resources can be loaded from it, but its code is not run. The caller
    // releases it with FreeLibrary.
    return LoadLibraryExA(szPath, NULL, LOAD_LIBRARY_AS_DATAFILE);
}

LPSTR ZVGetFriendlyNameA(HANDLE hPrinter)
{
    // The first call only asks for the size, the second fetches the name.
    DWORD cb = 0;
    if (!ZVGetSplData(hPrinter, NULL, SPL_PRINTERNAME, &cb) || cb == 0)
        return NULL;
    LPWSTR pszWide = (LPWSTR)ZVMemAlloc(cb);
    if (pszWide == NULL)
        return NULL;
    LPSTR pszName = NULL;
    if (ZVGetSplData(hPrinter, pszWide, SPL_PRINTERNAME, &cb))
        pszName = ZVUnicodeToMultiByte(pszWide);
    ZVMemFree(pszWide);
    return pszName;
}

// Tests by doing: opens a small file for writing in the driver's folder, since success there shows
// the caller's rights directly.
BOOL ZVCheckCapableUserDefineData(HANDLE hPrinter)
{
    DWORD cbNeeded = 0;
    GetPrinterDriverA(hPrinter, NULL, 2, NULL, 0, &cbNeeded);
    if (cbNeeded < sizeof(DRIVER_INFO_2A))
        return FALSE;
    DRIVER_INFO_2A *pInfo = (DRIVER_INFO_2A *)ZVMemAlloc(cbNeeded);
    if (pInfo == NULL)
        return FALSE;
    BOOL bResult = FALSE;
    if (GetPrinterDriverA(hPrinter, NULL, 2, (LPBYTE)pInfo, cbNeeded, &cbNeeded) &&
        pInfo->pDriverPath != NULL) {
        static const CHAR szCheck[] = "zvuser.chk";
        CHAR szPath[MAX_PATH];
        const CHAR *pSlash = strrchr(pInfo->pDriverPath, '\\');
        size_t cchFolder = pSlash ? (size_t)(pSlash - pInfo->pDriverPath) + 1 : 0;
        // sizeof(szCheck) includes the terminator, so an exact fit is still accepted.
        if (cchFolder + sizeof(szCheck) <= sizeof(szPath)) {
            memcpy(szPath, pInfo->pDriverPath, cchFolder);
            memcpy(szPath + cchFolder, szCheck, sizeof(szCheck));
            // Remembered so that only a file made by this test is deleted; OPEN_ALWAYS leaves the
            // contents of an existing one intact.
            BOOL bExisted = GetFileAttributesA(szPath) != INVALID_FILE_ATTRIBUTES;
            HANDLE hFile = CreateFileA(szPath, GENERIC_WRITE, 0, NULL, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, NULL);
            if (hFile != INVALID_HANDLE_VALUE) {
                CloseHandle(hFile);
                if (!bExisted)
                    DeleteFileA(szPath);
                bResult = TRUE;
            }
        }
    }
    ZVMemFree(pInfo);
    return bResult;
}

BOOL ZVCheckDevmode(HANDLE hPrinter, const DEVMODEW *pdmIn, PDRIVERDEVMODE pdmOut)
{
    PUIDATA p = FillUiData(hPrinter, pdmIn, UIMODE_DEVMODE, NULL);
    if (p == NULL)
        return FALSE;
    // pdmOut must have room for ZV_DEVMODE_SIZE bytes; NULL just tests whether the data can be
    // built.
    if (pdmOut != NULL)
        memcpy(pdmOut, p->pDevmode, ZV_DEVMODE_SIZE);
    FreeUiData(p);
    return TRUE;
}
