// The despooler's internal functions, shared by its sources. One job
// context (DESPOOLJOB) is passed to every one of them.
#pragma once

#include "despool9x.h"
#include "despooljob.h"
#include "modulekey.h"
#include "zvlasterr.h"
#include "win/files.h"
#include "win/loader.h"
#include "win/threads.h"

// ---- Flags: shared with the replay thread, changed atomically -------------
inline LONG DspFlags(PDESPOOLJOB pJob)
{
    return InterlockedCompareExchange(&pJob->lFlags, 0, 0);
}
inline void DspSetFlags(PDESPOOLJOB pJob, LONG lBits)
{
    InterlockedOr(&pJob->lFlags, lBits);
}
inline void DspClearFlags(PDESPOOLJOB pJob, LONG lBits)
{
    InterlockedAnd(&pJob->lFlags, ~lBits);
}
inline BOOL DspHasFlag(PDESPOOLJOB pJob, LONG lBits)
{
    return (DspFlags(pJob) & lBits) != 0;
}
inline JOBINFO *DspJobInfo(PDESPOOLJOB pJob)
{
    return &pJob->zi.s.ji;
}

// ---- Messages (message.cpp) ---------------------------------------------------
int DispMessage(LPCSTR pszDataFile, DWORD dwCode);
inline void DspMessage(PDESPOOLJOB pJob, DWORD dwCode)
{
    DispMessage(pJob->szDataFile, dwCode);
}

// ---- Temporary folder (temp_folder.cpp) ---------------------------------------
BOOL DspSettleTempFolder(PDESPOOLJOB pJob);
BOOL DspJobFolderServices(PDESPOOLJOB pJob);

// ---- Files (job_files.cpp) ------------------------------------------------------
BOOL MyGetTempFileName(PDESPOOLJOB pJob, LPSTR pszPath);
HANDLE MyCreateTempFile(PDESPOOLJOB pJob, DWORD dwAccess, BOOL bSignature, LPSTR pszPath);
HANDLE MyOpenFile(PDESPOOLJOB pJob, LPCSTR pszName);
BOOL MyDeleteFile(PDESPOOLJOB pJob, LPCSTR pszPath);
BOOL DspOwnFile(PDESPOOLJOB pJob, LPCSTR pszPath); // a file handed over by the host
BOOL DspOpenFileList(PDESPOOLJOB pJob);
void DspDeleteJobFiles(PDESPOOLJOB pJob);
void DspCloseFileList(PDESPOOLJOB pJob);
PBYTE MyCreateFileMapping(HANDLE hFile, DWORD cbFile, BOOL bWrite, HANDLE *phMapping);
void MyCloseFileMapping(PBYTE pbView, HANDLE hMapping);
BOOL DspJobPath(PDESPOOLJOB pJob, LPCSTR pszName, LPSTR pszPath);
LPCSTR DspFileName(LPCSTR pszPath);
void DspCloseFile(HANDLE *phFile);

// ---- Tag files (tag_file.cpp) -----------------------------------------------------
#define TAGFILE_BYORDER 0
#define TAGFILE_PLAY    1
#define TAGFILE_HOLD    2
BOOL DspCreateTagFile(PDESPOOLJOB pJob, DSPTAGFILE *pTag);
BOOL WriteReplayTag(PDESPOOLJOB pJob, const BYTE *pb, DWORD cb, int iWhich);
// Length of the tag at pb (limit bytes available): 0 when incomplete, -1 when no tag.
LONG DspTagLength(const BYTE *pb, DWORD cbLeft);

// ---- Settings (job_settings.cpp, settings_compare.cpp) ---------------------------
// pszHostFile: the Windows 95/98 build's settings file handed over by the
// host, which becomes the run's settings file; NULL writes one of our own.
BOOL InitDevmode(PDESPOOLJOB pJob, const STARTDOCRECORD *pRec, BOOL bFirst,
                 LPCSTR pszHostFile = NULL);
// Takes a StartDoc (17) or RestartDoc (18) record outside a page.
BOOL DspTakeRecord(PDESPOOLJOB pJob, const STARTDOCRECORD *pRec, LPCSTR pszHostFile);
BOOL InitDevmodePrinter(PDESPOOLJOB pJob, const STARTDOCRECORD *pRec, BOOL bFirst);
int IsChangedDevmode(PDESPOOLJOB pJob, const JOBSETTINGS *pNew);

// ---- Page headers (page_header.cpp) ----------------------------------------------
BOOL DspWritePageHeader(PDESPOOLJOB pJob);
BOOL CheckPageHeader(PDESPOOLJOB pJob);

// ---- Page order (page_order.cpp) -------------------------------------------------
BOOL EndPageProc(PDESPOOLJOB pJob);
BOOL InsertNullPages(PDESPOOLJOB pJob);
BOOL CreateTag_NPBOOK(PDESPOOLJOB pJob);
BOOL CreateTag_COLLATE(PDESPOOLJOB pJob);
BOOL DspCopyReverseSheets(PDESPOOLJOB pJob);
BOOL DspOrderTail(PDESPOOLJOB pJob);

// ---- Modules (modules.cpp, model_record.cpp) --------------------------------------
BOOL LoadZVLibrary(PDESPOOLJOB pJob);
void FreeZVLibrary(PDESPOOLJOB pJob);
void CallZJLGen(PDESPOOLJOB pJob, BOOL bStart);
PMODELINFO DspCopyModelRecord(LPCSTR pszDataFile, WORD wModelId);
void DspFreeModelRecord(PMODELINFO pmi);
struct PAPERTABLE;
PAPERTABLE *DspCopyPaperTable(LPCSTR pszDataFile);

// ---- Replay (replay_thread.cpp, replay_end.cpp) ------------------------------------
DWORD WINAPI ReplayJob(LPVOID pv);
BOOL DspStartReplay(PDESPOOLJOB pJob);
void DspJoinReplay(PDESPOOLJOB pJob);
BOOL DspFinishTags(PDESPOOLJOB pJob);

// ---- Job information and form jobs (job_info.cpp, form_job.cpp) -------------------
void InitInfo(PDESPOOLJOB pJob);
BOOL DspStartFormJob(PDESPOOLJOB pJob);
void FormErrorHandler(PDESPOOLJOB pJob);

// ---- Page lock (page_lock.cpp): the Windows 2000 build's; no-ops otherwise ----------
BOOL DspCreatePageLock(PDESPOOLJOB pJob);
void DspTakePageLock(PDESPOOLJOB pJob);    // at a page's end; not nested
void DspReleasePageLock(PDESPOOLJOB pJob); // when held
void DspDeletePageLock(PDESPOOLJOB pJob);
void DspEnterQueryLock(PDESPOOLJOB pJob); // around one spooler query
void DspLeaveQueryLock(PDESPOOLJOB pJob);
// The Windows 95/98 build's tag lock (the same critical section): around each
// play-file append and the replay's reading of the play file. No-ops otherwise.
void DspEnterTagLock(PDESPOOLJOB pJob);
void DspLeaveTagLock(PDESPOOLJOB pJob);

// ---- Windows 95/98 build (spl_setdevmode.cpp, status_monitor.cpp) ---------------------
// TRUE when the path names a file directly inside the job's folder.
BOOL DspInJobFolder(PDESPOOLJOB pJob, LPCSTR pszPath);
// Starts the printer's status monitor through its library, when it has one.
void DspStartStatusMonitor(PDESPOOLJOB pJob);

// ---- Entry points ------------------------------------------------------------------
#ifdef ZV_DESPOOLER_W9X
// hOutput: the printer or the output file the host opened; dwMode: the host's
// output mode (DSP_HOSTMODE_*).
ZVEXPORT HANDLE DrvSplStartDoc(HANDLE hOutput, DWORD dwJobId, DWORD dwMode);
ZVEXPORT BOOL DrvSplStartPage(HANDLE hDriver, LPCSTR pszPageFile);
ZVEXPORT BOOL DrvSplSetDevmode(HANDLE hDriver, LPCSTR pszSettingsFile, DWORD dwType);
#else
ZVEXPORT HANDLE DrvSplStartDoc(HANDLE hPrinter, DWORD dwJobId);
ZVEXPORT BOOL DrvSplStartPage(HANDLE hDriver);
#endif
ZVEXPORT BOOL DrvSplWritePrinter(HANDLE hDriver, LPVOID pBuf, DWORD cbBuf, LPDWORD pcbWritten);
ZVEXPORT BOOL DrvSplEndPage(HANDLE hDriver);
ZVEXPORT void DrvSplEndDoc(HANDLE hDriver);
ZVEXPORT void DrvSplAbort(HANDLE hDriver);
ZVEXPORT void DrvSplClose(HANDLE hDriver);
