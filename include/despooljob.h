// DESPOOLJOB: the despooler's context of one job, from DrvSplStartDoc to
// DrvSplClose. In memory only and opaque to the despooler's callers; one
// zero-filled global allocation per job.
#pragma once

#include "jobinfo.h"
#include "jobsettings.h"
#include "outputops.h"
#include "pageheader.h"
#include "zjlgen.h"
#include "win/time.h"

// Job flags. The word is shared by the spooler's thread and the replay
// thread: every change is an atomic read-modify-write.
#define DSP_FAILED         0x00000001 // replay stopped on an error or a refusal
#define DSP_KEEPFILES      0x00000002 // capture switch 2: no job file is deleted
#define DSP_CAPTURE        0x00000004 // capture switch 1: everything into the capture file
#define DSP_INPAGE         0x00000008
#define DSP_COLLATE        0x00000010 // the despooler plays the job once per copy
#define DSP_REVERSE        0x00000020
#define DSP_PASSTHROUGH    0x00000100
#define DSP_FORMJOB        0x00002000
#define DSP_FORMDONE       0x00004000 // first page of a form job ended: drop the rest
#define DSP_WATERMARK      0x00008000
#define DSP_WMFIRSTONLY    0x00010000
#define DSP_BOOKLET        0x00020000
#define DSP_HEADERREAD     0x00100000
#define DSP_DUPLEX         0x00400000
#define DSP_UNUSEDSETTINGS 0x00800000 // a settings file that no page has used yet
#define DSP_ORIENTONLY     0x04000000
#define DSP_SECTIONS       0x20000000

// Ordinals of the job-control module. Ordinal 3 is bound with the others
// but never called.
#define JOBCON_ORDINAL_OPEN     1
#define JOBCON_ORDINAL_CLOSE    2
#define JOBCON_ORDINAL_RESERVED 3
#define JOBCON_ORDINAL_PAGE     4
#define JOBCON_ORDINAL_SETTINGS 5

typedef HANDLE (*PFN_JobConOpen)(JOBSETTINGS *pSettings, PVOID pv1, OUTPUTOPS *pOps, PVOID pv2,
                                 PVOID pv3);
typedef void (*PFN_JobConClose)(HANDLE hJob);
typedef PVOID (*PFN_JobConReserved)(void);
typedef BOOL (*PFN_JobConPage)(HANDLE hJob, LPCSTR pszPageFile, BOOL bDelete, PVOID pv,
                               JOBINFO *pInfo);
typedef HANDLE (*PFN_JobConSettings)(HANDLE hJob, JOBSETTINGS *pSettings, PVOID pv1,
                                     OUTPUTOPS *pOps, PVOID pv2, PVOID pv3);

// Message program codes and its fixed first argument (shared with every
// other starter of the message program).
#define DSPMSG_MEMORY   503
#define DSPMSG_TEMPFILE 504
#define DSPMSG_DESPOOL  505
#define DSPMSG_OUTPUT   507
#define DSPMSG_FORM     508
#define DSPMSG_WORD     "ZVMSGBX"
#define DSPMSG_CALLER   "ZORVA/PrinterDriver"

// Form information record handed to the form-overlay module's ordinal 10;
// in memory (it holds a pointer), fields in their order.
struct FORMPAPERINFO
{
    WORD wWidth; // 0.1 mm
    WORD wLength;
    WORD wPrintableWidth;
    WORD wPrintableLength;
    WORD wPaperId;
    WORD wZero;
    DWORD dwZero;
};
static_assert(sizeof(FORMPAPERINFO) == 16);

struct FORMINFO
{
    WORD wOrientation; // 1 portrait, 2 landscape
    WORD wZero2;
    FORMPAPERINFO paper; // the job's paper
    WORD wMerge;         // 2 two-up or booklet, 4 four-up, 0 none
    WORD wZero22;
    WORD wZoom; // percent
    WORD wZero26;
    FORMPAPERINFO outPaper; // the output paper
    WORD wResX;
    WORD wTwo;   // 2
    WORD wColor; // 1 colour, 2 monochrome
    WORD wCarried290;
    WORD wModelId;
    WORD wPrintKind;
    const JOBSETTINGS *pSettings;
};

#define FORM_ORDINAL_ERROR 9
#define FORM_ORDINAL_BUILD 10
typedef BOOL (*PFN_FormBuild)(FORMINFO *pInfo, LPCSTR pszDocument, DWORD dwFormNumber,
                              LPSTR pszFormFile);
typedef BOOL (*PFN_FormError)(DWORD dwFormValue, LPCSTR pszFormFile);

// One tag file: the play file (1) or the holding file for reordering (2).
struct DSPTAGFILE
{
    HANDLE hFile;
    CHAR szPath[MAX_PATH];
    LONG volatile lWritten; // tag bytes after the signature; raised after they are in the file
};

// The generator's parameters followed by the job information, the job id shared.
union DSPZJLINFO
{
    ZJLGENPARAM zjl;
    struct
    {
        BYTE abParam[offsetof(ZJLGENPARAM, dwJobId)];
        JOBINFO ji;
    } s;
};
static_assert(offsetof(DSPZJLINFO, s.ji) == offsetof(ZJLGENPARAM, dwJobId),
              "the job information begins at the generator's job id");

struct DESPOOLJOB
{
    HANDLE hPrinter; // the spooler's printer; the form file in a form job
    DWORD dwJobId;
    LONG volatile lFlags;
    DWORD dwCopies;
    DWORD dwPagesPerSheet;
    WORD wBookletOrder;
    DWORD dwRunPages;
    DWORD dwRunBlanks;
    DWORD dwEarlierSheets;
    DWORD dwSheetsPlayed;
    DWORD dwHoldRunStart; // offset in tag file 2 where the current run's held tags begin
    SYSTEMTIME stJobDate; // UTC; zero without a job record
    LONG lPassLeft;       // pass-through bytes still to send
    CHAR szDriverKey[MAX_PATH];
    CHAR szTempFolder[MAX_PATH];
    CHAR szDataFile[MAX_PATH];

    HMODULE hJobCon;
    PFN_JobConOpen pfnJobConOpen;
    PFN_JobConClose pfnJobConClose;
    PFN_JobConReserved pfnJobConReserved;
    PFN_JobConPage pfnJobConPage;
    PFN_JobConSettings pfnJobConSettings;
    HANDLE hJobConJob;

    HMODULE hOutput;
    PFN_OutputOpen pfnOutputOpen;
    OUTPUTOPS *pOps;

    JOBSETTINGS js;
    PAGEHEADER ph;
    // Windows 2000 build: the page lock and whether the spooler-side thread
    // holds it (that thread alone reads and sets the flag). NULL and 0 in
    // the other builds.
    struct CRITICAL_SECTION *pPageLock;
    DWORD dwPageLockHeld;
    HANDLE hCapture;
    HANDLE hPageFile;
    CHAR szPageFile[MAX_PATH];
    CHAR szSettingsFile[MAX_PATH];
    BYTE abJobWatermark[WMB_BLOCK_SIZE];
    DWORD dwJobWatermark;
    CHAR szWatermarkCopy[MAX_PATH]; // local copy of a watermark image on another machine
    HANDLE hReplayThread;
    HANDLE hTagWritten; // set when play-file bytes are counted; wakes the replay thread
    DSPTAGFILE tag1;
    DSPTAGFILE tag2;
    JOBSETTINGS jsFirst;

    // A StartDoc record that arrives in pieces is assembled here; bytes
    // after its block (the head's extra count) are skipped.
    STARTDOCRECORD rec;
    DWORD cbRecord;      // record bytes assembled so far
    DWORD cbRecordSkip;  // extra bytes still to skip
    DWORD dwRecordTotal; // extra bytes of the record being assembled

    struct DSPFILELIST *pFiles; // the job's own files not deleted yet (despool/job_files.cpp)

    DSPZJLINFO zi; // ZJLGENPARAM, then JOBINFO: keep last
};
typedef DESPOOLJOB *PDESPOOLJOB;
