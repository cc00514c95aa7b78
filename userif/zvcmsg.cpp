// The message program, started with a message code and closed again, and the
// probe of the status-monitor library.
#include "zvcmsg.h"

#include <cstdio>
#include <cstring>

#include "despooljob.h"
#include "page_helpers.h"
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

HWND MessageWindow()
{
    return FindWindowA(NULL, ZVCMSG_WINDOW);
}

BOOL Ended(HANDLE hProcess)
{
    return WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0;
}

// Starts the message program with a message code and waits as the mode says.
BOOL StartAndWait(LPCSTR pszProgram, LPCSTR pszDataFile, DWORD dwCode, DWORD dwMode)
{
    // The program goes as the program to start and, quoted when it has a
    // blank, as the first item: a path with a blank cannot start another program.
    CHAR szCode[16], szMode[16];
    snprintf(szCode, sizeof szCode, "%lu", (unsigned long)dwCode);
    snprintf(szMode, sizeof szMode, "%lu", (unsigned long)dwMode);
    CHAR szLine[4 * MAX_PATH];
    szLine[0] = 0;
    if (!ZVAppendCommandItem(szLine, sizeof szLine, pszProgram) ||
        !ZVAppendCommandItem(szLine, sizeof szLine, DSPMSG_WORD) ||
        !ZVAppendCommandItem(szLine, sizeof szLine, ZVCMSG_WINDOW) ||
        !ZVAppendCommandItem(szLine, sizeof szLine, szCode) ||
        !ZVAppendCommandItem(szLine, sizeof szLine, szMode) ||
        !ZVAppendCommandItem(szLine, sizeof szLine, pszDataFile))
        return FALSE;

    HANDLE hProcess = NULL;
    if (!ZVStartProgram(pszProgram, szLine, SW_SHOW, &hProcess))
        return FALSE;

    // Until the window is shown; a program that ends first, or takes too
    // long, has not shown the message.
    BOOL bShown = FALSE;
    for (DWORD dwWaited = 0;; dwWaited += kPollMs) {
        if (MessageWindow() != NULL) {
            bShown = TRUE;
            break;
        }
        if (Ended(hProcess) || dwWaited >= kShowLimitMs)
            break;
        Sleep(kPollMs);
    }
    // Mode 0: until the user has closed it (a program that has ended has no window).
    if (bShown && dwMode == 0)
        while (MessageWindow() != NULL && !Ended(hProcess))
            Sleep(kPollMs);
    CloseHandle(hProcess);
    return bShown;
}

} // namespace

BOOL ShowZVCMsg(PUIDATA pData, DWORD dwCode, DWORD dwMode)
{
    if (pData == NULL)
        return FALSE;
    LPSTR pszProgram = GetDispMsgPath(pData->hPrinter);
    LPSTR pszDataFile = NULL;
    BOOL bOk = pszProgram != NULL && GetModuleDatName(pData->hPrinter, &pszDataFile) &&
               pszDataFile[0] != 0 && StartAndWait(pszProgram, pszDataFile, dwCode, dwMode);
    ZVMemFree(pszProgram);
    ZVMemFree(pszDataFile);
    return bOk;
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
    LPSTR pszFolder = (LPSTR)ZVGetDriverDirectory(hPrinter, FALSE);
    int cch = pszFolder ? snprintf(szLibrary, sizeof szLibrary, "%sZ_QMON32.DLL", pszFolder) : -1;
    ZVMemFree(pszFolder);
    if (cch < 0 || (size_t)cch >= sizeof szLibrary)
        return FALSE;
    HMODULE hLib = LoadLibraryA(szLibrary);
    if (hLib == NULL)
        return FALSE;
    PFN_ZSM_GetInfo pfn = (PFN_ZSM_GetInfo)GetProcAddress(hLib, "ZSM_GetInfo");
    LPSTR pszOwnName = NULL;
    if (pfn != NULL && pszPrinterName == NULL)
        pszPrinterName = pszOwnName = ZVGetFriendlyNameA(hPrinter);
    BOOL bResult = FALSE;
    DWORD cbNeeded = 0;
    LPCSTR pszSelector = (LPCSTR)(DWORD_PTR)dwSelector;
    if (pfn != NULL && pszPrinterName != NULL) {
        pfn(pszPrinterName, pszSelector, 2, NULL, 0, &cbNeeded);
        if (cbNeeded != 0) {
            bResult = TRUE;
            PBYTE pBlock = cbNeeded <= kMaxBlock ? (PBYTE)ZVMemAlloc(cbNeeded) : NULL;
            DWORD cbGot = cbNeeded;
            if (pBlock != NULL &&
                pfn(pszPrinterName, pszSelector, 2, pBlock, cbNeeded, &cbGot) == 1) {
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
