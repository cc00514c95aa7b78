// The job information handed to the job-control module, and the driver key,
// from the spooler's printer and job records.
#include <cstring>

#include "despool.h"
#include "win/process.h"
#include "win/spooler.h"
#include "win/spooljob.h"
#include "win/strings.h"

#define DRIVER_KEY_ROOT "SOFTWARE\\ZORVA\\PRINTER\\"
#ifdef ZV_DESPOOLER_W2K
#define SYSTEM_NAME "Windows 2000"
#elif defined(ZV_DESPOOLER_W9X)
#define SYSTEM_NAME "Windows 95/98"
#else
#define SYSTEM_NAME "Windows NT4.0"
#endif

// A spooler record by a query: a call for the size, a call for the data,
// into a global allocation the caller frees.
template <typename Query>
static PBYTE SpoolerRecord(Query query)
{
    DWORD cbNeeded = 0;
    query((LPBYTE)NULL, (DWORD)0, &cbNeeded);
    if (cbNeeded == 0)
        return NULL;
    PBYTE pb = (PBYTE)GlobalAlloc(GPTR, cbNeeded);
    if (pb != NULL && !query(pb, cbNeeded, &cbNeeded)) {
        GlobalFree(pb);
        pb = NULL;
    }
    return pb;
}

// An ANSI spooler string into a field of cchField bytes, cut to fit (never in
// the middle of a double-byte character) and always terminated.
static void AnsiToField(LPCSTR psz, LPSTR pszField, int cchField)
{
    pszField[0] = 0;
    if (psz == NULL)
        return;
    int cch = 0;
    while (psz[cch] != 0) {
        int cchChar = IsDBCSLeadByte((BYTE)psz[cch]) && psz[cch + 1] != 0 ? 2 : 1;
        if (cch + cchChar > cchField - 1)
            break;
        cch += cchChar;
    }
    memcpy(pszField, psz, (size_t)cch);
    pszField[cch] = 0;
}

#ifndef ZV_DESPOOLER_W9X
// A wide spooler string into an ANSI field of cchField bytes, cut to fit
// (never in the middle of a double-byte character) and always terminated.
static void WideToField(LPCWSTR pwsz, LPSTR pszField, int cchField)
{
    pszField[0] = 0;
    if (pwsz == NULL)
        return;
    int cb = WideCharToMultiByte(CP_ACP, 0, pwsz, -1, NULL, 0, NULL, NULL);
    if (cb <= 0)
        return;
    LPSTR psz = (LPSTR)GlobalAlloc(GPTR, (SIZE_T)cb);
    if (psz == NULL)
        return;
    if (WideCharToMultiByte(CP_ACP, 0, pwsz, -1, psz, cb, NULL, NULL) > 0)
        AnsiToField(psz, pszField, cchField);
    GlobalFree(psz);
}

// The spooler's records at level 2, each query inside the page lock.
static PBYTE GetPrinterRecord(PDESPOOLJOB pJob)
{
    return SpoolerRecord([pJob](LPBYTE pb, DWORD cb, LPDWORD pcbNeeded) {
        DspEnterQueryLock(pJob);
        BOOL bOk = GetPrinterW(pJob->hPrinter, 2, pb, cb, pcbNeeded);
        DspLeaveQueryLock(pJob);
        return bOk;
    });
}

static PBYTE GetJobRecord(PDESPOOLJOB pJob)
{
    return SpoolerRecord([pJob](LPBYTE pb, DWORD cb, LPDWORD pcbNeeded) {
        DspEnterQueryLock(pJob);
        BOOL bOk = GetJobW(pJob->hPrinter, pJob->dwJobId, 2, pb, cb, pcbNeeded);
        DspLeaveQueryLock(pJob);
        return bOk;
    });
}

#endif

static void SetDriverKey(PDESPOOLJOB pJob, LPCSTR pszDriver)
{
    size_t cchRoot = strlen(DRIVER_KEY_ROOT);
    size_t cchDriver = strnlen(pszDriver, MAX_PATH - 1 - cchRoot);
    memcpy(pJob->szDriverKey, DRIVER_KEY_ROOT, cchRoot);
    memcpy(pJob->szDriverKey + cchRoot, pszDriver, cchDriver);
    pJob->szDriverKey[cchRoot + cchDriver] = 0;
}

// "\\" and the computer name.
static void LocalMachine(LPSTR pszField)
{
    CHAR szName[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD cch = sizeof szName;
    strcpy(pszField, "\\\\");
    if (GetComputerNameA(szName, &cch))
        strcat(pszField, szName);
}

static void UtcToLocal(const SYSTEMTIME *pstUtc, SYSTEMTIME *pstLocal)
{
    FILETIME ftUtc, ftLocal;
    if (!SystemTimeToFileTime(pstUtc, &ftUtc) || !FileTimeToLocalFileTime(&ftUtc, &ftLocal) ||
        !FileTimeToSystemTime(&ftLocal, pstLocal))
        *pstLocal = *pstUtc;
}

#ifdef ZV_DESPOOLER_W9X

// The host's spool mutex, held while this build queries the spooler, so
// that the host's other job threads do not use the spooler meanwhile. NULL
// when the host has not made it (the job information then stays empty).
static HANDLE TakeSpoolMutex(void)
{
    HANDLE hMutex = OpenMutexA(SYNCHRONIZE, FALSE, DSP_SPOOL_MUTEX);
    if (hMutex == NULL)
        return NULL;
    if (WaitForSingleObject(hMutex, INFINITE) == WAIT_FAILED) {
        CloseHandle(hMutex);
        return NULL;
    }
    return hMutex;
}

void InitInfo(PDESPOOLJOB pJob)
{
    JOBINFO *pji = DspJobInfo(pJob);
    pji->dwJobId = pJob->dwJobId;
    pji->dwCopyNumber = 1;
    HANDLE hMutex = TakeSpoolMutex();
    if (hMutex == NULL)
        return;
    HANDLE hPrinter = pJob->hPrinter;

    PBYTE pbPrinter = SpoolerRecord(
        [&](LPBYTE pb, DWORD cb, LPDWORD pcb) { return GetPrinterA(hPrinter, 2, pb, cb, pcb); });
    const PRINTER_INFO_2A *ppi = (const PRINTER_INFO_2A *)pbPrinter;
    if (ppi) {
        AnsiToField(ppi->pPortName, pji->szPort, sizeof pji->szPort);
        AnsiToField(ppi->pComment, pji->szComment, sizeof pji->szComment);
    }
    strcpy(pji->szSystem, SYSTEM_NAME);

    PBYTE pbJob = SpoolerRecord([&](LPBYTE pb, DWORD cb, LPDWORD pcb) {
        return GetJobA(hPrinter, pJob->dwJobId, 2, pb, cb, pcb);
    });
    if (pbJob) {
        const JOB_INFO_2A *pjr = (const JOB_INFO_2A *)pbJob;
        pJob->stJobDate = pjr->Submitted;
        AnsiToField(pjr->pPrinterName, pji->szPrinter, sizeof pji->szPrinter);
        AnsiToField(pjr->pMachineName, pji->szMachine, sizeof pji->szMachine);
        AnsiToField(pjr->pUserName, pji->szUser, sizeof pji->szUser);
        AnsiToField(pjr->pDocument, pji->szDocument, sizeof pji->szDocument);
        AnsiToField(pjr->pDriverName, pji->szDriver, sizeof pji->szDriver);
        SetDriverKey(pJob, pji->szDriver);
        pji->dwPriority = pjr->Priority;
        pji->dwTotalPages = pjr->TotalPages;
        UtcToLocal(&pjr->Submitted, &pji->stSubmitted);
        GlobalFree(pbJob);
    } else {
        if (ppi) {
            AnsiToField(ppi->pPrinterName, pji->szPrinter, sizeof pji->szPrinter);
            AnsiToField(ppi->pDriverName, pji->szDriver, sizeof pji->szDriver);
            SetDriverKey(pJob, pji->szDriver);
        }
        LocalMachine(pji->szMachine);
        DWORD cch = sizeof pji->szUser;
        if (!GetUserNameA(pji->szUser, &cch))
            pji->szUser[0] = 0;
        GetLocalTime(&pji->stSubmitted);
    }

    // The driver's folder, with its trailing backslash: the status monitor's
    // library and program are found there.
    PBYTE pbDriver = SpoolerRecord([&](LPBYTE pb, DWORD cb, LPDWORD pcb) {
        return GetPrinterDriverA(hPrinter, NULL, 2, pb, cb, pcb);
    });
    const DRIVER_INFO_2A *pdi = (const DRIVER_INFO_2A *)pbDriver;
    if (pdi && pdi->pDriverPath) {
        LPCSTR pszSlash = strrchr(pdi->pDriverPath, '\\');
        size_t cch = pszSlash ? (size_t)(pszSlash - pdi->pDriverPath) + 1 : 0;
        if (cch < sizeof pji->szDriverFolder) {
            memcpy(pji->szDriverFolder, pdi->pDriverPath, cch);
            pji->szDriverFolder[cch] = 0;
        }
    }
    if (pbDriver)
        GlobalFree(pbDriver);
    if (pbPrinter)
        GlobalFree(pbPrinter);
    ReleaseMutex(hMutex);
    CloseHandle(hMutex);
}
#else
void InitInfo(PDESPOOLJOB pJob)
{
    JOBINFO *pji = DspJobInfo(pJob);
    pji->dwJobId = pJob->dwJobId;
    pji->dwCopyNumber = 1;

    PBYTE pbPrinter = GetPrinterRecord(pJob);
    if (pbPrinter) {
        const PRINTER_INFO_2W *ppi = (const PRINTER_INFO_2W *)pbPrinter;
        WideToField(ppi->pComment, pji->szComment, sizeof pji->szComment);
        WideToField(ppi->pDriverName, pji->szDriver, sizeof pji->szDriver);
        SetDriverKey(pJob, pji->szDriver);
    }
    strcpy(pji->szSystem, SYSTEM_NAME);

    PBYTE pbJob = GetJobRecord(pJob);
    if (pbJob) {
        const JOB_INFO_2W *pjr = (const JOB_INFO_2W *)pbJob;
        pJob->stJobDate = pjr->Submitted;
        WideToField(pjr->pPrinterName, pji->szPrinter, sizeof pji->szPrinter);
        WideToField(pjr->pMachineName, pji->szMachine, sizeof pji->szMachine);
        if (pji->szMachine[0] == 0)
            LocalMachine(pji->szMachine);
        WideToField(pjr->pUserName, pji->szUser, sizeof pji->szUser);
        WideToField(pjr->pDocument, pji->szDocument, sizeof pji->szDocument);
        pji->dwPriority = pjr->Priority;
        pji->dwTotalPages = pjr->TotalPages;
        UtcToLocal(&pjr->Submitted, &pji->stSubmitted);
        GlobalFree(pbJob);
    } else {
        if (pbPrinter)
            WideToField(((const PRINTER_INFO_2W *)pbPrinter)->pPrinterName, pji->szPrinter,
                        sizeof pji->szPrinter);
        LocalMachine(pji->szMachine);
        DWORD cch = sizeof pji->szUser;
        if (!GetUserNameA(pji->szUser, &cch))
            pji->szUser[0] = 0;
        GetLocalTime(&pji->stSubmitted);
    }
    if (pbPrinter)
        GlobalFree(pbPrinter);
}
#endif
