// JOBINFO: the job information the despooler hands to the job-control
// module with every page. Byte-exact (ANSI strings, no pointers), so that
// modules outside the driver may read it at its offsets.
#pragma once

#include <cstddef>

#include "win/time.h"

#define JOBINFO_SIZE    2556
#define JOBINFO_RESERVE 0x00000001 // dwFlags: a reserve job

struct JOBINFO
{
    DWORD dwJobId;                 // 0
    DWORD dwFlags;                 // 4
    CHAR szPrinter[MAX_PATH];      // 8
    CHAR szMachine[MAX_PATH];      // 268
    CHAR szUser[MAX_PATH];         // 528
    CHAR szDocument[MAX_PATH];     // 788
    CHAR szDriver[MAX_PATH];       // 1048
    CHAR szPort[MAX_PATH];         // 1308
    CHAR szSystem[128];            // 1568
    CHAR szComment[MAX_PATH];      // 1696
    DWORD dwPriority;              // 1956
    SYSTEMTIME stSubmitted;        // 1960 local time
    DWORD dwTotalPages;            // 1976
    DWORD dwCopyNumber;            // 1980
    DWORD dwReserveMode;           // 1984
    CHAR szReservePassword[8];     // 1988
    CHAR szReserveUser[16];        // 1996
    CHAR szReserveJob[16];         // 2012
    CHAR szFormFile[MAX_PATH];     // 2028
    DWORD dwFormValue;             // 2288
    DWORD dwHostOutputMode;        // 2292
    CHAR szDriverFolder[MAX_PATH]; // 2296
};
typedef JOBINFO *PJOBINFO;

static_assert(sizeof(JOBINFO) == JOBINFO_SIZE, "JOBINFO is 2556 bytes");
static_assert(offsetof(JOBINFO, szMachine) == 268);
static_assert(offsetof(JOBINFO, szDocument) == 788);
static_assert(offsetof(JOBINFO, szSystem) == 1568);
static_assert(offsetof(JOBINFO, dwPriority) == 1956);
static_assert(offsetof(JOBINFO, stSubmitted) == 1960);
static_assert(offsetof(JOBINFO, dwTotalPages) == 1976);
static_assert(offsetof(JOBINFO, dwCopyNumber) == 1980);
static_assert(offsetof(JOBINFO, dwReserveMode) == 1984);
static_assert(offsetof(JOBINFO, szReservePassword) == 1988);
static_assert(offsetof(JOBINFO, szFormFile) == 2028);
static_assert(offsetof(JOBINFO, dwFormValue) == 2288);
static_assert(offsetof(JOBINFO, szDriverFolder) == 2296);
