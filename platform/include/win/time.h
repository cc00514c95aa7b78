// Times of the Windows stand-in: file times (100 ns units since 1601, UTC),
// calendar times, the tick count and Sleep.
#pragma once

#include "win/base.h"

// One 64-bit count split in two, joined as (high << 32) | low after widening high; one second is
// 10,000,000 units. Members are DWORD-aligned, so copy the halves rather than casting the pointer
// to a 64-bit type.
struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME *PFILETIME, *LPFILETIME;
// Stops the build if DWORD is mapped to a 64-bit type, which would break the layout.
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

// Has the same bits as WAIT_FAILED in win/threads.h, but is a timeout passed in, not a result.
#define INFINITE 0xFFFFFFFF

ZVAPI void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) noexcept;
ZVAPI void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) noexcept;
ZVAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) noexcept;
ZVAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME *lpSystemTime,
                                       LPFILETIME lpFileTime) noexcept;
ZVAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME *lpFileTime,
                                       LPSYSTEMTIME lpSystemTime) noexcept;
ZVAPI BOOL WINAPI FileTimeToLocalFileTime(const FILETIME *lpFileTime,
                                          LPFILETIME lpLocalFileTime) noexcept;
ZVAPI BOOL WINAPI LocalFileTimeToFileTime(const FILETIME *lpLocalFileTime,
                                          LPFILETIME lpFileTime) noexcept;
ZVAPI LONG WINAPI CompareFileTime(const FILETIME *lpFileTime1,
                                  const FILETIME *lpFileTime2) noexcept;
// A DWORD of milliseconds wraps after about 49.7 days. Compare by unsigned subtraction: 0x00000010
// - 0xFFFFFFF0 gives 0x20, 32 ms.
ZVAPI DWORD WINAPI GetTickCount(void) noexcept;
ZVAPI void WINAPI Sleep(DWORD dwMilliseconds) noexcept;
