// The machine's shared files under 8 processes writing at once: every change
// each process was told succeeded is there afterwards, and no two jobs share
// an id.
#include <cstdio>
#include <cstring>
#include <set>

#include "machine_fixture.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/spooljob.h"
#include "zvplat/spoolside.h"

namespace {

// Runs 8 processes that change the same machine files at once and checks that no reported success
// is lost. Children write through InProcesses, which returns after all of them have ended, and the
// parent then looks for each change by name. With 50 changes per process, a full run makes 400
// changes for each kind of file. Names are built by ItemName from the process and the count, so
// parent and children agree on them without passing them along. Job ids cannot be predicted, so
// they come back through a pipe.
constexpr int kProcesses = 8;
constexpr int kEach = 50;

std::string ItemName(const char *prefix, int process, int n)
{
    char name[32];
    // The dash keeps the two numbers apart. The last name of the last process is "P7-49", well
    // within 32 bytes.
    std::snprintf(name, sizeof name, "%s%d-%d", prefix, process, n);
    return name;
}

// write runs in the children and present in the parent afterwards, so present can see just what
// reached the shared files.
struct WriterCase
{
    const char *what;
    // One change by a process; true when the call reported success.
    std::function<bool(HANDLE hPrinter, const std::string &name)> write;
    // Whether the change of that name is there afterwards.
    std::function<bool(HANDLE hPrinter, const std::string &name)> present;
};

bool AddOneForm(HANDLE hPrinter, const std::string &name)
{
    // In thousandths of a millimetre: a form of 100 by 150 mm, printable over its whole area.
    FORM_INFO_1A info = {FORM_USER, (LPSTR)name.c_str(), {100000, 150000}, {0, 0, 100000, 150000}};
    return AddFormA(hPrinter, 1, (LPBYTE)&info) != FALSE;
}

bool HasOneForm(HANDLE hPrinter, const std::string &name)
{
    DWORD cbNeeded = 0;
    GetFormA(hPrinter, (LPSTR)name.c_str(), 1, NULL, 0, &cbNeeded);
    // With no buffer the call cannot deliver the form, so its result says nothing. A size above 0
    // shows that the form was found.
    return cbNeeded != 0;
}

const char kKey[] = "SOFTWARE\\ZORVA\\SHARED";

bool SetRegValue(HANDLE, const std::string &name)
{
    HKEY hKey = NULL;
    // Whichever process comes first creates the key, and the others open it.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL) !=
        ERROR_SUCCESS)
        return false;
    bool ok = RegSetValueExA(hKey, name.c_str(), 0, REG_SZ, (const BYTE *)name.c_str(),
                             (DWORD)name.size() + 1) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    return ok;
}

bool HasRegValue(HANDLE, const std::string &name)
{
    HKEY hKey = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    char data[64] = {};
    DWORD cb = sizeof data;
    // The data must equal the name, so a value that received another one's data counts as lost.
    // The zeroed buffer keeps the text terminated.
    bool ok =
        RegQueryValueExA(hKey, name.c_str(), NULL, NULL, (BYTE *)data, &cb) == ERROR_SUCCESS &&
        name == data;
    RegCloseKey(hKey);
    return ok;
}

const char kProfile[] = "C:\\WINDOWS\\shared.ini";

bool WriteProfileKey(HANDLE, const std::string &name)
{
    return WritePrivateProfileStringA("Shared", name.c_str(), name.c_str(), kProfile) != FALSE;
}

bool HasProfileKey(HANDLE, const std::string &name)
{
    char value[64] = {};
    GetPrivateProfileStringA("Shared", name.c_str(), "", value, sizeof value, kProfile);
    return name == value;
}

bool SetOneValue(HANDLE hPrinter, const std::string &name)
{
    return SetPrinterDataA(hPrinter, (LPSTR)name.c_str(), REG_SZ, (LPBYTE)name.c_str(),
                           (DWORD)name.size() + 1) == ERROR_SUCCESS;
}

bool HasOneValue(HANDLE hPrinter, const std::string &name)
{
    char value[64] = {};
    DWORD cbNeeded = 0, type = 0;
    return GetPrinterDataA(hPrinter, (LPSTR)name.c_str(), &type, (LPBYTE)value, sizeof value,
                           &cbNeeded) == ERROR_SUCCESS &&
           name == value;
}

class SharedWriters : public MachineTest
{};

TEST_F(SharedWriters, EightProcessesLoseNothing)
{
    // Made before the fork, so the folder for shared.ini is there before the children start
    // writing to it.
    CreateDirectoryA("C:\\WINDOWS", NULL);
    const WriterCase cases[] = {
        {"forms", AddOneForm, HasOneForm},
        {"registry values", SetRegValue, HasRegValue},
        {"profile keys", WriteProfileKey, HasProfileKey},
        {"printer data", SetOneValue, HasOneValue},
    };
    for (const WriterCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> codes = InProcesses(kProcesses, [&](int process) {
            // Each child opens its own handle after the fork. It stops at its first failed write
            // and ends with exit code 1.
            HANDLE hPrinter = Open(u"ZV Office Laser");
            bool ok = hPrinter != NULL;
            for (int n = 0; n < kEach && ok; n++)
                ok = c.write(hPrinter, ItemName("P", process, n));
            ClosePrinter(hPrinter);
            return ok;
        });
        EXPECT_EQ(codes, std::vector<int>(kProcesses, 0));
        HANDLE hPrinter = Open(u"ZV Office Laser");
        ASSERT_NE(hPrinter, nullptr);
        // Counts the losses, so a failure shows how many of the 400 changes are missing instead of
        // reporting each one.
        int missing = 0;
        for (int process = 0; process < kProcesses; process++)
            for (int n = 0; n < kEach; n++)
                missing += c.present(hPrinter, ItemName("P", process, n)) ? 0 : 1;
        EXPECT_EQ(missing, 0);
        ClosePrinter(hPrinter);
    }
}

// Every job keeps an id of its own and its own record.
TEST_F(SharedWriters, EightProcessesGetDistinctJobIds)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::vector<int> codes = InProcesses(kProcesses, [&](int process) {
        close(fds[0]);
        for (int n = 0; n < kEach; n++) {
            zvplat::SpoolJobRecord job;
            job.printerName = kPrinter;
            job.document = ItemName("D", process, n);
            DWORD id = zvplat::AddSpoolJob(job);
            // Writes this small are atomic on a pipe, so ids from different processes do not mix.
            // 400 ids of 4 bytes make 1600 bytes, which fit in the pipe, so children can finish
            // although the parent reads after they have ended.
            if (id == 0 || write(fds[1], &id, sizeof id) != (ssize_t)sizeof id)
                return false;
        }
        return true;
    });
    // The read loop below ends at end of file, which comes only when no write end is open,
    // including the parent's own.
    close(fds[1]);
    EXPECT_EQ(codes, std::vector<int>(kProcesses, 0));
    std::vector<DWORD> ids;
    DWORD id = 0;
    while (read(fds[0], &id, sizeof id) == (ssize_t)sizeof id)
        ids.push_back(id);
    close(fds[0]);
    EXPECT_EQ(ids.size(), (size_t)(kProcesses * kEach));
    EXPECT_EQ(std::set<DWORD>(ids.begin(), ids.end()).size(), ids.size())
        << "an id was given twice";

    HANDLE hPrinter = Open(u"ZV Office Laser");
    ASSERT_NE(hPrinter, nullptr);
    // Document names are unique, so 400 distinct ones mean that each id leads to a record of its
    // own. A job that cannot be read, or a record written over by another, lowers the count.
    std::set<std::string> documents;
    for (DWORD jobId : ids) {
        BYTE buffer[1024];
        DWORD cbNeeded = 0;
        if (GetJobA(hPrinter, jobId, 1, buffer, sizeof buffer, &cbNeeded))
            documents.insert(((JOB_INFO_1A *)buffer)->pDocument);
    }
    EXPECT_EQ(documents.size(), (size_t)(kProcesses * kEach));
    ClosePrinter(hPrinter);
}

// One printer installed by several processes at once: one installs it, the
// others learn that it exists, and the driver files are whole.
TEST_F(SharedWriters, EightProcessesInstallOnePrinter)
{
    // 1 << 20 bytes are 1 MiB. The file goes into the build's driver folder before the installs,
    // and a copy cut short would differ in the comparison at the end.
    std::ofstream(m_build + "/zvbig.so") << std::string(1 << 20, 'b');
    std::vector<int> codes = InProcesses(kProcesses, [&](int) {
        if (Install("ZV Shared Laser"))
            return true;
        // Leaves directly with a code other than the 0 or 1 InProcesses gives: 2 means the printer
        // already existed, 3 means another error.
        _exit(GetLastError() == ERROR_PRINTER_ALREADY_EXISTS ? 2 : 3);
    });
    // Any of the processes may win, so the codes are counted without regard to order: one 0 and
    // seven times 2.
    std::multiset<int> outcome(codes.begin(), codes.end());
    EXPECT_EQ(outcome.count(0), 1u);
    EXPECT_EQ(outcome.count(2), (size_t)kProcesses - 1);
    HANDLE hPrinter = Open(u"ZV Shared Laser");
    EXPECT_NE(hPrinter, nullptr);
    ClosePrinter(hPrinter);
    EXPECT_EQ(ReadHost(zvplat::HostPath(ZV_DRIVER_FOLDER "zvbig.so")),
              ReadHost(m_build + "/zvbig.so"));
}

} // namespace
