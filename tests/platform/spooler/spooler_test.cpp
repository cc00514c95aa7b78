// Installed printers: opening them, PRINTER_INFO_2 and DRIVER_INFO_2 with
// their size queries, printer data with exact sizes, and injected failures.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "win/spooler.h"
#include "win/spooljob.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"
#include "zvplat/spoolside.h"

namespace fs = std::filesystem;

namespace {

// Stores v low byte first, the order Get16 reads back: 0x0401 at 64 puts 0x01 in b[64] and 0x04 in
// b[65]. Both at and at + 1 must lie inside the vector, since operator[] does not check.
void Put16(std::vector<BYTE> &b, size_t at, WORD v)
{
    b[at] = (BYTE)v;
    b[at + 1] = (BYTE)(v >> 8);
}
// Builds the value a byte at a time, so p may point at any offset, aligned or not. Two bytes must
// be readable there.
WORD Get16(const BYTE *p)
{
    return (WORD)(p[0] | (p[1] << 8));
}

// A wide device mode: 220 public bytes and 672 private ones (892 in all).
std::vector<BYTE> MakeDevMode()
{
    // 892 is 220 + 672. The zero fill ends the short names below with NULs and leaves every field
    // not set here at 0.
    std::vector<BYTE> dm(892, 0);
    const char16_t device[] = u"ZV Laser 9", form[] = u"A4";
    // sizeof counts the ending NUL: 11 characters of 2 bytes, so 22 bytes are copied. The name
    // field runs up to offset 64.
    std::memcpy(dm.data(), device, sizeof device);   // dmDeviceName
    Put16(dm, 64, 0x0401);                           // dmSpecVersion
    Put16(dm, 68, 220);                              // dmSize
    Put16(dm, 70, 672);                              // dmDriverExtra
    Put16(dm, 76, 1);                                // dmOrientation
    std::memcpy(dm.data() + 102, form, sizeof form); // dmFormName
    Put16(dm, 166, 300);                             // dmLogPixels
    // Each private byte holds the low byte of its own offset, so 220 gives 0xDC and 256 wraps to
    // 0x00. A copy that starts a few bytes off then fails the memcmp checks.
    for (size_t i = 220; i < dm.size(); i++)
        dm[i] = (BYTE)i;
    return dm;
}

// Gives each test one installed printer with a wide device mode and small text files in place of
// its driver files. Tests reach the printer through Open, and those that need another printer
// change a copy of m_setup.
class SpoolerTest : public ZvPlatformTest
{
  protected:
    // The base SetUp has to run first, because the driver folder is made under m_root.
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        m_build = (fs::path(m_root) / "build-driver").string();
        fs::create_directories(m_build);
        // The unnamed stream closes at the end of the statement, so the text is on disk before
        // InstallPrinter looks for the file. The driver info test reads this line back through the
        // installed path.
        std::ofstream(fs::path(m_build) / "ZVDATA.INI")
            << "[User Mode Printer Driver Information]\n";
        // This file and the next hold plain text, not loadable libraries. The tests look only at
        // the names and paths the spooler reports for them.
        std::ofstream(fs::path(m_build) / "zvgraph7.so") << "graphics";
        std::ofstream(fs::path(m_build) / "zvprops7.so") << "ui";
        m_setup.printerName = "ZV Office Laser";
        m_setup.driverName = "ZV Laser 9";
        m_setup.driverHostFolder = m_build;
        m_setup.dataFile = "ZVDATA.INI";
        m_setup.graphicsDll = "zvgraph7.so";
        m_setup.uiDll = "zvprops7.so";
        m_setup.devMode = MakeDevMode();
        // A failed ASSERT here makes GoogleTest skip the test body, so no test runs without its
        // printer.
        ASSERT_TRUE(zvplat::InstallPrinter(m_setup)) << GetLastError();
    }

    // Opens the fixture's printer under a name in different letter case, so every use also relies
    // on the lookup ignoring case. A failed open is recorded but does not stop the test; the
    // caller closes the handle.
    HANDLE Open(DWORD dwAccess)
    {
        PRINTER_DEFAULTSW def = {NULL, NULL, dwAccess};
        HANDLE h = NULL;
        EXPECT_TRUE(OpenPrinterW((LPWSTR)u"zv office LASER", &h, &def)) << GetLastError();
        return h;
    }

    // A spool job on the printer, as the spooler would record it.
    DWORD AddJob(const std::string &machine, const std::string &document)
    {
        // No driver name or submission time is set here, yet GetJobLevels expects both in the job
        // it reads back.
        zvplat::SpoolJobRecord rec;
        rec.printerName = m_setup.printerName;
        rec.machineName = machine;
        // JobStringsStayInTheirField relies on this fixed user: a document text that broke out of
        // its field could replace it.
        rec.userName = "alice";
        rec.document = document;
        rec.totalPages = 3;
        return zvplat::AddSpoolJob(rec);
    }

    std::string m_build;
    // Kept as the valid starting point: a test that needs a bad or second setup copies it and
    // changes the fields in question.
    zvplat::PrinterSetup m_setup;
};

// Turns ANSI and wide strings into the same UTF-8 std::string, so the A and W records can be
// compared with the same literals. A null pointer becomes "(null)", which keeps it distinct from
// an empty string.
template <typename CharT>
std::string Text(const CharT *p)
{
    // This has to come first, because building a std::string from a null pointer is undefined.
    if (p == nullptr)
        return "(null)";
    // The choice must be made at compile time: a char16_t pointer does not convert to std::string,
    // so the other return would not compile for wide text.
    if constexpr (sizeof(CharT) == 2)
        return zvplat::Utf16ToUtf8(p);
    else
        return p;
}

TEST_F(SpoolerTest, OpenFindsPrintersIgnoringCase)
{
    HANDLE h = NULL;
    EXPECT_TRUE(OpenPrinterA((LPSTR) "ZV OFFICE LASER", &h, NULL));
    EXPECT_TRUE(ClosePrinter(h));
    // The first close ended the handle's life, so the same value must now be refused rather than
    // closed twice.
    EXPECT_FALSE(ClosePrinter(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);

    // h still holds the closed handle's value here, so the null check below shows that a failed
    // open clears the caller's variable.
    EXPECT_FALSE(OpenPrinterA((LPSTR) "Another Printer", &h, NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(h, nullptr);
    // The printer name is correct this time, so the data type is the only thing that can be
    // refused.
    PRINTER_DEFAULTSA def = {(LPSTR) "NT EMF 1.008", NULL, PRINTER_ACCESS_USE};
    EXPECT_FALSE(OpenPrinterA((LPSTR) "ZV Office Laser", &h, &def));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATATYPE);
    EXPECT_FALSE(OpenPrinterA((LPSTR) "ZV Office Laser", NULL, NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// Follows the usual two calls: the first, with no buffer, fails but reports the size, and the
// second fills a buffer of that size. The strings and the device mode lie in that same buffer, so
// the pointers in the record last only as long as buf.
TEST_F(SpoolerTest, PrinterInfo2SizeQueryThenData)
{
    HANDLE h = Open(PRINTER_ACCESS_USE);
    DWORD cbNeeded = 0;
    EXPECT_FALSE(GetPrinterW(h, 2, NULL, 0, &cbNeeded));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    // Strictly greater, because the strings need room besides the fixed record and the 892 bytes
    // of device mode.
    ASSERT_GT(cbNeeded, sizeof(PRINTER_INFO_2W) + 892);
    // The 16 extra bytes of 0xEE are a guard area; the calls are told only of cbNeeded bytes or
    // fewer.
    std::vector<BYTE> buf(cbNeeded + 16, 0xEE);
    DWORD cbAgain = 0;
    // One byte too few must fail and still report the full size. The answer goes to cbAgain so
    // that cbNeeded keeps the first one for comparison.
    EXPECT_FALSE(GetPrinterW(h, 2, buf.data(), cbNeeded - 1, &cbAgain));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(cbAgain, cbNeeded);
    ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), cbNeeded, &cbAgain));
    EXPECT_EQ(buf[cbNeeded], 0xEE); // nothing written past the size it asked for

    auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(buf.data());
    // With no server the pointer itself is null, while the share name further down is an empty
    // string. Text keeps the two cases apart.
    EXPECT_EQ(Text(pi->pServerName), "(null)");
    EXPECT_EQ(Text(pi->pPrinterName), "ZV Office Laser");
    EXPECT_EQ(Text(pi->pDriverName), "ZV Laser 9");
    // The setup names no port, so this is the default, built from the printer name.
    EXPECT_EQ(Text(pi->pPortName), "C:\\PORTS\\ZV Office Laser.PRN");
    EXPECT_EQ(Text(pi->pShareName), "");
    EXPECT_EQ(Text(pi->pPrintProcessor), "WinPrint");
    EXPECT_EQ(Text(pi->pDatatype), "RAW");
    EXPECT_EQ(pi->Attributes, (DWORD)PRINTER_ATTRIBUTE_LOCAL);
    ASSERT_NE(pi->pDevMode, nullptr);
    const BYTE *dm = reinterpret_cast<const BYTE *>(pi->pDevMode);
    // With the next check, this keeps the whole device mode behind the fixed record and inside the
    // size that was reported.
    EXPECT_GE(dm, buf.data() + sizeof(PRINTER_INFO_2W));
    EXPECT_LE(dm + 892, buf.data() + cbNeeded);
    EXPECT_EQ(std::memcmp(dm, MakeDevMode().data(), 892), 0);
    EXPECT_TRUE(fs::is_directory(fs::path(zvplat::HostPath(Text(pi->pPortName))).parent_path()));

    // Levels 1 and 9 are answered as not implemented and 10 as invalid, so the two kinds of
    // refusal stay distinct. The buffer is large enough for the level 2 record, and the handle is
    // good.
    for (DWORD level : {1u, 9u, 10u}) {
        SCOPED_TRACE(level);
        EXPECT_FALSE(GetPrinterW(h, level, buf.data(), (DWORD)buf.size(), &cbAgain));
        EXPECT_EQ(GetLastError(),
                  level == 10 ? (DWORD)ERROR_INVALID_LEVEL : (DWORD)ERROR_CALL_NOT_IMPLEMENTED);
    }
    EXPECT_TRUE(ClosePrinter(h));
}

// The ANSI record carries the ANSI device mode: both names 32 bytes, dmSize 156.
TEST_F(SpoolerTest, PrinterInfo2AnsiConvertsTheDeviceMode)
{
    HANDLE h = Open(PRINTER_ACCESS_USE);
    DWORD cbNeeded = 0;
    EXPECT_FALSE(GetPrinterA(h, 2, NULL, 0, &cbNeeded));
    std::vector<BYTE> buf(cbNeeded);
    ASSERT_TRUE(GetPrinterA(h, 2, buf.data(), cbNeeded, &cbNeeded));
    auto *pi = reinterpret_cast<PRINTER_INFO_2A *>(buf.data());
    EXPECT_EQ(Text(pi->pPrinterName), "ZV Office Laser");
    const BYTE *dm = reinterpret_cast<const BYTE *>(pi->pDevMode);
    ASSERT_NE(dm, nullptr);
    std::vector<BYTE> w = MakeDevMode();
    EXPECT_EQ(std::string((const char *)dm), "ZV Laser 9");
    // The device name shrinks from 64 to 32 bytes, so fields after it move down by 32: 64 becomes
    // 32 and 68 becomes 36. The form name shrinks by 32 as well, so dmLogPixels moves from 166 to
    // 102 and the public size falls from 220 to 156.
    EXPECT_EQ(Get16(dm + 32), 0x0401); // dmSpecVersion
    EXPECT_EQ(Get16(dm + 36), 156);    // dmSize
    EXPECT_EQ(Get16(dm + 38), 672);    // dmDriverExtra
    EXPECT_EQ(Get16(dm + 44), 1);      // dmOrientation
    EXPECT_EQ(std::string((const char *)dm + 70), "A4");
    EXPECT_EQ(Get16(dm + 102), 300); // dmLogPixels
    // The private bytes are copied unconverted; only their start moves, from 220 to 156.
    EXPECT_EQ(std::memcmp(dm + 156, w.data() + 220, 672), 0);
    EXPECT_LE(dm + 156 + 672, buf.data() + cbNeeded);
    EXPECT_TRUE(ClosePrinter(h));
}

TEST_F(SpoolerTest, DriverInfo2GivesTheDriverFolderFiles)
{
    HANDLE h = Open(PRINTER_ACCESS_USE);
    DWORD cbNeeded = 0;
    EXPECT_FALSE(GetPrinterDriverW(h, NULL, 2, NULL, 0, &cbNeeded));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buf(cbNeeded);
    // The size is passed by value before the call writes cbNeeded. The failed call must put the
    // full size back there, or the next call would be told of one byte too few.
    EXPECT_FALSE(GetPrinterDriverW(h, NULL, 2, buf.data(), cbNeeded - 1, &cbNeeded));
    // Naming the environment must give the same driver as the NULL used in the size query.
    ASSERT_TRUE(
        GetPrinterDriverW(h, (LPWSTR)u"Windows NT x86", 2, buf.data(), cbNeeded, &cbNeeded));
    auto *di = reinterpret_cast<DRIVER_INFO_2W *>(buf.data());
    const std::string folder = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";
    EXPECT_EQ(di->cVersion, 3u);
    EXPECT_EQ(Text(di->pName), "ZV Laser 9");
    EXPECT_EQ(Text(di->pEnvironment), "Windows NT x86");
    EXPECT_EQ(Text(di->pDriverPath), folder + "zvgraph7.so");
    EXPECT_EQ(Text(di->pDataFile), folder + "ZVDATA.INI");
    EXPECT_EQ(Text(di->pConfigFile), folder + "zvprops7.so");
    // The data file opens through the path the spooler gives.
    std::ifstream in(zvplat::HostPath(Text(di->pDataFile)));
    std::string line;
    EXPECT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "[User Mode Printer Driver Information]");

    // The ANSI record gets a size query and a buffer of its own, since its strings take a
    // different number of bytes from the wide ones.
    DWORD cbA = 0;
    EXPECT_FALSE(GetPrinterDriverA(h, NULL, 2, NULL, 0, &cbA));
    std::vector<BYTE> bufA(cbA);
    ASSERT_TRUE(GetPrinterDriverA(h, NULL, 2, bufA.data(), cbA, &cbA));
    EXPECT_EQ(Text(reinterpret_cast<DRIVER_INFO_2A *>(bufA.data())->pDataFile),
              folder + "ZVDATA.INI");

    // Handle, level and buffer are those of the call that worked, so only the environment name can
    // be the cause.
    EXPECT_FALSE(GetPrinterDriverA(h, (LPSTR) "Windows 4.0", 2, bufA.data(), cbA, &cbA));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_UNKNOWN_PRINTER_DRIVER);
    EXPECT_FALSE(GetPrinterDriverA(h, NULL, 3, bufA.data(), cbA, &cbA));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_TRUE(ClosePrinter(h));
}

TEST_F(SpoolerTest, PrinterDataReportsExactSizes)
{
    HANDLE h = Open(PRINTER_ALL_ACCESS);
    // The 885 bytes follow a pattern that wraps, for example byte 37 is 259 - 256 = 3, so lost or
    // shifted data shows up in the comparison.
    std::vector<BYTE> prop(885);
    for (size_t i = 0; i < prop.size(); i++)
        prop[i] = (BYTE)(i * 7);
    ASSERT_EQ(SetPrinterDataW(h, (LPWSTR)u"ZVDeviceProperty", REG_BINARY, prop.data(), 885),
              (DWORD)ERROR_SUCCESS);
    DWORD count = 3;
    ASSERT_EQ(SetPrinterDataA(h, (LPSTR) "ZVNumberTTSTable", REG_BINARY, (LPBYTE)&count, 4),
              (DWORD)ERROR_SUCCESS);
    // The size 4 counts the NUL after "abc". The wide query below therefore reports 8 bytes, and
    // the ANSI query 4 again.
    ASSERT_EQ(SetPrinterDataA(h, (LPSTR) "Label", REG_SZ, (LPBYTE) "abc", 4), (DWORD)ERROR_SUCCESS);

    // Each row is one query: the buffer size offered, then the result, size and type expected
    // back. A size of 0 is sent with a NULL buffer. For a missing name the size becomes 0 but the
    // type keeps the 0xEEEE it started with.
    struct Case
    {
        const char16_t *name;
        DWORD nSize;
        DWORD result;
        DWORD cbNeeded;
        DWORD type;
    } cases[] = {
        {u"ZVDeviceProperty", 0, ERROR_MORE_DATA, 885, REG_BINARY},
        {u"ZVDeviceProperty", 884, ERROR_MORE_DATA, 885, REG_BINARY},
        {u"ZVDeviceProperty", 885, ERROR_SUCCESS, 885, REG_BINARY},
        {u"zvdeviceproperty", 2000, ERROR_SUCCESS, 885, REG_BINARY}, // names ignore case
        {u"ZVNumberTTSTable", 4, ERROR_SUCCESS, 4, REG_BINARY},
        {u"Label", 100, ERROR_SUCCESS, 8, REG_SZ}, // stored wide: "abc" and its NUL
        {u"ZVTTSTable", 100, ERROR_FILE_NOT_FOUND, 0, 0xEEEE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(zvplat::Utf16ToUtf8(c.name) + " " + std::to_string(c.nSize));
        // Filled with 0xEE and at least as large as every size in the table, so a write in the
        // wrong place can be seen.
        std::vector<BYTE> buf(2000, 0xEE);
        DWORD dwType = 0xEEEE, cbNeeded = 0xEEEE;
        EXPECT_EQ(GetPrinterDataW(h, (LPWSTR)c.name, &dwType, c.nSize ? buf.data() : NULL, c.nSize,
                                  &cbNeeded),
                  c.result);
        EXPECT_EQ(cbNeeded, c.cbNeeded);
        EXPECT_EQ(dwType, c.type);
        if (c.result == ERROR_SUCCESS && c.type == REG_BINARY && c.cbNeeded == 885) {
            EXPECT_EQ(std::memcmp(buf.data(), prop.data(), 885), 0);
        }
        // After a success this is the first byte past the data, such as buf[885] or buf[8]. After
        // a failure it is buf[0], so a buffer that is too small must not receive part of the
        // value.
        EXPECT_EQ(buf[c.result == ERROR_SUCCESS ? c.cbNeeded : 0], 0xEE);
    }

    char label[8];
    DWORD cbNeeded = 0;
    EXPECT_EQ(GetPrinterDataA(h, (LPSTR) "Label", NULL, (LPBYTE)label, sizeof label, &cbNeeded),
              (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(cbNeeded, 4u);
    EXPECT_STREQ(label, "abc");

    // The value was stored as ZVNumberTTSTable, so deleting ignores case as well. The second
    // delete, under the stored spelling, proves that the value is gone.
    EXPECT_EQ(DeletePrinterDataW(h, (LPWSTR)u"ZVNUMBERTTSTABLE"), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(DeletePrinterDataW(h, (LPWSTR)u"ZVNumberTTSTable"), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetPrinterDataW(h, (LPWSTR)u"ZVNumberTTSTable", NULL, NULL, 0, &cbNeeded),
              (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(ClosePrinter(h));

    // Another handle (as another process would) sees what was stored.
    h = Open(PRINTER_ACCESS_USE);
    // The data outlives the handle that stored it. A size query with no buffer gives
    // ERROR_MORE_DATA, not ERROR_SUCCESS, when the value exists.
    EXPECT_EQ(GetPrinterDataW(h, (LPWSTR)u"ZVDeviceProperty", NULL, NULL, 0, &cbNeeded),
              (DWORD)ERROR_MORE_DATA);
    EXPECT_EQ(cbNeeded, 885u);
    // Changing printer data needs the right to administer the printer.
    EXPECT_EQ(SetPrinterDataW(h, (LPWSTR)u"X", REG_BINARY, prop.data(), 1),
              (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeletePrinterDataW(h, (LPWSTR)u"ZVDeviceProperty"), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_TRUE(ClosePrinter(h));
}

// Printers and their data are files under the root: a value that another
// process stores is seen here without reopening anything.
TEST_F(SpoolerTest, AnotherProcessSeesTheSameMachine)
{
    HANDLE h = Open(PRINTER_ACCESS_USE);
    DWORD cbNeeded = 0;
    // Shows that the value is absent before the fork, so finding it later through this same handle
    // must be the child's doing.
    EXPECT_EQ(GetPrinterDataW(h, (LPWSTR)u"FromChild", NULL, NULL, 0, &cbNeeded),
              (DWORD)ERROR_FILE_NOT_FOUND);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child opens a handle of its own because h has only the right to use the printer, which
    // is not enough to store data.
    if (pid == 0) {
        HANDLE hChild = NULL;
        PRINTER_DEFAULTSA def = {NULL, NULL, PRINTER_ALL_ACCESS};
        BYTE data[3] = {1, 2, 3};
        bool ok =
            OpenPrinterA((LPSTR) "ZV Office Laser", &hChild, &def) &&
            SetPrinterDataA(hChild, (LPSTR) "FromChild", REG_BINARY, data, 3) == ERROR_SUCCESS;
        // _exit ends the child without running the fixture's teardown or the rest of the test
        // program, which belong to the parent. The exit code is how the child reports its result.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting comes before the second read, otherwise the parent could look before the child has
    // stored the value.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    BYTE buf[8] = {};
    DWORD dwType = 0;
    EXPECT_EQ(GetPrinterDataW(h, (LPWSTR)u"FromChild", &dwType, buf, sizeof buf, &cbNeeded),
              (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(cbNeeded, 3u);
    EXPECT_EQ(dwType, (DWORD)REG_BINARY);
    EXPECT_EQ(buf[2], 3);
    EXPECT_TRUE(ClosePrinter(h));
}

// Makes each named function fail once and then work again. Every call in the table would succeed
// without the injected failure, which is why the value is stored and the buffer made large first.
TEST_F(SpoolerTest, InjectedFailuresHitTheNamedCall)
{
    HANDLE h = Open(PRINTER_ALL_ACCESS);
    BYTE b = 1;
    ASSERT_EQ(SetPrinterDataW(h, (LPWSTR)u"V", REG_BINARY, &b, 1), (DWORD)ERROR_SUCCESS);
    std::vector<BYTE> buf(4096);
    DWORD cb = 0;
    struct Case
    {
        const char *function;
        // The printer calls return a BOOL and the data calls an error code, so each lambda reduces
        // its own kind of result to one meaning.
        std::function<bool()> call; // true when the call succeeded
    } cases[] = {
        {"OpenPrinterW",
         [&] {
             HANDLE h2 = NULL;
             bool ok = OpenPrinterW((LPWSTR)u"ZV Office Laser", &h2, NULL) != FALSE;
             // The loop's second call does open the printer, so the handle has to be closed here.
             if (ok)
                 ClosePrinter(h2);
             return ok;
         }},
        {"GetPrinterW",
         [&] { return GetPrinterW(h, 2, buf.data(), (DWORD)buf.size(), &cb) != FALSE; }},
        {"GetPrinterA",
         [&] { return GetPrinterA(h, 2, buf.data(), (DWORD)buf.size(), &cb) != FALSE; }},
        {"GetPrinterDriverW",
         [&] {
             return GetPrinterDriverW(h, NULL, 2, buf.data(), (DWORD)buf.size(), &cb) != FALSE;
         }},
        {"GetPrinterDataW",
         [&] {
             return GetPrinterDataW(h, (LPWSTR)u"V", NULL, buf.data(), 4, &cb) == ERROR_SUCCESS;
         }},
        {"SetPrinterDataW",
         [&] { return SetPrinterDataW(h, (LPWSTR)u"V", REG_BINARY, &b, 1) == ERROR_SUCCESS; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        zvplat::InjectFailure(c.function, ERROR_ACCESS_DENIED);
        EXPECT_FALSE(c.call());
        // This holds for the printer data functions too: besides returning the code, an injected
        // failure sets the last error.
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
        EXPECT_TRUE(c.call()); // the next call works again
    }
    // The table reduces results to true or false, so this checks that the injected code itself is
    // what the data function returns.
    zvplat::InjectFailure("GetPrinterDataW", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(GetPrinterDataW(h, (LPWSTR)u"V", NULL, buf.data(), 4, &cb),
              (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_TRUE(ClosePrinter(h));
}

// Each bad setup differs from the working one in the field under test. The rows about files and
// device modes also take the unused name P2, otherwise the name already in use could be what gets
// refused.
TEST_F(SpoolerTest, InstallRefusesBadSetupsAndRemoveForgets)
{
    struct Case
    {
        const char *what;
        std::function<void(zvplat::PrinterSetup &)> change;
        DWORD error;
    } cases[] = {
        {"a name in use (any case)", [](auto &s) { s.printerName = "zv office laser"; },
         ERROR_PRINTER_ALREADY_EXISTS},
        {"comma in the name", [](auto &s) { s.printerName = "A,B"; }, ERROR_INVALID_PRINTER_NAME},
        {"backslash in the name", [](auto &s) { s.printerName = "A\\B"; },
         ERROR_INVALID_PRINTER_NAME},
        {"empty name", [](auto &s) { s.printerName = ""; }, ERROR_INVALID_PRINTER_NAME},
        {"missing data file",
         [](auto &s) {
             s.printerName = "P2";
             s.dataFile = "NONE.INI";
         },
         ERROR_FILE_NOT_FOUND},
        {"data file with a folder",
         [](auto &s) {
             s.printerName = "P2";
             s.dataFile = "..\\x.ini";
         },
         ERROR_INVALID_PARAMETER},
        {"no driver folder",
         [](auto &s) {
             s.printerName = "P2";
             s.driverHostFolder = "/nonexistent/zv";
         },
         ERROR_PATH_NOT_FOUND},
        {"device mode longer than its bytes",
         [](auto &s) {
             s.printerName = "P2";
             // One byte short of the 220 + 672 that the device mode's own size fields claim.
             s.devMode.resize(891);
         },
         ERROR_INVALID_PARAMETER},
        {"device mode of 40 bytes",
         [](auto &s) {
             s.printerName = "P2";
             // The size fields lie at offsets 68 and 70, so 40 bytes end before the length could
             // even be read.
             s.devMode.resize(40);
         },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zvplat::PrinterSetup s = m_setup;
        c.change(s);
        // Several rows expect the same code, so clearing it keeps one row's error from passing for
        // the next.
        SetLastError(0);
        EXPECT_FALSE(zvplat::InstallPrinter(s));
        EXPECT_EQ(GetLastError(), c.error);
    }

    // Differs from the first printer in three ways that are checked below: a slash in the name, a
    // port of its own and no device mode.
    zvplat::PrinterSetup second = m_setup;
    second.printerName = "Second/Printer";
    second.port = "C:\\OUT\\second.prn";
    second.devMode.clear();
    ASSERT_TRUE(zvplat::InstallPrinter(second));
    // A port given in the setup is returned as it stands, and the lookup ignores case. The first
    // printer keeps its default port.
    EXPECT_EQ(zvplat::PrinterPortPath("second/printer"), "C:\\OUT\\second.prn");
    EXPECT_EQ(zvplat::PrinterPortPath("ZV Office Laser"), "C:\\PORTS\\ZV Office Laser.PRN");
    HANDLE h = NULL;
    ASSERT_TRUE(OpenPrinterA((LPSTR) "Second/Printer", &h, NULL));
    DWORD cb = 0;
    EXPECT_FALSE(GetPrinterA(h, 2, NULL, 0, &cb));
    std::vector<BYTE> buf(cb);
    ASSERT_TRUE(GetPrinterA(h, 2, buf.data(), cb, &cb));
    // Without a device mode the pointer is null; it does not point at an empty one.
    EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2A *>(buf.data())->pDevMode, nullptr);

    EXPECT_TRUE(zvplat::RemovePrinter("SECOND/PRINTER"));
    // The buffer held this record a moment ago, so the removed printer is the only reason to fail.
    // The handle itself stays valid and must still be closed.
    EXPECT_FALSE(GetPrinterA(h, 2, buf.data(), cb, &cb)); // the handle outlived its printer
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PRINTER_NAME);
    EXPECT_TRUE(ClosePrinter(h));
    EXPECT_FALSE(OpenPrinterA((LPSTR) "Second/Printer", &h, NULL));
    EXPECT_FALSE(zvplat::RemovePrinter("Second/Printer"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(zvplat::PrinterPortPath("Second/Printer"), "");
}

// The spooler's job records (GetJob) that the despooler reads.
TEST_F(SpoolerTest, GetJobLevels)
{
    DWORD id = AddJob("\\\\CLIENT", "Report");
    ASSERT_NE(id, 0u);
    HANDLE hPrinter = Open(PRINTER_ACCESS_USE);
    ASSERT_NE(hPrinter, (HANDLE)NULL);

    DWORD cbNeeded = 0;
    EXPECT_FALSE(GetJobW(hPrinter, id, 2, NULL, 0, &cbNeeded));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    ASSERT_GT(cbNeeded, sizeof(JOB_INFO_2W));
    std::vector<BYTE> buf(cbNeeded);
    ASSERT_TRUE(GetJobW(hPrinter, id, 2, buf.data(), cbNeeded, &cbNeeded));
    const JOB_INFO_2W *pji = (const JOB_INFO_2W *)buf.data();
    EXPECT_EQ(pji->JobId, id);
    EXPECT_EQ(std::u16string(pji->pDocument), u"Report");
    EXPECT_EQ(std::u16string(pji->pMachineName), u"\\\\CLIENT");
    // AddJob passes no driver name; the expected text is the driver the printer was installed
    // with.
    EXPECT_EQ(std::u16string(pji->pDriverName), u"ZV Laser 9");
    EXPECT_EQ(pji->TotalPages, 3u);
    EXPECT_NE(pji->Submitted.wYear, 0);

    cbNeeded = 0;
    // The result is not checked because only the size is wanted; cbNeeded was set to 0 so that an
    // old size cannot be used by mistake.
    GetJobA(hPrinter, id, 1, NULL, 0, &cbNeeded);
    std::vector<BYTE> buf1(cbNeeded);
    ASSERT_TRUE(GetJobA(hPrinter, id, 1, buf1.data(), cbNeeded, &cbNeeded));
    EXPECT_STREQ(((const JOB_INFO_1A *)buf1.data())->pUserName, "alice");

    // An unknown job and job 0 are bad parameters, a known level without support is not
    // implemented, and any level like 99 is invalid. The level 2 rows have a buffer that already
    // held a full record.
    struct
    {
        DWORD id, level, error;
    } bad[] = {{id + 100, 2, ERROR_INVALID_PARAMETER},
               {0, 2, ERROR_INVALID_PARAMETER},
               {id, 3, ERROR_CALL_NOT_IMPLEMENTED},
               {id, 99, ERROR_INVALID_LEVEL}};
    for (auto &b : bad) {
        SCOPED_TRACE(b.level);
        EXPECT_FALSE(GetJobW(hPrinter, b.id, b.level, buf.data(), (DWORD)buf.size(), &cbNeeded));
        EXPECT_EQ(GetLastError(), b.error);
    }
    ClosePrinter(hPrinter);
    // The job still exists, but its printer handle is closed, and the error names the handle.
    EXPECT_FALSE(GetJobW(hPrinter, id, 2, buf.data(), (DWORD)buf.size(), &cbNeeded));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

// A line break in a job's strings cannot add fields to the stored record.
TEST_F(SpoolerTest, JobStringsStayInTheirField)
{
    DWORD id = AddJob("PC", "Doc\nUser=mallory");
    HANDLE hPrinter = Open(PRINTER_ACCESS_USE);
    ASSERT_NE(hPrinter, (HANDLE)NULL);
    DWORD cbNeeded = 0;
    GetJobA(hPrinter, id, 2, NULL, 0, &cbNeeded);
    std::vector<BYTE> buf(cbNeeded);
    ASSERT_TRUE(GetJobA(hPrinter, id, 2, buf.data(), cbNeeded, &cbNeeded));
    EXPECT_STREQ(((const JOB_INFO_2A *)buf.data())->pUserName, "alice");
    ClosePrinter(hPrinter);
}

} // namespace

// A printer's administrator list: users not on it cannot open the printer to
// administer it, but can still use it; an empty list lets everyone again.
TEST_F(SpoolerTest, AdministratorListGuardsTheRightToAdminister)
{
    std::string me = zvplat::HostUserName();
    // The list leaves out the user running the test, so the refusals below come from the list.
    ASSERT_TRUE(zvplat::SetPrinterAdministrators(m_setup.printerName, {"someone-else"}));
    struct Case
    {
        DWORD dwAccess;
        bool bOpens;
    } cases[] = {{PRINTER_ACCESS_USE, true},
                 {PRINTER_ACCESS_ADMINISTER, false},
                 {PRINTER_ALL_ACCESS, false}};
    for (const Case &c : cases) {
        PRINTER_DEFAULTSW def = {NULL, NULL, c.dwAccess};
        HANDLE h = NULL;
        SetLastError(0);
        EXPECT_EQ(OpenPrinterW((LPWSTR)u"ZV Office Laser", &h, &def) != FALSE, c.bOpens)
            << c.dwAccess;
        if (!c.bOpens) {
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
        }
        // A refused open leaves h null, and there is then nothing to close.
        if (h)
            ClosePrinter(h);
    }
    // Setting a list replaces the earlier one; with the current user on it, full access works
    // again.
    ASSERT_TRUE(zvplat::SetPrinterAdministrators(m_setup.printerName, {"someone-else", me}));
    HANDLE h = Open(PRINTER_ALL_ACCESS);
    ASSERT_NE(h, nullptr);
    ClosePrinter(h);
    // Puts the restriction back first, so that the open after the empty list shows that emptying
    // it lifted the restriction.
    ASSERT_TRUE(zvplat::SetPrinterAdministrators(m_setup.printerName, {"someone-else"}));
    ASSERT_TRUE(zvplat::SetPrinterAdministrators(m_setup.printerName, {}));
    h = Open(PRINTER_ALL_ACCESS);
    ASSERT_NE(h, nullptr);
    ClosePrinter(h);
    EXPECT_FALSE(zvplat::SetPrinterAdministrators("No Such Printer", {}));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PRINTER_NAME);
    // A user name with a comma is refused.
    EXPECT_FALSE(zvplat::SetPrinterAdministrators(m_setup.printerName, {"a,b"}));
}
