// Times of the Windows stand-in: file times (100 ns units since 1601, UTC),
// calendar times, the tick count and Sleep.
#pragma once

#include "win/base.h"

struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME *PFILETIME, *LPFILETIME;
static_assert(sizeof(FILETIME) == 8, "FILETIME is two DWORDs");

struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME *PSYSTEMTIME, *LPSYSTEMTIME;
static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME is eight WORDs");

#define INFINITE 0xFFFFFFFF

ZVAPI void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
ZVAPI void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
ZVAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
ZVAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME *lpSystemTime, LPFILETIME lpFileTime);
ZVAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME *lpFileTime, LPSYSTEMTIME lpSystemTime);
ZVAPI BOOL WINAPI FileTimeToLocalFileTime(const FILETIME *lpFileTime, LPFILETIME lpLocalFileTime);
ZVAPI BOOL WINAPI LocalFileTimeToFileTime(const FILETIME *lpLocalFileTime, LPFILETIME lpFileTime);
ZVAPI LONG WINAPI CompareFileTime(const FILETIME *lpFileTime1, const FILETIME *lpFileTime2);
ZVAPI DWORD WINAPI GetTickCount(void);
ZVAPI void WINAPI Sleep(DWORD dwMilliseconds);
