// The fixed folders and unique temporary names.
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>

#include "platform_fixture.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/strings.h"
#include "zvplat/machine.h"

// Checks the Windows, system and temporary folders and the files GetTempFileName makes in a
// folder. The folder calls are tested for the lengths they return and for folders that exist. The
// temporary names are tested for their form and uniqueness, for when a file is created, and for
// the host permissions of that file.
class FoldersTest : public ZvPlatformTest
{};

TEST_F(FoldersTest, FixedFoldersUseTheSizeRule)
{
    struct Case
    {
        UINT (*getA)(LPSTR, UINT);
        UINT (*getW)(LPWSTR, UINT);
        const char *want;
    } cases[] = {
        {GetWindowsDirectoryA, GetWindowsDirectoryW, "C:\\WINDOWS"},
        {GetSystemDirectoryA, GetSystemDirectoryW, "C:\\WINDOWS\\system32"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        UINT len = (UINT)std::strlen(c.want);
        char buf[MAX_PATH];
        // For C:\WINDOWS, 10 characters long, a buffer of 10 gives 11, the size with the NUL; a
        // buffer that is large enough gives 10, the length without it.
        EXPECT_EQ(c.getA(buf, len), len + 1); // no room for the NUL: the size it needs
        EXPECT_EQ(c.getA(buf, MAX_PATH), len);
        EXPECT_STREQ(buf, c.want);
        WCHAR wide[MAX_PATH];
        EXPECT_EQ(c.getW(wide, MAX_PATH), len);
        EXPECT_EQ(GetFileAttributesA(c.want), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    }

    char temp[MAX_PATH];
    // With no buffer the result counts the NUL, hence the need - 1 once the path is really copied.
    DWORD need = GetTempPathA(0, NULL);
    EXPECT_EQ(GetTempPathA(MAX_PATH, temp), need - 1);
    std::string path(temp);
    EXPECT_EQ(path.rfind("C:\\Users\\", 0), 0u);
    // The user's folder name varies, so only the two ends are compared; this tail is 20 characters
    // long.
    EXPECT_EQ(path.substr(path.size() - 20), "\\AppData\\Local\\Temp\\");
    EXPECT_EQ(GetFileAttributesA(temp), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    WCHAR wtemp[MAX_PATH];
    EXPECT_EQ(GetTempPathW(MAX_PATH, wtemp), need - 1);
}

TEST_F(FoldersTest, TempFileNamesAreUniqueAndCreated)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::set<std::string> names;
    for (int i = 0; i < 200; i++) {
        char name[MAX_PATH];
        // Only three letters of the prefix are used, so ZVAXYZ gives ZVA. The zero asks the call
        // to choose a number and create the file.
        UINT unique = GetTempFileNameA(temp, "ZVAXYZ", 0, name);
        ASSERT_NE(unique, 0u);
        std::string s(name);
        char tail[16];
        wsprintfA(tail, "ZVA%04X.tmp", unique);
        EXPECT_EQ(s, std::string(temp) + tail);
        EXPECT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES); // the file exists, empty
        names.insert(s);
    }
    // The set drops duplicates, so 200 entries mean that no name came twice.
    EXPECT_EQ(names.size(), 200u);

    // A given number only builds the name; a missing folder is refused.
    char name[MAX_PATH];
    // A number other than zero comes back unchanged and no file is made, so the missing folder
    // does not matter. With zero, below, a file has to be created and the same folder is an error.
    EXPECT_EQ(GetTempFileNameA("C:\\Spool", "ab", 0x1A2B, name), 0x1A2Bu);
    EXPECT_STREQ(name, "C:\\Spool\\ab1A2B.tmp");
    EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetTempFileNameA("C:\\Spool", "ab", 0, name), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);

    WCHAR wide[MAX_PATH];
    WCHAR wtemp[MAX_PATH];
    GetTempPathW(MAX_PATH, wtemp);
    EXPECT_NE(GetTempFileNameW(wtemp, u"ZVS", 0, wide), 0u);
    EXPECT_NE(GetFileAttributesW(wide), INVALID_FILE_ATTRIBUTES);
}

// Temporary files hold job settings with passwords: they are the user's own,
// whatever folder they are made in.
TEST_F(FoldersTest, TemporaryFilesAreOwnerOnly)
{
    ASSERT_TRUE(CreateDirectoryA("C:\\Shared", NULL));
    CHAR szTemp[MAX_PATH];
    ASSERT_NE(GetTempFileNameA("C:\\Shared", "DSP", 0, szTemp), 0u);
    struct stat st = {};
    // HostPath turns the Windows path into the host's own, since stat reads the permission bits
    // there.
    ASSERT_EQ(stat(zvplat::HostPath(szTemp).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Opened again as a temporary file and truncated, it stays the user's.
    HANDLE h =
        CreateFileA(szTemp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    ASSERT_EQ(stat(zvplat::HostPath(szTemp).c_str(), &st), 0);
    // The mask 0077 keeps the group and other bits, so this check leaves the owner's own bits
    // open.
    EXPECT_EQ(st.st_mode & 0077, 0u);
}
