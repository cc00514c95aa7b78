// Files and folders by name: copy, move, delete, folders and full paths.
#include <cstring>
#include <string>

#include "platform_fixture.h"
#include "win/files.h"

// Works on files and folders by path, checking the last error after refused calls. The first test
// fills one folder and then empties it, so later steps rely on the names left by earlier ones. The
// second turns paths into full ones and creates no files for it.
class FileOpsTest : public ZvPlatformTest
{
  protected:
    // The file is closed before returning, so a later copy, move or delete meets no handle left
    // open here. A failed assertion leaves only this helper, not the calling test.
    void write(const char *path, const char *text)
    {
        HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD n;
        WriteFile(h, text, (DWORD)std::strlen(text), &n, NULL);
        CloseHandle(h);
    }
};

TEST_F(FileOpsTest, CopyMoveAndDeleteGiveTheWindowsErrors)
{
    ASSERT_TRUE(CreateDirectoryA("C:\\Work", NULL));
    EXPECT_FALSE(CreateDirectoryA("c:\\WORK", NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA("C:\\No\\Such", NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    write("C:\\Work\\a.txt", "abc");

    EXPECT_TRUE(CopyFileA("C:\\Work\\A.TXT", "C:\\Work\\b.txt", TRUE));
    // TRUE means fail if the target exists, and the copy just before made b.txt.
    EXPECT_FALSE(CopyFileA("C:\\Work\\a.txt", "C:\\Work\\b.txt", TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
    EXPECT_TRUE(CopyFileA("C:\\Work\\a.txt", "C:\\Work\\b.txt", FALSE));
    EXPECT_FALSE(CopyFileA("C:\\Work\\none.txt", "C:\\Work\\c.txt", FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

    EXPECT_FALSE(MoveFileA("C:\\Work\\a.txt", "C:\\Work\\b.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileA("C:\\Work\\a.txt", "C:\\Work\\A2.txt"));
    // Names match without regard to case, so the target is found as the source itself. That must
    // not count as ERROR_ALREADY_EXISTS.
    EXPECT_TRUE(MoveFileA("C:\\Work\\A2.txt", "C:\\Work\\a2.TXT")); // only the case changes
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA("C:\\Work\\a2*", &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(fd.cFileName, "a2.TXT");
    EXPECT_EQ(fd.nFileSizeLow, 3u);
    FindClose(f);

    // b.txt and a2.TXT are still inside.
    EXPECT_FALSE(RemoveDirectoryA("C:\\Work"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectoryA("C:\\Work\\b.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
    EXPECT_FALSE(DeleteFileA("C:\\Work"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFileW(u"C:\\Work\\B.TXT"));
    EXPECT_TRUE(DeleteFileA("C:\\Work\\a2.txt"));
    EXPECT_FALSE(DeleteFileA("C:\\Work\\a2.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\work"));
    EXPECT_FALSE(RemoveDirectoryA("C:\\Work"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_F(FileOpsTest, FullPathNamesAreTidyAndSized)
{
    // A .. stops at the root, which for a network path is the server and share together.
    struct Case
    {
        const char *in;
        const char *full;
        const char *part; // NULL = no file part
    } cases[] = {
        {"C:\\a\\.\\b\\..\\c.txt", "C:\\a\\c.txt", "c.txt"},
        {"c:/x/y/", "C:\\x\\y\\", NULL},
        {"\\\\srv\\share\\..\\..\\f", "\\\\srv\\share\\f", "f"},
        {"name.ini", "C:\\name.ini", "name.ini"},
        {"\\top\\f", "C:\\top\\f", "f"},
        {"D:", "D:\\", NULL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        char buf[MAX_PATH];
        // A non-null start value shows that NULL is really written for a path without a file part.
        LPSTR part = (LPSTR)1;
        DWORD need = GetFullPathNameA(c.in, 0, NULL, NULL);
        EXPECT_EQ(need, std::strlen(c.full) + 1);
        // C:\a\c.txt has 10 characters, so the size is 11 with the terminator. A buffer of 10 gets
        // 11 back, while one of 11 is filled and gets 10, the length without the terminator.
        EXPECT_EQ(GetFullPathNameA(c.in, need - 1, buf, &part), need); // one short: the size again
        EXPECT_EQ(GetFullPathNameA(c.in, need, buf, &part), need - 1);
        EXPECT_STREQ(buf, c.full);
        if (c.part) {
            EXPECT_STREQ(part, c.part);
        } else {
            EXPECT_EQ(part, nullptr);
        }
    }
}
