// CreateFile: dispositions, their last errors, sharing and case-insensitive names.
#include <filesystem>
#include <fstream>

#include "platform_fixture.h"
#include "win/files.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

// Opens, shares and deletes files through the Windows calls and checks the outcome on the host
// tree under m_root, where drives/c backs the C: drive. SetUp plants one five-byte file with host
// calls, so the tests start from known bytes and a known spelling of the name. They then use
// differently spelled Windows paths and compare handles, last errors, sizes and attributes. Table
// rows run in order against the same tree, so a row starts from what the rows before it left.
class FileCreateTest : public ZvPlatformTest
{
  protected:
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        fs::create_directories(fs::path(m_root) / "drives/c/Spool/Jobs");
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a test opens it.
        std::ofstream(fs::path(m_root) / "drives/c/Spool/Jobs/Page.DAT") << "hello";
    }
};

TEST_F(FileCreateTest, DispositionsGiveTheWindowsResults)
{
    // Row order matters: page.dat holds 5 bytes until the TRUNCATE_EXISTING row empties it, and
    // new.dat stays absent until the CREATE_NEW row makes it. Moving that row to the top would
    // turn the expected ERROR_FILE_NOT_FOUND into a successful open.
    struct Case
    {
        const char *path;
        DWORD disposition;
        bool opens;
        DWORD error; // last error after the call
        long size;   // size of the file afterwards, -1 = absent, -2 = not a file
    } cases[] = {
        {"C:\\spool\\jobs\\page.dat", OPEN_EXISTING, true, NO_ERROR, 5},
        {"c:/SPOOL/JOBS/PAGE.DAT", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, 5},
        {"C:\\Spool\\Jobs\\page.dat", CREATE_NEW, false, ERROR_FILE_EXISTS, 5},
        {"C:\\Spool\\Jobs\\page.dat", TRUNCATE_EXISTING, true, NO_ERROR, 0},
        {"C:\\Spool\\Jobs\\PAGE.dat", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, 0},
        {"C:\\Spool\\Jobs\\new.dat", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, -1},
        {"C:\\Spool\\Missing\\new.dat", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND, -1},
        {"C:\\Spool\\Missing\\new.dat", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, -1},
        {"C:\\Spool\\Jobs\\new.dat", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, -1},
        {"C:\\Spool\\Jobs\\new.dat", CREATE_NEW, true, NO_ERROR, 0},
        {"C:\\Spool\\Jobs", OPEN_EXISTING, false, ERROR_ACCESS_DENIED, -2},
        {"C:\\Spool\\Jobs\\a?.dat", OPEN_ALWAYS, false, ERROR_INVALID_NAME, -1},
        {"C:\\Spool\\Jobs\\x.dat", 0, false, ERROR_INVALID_PARAMETER, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " disposition " << c.disposition);
        // A value that no row expects shows whether a successful open sets the last error too: a
        // plain OPEN_EXISTING must replace 12345 with NO_ERROR.
        SetLastError(12345);
        HANDLE h = CreateFileA(c.path, GENERIC_READ | GENERIC_WRITE, 0, NULL, c.disposition,
                               FILE_ATTRIBUTE_NORMAL, NULL);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        // Read before GetFileSize or CloseHandle can change the last error.
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_EQ((long)GetFileSize(h, NULL), c.size);
            EXPECT_TRUE(CloseHandle(h));
        } else if (c.size == -1) {
            // A refused open must not leave a new file behind. The folder row is marked -2 because
            // its path does exist.
            EXPECT_EQ(GetFileAttributesA(c.path), INVALID_FILE_ATTRIBUTES);
        }
    }
    // The names kept the case they were created with.
    EXPECT_TRUE(fs::exists(fs::path(m_root) / "drives/c/Spool/Jobs/Page.DAT"));
    EXPECT_TRUE(fs::exists(fs::path(m_root) / "drives/c/Spool/Jobs/new.dat"));
}

TEST_F(FileCreateTest, SharingRefusesConflictingOpens)
{
    const char *path = "C:\\Spool\\Jobs\\Page.dat";
    // This handle stays open through the whole table. Sharing is checked both ways: a new open
    // must allow the reading already going on, and its own access must be allowed by this handle.
    HANDLE first = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    struct Case
    {
        DWORD access;
        DWORD share;
        DWORD disposition;
        bool opens;
    } cases[] = {
        {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, true},
        {GENERIC_READ, 0, OPEN_EXISTING, false}, // the first handle reads
        {GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING,
         false}, // the first handle does not share writing
        {GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.access << " share " << c.share);
        SetLastError(0);
        HANDLE h = CreateFileA(path, c.access, c.share, NULL, c.disposition, 0, NULL);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        // Closed at once, so that a successful open does not take part in the next row's sharing
        // check.
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        else
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    }
    // A refused CREATE_ALWAYS left the bytes alone, and the open file cannot be deleted.
    EXPECT_EQ(GetFileSize(first, NULL), 5u);
    EXPECT_FALSE(DeleteFileA(path));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    CloseHandle(first);
    // The same delete works now, so it was the open handle that blocked it.
    EXPECT_TRUE(DeleteFileA(path));
}

TEST_F(FileCreateTest, DeleteOnCloseAndUnsupportedFlags)
{
    const WCHAR *path =
        u"C:\\Spool\\Jobs\\\u65E5\u672C.tmp"; // a wide name reaches the host as UTF-8
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(fs::exists(fs::path(m_root) / "drives/c/Spool/Jobs/\xE6\x97\xA5\xE6\x9C\xAC.tmp"));
    EXPECT_NE(GetFileAttributesW(path) & FILE_ATTRIBUTE_TEMPORARY, 0u);
    CloseHandle(h);
    // Closing the only handle carried out the delete.
    EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);

    // OPEN_ALWAYS would otherwise create o.dat, so the failure comes from the flag and not from a
    // missing file.
    for (DWORD flag : {FILE_FLAG_OVERLAPPED, FILE_FLAG_BACKUP_SEMANTICS}) {
        SetLastError(0);
        EXPECT_EQ(
            CreateFileA("C:\\Spool\\Jobs\\o.dat", GENERIC_READ, 0, NULL, OPEN_ALWAYS, flag, NULL),
            INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_CALL_NOT_IMPLEMENTED);
    }

    // A read-only file refuses writers, even for a host user who may write anything.
    ASSERT_TRUE(SetFileAttributesA("C:\\Spool\\Jobs\\Page.dat", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA("C:\\Spool\\Jobs\\Page.dat"), (DWORD)FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(
        CreateFileA("C:\\Spool\\Jobs\\Page.dat", GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileA("C:\\Spool\\Jobs\\Page.dat"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    ASSERT_TRUE(SetFileAttributesA("C:\\Spool\\Jobs\\Page.dat", FILE_ATTRIBUTE_NORMAL));
    // FILE_ATTRIBUTE_NORMAL stands for no other attribute, so setting it cleared the read-only
    // bit.
    EXPECT_EQ(GetFileAttributesA("C:\\Spool\\Jobs\\Page.dat"), (DWORD)FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA("C:\\Spool"), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
}
