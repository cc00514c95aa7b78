// Writes that meet a full disk: a child process under a file-size limit
// (RLIMIT_FSIZE) changes a shared file of the machine. The call fails with
// ERROR_DISK_FULL, and the file keeps every key, value or form it had.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "machine_fixture.h"
#include "win/profile.h"
#include "win/registry.h"
#include "zvplat/spoolside.h"

namespace {

// Checks that a write which cannot finish reports ERROR_DISK_FULL and spoils nothing already
// stored. For each FullCase the parent fills a shared file, ExpectDiskFull runs the write in a
// forked child with a lowered file-size limit, and the parent then reads the contents back. The
// limit is set inside the child, so set-up and checking run without it. The child's error travels
// back through a pipe. The second test sends calls that create files through the same helper.
const char kKey[] = "SOFTWARE\\ZORVA\\PRINTER\\ZVCLUE";
const char kProfile[] = "C:\\WINDOWS\\zvfull.ini";
// 8000 characters are nearly twice the 4096-byte limit of the cases that write them, so the value
// alone is larger than the largest file the child may write.
const std::string kBig(8000, 'x');

std::string ValueName(int i)
{
    return "Value" + std::to_string(i);
}

// setUp, write and checkKept run in that order on one printer handle. Since write runs in a forked
// child, what it changes in memory is lost, and checkKept sees just what reached the files.
struct FullCase
{
    const char *what;
    rlim_t limit;                          // the largest file the child may write
    std::function<void(HANDLE)> setUp;     // the contents before, in the parent
    std::function<DWORD(HANDLE)> write;    // the write in the child: its error
    std::function<void(HANDLE)> checkKept; // the contents after, in the parent
};

// Creates the key or opens the existing one, so set-up, write and check can all use it. The caller
// closes the key.
HKEY OpenKey()
{
    HKEY hKey = NULL;
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL),
        ERROR_SUCCESS);
    return hKey;
}

void RegistrySetUp(HANDLE)
{
    HKEY hKey = OpenKey();
    for (int i = 0; i < 10; i++) {
        std::string v = ValueName(i);
        // Each value stores its own name as data, so RegistryKept can work out what to expect. The
        // + 1 counts the terminating null, which belongs to REG_SZ data.
        ASSERT_EQ(RegSetValueExA(hKey, v.c_str(), 0, REG_SZ, (const BYTE *)v.c_str(),
                                 (DWORD)v.size() + 1),
                  ERROR_SUCCESS);
    }
    RegCloseKey(hKey);
}

DWORD RegistryWrite(HANDLE)
{
    HKEY hKey = OpenKey();
    // Registry calls return their error directly, so it is kept here and does not depend on
    // GetLastError after the key is closed.
    LONG err =
        RegSetValueExA(hKey, "Big", 0, REG_SZ, (const BYTE *)kBig.c_str(), (DWORD)kBig.size() + 1);
    RegCloseKey(hKey);
    return (DWORD)err;
}

void RegistryKept(HANDLE)
{
    HKEY hKey = OpenKey();
    for (int i = 0; i < 10; i++) {
        char data[32] = {};
        // The call overwrites cb with the size of the data, so it has to be set to the buffer size
        // again on each pass.
        DWORD cb = sizeof data;
        EXPECT_EQ(RegQueryValueExA(hKey, ValueName(i).c_str(), NULL, NULL, (BYTE *)data, &cb),
                  ERROR_SUCCESS);
        EXPECT_EQ(std::string(data), ValueName(i));
    }
    DWORD cb = 0;
    // Asks for the size alone. A "Big" entry left behind, even with cut data, would not answer
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegQueryValueExA(hKey, "Big", NULL, NULL, NULL, &cb), ERROR_FILE_NOT_FOUND);
    RegCloseKey(hKey);
}

void ProfileSetUp(HANDLE)
{
    CreateDirectoryA("C:\\WINDOWS", NULL);
    for (int i = 0; i < 10; i++)
        ASSERT_TRUE(WritePrivateProfileStringA("Keys", ValueName(i).c_str(), ValueName(i).c_str(),
                                               kProfile));
}

DWORD ProfileWrite(HANDLE)
{
    return WritePrivateProfileStringA("Keys", "Big", kBig.c_str(), kProfile) ? ERROR_SUCCESS
                                                                             : GetLastError();
}

void ProfileKept(HANDLE)
{
    for (int i = 0; i < 10; i++) {
        char value[32] = {};
        // The empty default makes a lost key read as "", which cannot equal its name.
        GetPrivateProfileStringA("Keys", ValueName(i).c_str(), "", value, sizeof value, kProfile);
        EXPECT_EQ(std::string(value), ValueName(i));
    }
}

void DataSetUp(HANDLE hPrinter)
{
    ASSERT_EQ(SetPrinterDataA(hPrinter, (LPSTR) "Kept", REG_BINARY, (LPBYTE) "kept", 4),
              (DWORD)ERROR_SUCCESS);
}

DWORD DataWrite(HANDLE hPrinter)
{
    // Replaces the existing value instead of adding one, so the failed call must leave the old
    // "kept" bytes in place.
    return SetPrinterDataA(hPrinter, (LPSTR) "Kept", REG_BINARY, (LPBYTE)kBig.data(),
                           (DWORD)kBig.size());
}

void DataKept(HANDLE hPrinter)
{
    char value[16] = {};
    DWORD cbNeeded = 0;
    EXPECT_EQ(
        GetPrinterDataA(hPrinter, (LPSTR) "Kept", NULL, (LPBYTE)value, sizeof value, &cbNeeded),
        (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(std::string(value, cbNeeded), "kept");
}

DWORD CountForms(HANDLE hPrinter)
{
    DWORD cbNeeded = 0, cReturned = 0;
    // With no buffer this call just reports the bytes needed, so its failure is expected and not
    // checked. The second call fills a buffer of that size.
    EnumFormsA(hPrinter, 1, NULL, 0, &cbNeeded, &cReturned);
    std::vector<BYTE> buffer(cbNeeded);
    EXPECT_TRUE(EnumFormsA(hPrinter, 1, buffer.data(), cbNeeded, &cbNeeded, &cReturned));
    return cReturned;
}

// Set by FormsSetUp and read by FormsKept. Both run in the parent, so the child's copy does not
// matter.
DWORD g_forms = 0;

void FormsSetUp(HANDLE hPrinter)
{
    g_forms = CountForms(hPrinter);
    ASSERT_GT(g_forms, 60u);
}

DWORD FormsWrite(HANDLE hPrinter)
{
    // Form sizes are in thousandths of a millimetre, so this is a 1 mm square whose printable area
    // covers all of it.
    FORM_INFO_1A info = {FORM_USER, (LPSTR) "Full Disk Form", {1000, 1000}, {0, 0, 1000, 1000}};
    return AddFormA(hPrinter, 1, (LPBYTE)&info) ? ERROR_SUCCESS : GetLastError();
}

void FormsKept(HANDLE hPrinter)
{
    EXPECT_EQ(CountForms(hPrinter), g_forms);
}

class DiskFull : public MachineTest
{
  protected:
    // Runs call in one child process whose files may grow to `limit` bytes at
    // most, and expects the error it answers there to be ERROR_DISK_FULL.
    static void ExpectDiskFull(rlim_t limit, const std::function<DWORD()> &call)
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The pipe exists before the fork, so the child inherits both ends. The exit code tells
        // whether the steps in the child worked, while the full DWORD goes through the pipe
        // because an exit status keeps just 8 bits.
        std::vector<int> codes = InProcesses(1, [&](int) {
            // Past the limit a write fails with EFBIG instead of ending the process.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit fileLimit = {limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &fileLimit) != 0)
                return false;
            DWORD dwError = call();
            // The size limit applies to files and not to pipes, so these 4 bytes get through even
            // when the limit is tiny.
            return write(fds[1], &dwError, sizeof dwError) == (ssize_t)sizeof dwError;
        });
        // The parent must drop its write end before reading. If the child ended without writing,
        // read then returns 0 instead of waiting forever.
        close(fds[1]);
        DWORD dwError = 0;
        EXPECT_EQ(read(fds[0], &dwError, sizeof dwError), (ssize_t)sizeof dwError);
        close(fds[0]);
        EXPECT_EQ(codes, std::vector<int>{0});
        EXPECT_EQ(dwError, (DWORD)ERROR_DISK_FULL);
    }
};

TEST_F(DiskFull, AFailedWriteKeepsTheFileWhole)
{
    const FullCase cases[] = {
        {"registry", 4096, RegistrySetUp, RegistryWrite, RegistryKept},
        {"profile", 4096, ProfileSetUp, ProfileWrite, ProfileKept},
        {"printer data", 4096, DataSetUp, DataWrite, DataKept},
        {"forms", 1024, FormsSetUp, FormsWrite, FormsKept},
    };
    for (const FullCase &c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE hPrinter = Open(u"ZV Office Laser");
        ASSERT_NE(hPrinter, nullptr);
        c.setUp(hPrinter);
        // A fatal failure inside the helper ends just the helper, so this macro is needed to stop
        // the test as well.
        ASSERT_NO_FATAL_FAILURE(ExpectDiskFull(c.limit, [&] { return c.write(hPrinter); }));
        c.checkKept(hPrinter);
        ClosePrinter(hPrinter);
    }
    // No half-written new file is left beside any of them.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(m_root))
        EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos) << entry.path();
}

// Calls that create files on a full disk name the cause and leave nothing
// that looks complete.
TEST_F(DiskFull, CreatingCallsReportTheFullDisk)
{
    // Written by the parent, which has no limit, so the source is whole and only the copy in the
    // child can run out of space.
    std::ofstream(zvplat::HostPath("C:\\source.bin")) << std::string(4096, 's');
    struct Call
    {
        const char *what;
        std::function<DWORD()> call; // in the child: its error
    };
    const Call calls[] = {
        {"install a printer",
         [this] { return Install("ZV Full Laser") ? ERROR_SUCCESS : GetLastError(); }},
        {"add a job",
         [] {
             zvplat::SpoolJobRecord job;
             job.printerName = kPrinter;
             // 2048 characters against a limit of 16 bytes, so the document cannot be stored
             // whole.
             job.document = std::string(2048, 'd');
             return zvplat::AddSpoolJob(job) != 0 ? ERROR_SUCCESS : GetLastError();
         }},
        {"copy a file",
         [] {
             return CopyFileA("C:\\source.bin", "C:\\copy.bin", FALSE) ? ERROR_SUCCESS
                                                                       : GetLastError();
         }},
    };
    for (const Call &c : calls) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(ExpectDiskFull(16, c.call));
    }
    // The install ran in the child, so this looks for a printer that the failed call may have left
    // in the machine's files.
    EXPECT_EQ(Open(u"ZV Full Laser"), nullptr);
    // A short copy.bin may remain. What must not exist is one with the full 4096 bytes of the
    // source, which would pass for a finished copy.
    EXPECT_FALSE(std::filesystem::exists(zvplat::HostPath("C:\\copy.bin")) &&
                 std::filesystem::file_size(zvplat::HostPath("C:\\copy.bin")) == 4096);
}

} // namespace
