// The despool host: start-up, the dispatcher that takes announced job ids
// from the main shared memory, one thread per job that feeds its files to
// the despooler, and the reaper that frees the jobs that have finished.
#include "splhost.h"

#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "despool9x.h"
#include "despooljob.h"
#include "modulekey.h"
#include "settings.h"
#include "win/files.h"
#include "win/loader.h"
#include "win/process.h"
#include "win/spooler.h"
#include "win/threads.h"

// Takes print jobs announced through named shared memory and feeds their files to a despooler
// module. HostRun reads the job ids and starts a JobThread for each usable one; that thread opens
// the job's named objects, reads file names from the per-job memory, passes them to TakeFile and
// finishes in CleanUpJob. ReaperThread deletes a job once its thread has ended and its flags read
// JOB_FINISHED. The threads share one HOST through g_pHost: cs1 guards the job list, cs2 the
// ending of documents, hGate the opening of job objects, and hSemaphore limits the jobs at work.
#define JOB_FINISHED  0xFFFFFFFDu // the reaper may free the job
#define JOB_FORM      0x4
#define JOB_BANNER    0x10000
// Milliseconds, like the next two values.
#define WAIT_ANNOUNCE 1200
#define WAIT_FILES    1000
#define FAIL_PAUSE    500
// With the 10 ms sleep between passes in CleanUpJob this makes about a second of acknowledging:
// 100 * 10 = 1000 ms.
#define ACK_PASSES    100

namespace {

// Made by StartJobThread, worked on by its own job thread, and deleted by the reaper after
// JOB_FINISHED. Every handle starts as NULL, so CleanUpJob can run after a failure at any stage
// and release just what was obtained.
struct HOSTJOB
{
    HANDLE hEvent = NULL;
    HANDLE hMapping = NULL;
    PBYTE pbView = NULL;
    HANDLE hMutex = NULL;
    HANDLE hDespool = NULL; // the despooler's job
    HANDLE hOutput = NULL;  // the printer or the output file
    HANDLE hBanner = NULL;
    HMODULE hModule = NULL;
    PFN_DrvSplStartDoc9x pfnStartDoc = NULL;
    PFN_DrvSplEndDoc9x pfnEndDoc = NULL;
    PFN_DrvSplStartPage9x pfnStartPage = NULL;
    PFN_DrvSplEndPage9x pfnEndPage = NULL;
    PFN_DrvSplSetDevmode pfnSetDevmode = NULL;
    PFN_DrvSplClose9x pfnClose = NULL;
    PFN_DrvSplAbort9x pfnAbort = NULL;
    HANDLE hFinished = NULL;
    CHAR szFolder[MAX_PATH] = {};
    CHAR szJobFile[MAX_PATH] = {};
    CHAR szJobId[HOST_JOBID_MAX + 1] = {};
    DWORD dwOutputMode = 0;
    LONG volatile lFlags = 0; // JOB_FORM, JOB_BANNER; JOB_FINISHED at the end
    HANDLE hThread = NULL;    // its job thread, set under critical section 1

    // The job file path lies at offset 0, so a path of 20 characters takes 21 bytes with its
    // terminator and the name count is at offset 21.
    size_t cbNamesAt = 0; // where the names begin in the per-job memory
    BOOL bEndSeen = FALSE;
    BOOL bAborted = FALSE;
    BOOL bFailed = FALSE;
    BOOL bAnyFile = FALSE;
    BOOL bEnded = FALSE; // the despooler's job was ended
    // TRUE while an EndDocPrinter call is still owed for hOutput.
    BOOL bPrinterDoc = FALSE;
    // A settings file held back until the first page needs it; empty when there is none.
    CHAR szPending[MAX_PATH] = {};
    CHAR szDataFile[MAX_PATH] = {};
    std::vector<std::string> queue; // names read and not taken yet
};

// The thread handle is repeated here so that the reaper can wait on it and close it without
// reading the job.
struct JOBNODE
{
    HANDLE hThread;
    HOSTJOB *pJob;
};

// Lives on HostRun's stack. HostRun joins the reaper, which leaves only when the job list is
// empty, before it closes these objects.
struct HOST
{
    CRITICAL_SECTION cs1; // the job list
    CRITICAL_SECTION cs2; // one end of document at a time
    std::list<JOBNODE> jobs;
    LONG volatile lRunning = 0;
    HANDLE hGate = NULL;
    HANDLE hSemaphore = NULL;
    HANDLE hSpoolMutex = NULL;
};

// Valid only while HostRun is active; the threads reach the shared state through it.
HOST *g_pHost = NULL;

BOOL Running()
{
    // Exchanging 0 for 0 changes nothing, so this is an atomic read of the flag.
    return InterlockedCompareExchange(&g_pHost->lRunning, 0, 0) != 0;
}

// The message program with the job's data file, then a pause.
void Message(const HOSTJOB *pJob, DWORD dwCode)
{
    CHAR szProgram[MAX_PATH];
    // Without a data file there is no way to find the program, so the failure is silent, but the
    // pause below still takes place.
    if (pJob->szDataFile[0] && ZVGetModuleName(NULL, MK_DISPMSG, szProgram, pJob->szDataFile)) {
        LPCSTR pszName = strrchr(pJob->szDataFile, '\\');
        pszName = pszName ? pszName + 1 : pJob->szDataFile;
        CHAR szLine[4 * MAX_PATH];
        int cch = snprintf(szLine, sizeof szLine, "\"%s\" %s %s %lu 0 \"%s\"", szProgram,
                           DSPMSG_WORD, DSPMSG_CALLER, (unsigned long)dwCode, pszName);
        // The program is not started when the line was cut short or when a name holds a quote,
        // since either would break the quoting of the arguments.
        if (cch > 0 && (size_t)cch < sizeof szLine && !strchr(szProgram, '"') &&
            !strchr(pszName, '"')) {
            ZVStartProgram(szProgram, szLine, SW_SHOWNORMAL, NULL);
        }
    }
    Sleep(FAIL_PAUSE);
}

std::string Named(LPCSTR pszPrefix, const HOSTJOB *pJob)
{
    return std::string(pszPrefix) + pJob->szJobId;
}

// The names announced after the job file path, up to "END"; the bytes read
// are cleared unless "END" was among them. Under the per-job mutex.
BOOL ReadNames(HOSTJOB *pJob, std::vector<std::string> *pNames, BOOL *pbEnd)
{
    *pbEnd = FALSE;
    // An abandoned mutex is owned by this thread all the same: its last owner ended without
    // releasing it. The names are read as usual and the mutex is released below.
    DWORD dwWait = WaitForSingleObject(pJob->hMutex, INFINITE);
    if (dwWait != WAIT_OBJECT_0 && dwWait != WAIT_ABANDONED)
        return FALSE;
    PBYTE pb = pJob->pbView;
    size_t off = pJob->cbNamesAt;
    // The count is a single byte, 0 to 255, and the first name starts four bytes after it. The
    // test keeps the count itself inside the mapping.
    if (off + 4 <= HOST_MEMORY_SIZE) {
        int cNames = pb[off];
        size_t offName = off + 4;
        for (int i = 0; i < cNames; i++) {
            CHAR szName[MAX_PATH];
            size_t next = HostReadString(pb, offName, HOST_MEMORY_SIZE, szName, sizeof szName);
            if (next == 0)
                break; // a count larger than the memory holds ends the list
            offName = next;
            if (strcmp(szName, HOST_END_NAME) == 0) {
                *pbEnd = TRUE;
                break;
            }
            pNames->push_back(szName);
        }
        // Clearing the count makes the next read find no names instead of the same ones again.
        // After "END" the bytes stay, so when CleanUpJob reads them again for a failed job it
        // meets "END" and stops at once.
        if (!*pbEnd)
            memset(pb + off, 0, offName - off);
    }
    ReleaseMutex(pJob->hMutex);
    return TRUE;
}

// A name that gives no valid path is passed over, so nothing outside the job's folder is deleted.
void DeleteAnnounced(HOSTJOB *pJob, const std::string &name)
{
    CHAR szPath[MAX_PATH], szCode[3];
    if (HostJobFilePath(pJob->szFolder, name.c_str(), szPath, szCode))
        DeleteFileA(szPath);
}

// ---- Starting a job ---------------------------------------------------------------

BOOL BindDespooler(HOSTJOB *pJob)
{
    CHAR szModule[MAX_PATH];
    // The module is looked up by the job's data file, so ReadSettingsFile must have filled
    // szDataFile before this.
    if (!ZVGetModuleName(NULL, MK_UMD95, szModule, pJob->szDataFile) ||
        (pJob->hModule = LoadLibraryA(szModule)) == NULL)
        return FALSE;
    HMODULE h = pJob->hModule;
    pJob->pfnStartDoc = (PFN_DrvSplStartDoc9x)GetProcAddress(h, "DrvSplStartDoc");
    pJob->pfnEndDoc = (PFN_DrvSplEndDoc9x)GetProcAddress(h, "DrvSplEndDoc");
    pJob->pfnStartPage = (PFN_DrvSplStartPage9x)GetProcAddress(h, "DrvSplStartPage");
    pJob->pfnEndPage = (PFN_DrvSplEndPage9x)GetProcAddress(h, "DrvSplEndPage");
    pJob->pfnSetDevmode = (PFN_DrvSplSetDevmode)GetProcAddress(h, "DrvSplSetDevmode");
    pJob->pfnClose = (PFN_DrvSplClose9x)GetProcAddress(h, "DrvSplClose");
    pJob->pfnAbort = (PFN_DrvSplAbort9x)GetProcAddress(h, "DrvSplAbort");
    // All seven entries are required, because the later steps call them without testing for NULL.
    // If one is missing the module is let go here and hModule cleared, so that CleanUpJob does not
    // free it a second time.
    if (pJob->pfnStartDoc && pJob->pfnEndDoc && pJob->pfnStartPage && pJob->pfnEndPage &&
        pJob->pfnSetDevmode && pJob->pfnClose && pJob->pfnAbort)
        return TRUE;
    FreeLibrary(pJob->hModule);
    pJob->hModule = NULL;
    return FALSE;
}

// The data file path and the form-job flag from a settings file.
BOOL ReadSettingsFile(HOSTJOB *pJob, LPCSTR pszPath)
{
    HANDLE hFile = CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    BYTE ab[HOSTSET_MINSIZE];
    DWORD cbRead = 0;
    // A longer file is accepted and only its first part is read; a shorter one fails.
    BOOL bOk = ReadFile(hFile, ab, sizeof ab, &cbRead, NULL) && cbRead == sizeof ab;
    CloseHandle(hFile);
    // The limit is the end of the field, so a path without a terminator inside its own field is
    // refused rather than read on into the next one.
    if (!bOk || HostReadString(ab, HOSTSET_DATAFILE, HOSTSET_DATAFILE + MAX_PATH, pJob->szDataFile,
                               sizeof pJob->szDataFile) == 0)
        return FALSE;
    WORD wFormMode = (WORD)(ab[HOSTSET_FORMMODE] | (ab[HOSTSET_FORMMODE + 1] << 8));
    // The flag is only ever added here: reading a second settings file for the same job does not
    // take it away.
    if (wFormMode == 2)
        InterlockedOr(&pJob->lFlags, JOB_FORM);
    return TRUE;
}

// Lowest byte first, whatever the alignment of the buffer: the bytes 01 02 00 00 give 1 + 2 * 256
// = 513.
DWORD Le32(const BYTE *pb)
{
    return (DWORD)pb[0] | ((DWORD)pb[1] << 8) | ((DWORD)pb[2] << 16) | ((DWORD)pb[3] << 24);
}

// Opens the job's output from its job file (deleted after reading). The
// printer job's id through *pdwJobId; FALSE when there is no output.
BOOL OpenOutput(HOSTJOB *pJob, DWORD *pdwJobId)
{
    *pdwJobId = 0;
    BYTE ab[JOBFILE_SIZE];
    DWORD cbRead = 0;
    HANDLE hFile = CreateFileA(pJob->szJobFile, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    BOOL bRead = hFile != INVALID_HANDLE_VALUE && ReadFile(hFile, ab, sizeof ab, &cbRead, NULL) &&
                 cbRead == sizeof ab;
    if (hFile != INVALID_HANDLE_VALUE)
        CloseHandle(hFile);
    // Deleted even when the reading failed; the handle has to be closed first, as it was opened
    // without delete sharing.
    DeleteFileA(pJob->szJobFile);
    CHAR szPrinter[MAX_PATH], szDocument[MAX_PATH], szOutput[MAX_PATH];
    if (!bRead ||
        !HostReadString(ab, JOBFILE_PRINTER, JOBFILE_PRINTER + MAX_PATH, szPrinter,
                        sizeof szPrinter) ||
        !HostReadString(ab, JOBFILE_DOCUMENT, JOBFILE_DOCUMENT + MAX_PATH, szDocument,
                        sizeof szDocument) ||
        !HostReadString(ab, JOBFILE_OUTPUT, JOBFILE_OUTPUT + MAX_PATH, szOutput, sizeof szOutput))
        return FALSE;
    if (Le32(ab + JOBFILE_FLAGS1) & JOBFILE_BANNER)
        InterlockedOr(&pJob->lFlags, JOB_BANNER);
    BOOL bMonitor = (Le32(ab + JOBFILE_FLAGS2) & JOBFILE_MONITOR) != 0;

    BOOL bForm = (pJob->lFlags & JOB_FORM) != 0;
    // A drive letter means a file: "C:\OUT.PRN" has its colon in second place. "LPT1:" has a P
    // there and goes to the printer branch, as does an empty name.
    if ((szOutput[0] != 0 && szOutput[1] == ':') || bForm) {
        pJob->dwOutputMode = DSP_HOSTMODE_FILE;
        if (bForm)
            return TRUE; // a form job makes a form, no output
        HANDLE hOut = CreateFileA(szOutput, GENERIC_READ | GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        if (hOut == INVALID_HANDLE_VALUE)
            return FALSE;
        pJob->hOutput = hOut;
        return TRUE;
    }
    BOOL bOk = FALSE;
    // Held around the opening of the printer and the start of its document; EndJob and CleanUpJob
    // take the same mutex to end and close it.
    WaitForSingleObject(g_pHost->hSpoolMutex, INFINITE);
    HANDLE hPrinter = NULL;
    if (OpenPrinterA(szPrinter, &hPrinter, NULL)) {
        DOC_INFO_2A di;
        memset(&di, 0, sizeof di);
        di.pDocName = szDocument;
        // An empty output name becomes NULL, which leaves the printer to its own port.
        di.pOutputFile = szOutput[0] ? szOutput : NULL;
        di.pDatatype = (LPSTR) "RAW";
        di.dwMode = (pJob->lFlags & JOB_BANNER) ? 2 : 0;
        DWORD dwJob = StartDocPrinterA(hPrinter, 2, (LPBYTE)&di);
        if (dwJob != 0) {
            // From here the job owns the printer handle; when the document does not start, the
            // handle is closed in the branch below instead.
            pJob->hOutput = hPrinter;
            pJob->bPrinterDoc = TRUE;
            pJob->dwOutputMode = DSP_HOSTMODE_PRINTER | (bMonitor ? DSP_HOSTMODE_MONITOR : 0);
            *pdwJobId = dwJob;
            bOk = TRUE;
        } else {
            ClosePrinter(hPrinter);
        }
    }
    ReleaseMutex(g_pHost->hSpoolMutex);
    return bOk;
}

// Starts the despooler's job with a settings file; FALSE (after its message,
// if any, and a pause) when it cannot.
BOOL StartJob(HOSTJOB *pJob, LPCSTR pszSettings)
{
    DWORD dwPrinterJob = 0;
    if (!ReadSettingsFile(pJob, pszSettings)) {
        Message(pJob, HOSTMSG_OUTPUT);
        return FALSE;
    }
    // The order matters: the settings give the data file that finds the module and the form flag
    // that OpenOutput tests. Binding before opening also means that a missing module leaves no
    // started printer document behind.
    if (!BindDespooler(pJob)) {
        Message(pJob, HOSTMSG_BIND);
        return FALSE;
    }
    if (!OpenOutput(pJob, &dwPrinterJob)) {
        Message(pJob, HOSTMSG_OUTPUT);
        return FALSE;
    }
    // A failure here releases nothing: the despooler's job, the output and the module stay in the
    // job for CleanUpJob.
    pJob->hDespool = pJob->pfnStartDoc(pJob->hOutput, dwPrinterJob, pJob->dwOutputMode);
    if (pJob->hDespool == NULL ||
        !pJob->pfnSetDevmode(pJob->hDespool, pszSettings, DSP_SETDEVMODE_FIRST)) {
        Sleep(FAIL_PAUSE);
        return FALSE;
    }
    return TRUE;
}

// ---- Taking the announced files -------------------------------------------------

// One announced file; FALSE when the job fails.
BOOL TakeFile(HOSTJOB *pJob, const std::string &name)
{
    CHAR szPath[MAX_PATH], szCode[3];
    if (!HostJobFilePath(pJob->szFolder, name.c_str(), szPath, szCode)) {
        Message(pJob, HOSTMSG_JOB);
        return FALSE;
    }
    BOOL bFirst = !pJob->bAnyFile;
    pJob->bAnyFile = TRUE;
    BOOL bOk = TRUE;
    // The first file is taken as settings whatever its code. A settings file is only remembered
    // here, so a document that ends without a page or an "RD" file opens no output at all.
    if (bFirst || strcmp(szCode, "SD") == 0) {
        strcpy(pJob->szPending, szPath);
        // Its data file names the message program for failures before the start.
        if (pJob->szDataFile[0] == 0)
            ReadSettingsFile(pJob, szPath);
    } else if (strcmp(szCode, "RD") == 0) {
        // Before the start, the newer settings replace the pending ones, whose file is deleted,
        // and the job starts at once. After the start they are passed on as a change.
        if (pJob->hDespool == NULL) {
            if (pJob->szPending[0])
                DeleteFileA(pJob->szPending);
            pJob->szPending[0] = 0;
            bOk = StartJob(pJob, szPath);
        } else if (!pJob->pfnSetDevmode(pJob->hDespool, szPath, DSP_SETDEVMODE_CHANGED)) {
            Message(pJob, HOSTMSG_OUTPUT);
            bOk = FALSE;
        }
    } else if (strcmp(szCode, "EP") == 0) {
        // The first page starts the job with the pending settings. With none pending the page
        // fails, and the job with it.
        if (pJob->hDespool == NULL) {
            bOk = pJob->szPending[0] && StartJob(pJob, pJob->szPending);
            pJob->szPending[0] = 0;
        }
        if (bOk &&
            (!pJob->pfnStartPage(pJob->hDespool, szPath) || !pJob->pfnEndPage(pJob->hDespool))) {
            Message(pJob, HOSTMSG_OUTPUT);
            bOk = FALSE;
        }
    } else if (strcmp(szCode, "AD") == 0) {
        // Only noted here: JobThread leaves its loops on this flag and then calls the despooler's
        // abort entry.
        pJob->bAborted = TRUE;
    } else {
        Message(pJob, HOSTMSG_JOB);
        bOk = FALSE;
    }
    // Acknowledges the file to the rendering side, also when handling it failed.
    SetEvent(pJob->hFinished);
    return bOk;
}

// After "END": the despooler's job ends (one at a time), then the output.
BOOL EndJob(HOSTJOB *pJob)
{
    // StartJobThread stores hThread while it holds this section, after the thread may already be
    // running. Entering it here waits until the handle is in place.
    EnterCriticalSection(&g_pHost->cs1);
    HANDLE hThread = pJob->hThread;
    LeaveCriticalSection(&g_pHost->cs1);
    // Only one job at a time ends its document, and it does so at time-critical priority.
    // Afterwards the thread stays below normal and does not return to the priority it was started
    // with.
    EnterCriticalSection(&g_pHost->cs2);
    SetThreadPriority(hThread, THREAD_PRIORITY_TIME_CRITICAL);
    pJob->pfnEndDoc(pJob->hDespool);
    SetThreadPriority(hThread, THREAD_PRIORITY_BELOW_NORMAL);
    LeaveCriticalSection(&g_pHost->cs2);
    // The despooler's job was given the output handle, so it is closed before the output is.
    pJob->pfnClose(pJob->hDespool);
    pJob->hDespool = NULL;
    pJob->bEnded = TRUE;
    if (pJob->bPrinterDoc) {
        WaitForSingleObject(g_pHost->hSpoolMutex, INFINITE);
        BOOL bOk = EndDocPrinter(pJob->hOutput);
        // The close comes first in the expression so that it runs even when EndDocPrinter failed;
        // the result is TRUE only if both worked.
        bOk = ClosePrinter(pJob->hOutput) && bOk;
        ReleaseMutex(g_pHost->hSpoolMutex);
        pJob->hOutput = NULL;
        pJob->bPrinterDoc = FALSE;
        if (!bOk) {
            Message(pJob, HOSTMSG_JOB);
            return FALSE;
        }
        // Reached only after the printer document has ended and closed without error.
        if (pJob->lFlags & JOB_BANNER)
            SetEvent(pJob->hBanner);
    } else if (pJob->hOutput != NULL) {
        CloseHandle(pJob->hOutput);
        pJob->hOutput = NULL;
    }
    return TRUE;
}

// ---- The job's objects and its clean-up -----------------------------------------

BOOL OpenJobObjects(HOSTJOB *pJob)
{
    // The rendering side made the finished-opening event: none means no job.
    pJob->hFinished =
        OpenEventA(EVENT_ALL_ACCESS, FALSE, Named(HOST_PREFIX_FINISHED, pJob).c_str());
    // Creating a mapping whose name exists opens the existing one, so this works whether or not
    // the other side has made it already.
    pJob->hMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0,
                                        HOST_MEMORY_SIZE, Named(HOST_PREFIX_MEMORY, pJob).c_str());
    if (pJob->hFinished == NULL || pJob->hMapping == NULL)
        return FALSE;
    pJob->pbView = (PBYTE)MapViewOfFile(pJob->hMapping, FILE_MAP_WRITE, 0, 0, HOST_MEMORY_SIZE);
    // Manual reset: JobThread resets it itself, before it reads the names.
    pJob->hEvent = CreateEventA(NULL, TRUE, FALSE, Named(HOST_PREFIX_EVENT, pJob).c_str());
    pJob->hMutex = CreateMutexA(NULL, FALSE, Named(HOST_PREFIX_MUTEX, pJob).c_str());
    pJob->hBanner = CreateEventA(NULL, FALSE, FALSE, Named(HOST_PREFIX_BANNER, pJob).c_str());
    if (pJob->pbView == NULL || pJob->hEvent == NULL || pJob->hMutex == NULL ||
        pJob->hBanner == NULL)
        return FALSE;
    DWORD dwWait = WaitForSingleObject(pJob->hMutex, INFINITE);
    if (dwWait != WAIT_OBJECT_0 && dwWait != WAIT_ABANDONED)
        return FALSE;
    size_t next =
        HostReadString(pJob->pbView, 0, HOST_MEMORY_SIZE, pJob->szJobFile, sizeof pJob->szJobFile);
    ReleaseMutex(pJob->hMutex);
    // "ERROR" is written over the path's start: a real path is longer.
    LPCSTR pszSlash = strrchr(pJob->szJobFile, '\\');
    if (next == 0 || strlen(pJob->szJobFile) <= strlen(HOST_ERROR_TEXT) || pszSlash == NULL)
        return FALSE;
    pJob->cbNamesAt = next;
    // The 1 keeps the backslash. In "C:\SPOOL\J1.TMP" the last one is at index 8, so 9 characters
    // are copied and the folder is "C:\SPOOL\", ready for a file name to follow.
    size_t cchFolder = (size_t)(pszSlash - pJob->szJobFile) + 1;
    memcpy(pJob->szFolder, pJob->szJobFile, cchFolder);
    pJob->szFolder[cchFolder] = 0;
    return TRUE;
}

// Overwrites the start of the path, which was copied out earlier. "ERROR" takes 6 bytes with its
// terminator and an accepted path at least 7, so the count and names behind it stay intact.
void WriteError(HOSTJOB *pJob)
{
    if (pJob->pbView != NULL)
        memcpy(pJob->pbView, HOST_ERROR_TEXT, sizeof HOST_ERROR_TEXT);
}

// Runs once for each job thread, on success and on failure alike. Members that were never obtained
// are skipped, and what EndJob has released already is NULL by now.
void CleanUpJob(HOSTJOB *pJob)
{
    if (pJob->szJobFile[0])
        DeleteFileA(pJob->szJobFile);
    // The rendering side goes on announcing until it sees "ERROR": what it
    // announces is acknowledged and deleted.
    if (!pJob->bEndSeen && pJob->pbView != NULL && pJob->hMutex != NULL) {
        for (int i = 0; i < ACK_PASSES; i++) {
            WriteError(pJob);
            std::vector<std::string> names;
            BOOL bEnd = FALSE;
            if (!ReadNames(pJob, &names, &bEnd))
                break;
            for (const std::string &name : names) {
                SetEvent(pJob->hFinished);
                DeleteAnnounced(pJob, name);
            }
            if (bEnd)
                break;
            Sleep(10);
        }
    }
    // Names that were read but not taken, because a file before them failed or aborted the job,
    // are acknowledged and deleted too.
    for (const std::string &name : pJob->queue) {
        SetEvent(pJob->hFinished);
        DeleteAnnounced(pJob, name);
    }
    pJob->queue.clear();
    if (pJob->szPending[0])
        DeleteFileA(pJob->szPending);
    // Still set only when EndJob did not run. It has to be closed before FreeLibrary below, since
    // the close entry is code in that module, and before the output it was started with.
    if (pJob->hDespool != NULL) {
        pJob->pfnClose(pJob->hDespool);
        pJob->hDespool = NULL;
    }
    if (pJob->hMutex)
        CloseHandle(pJob->hMutex);
    if (pJob->hEvent)
        CloseHandle(pJob->hEvent);
    WriteError(pJob);
    if (pJob->pbView)
        UnmapViewOfFile(pJob->pbView);
    if (pJob->hMapping)
        CloseHandle(pJob->hMapping);
    if (pJob->hBanner)
        CloseHandle(pJob->hBanner);
    if (pJob->hFinished) {
        SetEvent(pJob->hFinished);
        CloseHandle(pJob->hFinished);
    }
    if (pJob->hModule)
        FreeLibrary(pJob->hModule);
    if (pJob->hOutput != NULL) {
        // A printer handle needs ClosePrinter under the spool mutex; a plain output file needs
        // CloseHandle.
        if (pJob->bPrinterDoc || pJob->dwOutputMode & DSP_HOSTMODE_PRINTER) {
            WaitForSingleObject(g_pHost->hSpoolMutex, INFINITE);
            if (pJob->bPrinterDoc)
                EndDocPrinter(pJob->hOutput);
            ClosePrinter(pJob->hOutput);
            ReleaseMutex(g_pHost->hSpoolMutex);
        } else {
            CloseHandle(pJob->hOutput);
        }
    }
    pJob->hMutex = pJob->hEvent = pJob->hMapping = pJob->hBanner = pJob->hFinished = NULL;
    pJob->pbView = NULL;
    pJob->hModule = NULL;
    pJob->hOutput = NULL;
    // Must stay the last access to the job: once this value is set and the thread has ended, the
    // reaper deletes it. The exchange replaces the form and banner flags, so the reaper can
    // compare for equality.
    InterlockedExchange(&pJob->lFlags, (LONG)JOB_FINISHED);
}

DWORD WINAPI JobThread(LPVOID pv)
{
    HOSTJOB *pJob = (HOSTJOB *)pv;
    BOOL bOpened = OpenJobObjects(pJob);
    // Set on failure as well, or StartJobThread would wait forever with the next job.
    SetEvent(g_pHost->hGate); // the next job may open its objects
    // No place in the semaphore has been taken yet, so this way out must not release one.
    if (!bOpened) {
        CleanUpJob(pJob);
        return 0;
    }
    // Waiting for a place comes after the gate is open, so a job held up here does not stop later
    // ones from opening their objects.
    WaitForSingleObject(g_pHost->hSemaphore, INFINITE);
    while (Running() && !pJob->bEndSeen && !pJob->bFailed && !pJob->bAborted) {
        // The time limit lets the loop test Running() about once a second even when nothing is
        // announced.
        if (WaitForSingleObject(pJob->hEvent, WAIT_FILES) != WAIT_OBJECT_0)
            continue;
        // Reset before reading: an announcement that arrives in between sets the event again and
        // costs at most one empty read. The other way round it would be lost.
        ResetEvent(pJob->hEvent);
        std::vector<std::string> names;
        BOOL bEnd = FALSE;
        if (!ReadNames(pJob, &names, &bEnd)) {
            pJob->bFailed = TRUE;
            break;
        }
        pJob->queue.insert(pJob->queue.end(), names.begin(), names.end());
        while (!pJob->queue.empty() && !pJob->bAborted && !pJob->bFailed) {
            std::string name = pJob->queue.front();
            pJob->queue.erase(pJob->queue.begin());
            if (!TakeFile(pJob, name))
                pJob->bFailed = TRUE;
        }
        // The queue has been worked off by now, so files announced ahead of "END" are printed
        // before the document ends. After a failure or an abort bEndSeen stays FALSE, which sends
        // CleanUpJob into its acknowledging passes.
        if (bEnd && !pJob->bFailed && !pJob->bAborted) {
            pJob->bEndSeen = TRUE;
            if (pJob->hDespool != NULL && !EndJob(pJob))
                pJob->bFailed = TRUE;
            // Allows up to a second for one more signal before the job's objects are closed. The
            // result does not matter, since bEndSeen ends the loop.
            WaitForSingleObject(pJob->hEvent, WAIT_FILES);
        }
    }
    // The abort entry is called first; closing the despooler's job is left to CleanUpJob.
    if (pJob->bAborted && pJob->hDespool != NULL)
        pJob->pfnAbort(pJob->hDespool);
    // Given back before the clean-up, so a waiting job can start while this one still acknowledges
    // files.
    ReleaseSemaphore(g_pHost->hSemaphore, 1, NULL);
    CleanUpJob(pJob);
    return 0;
}

// ---- The reaper --------------------------------------------------------------------

BOOL ListEmpty()
{
    EnterCriticalSection(&g_pHost->cs1);
    BOOL bEmpty = g_pHost->jobs.empty();
    LeaveCriticalSection(&g_pHost->cs1);
    return bEmpty;
}

// Goes on after the host has stopped until the list is empty, so HostRun can join this thread to
// know that the jobs are gone.
DWORD WINAPI ReaperThread(LPVOID)
{
    while (Running() || !ListEmpty()) {
        EnterCriticalSection(&g_pHost->cs1);
        // Works on a copy, so that the waits of up to 500 ms for each job do not hold up the
        // dispatcher or EndJob at the critical section. The copied pointers stay valid, because
        // only this thread deletes jobs while it runs.
        std::vector<JOBNODE> nodes(g_pHost->jobs.begin(), g_pHost->jobs.end());
        LeaveCriticalSection(&g_pHost->cs1);
        for (const JOBNODE &node : nodes) {
            // Both conditions are needed: the flag says that the clean-up is complete, the ended
            // thread that nothing of it still runs on the job.
            if (WaitForSingleObject(node.hThread, 500) != WAIT_OBJECT_0 ||
                (DWORD)InterlockedCompareExchange(&node.pJob->lFlags, 0, 0) != JOB_FINISHED)
                continue;
            EnterCriticalSection(&g_pHost->cs1);
            g_pHost->jobs.remove_if([&](const JOBNODE &n) { return n.pJob == node.pJob; });
            LeaveCriticalSection(&g_pHost->cs1);
            CloseHandle(node.hThread);
            delete node.pJob;
        }
        // Once the host is stopping, shorter sleeps let HostRun finish sooner.
        Sleep(Running() ? 1000 : 50);
    }
    return 0;
}

// ---- The dispatcher ----------------------------------------------------------------

// The job ids announced in the main memory; the bytes read are cleared.
std::vector<std::string> ReadJobIds(PBYTE pbMain)
{
    std::vector<std::string> ids;
    // The count is signed: a byte of 200 reads as -56, the loop does not run and only the header
    // is cleared.
    int cIds = (signed char)pbMain[0];
    size_t off = HOST_MAIN_IDS;
    for (int i = 0; i < cIds; i++) {
        CHAR szId[MAX_PATH];
        size_t next = HostReadString(pbMain, off, HOST_MEMORY_SIZE, szId, sizeof szId);
        if (next == 0)
            break;
        off = next;
        ids.push_back(szId);
    }
    // Must happen under the main mutex, which the caller holds, or ids announced in the meantime
    // would be wiped out.
    memset(pbMain, 0, off);
    return ids;
}

BOOL StartJobThread(LPCSTR pszId)
{
    // A job id longer than its field names no job of ours.
    if (*pszId == 0 || strlen(pszId) > HOST_JOBID_MAX)
        return TRUE;
    // Opens once the previous job thread has opened its objects or failed to. Only the dispatcher
    // thread resets the gate, so waiting and resetting need not be one step.
    if (WaitForSingleObject(g_pHost->hGate, INFINITE) != WAIT_OBJECT_0)
        return FALSE;
    ResetEvent(g_pHost->hGate);
    HOSTJOB *pJob = new (std::nothrow) HOSTJOB;
    if (pJob == NULL) {
        SetEvent(g_pHost->hGate);
        return FALSE;
    }
    strcpy(pJob->szJobId, pszId);
    // Held across the creation, so that neither EndJob nor the reaper can see the job before its
    // handle and its list entry are set.
    EnterCriticalSection(&g_pHost->cs1);
    HANDLE hThread = CreateThread(NULL, 0, JobThread, pJob, 0, NULL);
    if (hThread != NULL) {
        SetThreadPriority(hThread, THREAD_PRIORITY_ABOVE_NORMAL);
        pJob->hThread = hThread;
        g_pHost->jobs.push_back({hThread, pJob});
    }
    LeaveCriticalSection(&g_pHost->cs1);
    // No thread exists to open the gate or clean up, so both are done here. FALSE makes the
    // dispatcher stop; an unusable id above answers TRUE and is merely skipped.
    if (hThread == NULL) {
        delete pJob;
        SetEvent(g_pHost->hGate);
        return FALSE;
    }
    return TRUE;
}

} // namespace

// Answers the offset just past the terminator, so calls can be chained: "AB" at offset 4 gives 4 +
// 2 + 1 = 7. 0 means failure and cannot be a real result. A string that has no terminator before
// cbLimit, or does not fit the buffer with it, is refused and not cut.
size_t HostReadString(const BYTE *pb, size_t off, size_t cbLimit, LPSTR pszOut, size_t cchOut)
{
    if (off >= cbLimit)
        return 0;
    const BYTE *pNul = (const BYTE *)memchr(pb + off, 0, cbLimit - off);
    if (pNul == NULL)
        return 0;
    size_t cch = (size_t)(pNul - (pb + off));
    if (cch >= cchOut)
        return 0;
    memcpy(pszOut, pb + off, cch + 1);
    return off + cch + 1;
}

// The last two characters are the code and the rest is the file's name: "J7SD" in "C:\S\" gives
// "C:\S\J7.TMP" and the code "SD". The folder must end in a backslash, pszPath must hold MAX_PATH
// characters and pszCode three. A path that does not fit is refused.
BOOL HostJobFilePath(LPCSTR pszFolder, LPCSTR pszName, LPSTR pszPath, LPSTR pszCode)
{
    size_t cch = strlen(pszName);
    // A plain name with its code: no folder, drive or parent in it.
    if (cch < 3 || strpbrk(pszName, "\\/:") != NULL || strstr(pszName, "..") != NULL)
        return FALSE;
    memcpy(pszCode, pszName + cch - 2, 2);
    pszCode[2] = 0;
    int n = snprintf(pszPath, MAX_PATH, "%s%.*s.TMP", pszFolder, (int)(cch - 2), pszName);
    return n > 0 && n < MAX_PATH;
}

// Expects the mutex name, a blank and the mapping name. Answers 1 when the blank is missing or
// another host holds the name, 2 when the objects cannot be made, and otherwise 0.
int HostRun(LPCSTR pszCommandLine)
{
    // One host per mutex name: a second one quits before it changes anything.
    std::string line = pszCommandLine ? pszCommandLine : "";
    size_t blank = line.find(' ');
    if (blank == std::string::npos)
        return 1;
    std::string mutexName = line.substr(0, blank), mappingName = line.substr(blank + 1);
    HANDLE hMainMutex = CreateMutexA(NULL, TRUE, mutexName.c_str());
    if (hMainMutex == NULL)
        return 2;
    // Creation succeeds for an existing mutex too, and only the last error tells the difference,
    // so no other system call may come between the two.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(hMainMutex);
        return 1;
    }

    HOST host;
    g_pHost = &host;
    InitializeCriticalSection(&host.cs1);
    InitializeCriticalSection(&host.cs2);
    // Set before the reaper starts: with the flag at 0 and an empty list the reaper would leave at
    // once.
    InterlockedExchange(&host.lRunning, 1);
    HANDLE hReaper = CreateThread(NULL, 0, ReaperThread, NULL, 0, NULL);
    if (hReaper != NULL)
        SetThreadPriority(hReaper, THREAD_PRIORITY_LOWEST);

    int nResult = 0;
    HANDLE hMainMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0,
                                             HOST_MEMORY_SIZE, mappingName.c_str());
    PBYTE pbMain = NULL;
    if (hMainMapping)
        pbMain = (PBYTE)MapViewOfFile(hMainMapping, FILE_MAP_WRITE, 0, 0, HOST_MEMORY_SIZE);
    // Owned since its creation, so whoever waits for it gets in only after the attempt to map the
    // main memory.
    ReleaseMutex(hMainMutex);
    HANDLE hStartDoc = CreateEventA(NULL, TRUE, FALSE, HOST_EVENT_STARTDOC);
    // Starts open, so the first job need not wait for an earlier one.
    host.hGate = CreateEventA(NULL, TRUE, TRUE, NULL);
    host.hSpoolMutex = CreateMutexA(NULL, FALSE, DSP_SPOOL_MUTEX);
    host.hSemaphore = CreateSemaphoreA(NULL, HOST_JOBS_AT_ONCE, HOST_JOBS_AT_ONCE, NULL);
    // No return here: the reaper may be running already, so a failure skips the loop and goes
    // through the common clean-up.
    if (hReaper == NULL || pbMain == NULL || hStartDoc == NULL || host.hGate == NULL ||
        host.hSpoolMutex == NULL || host.hSemaphore == NULL) {
        nResult = 2;
        Sleep(FAIL_PAUSE);
    }

    while (nResult == 0 && Running()) {
        if (WaitForSingleObject(hStartDoc, WAIT_ANNOUNCE) == WAIT_OBJECT_0) {
            ResetEvent(hStartDoc);
            std::vector<std::string> ids;
            DWORD dwWait = WaitForSingleObject(hMainMutex, INFINITE);
            if (dwWait == WAIT_OBJECT_0 || dwWait == WAIT_ABANDONED) {
                ids = ReadJobIds(pbMain);
                ReleaseMutex(hMainMutex);
            }
            BOOL bOk = TRUE;
            for (const std::string &id : ids)
                if (bOk)
                    bOk = StartJobThread(id.c_str());
            if (!bOk)
                break;
        }
        // The host lives only as long as it has jobs. A job just started counts, as StartJobThread
        // lists it before returning; with an empty list, one wait of 1.2 seconds without an
        // announcement ends the host.
        if (ListEmpty())
            break;
    }

    // Tells the job threads to leave their loops and the reaper to finish once the list is empty.
    InterlockedExchange(&host.lRunning, 0);
    if (pbMain)
        UnmapViewOfFile(pbMain);
    if (hMainMapping)
        CloseHandle(hMainMapping);
    if (hStartDoc)
        CloseHandle(hStartDoc);
    if (hMainMutex)
        CloseHandle(hMainMutex);
    // The join must come before the handles and critical sections below are released, because
    // running job threads still use them.
    if (hReaper) {
        WaitForSingleObject(hReaper, INFINITE);
        CloseHandle(hReaper);
    }
    EnterCriticalSection(&host.cs1);
    for (JOBNODE &node : host.jobs) {
        SetThreadPriority(node.hThread, THREAD_PRIORITY_HIGHEST);
        if ((DWORD)InterlockedCompareExchange(&node.pJob->lFlags, 0, 0) != JOB_FINISHED)
            WaitForSingleObject(node.hThread, INFINITE);
        CloseHandle(node.hThread);
        delete node.pJob;
    }
    host.jobs.clear();
    LeaveCriticalSection(&host.cs1);
    if (host.hGate)
        CloseHandle(host.hGate);
    if (host.hSpoolMutex)
        CloseHandle(host.hSpoolMutex);
    if (host.hSemaphore)
        CloseHandle(host.hSemaphore);
    DeleteCriticalSection(&host.cs1);
    DeleteCriticalSection(&host.cs2);
    g_pHost = NULL;
    return nResult;
}
