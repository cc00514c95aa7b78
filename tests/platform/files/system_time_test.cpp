// Calendar and file times.
#include "platform_fixture.h"
#include "win/time.h"

// Checks the conversions between calendar times, file times and local file times, then the
// comparison of file times and the running clocks. Known dates go to ticks and back, field by
// field; dates that do not exist must be refused with an error.
class SystemTimeTest : public ZvPlatformTest
{};

TEST_F(SystemTimeTest, CalendarAndFileTimesConvertBothWays)
{
    struct Case
    {
        // The third field is the day of the week, with Sunday as 0, and the day of the month
        // follows it.
        SYSTEMTIME st;
        // Ticks of 100 ns since 1 January 1601. For 1970 that is 134774 days of 864000000000
        // ticks, or 116444736000000000.
        uint64_t ticks;
    } cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
        {{2000, 2, 2, 29, 12, 30, 15, 250}, 125963010152500000ULL},
        {{2024, 12, 2, 31, 23, 59, 59, 999}, 133801631999990000ULL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.st.wYear);
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        EXPECT_EQ(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime, c.ticks);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDayOfWeek, c.st.wDayOfWeek);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
        FILETIME local, utc;
        // Tick 0 is let off because a zone behind UTC would take the local time below zero.
        ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &local) || c.ticks == 0);
        if (c.ticks != 0) {
            ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
            EXPECT_EQ(CompareFileTime(&utc, &ft), 0);
        }
    }

    // Each entry has one value out of range: 29 February in a common year, a year before 1601,
    // month 13, hour 24 and millisecond 1000.
    SYSTEMTIME bad[] = {
        {2023, 2, 0, 29, 0, 0, 0, 0}, {1600, 12, 0, 31, 0, 0, 0, 0},  {2024, 13, 0, 1, 0, 0, 0, 0},
        {2024, 1, 0, 1, 24, 0, 0, 0}, {2024, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME &st : bad) {
        FILETIME ft;
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }
    FILETIME negative = {0, 0x80000000u};
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToSystemTime(&negative, &st));

    // The low half comes first in the initialiser. The high half decides, so a is the earlier
    // although its low half is larger.
    FILETIME a = {5, 1}, b = {4, 2};
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);

    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    SYSTEMTIME sys;
    GetSystemTime(&sys);
    EXPECT_GE(sys.wYear, 2024);
    DWORD t0 = GetTickCount();
    Sleep(20);
    // The unsigned difference stays right even if the tick counter wraps during the sleep.
    EXPECT_GE(GetTickCount() - t0, 20u);
}
