// File mappings: over files, over the paging file, named and shared.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstring>

#include "platform_fixture.h"
#include "win/files.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

// Creates mappings backed by the paging file or by a disk file, maps views of them and checks that
// writes through one view show up in the others. Named mappings appear as files in
// objects/mappings under m_root, and the tests look there directly as well as through the Windows
// calls. Handles and views are released separately, and the order of release decides what the
// later checks can expect.
class FileMappingTest : public ZvPlatformTest
{};

TEST_F(FileMappingTest, NamedMappingIsSharedByItsHandles)
{
    HANDLE a =
        CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 65535, "ZORVA ReplayC7");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
    HANDLE b =
        CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 65535, "ZORVA ReplayC7");
    ASSERT_NE(b, nullptr);
    // A second create of the same name succeeds and returns a handle to the existing object, so
    // the last error is what tells the two outcomes apart.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    HANDLE c = OpenFileMappingA(FILE_MAP_READ, FALSE, "ZORVA ReplayC7");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "zorva replayc7"),
              nullptr); // names keep their case
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

    BYTE *va = (BYTE *)MapViewOfFile(a, FILE_MAP_WRITE, 0, 0, 0);
    BYTE *vb = (BYTE *)MapViewOfFile(b, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 100);
    const BYTE *vc = (const BYTE *)MapViewOfFile(c, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(va, nullptr);
    ASSERT_NE(vb, nullptr);
    ASSERT_NE(vc, nullptr);
    // This is the last of the 65535 bytes, so a view length of 0 mapped the whole object.
    EXPECT_EQ(va[65534], 0); // fresh memory is zero
    std::memcpy(va, "shared", 7);
    EXPECT_STREQ((const char *)vb, "shared");
    vb[10] = 0x5A;
    EXPECT_EQ(vc[10], 0x5A);
    EXPECT_EQ(MapViewOfFile(c, FILE_MAP_WRITE, 0, 0, 0), nullptr); // opened for reading only
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);

    // The object lives in a file under the root while a handle or a view holds it.
    fs::path object = fs::path(m_root) / "objects/mappings/ZORVA ReplayC7";
    EXPECT_TRUE(fs::exists(object));
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_TRUE(CloseHandle(b));
    EXPECT_TRUE(CloseHandle(c));
    EXPECT_STREQ((const char *)vc, "shared"); // views keep the memory after the handles close
    EXPECT_TRUE(UnmapViewOfFile(va));
    EXPECT_TRUE(UnmapViewOfFile(vb));
    // vb is no longer the address of a view, so a second unmap fails.
    EXPECT_FALSE(UnmapViewOfFile(vb));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_ADDRESS);
    EXPECT_TRUE(UnmapViewOfFile(vc));
    // The handles went first and vc was the last view, so its unmap removed the object's file.
    EXPECT_FALSE(fs::exists(object));
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "ZORVA ReplayC7"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_F(FileMappingTest, LeftoverOfAnEndedProcessCountsAsAbsent)
{
    fs::create_directories(fs::path(m_root) / "objects/mappings");
    // A file written by hand has no process holding it as a mapping. Its 100 bytes of x must
    // neither make the name openable nor show up in the new mapping, which has to start with zero.
    std::ofstream(fs::path(m_root) / "objects/mappings/Stale") << std::string(100, 'x');
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "Stale"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 4096, "Stale");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
    const BYTE *v = (const BYTE *)MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0], 0);
    UnmapViewOfFile(v);
    CloseHandle(h);
}

TEST_F(FileMappingTest, FileMappingsFollowTheFile)
{
    HANDLE file = CreateFileA("C:\\tags.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL,
                              CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetLastError(0);
    // A size of 0 means the current size of the file, and here that is 0 too.
    EXPECT_EQ(CreateFileMappingA(file, NULL, PAGE_READONLY, 0, 0, NULL), nullptr); // an empty file
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_INVALID);
    DWORD n;
    WriteFile(file, "0123456789abcdefTAGS", 20, &n, NULL);

    HANDLE map = CreateFileMappingA(file, NULL, PAGE_READONLY, 0, 0, NULL);
    ASSERT_NE(map, nullptr);
    const char *view = (const char *)MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view + 16, "TAGS", 4), 0);
    // The file cannot shrink under a view.
    SetFilePointer(file, 4, NULL, FILE_BEGIN);
    // The position is 4 while the view covers 20 bytes, so the cut would take away mapped bytes.
    EXPECT_FALSE(SetEndOfFile(file));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_USER_MAPPED_FILE);

    // Offset 16 is no multiple of the 64 KB allocation granularity. 0x10000 is one, but lies
    // beyond the 20 mapped bytes, and 21 bytes from offset 0 is one too many.
    struct Bad
    {
        DWORD access;
        DWORD offset;
        SIZE_T bytes;
        DWORD error;
    } bad[] = {
        {FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED}, // a read-only mapping
        {FILE_MAP_READ, 16, 4, ERROR_MAPPED_ALIGNMENT},
        {FILE_MAP_READ, 0, 21, ERROR_ACCESS_DENIED}, // past the mapping
        {FILE_MAP_READ, 0x10000, 0, ERROR_ACCESS_DENIED},
        {FILE_MAP_COPY, 0, 0, ERROR_CALL_NOT_IMPLEMENTED},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(testing::Message() << "access " << b.access << " offset " << b.offset);
        SetLastError(0);
        EXPECT_EQ(MapViewOfFile(map, b.access, 0, b.offset, b.bytes), nullptr);
        EXPECT_EQ(GetLastError(), b.error);
    }
    SetLastError(0);
    EXPECT_EQ(CreateFileMappingA(file, NULL, PAGE_WRITECOPY, 0, 0, NULL), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CALL_NOT_IMPLEMENTED);

    // A writable mapping writes through to the file, and may grow it.
    HANDLE rw = CreateFileMappingA(file, NULL, PAGE_READWRITE, 0, 32, NULL);
    ASSERT_NE(rw, nullptr);
    EXPECT_EQ(GetFileSize(file, NULL), 32u);
    char *w = (char *)MapViewOfFile(rw, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    ASSERT_NE(w, nullptr);
    std::memcpy(w, "ZV", 2);
    // The older read-only view sees the new bytes before anything is flushed or closed, since both
    // views show the same file.
    EXPECT_EQ(std::memcmp(view, "ZV", 2), 0);
    UnmapViewOfFile(w);
    UnmapViewOfFile(view);
    CloseHandle(rw);
    CloseHandle(map);
    CloseHandle(file);

    // Share mode 0 would clash with the earlier read and write handle, so that one is closed
    // first.
    file = CreateFileA("C:\\tags.bin", GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    // Three zeroed bytes leave a terminator after the 2 that are read.
    char head[3] = {};
    ReadFile(file, head, 2, &n, NULL);
    EXPECT_STREQ(head, "ZV");
    CloseHandle(file);
}

TEST_F(FileMappingTest, AnotherProcessOpensTheNamedMapping)
{
    HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 65535, "ZvMain42");
    ASSERT_NE(h, nullptr);
    char *view = (char *)MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    std::strcpy(view, "from parent");

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Forget what was inherited, as a process started afresh would have.
        zvplat::SetRootFolder(m_root);
        HANDLE o = OpenFileMappingA(FILE_MAP_WRITE, FALSE, "ZvMain42");
        char *v = o ? (char *)MapViewOfFile(o, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
        bool ok = v != nullptr && std::strcmp(v, "from parent") == 0;
        if (ok)
            std::strcpy(v + 100, "from child");
        HANDLE missing = OpenFileMappingA(FILE_MAP_READ, FALSE, "ZvOther");
        // _exit skips the exit handlers and destructors copied from the parent. The exit code
        // carries the result, since a failed check in the child would not be counted in the
        // parent's test run.
        _exit(ok && missing == NULL ? 0 : 1);
    }
    int status = 0;
    // Waiting first makes sure the child has finished writing before the view is read.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_STREQ(view + 100, "from child");
    UnmapViewOfFile(view);
    CloseHandle(h);
}
