// The Windows 95/98 despooler (zvspool2) driven in this process the way its
// despool host drives it: the settings and page files are handed over by
// path, signed and headed in their slots, and replayed through the recording
// job-control module to the printer or to an output file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "despool9x.h"
#include "despool_support.h"
#include "pageheader.h"
#include "win/files.h"
#include "win/loader.h"
#include "win/registry.h"
#include "win/spooler.h"
#include "win/threads.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace fs = std::filesystem;

namespace {

const char kJobFolder[] = "C:\\ZVJOBS";
const char kZjlHeader[] = "\x1B%-12345X@ZJL JOB\r\n";

class DespoolW9x : public DespoolTest
{
  protected:
    void SetUp() override
    {
        DespoolTest::SetUp();
        WriteDataFile({}, {{"OutputModule95", "zvumout.so"}});
        m_hSpool = LoadLibraryA((std::string(ZV_DRIVER_FOLDER) + "zvspool2.so").c_str());
        ASSERT_NE(m_hSpool, nullptr);
        m_pfnStartDoc = (PFN_DrvSplStartDoc9x)GetProcAddress(m_hSpool, "DrvSplStartDoc");
        m_pfnSetDevmode = (PFN_DrvSplSetDevmode)GetProcAddress(m_hSpool, "DrvSplSetDevmode");
        m_pfnStartPage = (PFN_DrvSplStartPage9x)GetProcAddress(m_hSpool, "DrvSplStartPage");
        m_pfnEndPage = (PFN_DrvSplEndPage9x)GetProcAddress(m_hSpool, "DrvSplEndPage");
        m_pfnEndDoc = (PFN_DrvSplEndDoc9x)GetProcAddress(m_hSpool, "DrvSplEndDoc");
        m_pfnClose = (PFN_DrvSplClose9x)GetProcAddress(m_hSpool, "DrvSplClose");
        ASSERT_TRUE(m_pfnStartDoc && m_pfnSetDevmode && m_pfnStartPage && m_pfnEndPage &&
                    m_pfnEndDoc && m_pfnClose);
        ASSERT_TRUE(OpenPrinterA((LPSTR)TEST_PRINTER, &m_hPrinter, NULL));
        m_hSpoolMutex = CreateMutexA(NULL, FALSE, DSP_SPOOL_MUTEX); // as the host makes it
        ASSERT_NE(m_hSpoolMutex, nullptr);
        ASSERT_TRUE(CreateDirectoryA(kJobFolder, NULL));
    }
    void TearDown() override
    {
        if (m_hSpoolMutex)
            CloseHandle(m_hSpoolMutex);
        if (m_hPrinter)
            ClosePrinter(m_hPrinter);
        if (m_hSpool)
            FreeLibrary(m_hSpool);
        DespoolTest::TearDown();
    }

    static std::string JobPath(const std::string &name)
    {
        return std::string(kJobFolder) + "\\" + name;
    }
    static void WriteFileBytes(const std::string &path, const std::vector<BYTE> &bytes)
    {
        std::ofstream(zvplat::HostPath(path), std::ios::binary)
            .write((const char *)bytes.data(), (std::streamsize)bytes.size());
    }
    static std::vector<BYTE> ReadFileBytes(const std::string &path)
    {
        std::ifstream in(zvplat::HostPath(path), std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::string &path) { return fs::exists(zvplat::HostPath(path)); }
    // A settings file as the rendering side writes it: 16 bytes left for
    // the signature, then the block.
    static std::string SettingsFile(const std::string &name,
                                    const std::function<void(JOBSETTINGS &)> &edit = {})
    {
        WriteFileBytes(JobPath(name), SettingsFileBytes(edit));
        return JobPath(name);
    }
    // A page file: the header slot, then the page's journal records.
    static std::string PageFile(const std::string &name, const std::vector<BYTE> &data)
    {
        WriteFileBytes(JobPath(name), PageFileBytes(data));
        return JobPath(name);
    }
    // Output mode 1: a job started on an output file the host created in
    // C:\ZVOUT, given its first settings and two pages.
    void StartFileJob(const std::string &outPath, const std::string &settingsName, HANDLE *phOut,
                      HANDLE *phJob)
    {
        CreateDirectoryA("C:\\ZVOUT", NULL);
        *phOut = CreateFileA(outPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, NULL);
        ASSERT_NE(*phOut, INVALID_HANDLE_VALUE);
        *phJob = m_pfnStartDoc(*phOut, 0, DSP_HOSTMODE_FILE);
        ASSERT_NE(*phJob, nullptr);
        ASSERT_TRUE(
            m_pfnSetDevmode(*phJob, SettingsFile(settingsName).c_str(), DSP_SETDEVMODE_FIRST));
        ASSERT_TRUE(PlayPages(*phJob, 2));
    }
    bool PlayPages(HANDLE hJob, int cPages)
    {
        for (int i = 1; i <= cPages; i++) {
            std::string page =
                PageFile("~ZVG000" + std::to_string(i) + ".TMP", PageData(i, 900 * i));
            if (!m_pfnStartPage(hJob, page.c_str()) || !m_pfnEndPage(hJob))
                return false;
        }
        return true;
    }
    std::vector<std::string> JobFolderFiles() const
    {
        std::vector<std::string> names;
        for (auto &e : fs::directory_iterator(zvplat::HostPath(kJobFolder)))
            names.push_back(e.path().filename().string());
        return names;
    }

    HMODULE m_hSpool = nullptr;
    HANDLE m_hPrinter = nullptr;
    HANDLE m_hSpoolMutex = nullptr;
    PFN_DrvSplStartDoc9x m_pfnStartDoc = nullptr;
    PFN_DrvSplSetDevmode m_pfnSetDevmode = nullptr;
    PFN_DrvSplStartPage9x m_pfnStartPage = nullptr;
    PFN_DrvSplEndPage9x m_pfnEndPage = nullptr;
    PFN_DrvSplEndDoc9x m_pfnEndDoc = nullptr;
    PFN_DrvSplClose9x m_pfnClose = nullptr;
};

// Ordinals 1 to 8 reach the eight entries in their order; the other builds
// export none by ordinal.
TEST_F(DespoolW9x, TheEightExportsByNameAndOrdinal)
{
    const char *apszNames[] = {"DrvSplAbort",     "DrvSplClose",       "DrvSplEndDoc",
                               "DrvSplEndPage",   "DrvSplSetDevmode",  "DrvSplStartDoc",
                               "DrvSplStartPage", "DrvSplWritePrinter"};
    for (WORD i = 1; i <= 8; i++) {
        FARPROC pfnByName = GetProcAddress(m_hSpool, apszNames[i - 1]);
        ASSERT_NE(pfnByName, nullptr) << apszNames[i - 1];
        EXPECT_EQ(GetProcAddress(m_hSpool, MAKEINTRESOURCEA(i)), pfnByName) << i;
    }
    EXPECT_EQ(GetProcAddress(m_hSpool, MAKEINTRESOURCEA(9)), nullptr);
    HMODULE hNt4 = LoadLibraryA((std::string(ZV_DRIVER_FOLDER) + "zvspool4.so").c_str());
    ASSERT_NE(hNt4, nullptr);
    EXPECT_EQ(GetProcAddress(hNt4, "DrvSplSetDevmode"), nullptr);
    FreeLibrary(hNt4);
}

// A printer job: the settings file is signed and named by every page header,
// the pages replay in order with the job's information, the printer gets the
// job-language bracket, and the handed-over files are gone at the end.
TEST_F(DespoolW9x, HandedOverFilesReplayToThePrinter)
{
    DWORD id = AddJob("\\\\CLIENT9X", "Letter");
    HANDLE hJob = m_pfnStartDoc(m_hPrinter, id, DSP_HOSTMODE_PRINTER);
    ASSERT_NE(hJob, nullptr);
    std::string settings = SettingsFile("~ZVJ0001.TMP");
    ASSERT_TRUE(m_pfnSetDevmode(hJob, settings.c_str(), DSP_SETDEVMODE_FIRST));
    std::vector<BYTE> signed16 = ReadFileBytes(settings);
    ASSERT_GE(signed16.size(), (size_t)ZV_SIGNATURE_SIZE);
    EXPECT_EQ(std::string(signed16.begin(), signed16.begin() + ZV_SIGNATURE_SIZE),
              ZV_FILE_SIGNATURE);
    ASSERT_TRUE(PlayPages(hJob, 3));
    m_pfnEndDoc(hJob);
    m_pfnClose(hJob);

    auto pages = LinesStarting(Log("jobcon.log"), "page ");
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; i++) {
        const std::string &l = pages[i];
        EXPECT_NE(l.find("file=~ZVG000" + std::to_string(i + 1) + ".TMP"), std::string::npos) << l;
        EXPECT_NE(l.find("header=ok"), std::string::npos) << l;
        EXPECT_NE(l.find("data=" + std::to_string(900 * (i + 1)) + " "), std::string::npos) << l;
        EXPECT_NE(l.find("settings=~ZV"), std::string::npos) << l;
        EXPECT_NE(l.find("doc=Letter machine=\\\\CLIENT9X user=alice system=Windows 95/98"),
                  std::string::npos)
            << l;
    }
    EXPECT_EQ(Port().rfind(kZjlHeader, 0), 0u);
    EXPECT_TRUE(JobFolderFiles().empty());
    EXPECT_TRUE(Messages(0).empty());
}

// Output mode 1: the handle is the output file the host created, and the
// replay writes the job into it.
TEST_F(DespoolW9x, FileOutputGoesToTheHostsFile)
{
    HANDLE hOut = NULL, hJob = NULL;
    ASSERT_NO_FATAL_FAILURE(StartFileJob("C:\\ZVOUT\\job.prn", "~ZVJ0002.TMP", &hOut, &hJob));
    m_pfnEndDoc(hJob);
    m_pfnClose(hJob);
    CloseHandle(hOut);
    std::vector<BYTE> out = ReadFileBytes("C:\\ZVOUT\\job.prn");
    EXPECT_EQ(std::string(out.begin(), out.end()).rfind(kZjlHeader, 0), 0u);
    EXPECT_EQ(LinesStarting(Log("jobcon.log"), "page ").size(), 2u);
    EXPECT_TRUE(Port().empty());
}

// A job that fails after its replay wrote into the host's output file (here
// the job-language trailer cannot be written) leaves the file empty: the
// failure is told only by a message, so a short job must not look whole,
// also when that message cannot be logged.
TEST_F(DespoolW9x, FailedJobLeavesNothingInTheHostsFile)
{
    HANDLE hOut = NULL, hJob = NULL;
    ASSERT_NO_FATAL_FAILURE(StartFileJob("C:\\ZVOUT\\short.prn", "~ZVJ0003.TMP", &hOut, &hJob));
    // Every page played: the next writes are the end tag, then the trailer.
    for (int i = 0; i < 500 && LinesStarting(Log("jobcon.log"), "page ").size() < 2; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(ReadFileBytes("C:\\ZVOUT\\short.prn").empty()); // the header is in
    zvplat::InjectFailure("WriteFile", ERROR_DISK_FULL, 1, 1);
    m_pfnEndDoc(hJob);
    m_pfnClose(hJob);
    CloseHandle(hOut);
    EXPECT_TRUE(ReadFileBytes("C:\\ZVOUT\\short.prn").empty());
    auto messages = Messages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\t505\t"), std::string::npos) << messages[0];
    EXPECT_TRUE(JobFolderFiles().empty());
}

// Settings files that cannot be taken are refused: too short for the
// signature, cut inside the block, missing, or outside the job's folder.
TEST_F(DespoolW9x, SettingsFilesThatCannotBeTaken)
{
    struct Case
    {
        const char *what;
        size_t cbFile; // 0: no file written
        bool outside;
        bool message;
    } cases[] = {
        {"16 bytes", 16, false, true},
        {"17 bytes", 17, false, true},
        {"cut in the block", ZV_SIGNATURE_SIZE + sizeof(JOBSETTINGS) - 1, false, true},
        {"missing", 0, false, false},
        {"outside the job's folder", ZV_SIGNATURE_SIZE + sizeof(JOBSETTINGS), true, false},
    };
    size_t cMessages = 0;
    for (const Case &c : cases) {
        HANDLE hJob = m_pfnStartDoc(m_hPrinter, 0, DSP_HOSTMODE_PRINTER);
        ASSERT_NE(hJob, nullptr) << c.what;
        // The job's folder comes from its first settings file.
        ASSERT_TRUE(
            m_pfnSetDevmode(hJob, SettingsFile("~ZVJ0100.TMP").c_str(), DSP_SETDEVMODE_FIRST));
        std::string path = JobPath("~ZVJ0101.TMP");
        if (c.outside) {
            CreateDirectoryA("C:\\ZVOTHER", NULL);
            path = "C:\\ZVOTHER\\~ZVJ0101.TMP";
        }
        if (c.cbFile) {
            std::string full = SettingsFile("~ZVJ0101.TMP");
            std::vector<BYTE> bytes = ReadFileBytes(full);
            bytes.resize(c.cbFile);
            WriteFileBytes(path, bytes);
            if (c.outside)
                DeleteFileA(full.c_str());
        }
        EXPECT_FALSE(m_pfnSetDevmode(hJob, path.c_str(), DSP_SETDEVMODE_CHANGED)) << c.what;
        if (c.message)
            cMessages++;
        EXPECT_EQ(Messages(cMessages).size(), cMessages) << c.what;
        m_pfnClose(hJob);
        DeleteFileA(path.c_str());
    }
}

// Changed settings after a page are taken (the file stays for its pages);
// settings that change nothing are not needed, and their file goes.
TEST_F(DespoolW9x, UnchangedSettingsFileIsDeleted)
{
    HANDLE hJob = m_pfnStartDoc(m_hPrinter, 0, DSP_HOSTMODE_PRINTER);
    ASSERT_NE(hJob, nullptr);
    ASSERT_TRUE(m_pfnSetDevmode(hJob, SettingsFile("~ZVJ0201.TMP").c_str(), DSP_SETDEVMODE_FIRST));
    ASSERT_TRUE(PlayPages(hJob, 1));
    std::string same = SettingsFile("~ZVJ0202.TMP");
    ASSERT_TRUE(m_pfnSetDevmode(hJob, same.c_str(), DSP_SETDEVMODE_CHANGED));
    EXPECT_FALSE(Exists(same));
    std::string changed = SettingsFile("~ZVJ0203.TMP", [](JOBSETTINGS &js) { js.wPaper = 11; });
    ASSERT_TRUE(m_pfnSetDevmode(hJob, changed.c_str(), DSP_SETDEVMODE_CHANGED));
    EXPECT_TRUE(Exists(changed));
    std::string page = PageFile("~ZVG0209.TMP", PageData(9, 500));
    ASSERT_TRUE(m_pfnStartPage(hJob, page.c_str()));
    ASSERT_TRUE(m_pfnEndPage(hJob));
    m_pfnEndDoc(hJob);
    m_pfnClose(hJob);
    auto pages = LinesStarting(Log("jobcon.log"), "page ");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(JobFolderFiles().empty());
}

// A page file outside the job's folder would be named in a tag without its
// folder and looked up in the wrong place: refused.
TEST_F(DespoolW9x, PageFileOutsideTheJobFolderIsRefused)
{
    HANDLE hJob = m_pfnStartDoc(m_hPrinter, 0, DSP_HOSTMODE_PRINTER);
    ASSERT_NE(hJob, nullptr);
    ASSERT_TRUE(m_pfnSetDevmode(hJob, SettingsFile("~ZVJ0301.TMP").c_str(), DSP_SETDEVMODE_FIRST));
    CreateDirectoryA("C:\\ZVOTHER", NULL);
    std::vector<BYTE> bytes(PAGEHEADER_SIZE + 10, 0);
    WriteFileBytes("C:\\ZVOTHER\\~ZVG0301.TMP", bytes);
    EXPECT_FALSE(m_pfnStartPage(hJob, "C:\\ZVOTHER\\~ZVG0301.TMP"));
    m_pfnClose(hJob);
    EXPECT_EQ(ReadFileBytes("C:\\ZVOTHER\\~ZVG0301.TMP"), bytes); // not written over
}

// The job information is read under the host's spool mutex: a start waits
// while another job thread of the host holds it, and without the mutex the
// information stays empty.
TEST_F(DespoolW9x, JobInformationWaitsForTheSpoolMutex)
{
    std::atomic<bool> held{false};
    std::thread holder([&] {
        HANDLE h = CreateMutexA(NULL, FALSE, DSP_SPOOL_MUTEX);
        WaitForSingleObject(h, INFINITE);
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ReleaseMutex(h);
        CloseHandle(h);
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto t0 = std::chrono::steady_clock::now();
    HANDLE hJob = m_pfnStartDoc(m_hPrinter, 0, DSP_HOSTMODE_PRINTER);
    auto waited = std::chrono::steady_clock::now() - t0;
    holder.join();
    ASSERT_NE(hJob, nullptr);
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    m_pfnClose(hJob);

    CloseHandle(m_hSpoolMutex); // no host: nothing is read from the spooler
    m_hSpoolMutex = nullptr;
    hJob = m_pfnStartDoc(m_hPrinter, 0, DSP_HOSTMODE_PRINTER);
    ASSERT_NE(hJob, nullptr);
    ASSERT_TRUE(m_pfnSetDevmode(hJob, SettingsFile("~ZVJ0401.TMP").c_str(), DSP_SETDEVMODE_FIRST));
    ASSERT_TRUE(PlayPages(hJob, 1));
    m_pfnEndDoc(hJob);
    m_pfnClose(hJob);
    auto pages = LinesStarting(Log("jobcon.log"), "page ");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("system= "), std::string::npos) << pages[0];
}

// A capture job keeps, per settings file, a 4-byte head and the block, and
// per page its journal records only; the handed-over files go and nothing
// prints.
TEST_F(DespoolW9x, CaptureJobKeepsHeadsBlocksAndRecords)
{
    const char kSwitchKey[] = "SOFTWARE\\ZORVA\\PRINTER\\ZVCLUE";
    HKEY hKey = NULL;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSwitchKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                              &hKey, NULL),
              ERROR_SUCCESS);
    DWORD dwOne = 1;
    const char kCapture[] = "C:\\ZVCAPT\\job.cap";
    RegSetValueExA(hKey, "ZVCLUE", 0, REG_DWORD, (const BYTE *)&dwOne, sizeof dwOne);
    RegSetValueExA(hKey, "ZVCLUEFILE", 0, REG_SZ, (const BYTE *)kCapture, sizeof kCapture);
    RegCloseKey(hKey);
    CreateDirectoryA("C:\\ZVCAPT", NULL);

    HANDLE hJob = m_pfnStartDoc(m_hPrinter, 0, DSP_HOSTMODE_PRINTER);
    ASSERT_NE(hJob, nullptr);
    std::string settings = SettingsFile("~ZVJ0501.TMP");
    std::vector<BYTE> block = ReadFileBytes(settings);
    block.erase(block.begin(), block.begin() + ZV_SIGNATURE_SIZE);
    ASSERT_TRUE(m_pfnSetDevmode(hJob, settings.c_str(), DSP_SETDEVMODE_FIRST));
    std::vector<BYTE> records = PageData(5, 321);
    ASSERT_TRUE(m_pfnStartPage(hJob, PageFile("~ZVG0501.TMP", records).c_str()));
    ASSERT_TRUE(m_pfnEndPage(hJob));
    m_pfnEndDoc(hJob);
    m_pfnClose(hJob);

    std::vector<BYTE> expect = {DSP_SETDEVMODE_FIRST, 0, 0, 0};
    expect.insert(expect.end(), block.begin(), block.end());
    expect.insert(expect.end(), records.begin(), records.end());
    EXPECT_EQ(ReadFileBytes(kCapture), expect);
    EXPECT_TRUE(JobFolderFiles().empty());
    EXPECT_TRUE(Log("jobcon.log").empty());
}

// Output mode bit 31 starts the status monitor named by its library, with a
// parameter file that describes the job; without the bit nothing starts.
TEST_F(DespoolW9x, StatusMonitorStartsWithItsParameterFile)
{
    DWORD id = AddJob("\\\\CLIENT9X", "Invoice");
    HANDLE hJob = m_pfnStartDoc(m_hPrinter, id, DSP_HOSTMODE_PRINTER);
    ASSERT_NE(hJob, nullptr);
    m_pfnClose(hJob);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(Log("statusmon.log").empty());

    hJob = m_pfnStartDoc(m_hPrinter, id, DSP_HOSTMODE_PRINTER | DSP_HOSTMODE_MONITOR);
    ASSERT_NE(hJob, nullptr);
    m_pfnClose(hJob);
    std::vector<std::string> log;
    for (int i = 0; i < 300 && log.size() < 10; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log = Log("statusmon.log");
    }
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[0].rfind("file="), 0u);
    EXPECT_NE(log[0].find("\\ZVA"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find(" nul=1"), std::string::npos) << log[0];
    const std::vector<std::string> expect = {"/P \"" TEST_PRINTER "\"",
                                             "/D \"ZV Sample\"",
                                             "/O \"" + m_port + "\"",
                                             "/M \"Sample\"",
                                             "/BE",
                                             "/BH \"\\\\CLIENT9X\"",
                                             "/BU \"alice\"",
                                             "/BD \"Invoice\"",
                                             "/BI \"" + std::to_string(id) + "\""};
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()), expect);
}

} // namespace
