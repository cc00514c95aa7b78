// System and local time, conversions between calendar and file times, the
// tick count and Sleep. Local time follows the host's time zone; like
// Windows, file-time conversions to and from local time use the bias in
// force now, not the one of the converted date.
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "win/time.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace {

constexpr int64_t kTicksPerSecond = 10000000LL;
constexpr int64_t kEpochDiff = 11644473600LL; // seconds from 1601-01-01 to 1970-01-01
constexpr int64_t kMaxTicks = INT64_MAX;      // file times are signed on Windows

// Days since 1601-01-01 of a civil date, and back (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = (unsigned)(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (int64_t)doe - 719468 + 134774; // 134774 days from 1601 to 1970
}

void civilFromDays(int64_t days, int64_t &y, unsigned &m, unsigned &d)
{
    int64_t z = days - 134774 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = (unsigned)(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = (int64_t)yoe + era * 400 + (m <= 2);
}

bool isLeap(unsigned y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int64_t ticksOf(const FILETIME &ft)
{
    return (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
}

FILETIME fileTimeOf(int64_t ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)((uint64_t)ticks & 0xFFFFFFFF);
    ft.dwHighDateTime = (DWORD)((uint64_t)ticks >> 32);
    return ft;
}

int64_t nowTicks()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ((int64_t)ts.tv_sec + kEpochDiff) * kTicksPerSecond + ts.tv_nsec / 100;
}

void systemTimeOf(int64_t ticks, SYSTEMTIME *st)
{
    int64_t days = ticks / (86400 * kTicksPerSecond);
    int64_t rest = ticks % (86400 * kTicksPerSecond);
    int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    st->wYear = (WORD)y;
    st->wMonth = (WORD)m;
    st->wDay = (WORD)d;
    st->wDayOfWeek = (WORD)((days + 1) % 7); // 1601-01-01 was a Monday
    st->wHour = (WORD)(rest / (3600 * kTicksPerSecond));
    st->wMinute = (WORD)(rest / (60 * kTicksPerSecond) % 60);
    st->wSecond = (WORD)(rest / kTicksPerSecond % 60);
    st->wMilliseconds = (WORD)(rest / 10000 % 1000);
}

// Seconds east of UTC in force now.
int64_t currentBias()
{
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

} // namespace

ZVAPI void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) noexcept
{
    if (lpSystemTime != NULL)
        systemTimeOf(nowTicks(), lpSystemTime);
}

ZVAPI void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) noexcept
{
    if (lpSystemTime != NULL)
        systemTimeOf(nowTicks() + currentBias() * kTicksPerSecond, lpSystemTime);
}

ZVAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) noexcept
{
    if (lpSystemTimeAsFileTime != NULL)
        *lpSystemTimeAsFileTime = fileTimeOf(nowTicks());
}

// wDayOfWeek is ignored; every other field must be in range.
ZVAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME *lpSystemTime,
                                       LPFILETIME lpFileTime) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (lpSystemTime == NULL || lpFileTime == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const SYSTEMTIME &st = *lpSystemTime;
        static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
            st.wDay > kDays[st.wMonth - 1] + (st.wMonth == 2 && isLeap(st.wYear)) ||
            st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay);
        int64_t seconds = days * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
        *lpFileTime = fileTimeOf(seconds * kTicksPerSecond + st.wMilliseconds * 10000LL);
        return TRUE;
    });
}

ZVAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME *lpFileTime,
                                       LPSYSTEMTIME lpSystemTime) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (lpFileTime == NULL || lpSystemTime == NULL || ticksOf(*lpFileTime) < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        systemTimeOf(ticksOf(*lpFileTime), lpSystemTime);
        return TRUE;
    });
}

namespace {

// A file time moved by the local time zone's bias: sign 1 from UTC to local
// time, -1 back. A time before 1601 or past the largest one is refused.
BOOL shiftByBias(const FILETIME *from, LPFILETIME to, int sign)
{
    if (from == NULL || to == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t ticks = ticksOf(*from);
    int64_t bias = sign * currentBias() * kTicksPerSecond;
    if (ticks < 0 || (bias > 0 && ticks > kMaxTicks - bias) || ticks + bias < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *to = fileTimeOf(ticks + bias);
    return TRUE;
}

} // namespace

ZVAPI BOOL WINAPI FileTimeToLocalFileTime(const FILETIME *lpFileTime,
                                          LPFILETIME lpLocalFileTime) noexcept
{
    return zvplat::Entry(__func__, FALSE,
                         [&] { return shiftByBias(lpFileTime, lpLocalFileTime, 1); });
}

ZVAPI BOOL WINAPI LocalFileTimeToFileTime(const FILETIME *lpLocalFileTime,
                                          LPFILETIME lpFileTime) noexcept
{
    return zvplat::Entry(__func__, FALSE,
                         [&] { return shiftByBias(lpLocalFileTime, lpFileTime, -1); });
}

// -1, 0 or 1, comparing the times as unsigned 64-bit counts.
ZVAPI LONG WINAPI CompareFileTime(const FILETIME *lpFileTime1, const FILETIME *lpFileTime2) noexcept
{
    if (lpFileTime1 == NULL || lpFileTime2 == NULL)
        return 0;
    uint64_t a = ((uint64_t)lpFileTime1->dwHighDateTime << 32) | lpFileTime1->dwLowDateTime;
    uint64_t b = ((uint64_t)lpFileTime2->dwHighDateTime << 32) | lpFileTime2->dwLowDateTime;
    return a < b ? -1 : a > b ? 1 : 0;
}

// Milliseconds since the host started; wraps after 49.7 days as on Windows.
ZVAPI DWORD WINAPI GetTickCount(void) noexcept
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (DWORD)((uint64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

ZVAPI void WINAPI Sleep(DWORD dwMilliseconds) noexcept
{
    if (dwMilliseconds == INFINITE) {
        for (;;)
            pause();
    }
    struct timespec ts;
    ts.tv_sec = dwMilliseconds / 1000;
    ts.tv_nsec = (long)(dwMilliseconds % 1000) * 1000000;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}
