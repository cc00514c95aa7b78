// The message program, started with a message code and closed again, and the
// probe of the status-monitor library.
#include "zvcmsg.h"

#include <cstdio>
#include <cstring>

#include "despooljob.h"
#include "modulekey.h"
#include "settings.h"
#include "userif.h"
#include "win/loader.h"
#include "win/process.h"
#include "win/threads.h"
#include "win/time.h"

namespace {

const DWORD kPollMs = 500;
// A program that has not shown its window after this long never will.
const DWORD kShowLimitMs = 60000;
const DWORD kMaxBlock = 0x100000; // larger information blocks are refused

// The driver's DRIVER_INFO_2A, in a new allocation (ZVMemFree); NULL on failure.
DRIVER_INFO_2A *DriverInfo(HANDLE hPrinter)
{
    DWORD cbNeeded = 0;
    GetPrinterDriverA(hPrinter, NULL, 2, NULL, 0, &cbNeeded);
    if (cbNeeded < sizeof(DRIVER_INFO_2A))
        return NULL;
    DRIVER_INFO_2A *pInfo = (DRIVER_INFO_2A *)ZVMemAlloc(cbNeeded);
    if (pInfo != NULL &&
        !GetPrinterDriverA(hPrinter, NULL, 2, (LPBYTE)pInfo, cbNeeded, &cbNeeded)) {
        ZVMemFree(pInfo);
        pInfo = NULL;
    }
    return pInfo;
}

const char *FileNameOf(const char *pszPath)
{
    const char *psz = strrchr(pszPath, '\\');
    return psz ? psz + 1 : pszPath;
}

// The file name, without its folder, of the driver's data file.
BOOL DataFileName(HANDLE hPrinter, LPSTR pszOut, size_t cchOut)
{
    DRIVER_INFO_2A *pInfo = DriverInfo(hPrinter);
    if (pInfo == NULL)
        return FALSE;
    BOOL bOk = FALSE;
    if (pInfo->pDataFile != NULL) {
        const char *pszName = FileNameOf(pInfo->pDataFile);
        bOk = *pszName != 0 && snprintf(pszOut, cchOut, "%s", pszName) < (int)cchOut;
    }
    ZVMemFree(pInfo);
    return bOk;
}

// The driver file's folder with its final backslash.
BOOL DriverFolder(HANDLE hPrinter, LPSTR pszOut, size_t cchOut)
{
    DRIVER_INFO_2A *pInfo = DriverInfo(hPrinter);
    if (pInfo == NULL)
        return FALSE;
    BOOL bOk = FALSE;
    if (pInfo->pDriverPath != NULL) {
        size_t cch = (size_t)(FileNameOf(pInfo->pDriverPath) - pInfo->pDriverPath);
        if (cch > 0 && cch < cchOut) {
            memcpy(pszOut, pInfo->pDriverPath, cch);
            pszOut[cch] = 0;
            bOk = TRUE;
        }
    }
    ZVMemFree(pInfo);
    return bOk;
}

// Appends one command-line item, quoted when it holds a blank, so that the
// program receives it as one argument. An item with a quote is refused.
BOOL AppendItem(LPSTR pszLine, size_t cchLine, LPCSTR pszItem)
{
    if (strchr(pszItem, '"') != NULL)
        return FALSE;
    BOOL bQuote = *pszItem == 0 || strpbrk(pszItem, " \t") != NULL;
    size_t cchUsed = strlen(pszLine);
    int cch = snprintf(pszLine + cchUsed, cchLine - cchUsed, bQuote ? "%s\"%s\"" : "%s%s",
                       cchUsed ? " " : "", pszItem);
    return cch >= 0 && (size_t)cch < cchLine - cchUsed;
}

HWND MessageWindow()
{
    return FindWindowA(NULL, ZVCMSG_WINDOW);
}

BOOL Ended(HANDLE hProcess)
{
    return WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0;
}

} // namespace

BOOL ShowZVCMsg(PUIDATA pData, DWORD dwCode, DWORD dwMode)
{
    if (pData == NULL)
        return FALSE;
    CHAR szProgram[MAX_PATH];
    CHAR szDataFile[MAX_PATH];
    if (!ZVGetModuleName(pData->hPrinter, MK_DISPMSG, szProgram) ||
        !DataFileName(pData->hPrinter, szDataFile, sizeof szDataFile))
        return FALSE;

    // The program goes as the program to start and, quoted when it has a
    // blank, as the first item: a path with a blank cannot start another program.
    CHAR szCode[16], szMode[16];
    snprintf(szCode, sizeof szCode, "%lu", (unsigned long)dwCode);
    snprintf(szMode, sizeof szMode, "%lu", (unsigned long)dwMode);
    CHAR szLine[4 * MAX_PATH];
    szLine[0] = 0;
    if (!AppendItem(szLine, sizeof szLine, szProgram) ||
        !AppendItem(szLine, sizeof szLine, DSPMSG_WORD) ||
        !AppendItem(szLine, sizeof szLine, ZVCMSG_WINDOW) ||
        !AppendItem(szLine, sizeof szLine, szCode) || !AppendItem(szLine, sizeof szLine, szMode) ||
        !AppendItem(szLine, sizeof szLine, szDataFile))
        return FALSE;

    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION pi;
    memset(&pi, 0, sizeof pi);
    if (!CreateProcessA(szProgram, szLine, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return FALSE;
    CloseHandle(pi.hThread);

    // Until the window is shown; a program that ends first, or takes too
    // long, has not shown the message.
    BOOL bShown = FALSE;
    for (DWORD dwWaited = 0;; dwWaited += kPollMs) {
        if (MessageWindow() != NULL) {
            bShown = TRUE;
            break;
        }
        if (Ended(pi.hProcess) || dwWaited >= kShowLimitMs)
            break;
        Sleep(kPollMs);
    }
    // Mode 0: until the user has closed it (a program that has ended has no window).
    if (bShown && dwMode == 0)
        while (MessageWindow() != NULL && !Ended(pi.hProcess))
            Sleep(kPollMs);
    CloseHandle(pi.hProcess);
    return bShown;
}

BOOL DeleteZVCMsg(void)
{
    HWND hwnd = MessageWindow();
    if (hwnd == NULL)
        return FALSE;
    SendMessageW(hwnd, WM_ZVCMSG_CLOSE, 0, 0);
    return TRUE;
}

BOOL ZVQueryStatusMonitor(HANDLE hPrinter, LPCSTR pszPrinterName, DWORD dwSelector,
                          PDWORD pdwPresent, PBYTE *ppBlock, PDWORD pcbBlock)
{
    if (pdwPresent != NULL)
        *pdwPresent = 0;
    if (ppBlock != NULL)
        *ppBlock = NULL;
    if (pcbBlock != NULL)
        *pcbBlock = 0;
    if (hPrinter == NULL || pdwPresent == NULL)
        return FALSE;
    CHAR szLibrary[MAX_PATH];
    static const CHAR szName[] = "Z_QMON32.DLL";
    if (!DriverFolder(hPrinter, szLibrary, sizeof szLibrary - sizeof szName))
        return FALSE;
    strcat(szLibrary, szName);
    HMODULE hLib = LoadLibraryA(szLibrary);
    if (hLib == NULL)
        return FALSE;
    PFN_ZSM_GetInfo pfn = (PFN_ZSM_GetInfo)GetProcAddress(hLib, "ZSM_GetInfo");
    LPSTR pszOwnName = NULL;
    if (pfn != NULL && pszPrinterName == NULL)
        pszPrinterName = pszOwnName = ZVGetFriendlyNameA(hPrinter);
    BOOL bResult = FALSE;
    DWORD cbNeeded = 0;
    if (pfn != NULL && pszPrinterName != NULL) {
        pfn(pszPrinterName, (LPCSTR)(ULONG_PTR)dwSelector, 2, NULL, 0, &cbNeeded);
        if (cbNeeded != 0) {
            bResult = TRUE;
            PBYTE pBlock = cbNeeded <= kMaxBlock ? (PBYTE)ZVMemAlloc(cbNeeded) : NULL;
            DWORD cbGot = cbNeeded;
            if (pBlock != NULL && pfn(pszPrinterName, (LPCSTR)(ULONG_PTR)dwSelector, 2, pBlock,
                                      cbNeeded, &cbGot) == 1) {
                *pdwPresent = 1;
                if (ppBlock != NULL) {
                    *ppBlock = pBlock;
                    if (pcbBlock != NULL)
                        *pcbBlock = cbNeeded;
                    pBlock = NULL;
                }
            }
            ZVMemFree(pBlock);
        }
    }
    ZVMemFree(pszOwnName);
    FreeLibrary(hLib);
    return bResult;
}

BOOL IsExistStatusMonitor(HANDLE hPrinter, LPCSTR pszPrinterName, DWORD dwSelector,
                          PDWORD pdwPresent, PBYTE *ppBlock, PVOID)
{
    return ZVQueryStatusMonitor(hPrinter, pszPrinterName, dwSelector, pdwPresent, ppBlock, NULL);
}
