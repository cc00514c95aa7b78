// Reads, writes, positions and sizes of open files.
#include <cstring>

#include "platform_fixture.h"
#include "win/files.h"

// Drives one open handle at a time through reads, writes, moves and size changes, checking
// returned values together with the last error. Both tests open the same path through the helper.
// The position left by one call is the starting point of the next, so the order of the steps is
// part of what is checked.
class FileIoTest : public ZvPlatformTest
{
  protected:
    HANDLE open(DWORD access, DWORD disposition = OPEN_ALWAYS)
    {
        // The result is ignored because a second open in the same test finds the folder already
        // there.
        CreateDirectoryA("C:\\Data", NULL);
        return CreateFileA("C:\\Data\\f.bin", access, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           disposition, 0, NULL);
    }
};

TEST_F(FileIoTest, ReadWriteAndPositionsFollowWindows)
{
    HANDLE h = open(GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, NULL));
    EXPECT_EQ(n, 10u);

    // The rows share one file position: 2, then 2 + 3 = 5, then 10 - 1 = 9. From 9 a move of -20
    // would land at -11, so it fails and the position stays 9.
    struct Move
    {
        LONG distance;
        DWORD method;
        DWORD result;
        DWORD error; // checked when the result is INVALID_SET_FILE_POINTER
    } moves[] = {
        {2, FILE_BEGIN, 2, 0},
        {3, FILE_CURRENT, 5, 0},
        {-1, FILE_END, 9, 0},
        {-20, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
        {100, FILE_BEGIN, 100, 0}, // past the end is allowed
        {0, 7, INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(testing::Message() << m.distance << " from " << m.method);
        SetLastError(0);
        EXPECT_EQ(SetFilePointer(h, m.distance, NULL, m.method), m.result);
        // INVALID_SET_FILE_POINTER can also be the low half of a valid 64-bit position, so the
        // last error decides.
        if (m.result == INVALID_SET_FILE_POINTER) {
            EXPECT_EQ(GetLastError(), m.error);
        }
    }
    // The failed moves left the position where it was.
    EXPECT_EQ(SetFilePointer(h, 0, NULL, FILE_CURRENT), 100u);

    // Reading at the end succeeds with 0 bytes; reading across it gives what is there.
    char buf[16] = {};
    EXPECT_TRUE(ReadFile(h, buf, sizeof(buf), &n, NULL));
    EXPECT_EQ(n, 0u);
    SetFilePointer(h, 7, NULL, FILE_BEGIN);
    EXPECT_TRUE(ReadFile(h, buf, sizeof(buf), &n, NULL));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::memcmp(buf, "789", 3), 0);

    // A 64-bit move through the high part.
    LONG high = 1;
    SetLastError(0);
    // A high part of 1 and a low part of 0x10 make position 0x100000010. The call returns the low
    // half and puts the high half back in high.
    EXPECT_EQ(SetFilePointer(h, 0x10, &high, FILE_BEGIN), 0x10u);
    EXPECT_EQ(high, 1);
    LARGE_INTEGER to, at;
    to.QuadPart = 4;
    EXPECT_TRUE(SetFilePointerEx(h, to, &at, FILE_BEGIN));
    EXPECT_EQ(at.QuadPart, 4);

    // The file is cut at the current position, 4, so 6 of its 10 bytes go.
    EXPECT_TRUE(SetEndOfFile(h));
    DWORD sizeHigh = 9;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 4u);
    EXPECT_EQ(sizeHigh, 0u);
    LARGE_INTEGER size;
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 4);
    EXPECT_TRUE(FlushFileBuffers(h));

    FILETIME written, later;
    EXPECT_TRUE(GetFileTime(h, NULL, NULL, &written));
    later = written;
    // One step of the high half is 2^32 units of 100 ns, about 7 minutes, so the new time clearly
    // differs from the old.
    later.dwHighDateTime += 1;
    EXPECT_TRUE(SetFileTime(h, NULL, NULL, &later));
    EXPECT_TRUE(GetFileTime(h, NULL, NULL, &written));
    EXPECT_EQ(CompareFileTime(&written, &later), 0);
    CloseHandle(h);
}

TEST_F(FileIoTest, AccessAndHandlesAreChecked)
{
    HANDLE h = open(GENERIC_WRITE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buf[4];
    // Starts nonzero to show that a refused read still sets the count to 0.
    DWORD n = 5;
    EXPECT_FALSE(ReadFile(h, buf, 4, &n, NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(n, 0u);
    OVERLAPPED ov = {};
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, &ov));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CALL_NOT_IMPLEMENTED);
    CloseHandle(h);

    h = open(GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetEndOfFile(h));
    CloseHandle(h);

    // A closed handle is no longer a file.
    EXPECT_FALSE(ReadFile(h, buf, 4, &n, NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetFileSize(h, NULL), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}
