// Starting the status monitor's programs: the program is named by the
// status-monitor library's information block, its parameters go into a
// temporary command file whose name is given on the command line. Also the
// per-job start after a job's start document and the machine's per-job call
// switch it reads and the document utility page writes.
#include <initializer_list>

#include <cstdio>
#include <cstring>

#include "bidi.h"
#include "frame.h"
#include "page_helpers.h"
#include "page_utility.h"
#include "settings.h"
#include "zvcmsg.h"
#include "win/files.h"
#include "win/process.h"
#include "win/registry.h"
#include "win/spooljob.h"
#include "win/spooler.h"

namespace {

#define CMD_CCH      4096
#define BLOCK_STRING 8 // string pointers at the start of the information block

const char kUpdater[] = "zvupdate.exe";
const char kMonitorKey[] = "SOFTWARE\\ZORVA\\PRINTER\\";
const char kMonitorValue[] = "MONITER_CALL_MODE";

// The block entry of a kind, -1 for a kind without one.
int EntryOfKind(WORD wKind)
{
    switch (wKind) {
    case ZVW_DISPLAY: return 1;
    case ZVW_SETTINGS: return 2;
    case ZVW_JOB: return 3;
    case ZVW_INIT:
    case ZVW_CONNECT: return 4;
    case ZVW_INSTANCE: return 0;
    case ZVW_SIXTH: return 5;
    case ZVW_BIDLIBRARY: return 7;
    }
    return -1;
}

// A string of the block: inside it and terminated there; NULL otherwise.
LPCSTR BlockString(const BYTE *pBlock, DWORD cbBlock, int iEntry)
{
    if (pBlock == NULL || cbBlock < BLOCK_STRING * sizeof(LPCSTR))
        return NULL;
    LPCSTR psz;
    memcpy(&psz, pBlock + (size_t)iEntry * sizeof(LPCSTR), sizeof psz);
    const BYTE *pb = (const BYTE *)psz, *pEnd = pBlock + cbBlock;
    if (pb < pBlock + BLOCK_STRING * sizeof(LPCSTR) || pb >= pEnd)
        return NULL;
    return memchr(pb, 0, (size_t)(pEnd - pb)) != NULL ? psz : NULL;
}

// A name to join to a folder must stay in that folder.
BOOL IsBareFileName(LPCSTR psz)
{
    return *psz != 0 && strpbrk(psz, "\\/:\"") == NULL && strcmp(psz, ".") != 0 &&
           strcmp(psz, "..") != 0;
}

// A value that goes between quotes into a command file or line: no quote and
// no control character, so that it cannot end its item or add a line.
BOOL IsPlainValue(LPCSTR psz)
{
    for (const unsigned char *p = (const unsigned char *)psz; *p; p++)
        if (*p == '"' || *p < 0x20 || *p == 0x7F)
            return FALSE;
    return TRUE;
}

BOOL Join(LPSTR pszOut, LPCSTR pszA, LPCSTR pszB)
{
    int n = snprintf(pszOut, ZVW_PATH_CCH, "%s%s", pszA, pszB);
    return n > 0 && n < ZVW_PATH_CCH;
}

// The model as the monitor knows it: the driver name's text after its first
// blank, up to the next blank or "(".
void ModelOfDriver(LPCSTR pszDriver, LPSTR pszModel, size_t cch)
{
    pszModel[0] = 0;
    LPCSTR p = strchr(pszDriver, ' ');
    if (p == NULL)
        return;
    p++;
    size_t n = strcspn(p, " (");
    if (n >= cch)
        n = cch - 1;
    memcpy(pszModel, p, n);
    pszModel[n] = 0;
}

BOOL WriteCommandFile(LPCSTR pszText, LPSTR pszFile)
{
    HANDLE hFile = INVALID_HANDLE_VALUE;
    if (!ZVGetTempFile(pszFile, "ZVA", &hFile))
        return FALSE;
    DWORD cb = (DWORD)strlen(pszText) + 1, cbWritten = 0; // the text and its zero
    BOOL bOk = WriteFile(hFile, pszText, cb, &cbWritten, NULL) && cbWritten == cb;
    CloseHandle(hFile);
    if (!bOk)
        DeleteFileA(pszFile);
    return bOk;
}

// The command file's text of kinds 1 to 5; FALSE when a value cannot be put
// in it or the text does not fit.
BOOL CommandText(HANDLE hPrinter, LPCSTR pszPrinter, LPCSTR pszDriver, LPCSTR pszPort,
                 LPCSTR pszHost, LPCSTR pszUser, LPCSTR pszDocument, DWORD dwJobId, WORD wKind,
                 LPSTR pszText)
{
    int n;
    if (wKind == ZVW_INIT || wKind == ZVW_CONNECT) {
        CHAR szInstance[ZVW_PATH_CCH];
        if (!_GetZVWName(hPrinter, pszPrinter, 0, szInstance, ZVW_INSTANCE) ||
            !IsPlainValue(szInstance))
            return FALSE;
        n = snprintf(pszText, CMD_CCH, wKind == ZVW_INIT ? "/I:\"%s\"\n" : "/I:\"%s\"\n/NP",
                     szInstance);
        return n > 0 && n < CMD_CCH;
    }
    if (pszDriver == NULL || pszPrinter == NULL || pszPort == NULL)
        return FALSE;
    CHAR szModel[64];
    ModelOfDriver(pszDriver, szModel, sizeof szModel);
    for (LPCSTR psz : {pszPrinter, pszDriver, pszPort})
        if (!IsPlainValue(psz))
            return FALSE;
    n = snprintf(pszText, CMD_CCH, "/P \"%s\"\n/D \"%s\"\n/O \"%s\"\n/M \"%s\"\n", pszPrinter,
                 pszDriver, pszPort, szModel);
    if (n <= 0 || n >= CMD_CCH)
        return FALSE;
    int m = 0;
    if (wKind == ZVW_SETTINGS)
        m = snprintf(pszText + n, (size_t)(CMD_CCH - n), "/E\n");
    else if (wKind == ZVW_JOB && pszHost && *pszHost && pszUser && *pszUser && pszDocument &&
             *pszDocument) {
        // The job's names come from whoever printed: they may not add items.
        for (LPCSTR psz : {pszHost, pszUser, pszDocument})
            if (!IsPlainValue(psz))
                return FALSE;
        m = snprintf(pszText + n, (size_t)(CMD_CCH - n),
                     "/BE\n/BH \"%s\"\n/BU \"%s\"\n/BD \"%s\"\n/BI \"%lu\"\n", pszHost, pszUser,
                     pszDocument, (unsigned long)dwJobId);
    }
    return m >= 0 && m < CMD_CCH - n;
}

// The machine's key of the model's monitor settings: the fixed part and the
// model name (room for sizeof kMonitorKey + MI_NAME_SIZE).
void MonitorKey(PCMODELINFO pmi, LPSTR pszKey)
{
    CHAR szModel[MI_NAME_SIZE + 1];
    memcpy(szModel, pmi + MI_NAME, MI_NAME_SIZE);
    szModel[MI_NAME_SIZE] = 0;
    snprintf(pszKey, sizeof kMonitorKey + MI_NAME_SIZE, "%s%s", kMonitorKey, szModel);
}

// The printer's level-2 record (ANSI) in a new allocation, NULL when it
// cannot be read.
PRINTER_INFO_2A *PrinterInfoA(HANDLE hPrinter)
{
    DWORD cb = 0;
    GetPrinterA(hPrinter, 2, NULL, 0, &cb);
    if (cb < sizeof(PRINTER_INFO_2A))
        return NULL;
    PRINTER_INFO_2A *pInfo = (PRINTER_INFO_2A *)ZVMemAlloc(cb);
    if (pInfo != NULL && !GetPrinterA(hPrinter, 2, (LPBYTE)pInfo, cb, &cb)) {
        ZVMemFree(pInfo);
        pInfo = NULL;
    }
    return pInfo;
}

// The job's level-2 record (ANSI) in a new allocation, NULL when the spooler
// does not know the job.
JOB_INFO_2A *JobInfoA(HANDLE hPrinter, DWORD dwJobId)
{
    DWORD cb = 0;
    GetJobA(hPrinter, dwJobId, 2, NULL, 0, &cb);
    if (cb < sizeof(JOB_INFO_2A))
        return NULL;
    JOB_INFO_2A *pJob = (JOB_INFO_2A *)ZVMemAlloc(cb);
    if (pJob != NULL && !GetJobA(hPrinter, dwJobId, 2, (LPBYTE)pJob, cb, &cb)) {
        ZVMemFree(pJob);
        pJob = NULL;
    }
    return pJob;
}

LPCSTR NonEmpty(LPCSTR psz)
{
    return psz != NULL && *psz != 0 ? psz : NULL;
}

int MonitorButton(HWND hDlg, PUIDATA p, WORD wKind)
{
    if (p == NULL)
        return 0;
    LPSTR pszPrinter = ZVGetSplNameA(p->hPrinter, SPL_PRINTERNAME);
    LPSTR pszDriver = ZVGetSplNameA(p->hPrinter, SPL_DRIVERNAME);
    LPSTR pszPort = ZVGetSplNameA(p->hPrinter, SPL_PORTNAME);
    int iResult = 0;
    if (pszPrinter && pszDriver && pszPort)
        iResult =
            ZVBIDIExecute(p->hPrinter, pszPrinter, pszDriver, pszPort, NULL, NULL, NULL, 0, wKind);
    ZVMemFree(pszPrinter);
    ZVMemFree(pszDriver);
    ZVMemFree(pszPort);
    return iResult;
}

} // namespace

LPSTR ZVGetSplNameA(HANDLE hPrinter, int iKind)
{
    DWORD cb = 0;
    if (!ZVGetSplData(hPrinter, NULL, iKind, &cb) || cb < sizeof(WCHAR))
        return NULL;
    LPWSTR pszWide = (LPWSTR)ZVMemAlloc(cb + sizeof(WCHAR));
    if (pszWide == NULL)
        return NULL;
    LPSTR psz = NULL;
    if (ZVGetSplData(hPrinter, pszWide, iKind, &cb)) {
        pszWide[cb / sizeof(WCHAR)] = 0;
        psz = ZVUnicodeToMultiByte(pszWide);
    }
    ZVMemFree(pszWide);
    return psz;
}

int _GetZVWName(HANDLE hPrinter, LPCSTR pszPrinterName, DWORD, LPSTR pszPath, WORD wKind)
{
    if (hPrinter == NULL || pszPath == NULL)
        return 0;
    pszPath[0] = 0;
    BOOL bFolder = wKind <= ZVW_UPDATE;
    LPSTR pszFolder = NULL;
    if (bFolder && (pszFolder = (LPSTR)ZVGetDriverDirectory(hPrinter, FALSE)) == NULL)
        return 0;
    int iResult = 0;
    if (wKind == ZVW_UPDATE) {
        iResult = Join(pszPath, pszFolder, kUpdater);
    } else if (int iEntry = EntryOfKind(wKind); iEntry >= 0) {
        DWORD dwPresent = 0, cbBlock = 0;
        PBYTE pBlock = NULL;
        if (ZVQueryStatusMonitor(hPrinter, pszPrinterName, 0, &dwPresent, &pBlock, &cbBlock) &&
            dwPresent == 1) {
            LPCSTR pszName = BlockString(pBlock, cbBlock, iEntry);
            if (pszName == NULL) {
            } else if (bFolder) {
                iResult = IsBareFileName(pszName) && Join(pszPath, pszFolder, pszName);
            } else if (wKind == ZVW_BIDLIBRARY) {
                CHAR szSystem[ZVW_PATH_CCH];
                UINT cch = GetSystemDirectoryA(szSystem, sizeof szSystem);
                iResult = cch > 0 && cch < sizeof szSystem - 1 && IsBareFileName(pszName) &&
                          Join(pszPath, strcat(szSystem, "\\"), pszName);
            } else {
                iResult = Join(pszPath, "", pszName);
            }
        }
        ZVMemFree(pBlock);
    }
    ZVMemFree(pszFolder);
    if (!iResult)
        pszPath[0] = 0;
    return iResult;
}

int ZVBIDIExecute(HANDLE hPrinter, LPCSTR pszPrinterName, LPCSTR pszDriver, LPCSTR pszPort,
                  LPCSTR pszHost, LPCSTR pszUser, LPCSTR pszDocument, DWORD dwJobId, WORD wKind)
{
    if (wKind < ZVW_DISPLAY || wKind > ZVW_UPDATE)
        return 0;
    PCHAR pszProgram = (PCHAR)ZVMemAlloc(ZVW_PATH_CCH);
    PCHAR pszText = (PCHAR)ZVMemAlloc(CMD_CCH);
    PCHAR pszLine = (PCHAR)ZVMemAlloc(CMD_CCH);
    int iResult = 0;
    CHAR szFile[MAX_PATH] = "";
    if (pszProgram == NULL || pszText == NULL || pszLine == NULL ||
        !_GetZVWName(hPrinter, pszPrinterName, 0, pszProgram, wKind) || !IsPlainValue(pszProgram)) {
    } else if (wKind == ZVW_UPDATE) {
        LPSTR pszName = ZVGetSplNameA(hPrinter, SPL_PRINTERNAME);
        int n = pszName && IsPlainValue(pszName)
                    ? snprintf(pszLine, CMD_CCH, "\"%s\" /P\"%s\" /S", pszProgram, pszName)
                    : -1;
        ZVMemFree(pszName);
        iResult = n > 0 && n < CMD_CCH && ZVStartProgram(pszProgram, pszLine, SW_SHOW, NULL);
    } else if (CommandText(hPrinter, pszPrinterName, pszDriver, pszPort, pszHost, pszUser,
                           pszDocument, dwJobId, wKind, pszText) &&
               WriteCommandFile(pszText, szFile)) {
        int n =
            snprintf(pszLine, CMD_CCH, wKind <= ZVW_JOB ? "\"%s\" /F \"%s\"" : "\"%s\" /F:\"%s\"",
                     pszProgram, szFile);
        iResult = n > 0 && n < CMD_CCH && ZVStartProgram(pszProgram, pszLine, SW_SHOW, NULL);
        // The started program owns the file; without one it goes.
        if (!iResult)
            DeleteFileA(szFile);
    }
    ZVMemFree(pszProgram);
    ZVMemFree(pszText);
    ZVMemFree(pszLine);
    return iResult;
}

int OnZVWDisplay(HWND hDlg, PUIDATA pData)
{
    return MonitorButton(hDlg, pData, ZVW_DISPLAY);
}

int OnPushSetMonitor(HWND hDlg, PUIDATA pData)
{
    return MonitorButton(hDlg, pData, ZVW_SETTINGS);
}

BOOL WriteMoniterMode(PUIDATA p)
{
    if (p == NULL || p->pModelInfo == NULL || p->pDevmode == NULL)
        return FALSE;
    CHAR szKey[sizeof kMonitorKey + MI_NAME_SIZE];
    MonitorKey(p->pModelInfo, szKey);
    HKEY hKey = NULL;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, szKey, 0, NULL, 0,
                        KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, NULL, &hKey,
                        NULL) != ERROR_SUCCESS)
        return FALSE;
    DWORD dwCall = (p->pDevmode->ex.wPaperFlags & PAPERF_NOMONITOR) ? 0 : 1;
    LONG l =
        RegSetValueExA(hKey, kMonitorValue, 0, REG_BINARY, (const BYTE *)&dwCall, sizeof dwCall);
    RegCloseKey(hKey);
    return l == ERROR_SUCCESS;
}

DWORD ReadMoniterMode(PCMODELINFO pmi)
{
    if (pmi == NULL)
        return 1;
    CHAR szKey[sizeof kMonitorKey + MI_NAME_SIZE];
    MonitorKey(pmi, szKey);
    HKEY hKey = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, szKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return 1;
    BYTE ab[sizeof(DWORD)] = {0};
    DWORD dwType = 0, cb = sizeof ab;
    LONG l = RegQueryValueExA(hKey, kMonitorValue, NULL, &dwType, ab, &cb);
    RegCloseKey(hKey);
    if (l != ERROR_SUCCESS || cb == 0)
        return 1;
    // A value shorter than four bytes counts with its bytes present.
    DWORD dwMode = 0;
    memcpy(&dwMode, ab, sizeof dwMode);
    return dwMode;
}

BOOL ZVWCall(HANDLE hPrinter, DWORD dwJobId)
{
    HANDLE hResource = NULL;
    PMODELINFO pmi = GetLogPrinter(hPrinter, &hResource);
    if (pmi == NULL)
        return TRUE;
    BOOL bCall = MIWord(pmi, MI_STATUSMON_GEN) == ZV_MONITOR_GEN3 && ReadMoniterMode(pmi) != 0;
    ZVFreeResource(pmi);
    ZVFreeResDLL(hResource);
    if (!bCall)
        return TRUE;
    PRINTER_INFO_2A *pInfo = PrinterInfoA(hPrinter);
    if (pInfo == NULL)
        return FALSE;
    JOB_INFO_2A *pJob = JobInfoA(hPrinter, dwJobId);
    // Who printed, from the job; else this machine and the user running it.
    CHAR szHost[16] = "", szUser[32] = "";
    LPCSTR pszHost = pJob ? NonEmpty(pJob->pMachineName) : NULL;
    LPCSTR pszUser = pJob ? NonEmpty(pJob->pUserName) : NULL;
    LPCSTR pszDocument = pJob ? NonEmpty(pJob->pDocument) : NULL;
    DWORD cch = sizeof szHost;
    if (pszHost == NULL && GetComputerNameA(szHost, &cch))
        pszHost = szHost;
    cch = sizeof szUser;
    if (pszUser == NULL && GetUserNameA(szUser, &cch))
        pszUser = szUser;
    ZVBIDIExecute(hPrinter, pInfo->pPrinterName, pInfo->pDriverName, pInfo->pPortName, pszHost,
                  pszUser, pszDocument, dwJobId, ZVW_JOB);
    ZVMemFree(pJob);
    ZVMemFree(pInfo);
    return TRUE;
}

void ZVShowMonitorControls(HWND hDlg, PUIDATA p, std::initializer_list<int> hidden2, int idHidden3,
                           int idFirst3, int idLast3, std::initializer_list<int> tied)
{
    WORD wGen = MIWord(p->pModelInfo, MI_STATUSMON_GEN);
    BOOL bAnswers = (p->dwFlags & UIF_STATUSMON) != 0;
    if (wGen == ZV_MONITOR_GEN2) {
        for (int id : hidden2)
            ZVShowDlgItem(hDlg, id, FALSE);
        return;
    }
    if (wGen == ZV_MONITOR_GEN3) {
        ZVShowDlgItem(hDlg, idHidden3, FALSE);
        for (int id = idFirst3; id <= idLast3; id++)
            ZVEnableDlgItem(hDlg, id, bAnswers);
    }
    for (int id : tied)
        ZVEnableDlgItem(hDlg, id, bAnswers);
}
