// The despooler's internal functions, shared by its sources. One job
// context (DESPOOLJOB) is passed to every one of them.
#pragma once

#include "include/despooljob.h"
#include "include/modulekey.h"
#include "include/zvlasterr.h"
#include "win/files.h"
#include "win/loader.h"
#include "win/threads.h"

// ---- Flags: shared with the replay thread, changed atomically -------------
inline LONG DsplFlags(PDESPOOLJOB pJob)
{
    return InterlockedCompareExchange(&pJob->lFlags, 0, 0);
}
inline void DsplSetFlags(PDESPOOLJOB pJob, LONG lBits)
{
    InterlockedOr(&pJob->lFlags, lBits);
}
inline void DsplClearFlags(PDESPOOLJOB pJob, LONG lBits)
{
    InterlockedAnd(&pJob->lFlags, ~lBits);
}
inline BOOL DsplHasFlag(PDESPOOLJOB pJob, LONG lBits)
{
    return (DsplFlags(pJob) & lBits) != 0;
}
inline JOBINFO *DsplJobInfo(PDESPOOLJOB pJob)
{
    return &pJob->zi.s.ji;
}

// ---- Messages (message.cpp) ---------------------------------------------------
int DispMessage(LPCSTR pszDataFile, DWORD dwCode);
inline void DsplMessage(PDESPOOLJOB pJob, DWORD dwCode)
{
    DispMessage(pJob->szDataFile, dwCode);
}

// ---- Temporary folder (temp_folder.cpp) ---------------------------------------
BOOL DsplSettleTempFolder(PDESPOOLJOB pJob);
BOOL DsplJobFolderServices(PDESPOOLJOB pJob);

// ---- Files (job_files.cpp) ------------------------------------------------------
BOOL MyGetTempFileName(PDESPOOLJOB pJob, LPSTR pszPath);
HANDLE MyCreateTempFile(PDESPOOLJOB pJob, DWORD dwAccess, BOOL bSignature, LPSTR pszPath);
HANDLE MyOpenFile(PDESPOOLJOB pJob, LPCSTR pszName);
BOOL MyDeleteFile(PDESPOOLJOB pJob, LPCSTR pszPath);
BOOL DsplOpenFileList(PDESPOOLJOB pJob);
void DsplDeleteJobFiles(PDESPOOLJOB pJob);
void DsplCloseFileList(PDESPOOLJOB pJob);
PBYTE MyCreateFileMapping(HANDLE hFile, DWORD cbFile, BOOL bWrite, HANDLE *phMapping);
void MyCloseFileMapping(PBYTE pbView, HANDLE hMapping);
BOOL DsplJobPath(PDESPOOLJOB pJob, LPCSTR pszName, LPSTR pszPath);
LPCSTR DsplFileName(LPCSTR pszPath);
void DsplCloseFile(HANDLE *phFile);

// ---- Tag files (tag_file.cpp) -----------------------------------------------------
#define TAGFILE_BYORDER 0
#define TAGFILE_PLAY    1
#define TAGFILE_HOLD    2
BOOL DsplCreateTagFile(PDESPOOLJOB pJob, DSPLTAGFILE *pTag);
BOOL WriteReplayTag(PDESPOOLJOB pJob, const BYTE *pb, DWORD cb, int iWhich);
// Length of the tag at pb (limit bytes available): 0 when incomplete, -1 when no tag.
LONG DsplTagLength(const BYTE *pb, DWORD cbLeft);

// ---- Settings (job_settings.cpp, settings_compare.cpp) ---------------------------
BOOL InitDevmode(PDESPOOLJOB pJob, const STARTDOCRECORD *pRec, BOOL bFirst);
BOOL InitDevmodePrinter(PDESPOOLJOB pJob, const STARTDOCRECORD *pRec, BOOL bFirst);
int IsChangedDevmode(PDESPOOLJOB pJob, const JOBSETTINGS *pNew);

// ---- Page headers (page_header.cpp) ----------------------------------------------
BOOL DsplWritePageHeader(PDESPOOLJOB pJob);
BOOL CheckPageHeader(PDESPOOLJOB pJob);

// ---- Page order (page_order.cpp) -------------------------------------------------
BOOL EndPageProc(PDESPOOLJOB pJob);
BOOL InsertNullPages(PDESPOOLJOB pJob);
BOOL CreateTag_NPBOOK(PDESPOOLJOB pJob);
BOOL CreateTag_COLLATE(PDESPOOLJOB pJob);
BOOL DsplCopyReverseSheets(PDESPOOLJOB pJob);
BOOL DsplOrderTail(PDESPOOLJOB pJob);

// ---- Modules (modules.cpp, model_record.cpp) --------------------------------------
BOOL LoadZVLibrary(PDESPOOLJOB pJob);
void FreeZVLibrary(PDESPOOLJOB pJob);
void CallZJLGen(PDESPOOLJOB pJob, BOOL bStart);
PMODELINFO DsplCopyModelRecord(LPCSTR pszDataFile, WORD wModelId);
void DsplFreeModelRecord(PMODELINFO pmi);
struct PAPERTABLE;
PAPERTABLE *DsplCopyPaperTable(LPCSTR pszDataFile);

// ---- Replay (replay_thread.cpp, replay_end.cpp) ------------------------------------
DWORD WINAPI ReplayJob(LPVOID pv);
BOOL DsplStartReplay(PDESPOOLJOB pJob);
void DsplJoinReplay(PDESPOOLJOB pJob);
BOOL DsplFinishTags(PDESPOOLJOB pJob);

// ---- Job information and form jobs (job_info.cpp, form_job.cpp) -------------------
void InitInfo(PDESPOOLJOB pJob);
BOOL DsplStartFormJob(PDESPOOLJOB pJob);
void FormErrorHandler(PDESPOOLJOB pJob);

// ---- Page lock (page_lock.cpp): the Windows 2000 build's; no-ops otherwise ----------
BOOL DsplCreatePageLock(PDESPOOLJOB pJob);
void DsplTakePageLock(PDESPOOLJOB pJob);    // at a page's end; not nested
void DsplReleasePageLock(PDESPOOLJOB pJob); // when held
void DsplDeletePageLock(PDESPOOLJOB pJob);
void DsplEnterQueryLock(PDESPOOLJOB pJob); // around one spooler query
void DsplLeaveQueryLock(PDESPOOLJOB pJob);

// ---- Entry points ------------------------------------------------------------------
ZVEXPORT HANDLE DrvSplStartDoc(HANDLE hPrinter, DWORD dwJobId);
ZVEXPORT BOOL DrvSplWritePrinter(HANDLE hDriver, LPVOID pBuf, DWORD cbBuf, LPDWORD pcbWritten);
ZVEXPORT BOOL DrvSplStartPage(HANDLE hDriver);
ZVEXPORT BOOL DrvSplEndPage(HANDLE hDriver);
ZVEXPORT void DrvSplEndDoc(HANDLE hDriver);
ZVEXPORT void DrvSplAbort(HANDLE hDriver);
ZVEXPORT void DrvSplClose(HANDLE hDriver);
