// The spooler's jobs: their records (JOB_INFO_1 and JOB_INFO_2) read through
// GetJob. In-memory records with the natural 64-bit layout; the strings they
// point to follow the record in the caller's buffer.
#pragma once

#include "win/base.h"
#include "win/time.h"

struct DEVMODEA;
struct DEVMODEW;

#define JOB_STATUS_PAUSED   0x00000001
#define JOB_STATUS_ERROR    0x00000002
#define JOB_STATUS_DELETING 0x00000004
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_PRINTED  0x00000080
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif

template <typename CharT, typename DevModeT>
struct ZV_JOB_INFO_1T
{
    DWORD JobId;
    CharT *pPrinterName;
    CharT *pMachineName;
    CharT *pUserName;
    CharT *pDocument;
    CharT *pDatatype;
    CharT *pStatus;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted; // UTC
};

template <typename CharT, typename DevModeT>
struct ZV_JOB_INFO_2T
{
    DWORD JobId;
    CharT *pPrinterName;
    CharT *pMachineName;
    CharT *pUserName;
    CharT *pDocument;
    CharT *pNotifyName;
    CharT *pDatatype;
    CharT *pPrintProcessor;
    CharT *pParameters;
    CharT *pDriverName;
    DevModeT *pDevMode; // NULL: the stand-in keeps no device mode with jobs
    CharT *pStatus;
    PVOID pSecurityDescriptor;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size;
    SYSTEMTIME Submitted; // UTC
    DWORD Time;
    DWORD PagesPrinted;
};

typedef ZV_JOB_INFO_1T<CHAR, DEVMODEA> JOB_INFO_1A;
typedef ZV_JOB_INFO_1T<WCHAR, DEVMODEW> JOB_INFO_1W;
typedef ZV_JOB_INFO_2T<CHAR, DEVMODEA> JOB_INFO_2A;
typedef ZV_JOB_INFO_2T<WCHAR, DEVMODEW> JOB_INFO_2W;
typedef JOB_INFO_1A *PJOB_INFO_1A;
typedef JOB_INFO_1W *PJOB_INFO_1W;
typedef JOB_INFO_2A *PJOB_INFO_2A;
typedef JOB_INFO_2W *PJOB_INFO_2W;

// Levels 1 and 2 of a job of the printer the handle names. Unknown job:
// ERROR_INVALID_PARAMETER. cbBuf too small: FALSE, ERROR_INSUFFICIENT_BUFFER
// and the size in *pcbNeeded.
ZVAPI BOOL WINAPI GetJobA(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                          LPDWORD pcbNeeded) noexcept;
ZVAPI BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                          LPDWORD pcbNeeded) noexcept;

#define JOB_INFO_1 JOB_INFO_1A
#define JOB_INFO_2 JOB_INFO_2A
#define GetJob     GetJobA
