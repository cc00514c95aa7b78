// The Windows 95/98 build's start of the printer's status monitor: the
// status-monitor library in the driver folder names the monitor program,
// which is started with a parameter file that describes the job.
#include <cstdio>
#include <cstring>

#include "despool.h"
#include "settings.h"
#include "win/process.h"

#ifdef ZV_DESPOOLER_W9X
#define MONITOR_LIBRARY  "Z_QMON32.DLL"
#define MONITOR_FUNCTION "ZSM_GetInfo"
#define MONITOR_INFO     2  // the information kind: the monitor program
#define MONITOR_NAME_AT  12 // offset of the program's file name in the record
#define SW_SHOW_MONITOR  5

typedef DWORD (*PFN_ZSMGetInfo)(LPCSTR pszPrinter, LPCSTR pszDriver, DWORD dwKind, LPBYTE pbInfo,
                                DWORD cbInfo, LPDWORD pcbNeeded);

// The monitor program's full path from the library's record; FALSE when
// the library, its function or the name is missing.
static BOOL MonitorProgram(const JOBINFO *pji, LPSTR pszProgram)
{
    CHAR szLibrary[MAX_PATH];
    if (pji->szDriverFolder[0] == 0 ||
        snprintf(szLibrary, sizeof szLibrary, "%s%s", pji->szDriverFolder, MONITOR_LIBRARY) >=
            (int)sizeof szLibrary)
        return FALSE;
    HMODULE hLib = LoadLibraryA(szLibrary);
    if (hLib == NULL)
        return FALSE;
    BOOL bOk = FALSE;
    PFN_ZSMGetInfo pfn = (PFN_ZSMGetInfo)GetProcAddress(hLib, MONITOR_FUNCTION);
    DWORD cbNeeded = 0;
    if (pfn != NULL) {
        pfn(pji->szPrinter, pji->szDriver, MONITOR_INFO, NULL, 0, &cbNeeded);
        // The name is read within the record: it must end inside it.
        if (cbNeeded > MONITOR_NAME_AT && cbNeeded < 0x10000) {
            PBYTE pb = (PBYTE)GlobalAlloc(GPTR, cbNeeded);
            DWORD cbGot = cbNeeded;
            if (pb != NULL &&
                pfn(pji->szPrinter, pji->szDriver, MONITOR_INFO, pb, cbNeeded, &cbGot) == 1) {
                LPCSTR pszName = (LPCSTR)pb + MONITOR_NAME_AT;
                size_t cchName = strnlen(pszName, cbNeeded - MONITOR_NAME_AT);
                bOk =
                    cchName > 0 && cchName < cbNeeded - MONITOR_NAME_AT &&
                    snprintf(pszProgram, MAX_PATH, "%s%s", pji->szDriverFolder, pszName) < MAX_PATH;
            }
            if (pb)
                GlobalFree(pb);
        }
    }
    FreeLibrary(hLib);
    return bOk;
}

// The model: the driver name after its first blank, up to the next blank or
// opening parenthesis.
static void ModelOf(LPCSTR pszDriver, LPSTR pszModel, size_t cchModel)
{
    pszModel[0] = 0;
    LPCSTR psz = strchr(pszDriver, ' ');
    if (psz == NULL)
        return;
    psz++;
    size_t cch = strcspn(psz, " (");
    if (cch >= cchModel)
        cch = cchModel - 1;
    memcpy(pszModel, psz, cch);
    pszModel[cch] = 0;
}

void DspStartStatusMonitor(PDESPOOLJOB pJob)
{
    const JOBINFO *pji = DspJobInfo(pJob);
    CHAR szProgram[MAX_PATH];
    if (!MonitorProgram(pji, szProgram))
        return;

    CHAR szFolder[MAX_PATH + 1];
    size_t cchFolder = strlen(pJob->szTempFolder);
    if (cchFolder == 0 || cchFolder + 2 > sizeof szFolder)
        return;
    memcpy(szFolder, pJob->szTempFolder, cchFolder);
    strcpy(szFolder + cchFolder, "\\");
    CHAR szParams[MAX_PATH];
    if (GetTempFileNameA(szFolder, "ZVA", 0, szParams) == 0)
        return;

    CHAR szModel[MAX_PATH];
    ModelOf(pji->szDriver, szModel, sizeof szModel);
    const size_t cbText = 12 * MAX_PATH;
    LPSTR pszText = (LPSTR)GlobalAlloc(GPTR, cbText);
    BOOL bWritten = FALSE;
    if (pszText != NULL) {
        int cch = snprintf(pszText, cbText,
                           "/P \"%s\"\n/D \"%s\"\n/O \"%s\"\n/M \"%s\"\n/BE\n/BH \"%s\"\n/BU "
                           "\"%s\"\n/BD \"%s\"\n/BI \"%lu\"\n",
                           pji->szPrinter, pji->szDriver, pji->szPort, szModel, pji->szMachine,
                           pji->szUser, pji->szDocument, (unsigned long)pJob->dwJobId);
        HANDLE hFile = CreateFileA(szParams, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, NULL);
        if (cch > 0 && (size_t)cch < cbText && hFile != INVALID_HANDLE_VALUE) {
            DWORD cbDone = 0;
            bWritten = WriteFile(hFile, pszText, (DWORD)cch + 1, &cbDone, NULL) &&
                       cbDone == (DWORD)cch + 1; // the text and its NUL
        }
        if (hFile != INVALID_HANDLE_VALUE)
            CloseHandle(hFile);
        GlobalFree(pszText);
    }

    CHAR szLine[2 * MAX_PATH + 8];
    BOOL bStarted = FALSE;
    if (bWritten &&
        snprintf(szLine, sizeof szLine, "%s /F \"%s\"", szProgram, szParams) < (int)sizeof szLine)
        bStarted = ZVStartProgram(NULL, szLine, SW_SHOW_MONITOR, NULL);
    // The program owns the file once it runs; otherwise nobody would delete it.
    if (!bStarted)
        DeleteFileA(szParams);
}
#endif
