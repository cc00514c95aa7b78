// The Windows 95/98 despool host: its reads of shared memory and names as
// tables, the host run in this process against a rendering side made of the
// same named objects, and the program started as a process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "despool_support.h"
#include "pageheader.h"
#include "splhost.h"
#include "win/files.h"
#include "win/spooler.h"
#include "win/spooljob.h"
#include "win/threads.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace fs = std::filesystem;

namespace {

const char kLine[] = "ZVTestHostMutex ZVTestHostMemory";
const char kFolder[] = "C:\\ZVREND\\";
const char kZjlHeader[] = "\x1B%-12345X@ZJL JOB\r\n";

// ---- Tables -------------------------------------------------------------------------

TEST(HostReads, StringsAreBoundedByTheirMemory)
{
    const BYTE ab[] = {'a', 'b', 0, 'c', 'd', 'e'};
    struct Case
    {
        size_t off, limit, cchOut, expect;
    } cases[] = {
        {0, sizeof ab, 16, 3}, // "ab"
        {3, sizeof ab, 16, 0}, // "cde" runs past the memory
        {0, 2, 16, 0},         // the limit cuts before the NUL
        {0, sizeof ab, 2, 0},  // does not fit the field
        {0, sizeof ab, 3, 3},  // just fits
        {6, sizeof ab, 16, 0}, // at the end
    };
    for (const Case &c : cases) {
        CHAR sz[16];
        EXPECT_EQ(HostReadString(ab, c.off, c.limit, sz, c.cchOut), c.expect)
            << c.off << " " << c.limit;
    }
}

TEST(HostReads, AnnouncedNamesStayInTheJobFolder)
{
    struct Case
    {
        const char *name;
        const char *path; // NULL: refused
        const char *code;
    } cases[] = {
        {"~ZVG0001EP", "C:\\J\\~ZVG0001.TMP", "EP"},
        {"XSD", "C:\\J\\X.TMP", "SD"},
        {"SD", NULL, NULL},
        {"..\\..\\WINDOWS\\WINEP", NULL, NULL},
        {"C:\\OTHER\\AEP", NULL, NULL},
        {"sub/aEP", NULL, NULL},
        {"..EP", NULL, NULL},
    };
    for (const Case &c : cases) {
        CHAR szPath[MAX_PATH], szCode[3];
        BOOL bOk = HostJobFilePath("C:\\J\\", c.name, szPath, szCode);
        EXPECT_EQ(bOk, c.path != NULL) << c.name;
        if (bOk && c.path) {
            EXPECT_STREQ(szPath, c.path);
            EXPECT_STREQ(szCode, c.code);
        }
    }
}

TEST(PlatformSemaphore, CountsAndRefusesReleasePastItsMaximum)
{
    HANDLE h = CreateSemaphoreA(NULL, 6, 6, NULL);
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(WaitForSingleObject(h, 0), (DWORD)WAIT_OBJECT_0) << i;
    EXPECT_EQ(WaitForSingleObject(h, 50), (DWORD)WAIT_TIMEOUT);
    LONG lPrevious = -1;
    EXPECT_TRUE(ReleaseSemaphore(h, 1, &lPrevious));
    EXPECT_EQ(lPrevious, 0);
    EXPECT_EQ(WaitForSingleObject(h, 0), (DWORD)WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseSemaphore(h, 6, NULL));
    EXPECT_FALSE(ReleaseSemaphore(h, 1, NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_TOO_MANY_POSTS);
    EXPECT_EQ(CreateSemaphoreA(NULL, 2, 1, NULL), nullptr);
    CloseHandle(h);
}

// ---- The host in this process -----------------------------------------------------

// The rendering side: it announces jobs and their files through the host's
// named objects, as the Windows 95/98 driver does.
class HostTest : public DespoolTest
{
  protected:
    void SetUp() override
    {
        DespoolTest::SetUp();
        WriteDataFile({}, {{"OutputModule95", "zvumout.so"}, {"UMDModule95", "zvspool2.so"}});
        ASSERT_TRUE(CreateDirectoryA("C:\\ZVREND", NULL));
    }
    void TearDown() override
    {
        if (m_host.joinable())
            m_host.join();
        while (!m_jobs.empty())
            DropJob(m_jobs.begin()->first);
        DespoolTest::TearDown();
    }

    void StartHost()
    {
        m_host = std::thread([this] { m_nResult = HostRun(kLine); });
        // The host made its mutex once opening it finds one.
        for (int i = 0; i < 500; i++) {
            if ((m_hMainMutex = OpenMutexA(SYNCHRONIZE, FALSE, "ZVTestHostMutex")) != NULL)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        FAIL() << "the host did not start";
    }
    int WaitHost()
    {
        m_host.join();
        if (m_hMainMutex)
            CloseHandle(m_hMainMutex);
        if (m_hStartDoc)
            CloseHandle(m_hStartDoc);
        m_hMainMutex = m_hStartDoc = NULL;
        return m_nResult;
    }

    struct RenderJob
    {
        HANDLE hMapping;
        PBYTE pb;
        HANDLE hFinished;
        HANDLE hEvent; // kept open, as the rendering side does, so the host sees the same
        HANDLE hMutex;
        size_t cbPath;
    };

    // The job's file, its per-job memory holding its path, and its event.
    void MakeJob(const std::string &id, const std::string &output = "",
                 const std::string &printer = TEST_PRINTER)
    {
        std::vector<BYTE> jf(JOBFILE_SIZE, 0);
        strcpy((char *)jf.data() + JOBFILE_PRINTER, printer.c_str());
        strcpy((char *)jf.data() + JOBFILE_DOCUMENT, "Rendered");
        strcpy((char *)jf.data() + JOBFILE_OUTPUT, output.c_str());
        std::string jobFile = std::string(kFolder) + "~ZVJ" + id + ".JOB";
        Write(jobFile, jf);
        RenderJob j;
        j.hMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0,
                                        HOST_MEMORY_SIZE, (HOST_PREFIX_MEMORY + id).c_str());
        ASSERT_NE(j.hMapping, nullptr);
        j.pb = (PBYTE)MapViewOfFile(j.hMapping, FILE_MAP_WRITE, 0, 0, HOST_MEMORY_SIZE);
        ASSERT_NE(j.pb, nullptr);
        strcpy((char *)j.pb, jobFile.c_str());
        j.cbPath = jobFile.size() + 1;
        j.hFinished = CreateEventA(NULL, FALSE, FALSE, (HOST_PREFIX_FINISHED + id).c_str());
        j.hEvent = CreateEventA(NULL, TRUE, FALSE, (HOST_PREFIX_EVENT + id).c_str());
        j.hMutex = CreateMutexA(NULL, FALSE, (HOST_PREFIX_MUTEX + id).c_str());
        m_jobs[id] = j;
    }
    void Announce(const std::vector<std::string> &ids)
    {
        HANDLE hMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0,
                                             HOST_MEMORY_SIZE, "ZVTestHostMemory");
        PBYTE pb = (PBYTE)MapViewOfFile(hMapping, FILE_MAP_WRITE, 0, 0, HOST_MEMORY_SIZE);
        ASSERT_NE(pb, nullptr);
        ASSERT_EQ(WaitForSingleObject(m_hMainMutex, 5000), (DWORD)WAIT_OBJECT_0);
        pb[0] = (BYTE)ids.size();
        size_t off = HOST_MAIN_IDS;
        for (auto &id : ids) {
            memcpy(pb + off, id.c_str(), id.size() + 1);
            off += id.size() + 1;
        }
        ReleaseMutex(m_hMainMutex);
        UnmapViewOfFile(pb);
        CloseHandle(hMapping);
        if (m_hStartDoc == NULL)
            m_hStartDoc = CreateEventA(NULL, TRUE, FALSE, HOST_EVENT_STARTDOC);
        SetEvent(m_hStartDoc);
    }
    // Announces files (their names with their codes) after the path.
    void Send(const std::string &id, const std::vector<std::string> &names)
    {
        RenderJob &j = m_jobs[id];
        ASSERT_EQ(WaitForSingleObject(j.hMutex, 5000), (DWORD)WAIT_OBJECT_0);
        j.pb[j.cbPath] = (BYTE)names.size();
        size_t off = j.cbPath + 4;
        for (auto &n : names) {
            memcpy(j.pb + off, n.c_str(), n.size() + 1);
            off += n.size() + 1;
        }
        ReleaseMutex(j.hMutex);
        SetEvent(j.hEvent);
    }
    void DropJob(const std::string &id)
    {
        RenderJob &j = m_jobs[id];
        UnmapViewOfFile(j.pb);
        CloseHandle(j.hMapping);
        CloseHandle(j.hFinished);
        CloseHandle(j.hEvent);
        CloseHandle(j.hMutex);
        m_jobs.erase(id);
    }
    std::string Settings(const std::string &base,
                         const std::function<void(JOBSETTINGS &)> &edit = {})
    {
        Write(std::string(kFolder) + base + ".TMP", SettingsFileBytes(edit));
        return base + "SD";
    }
    std::string Page(const std::string &base, int i)
    {
        Write(std::string(kFolder) + base + ".TMP", PageFileBytes(PageData(i, 700 * i)));
        return base + "EP";
    }
    static void Write(const std::string &path, const std::vector<BYTE> &bytes)
    {
        std::ofstream(zvplat::HostPath(path), std::ios::binary)
            .write((const char *)bytes.data(), (std::streamsize)bytes.size());
    }
    bool Acknowledged(const std::string &id, DWORD ms)
    {
        return WaitForSingleObject(m_jobs[id].hFinished, ms) == WAIT_OBJECT_0;
    }
    std::vector<std::string> FolderFiles() const
    {
        std::vector<std::string> names;
        for (auto &e : fs::directory_iterator(zvplat::HostPath("C:\\ZVREND")))
            names.push_back(e.path().filename().string());
        return names;
    }
    bool Errored(const std::string &id) { return memcmp(m_jobs[id].pb, "ERROR", 5) == 0; }

    std::thread m_host;
    int m_nResult = -1;
    HANDLE m_hMainMutex = NULL;
    HANDLE m_hStartDoc = NULL;
    std::map<std::string, RenderJob> m_jobs;
};

// A printer job: the settings, two pages and the end; the printer gets the
// job, the files are gone and the host ends when no job is left.
TEST_F(HostTest, PrinterJobEndToEnd)
{
    StartHost();
    MakeJob("1");
    Announce({"1"});
    Send("1", {Settings("~ZVS0001"), Page("~ZVG0001", 1), Page("~ZVG0002", 2), "END"});
    EXPECT_EQ(WaitHost(), 0);
    auto pages = LinesStarting(Log("jobcon.log"), "page ");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("doc=Rendered"), std::string::npos) << pages[0];
    EXPECT_EQ(Port().rfind(kZjlHeader, 0), 0u);
    EXPECT_TRUE(FolderFiles().empty());
    EXPECT_TRUE(Messages(0).empty());
}

// A file output (a path with a drive) and a job whose first file comes with
// the page code: it is the job's settings file all the same.
TEST_F(HostTest, FileOutputAndAFirstFileWithThePageCode)
{
    CreateDirectoryA("C:\\ZVOUT", NULL);
    StartHost();
    MakeJob("7", "C:\\ZVOUT\\doc.prn");
    Announce({"7"});
    std::string settings = Settings("~ZVS0007");
    settings.replace(settings.size() - 2, 2, "EP");
    Send("7", {settings, Page("~ZVG0071", 1), "END"});
    EXPECT_EQ(WaitHost(), 0);
    std::ifstream in(zvplat::HostPath("C:\\ZVOUT\\doc.prn"), std::ios::binary);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(out.rfind(kZjlHeader, 0), 0u);
    EXPECT_TRUE(Port().empty());
    EXPECT_TRUE(FolderFiles().empty());
}

// Failures: each ends its job with its message, writes "ERROR" into the
// job's memory and deletes its files; the host still ends.
TEST_F(HostTest, JobFailuresReportTheirCode)
{
    struct Case
    {
        const char *what;
        std::map<std::string, std::string> keys;
        std::string output;
        const char *code;
    } cases[] = {
        {"no despooler", {{"UMDModule95", "zvnothere.so"}}, "", "503"},
        {"no output", {}, "C:\\NOFOLDER\\x.prn", "507"},
        {"unknown code", {}, "", "505"},
    };
    size_t cMessages = 0;
    for (const Case &c : cases) {
        std::map<std::string, std::string> keys = {{"OutputModule95", "zvumout.so"},
                                                   {"UMDModule95", "zvspool2.so"}};
        for (auto &k : c.keys)
            keys[k.first] = k.second;
        WriteDataFile({}, keys);
        StartHost();
        MakeJob("9", c.output);
        Announce({"9"});
        std::string last =
            strcmp(c.code, "505") == 0 ? std::string("~ZVG0009XX") : Page("~ZVG0009", 1);
        Send("9", {Settings("~ZVS0009"), last, "END"});
        EXPECT_EQ(WaitHost(), 0) << c.what;
        cMessages++;
        auto messages = Messages(cMessages);
        ASSERT_EQ(messages.size(), cMessages) << c.what;
        EXPECT_NE(messages.back().find("\t" + std::string(c.code) + "\t"), std::string::npos)
            << c.what << ": " << messages.back();
        EXPECT_TRUE(Errored("9")) << c.what;
        EXPECT_TRUE(FolderFiles().empty()) << c.what;
        DropJob("9");
    }
}

// An aborted job acknowledges and deletes what is announced after it.
TEST_F(HostTest, AbortedJobDeletesItsRemainingFiles)
{
    StartHost();
    MakeJob("4");
    Announce({"4"});
    Send("4", {Settings("~ZVS0004"), Page("~ZVG0041", 1), "~ZVA0004AD", Page("~ZVG0042", 2)});
    ASSERT_TRUE(Acknowledged("4", 3000));
    EXPECT_EQ(WaitHost(), 0);
    EXPECT_TRUE(Errored("4"));
    EXPECT_TRUE(FolderFiles().empty());
}

// Seven jobs at once: six take their files, the seventh waits for a slot
// and takes its files once a job has ended.
TEST_F(HostTest, SixJobsAtOnceTheSeventhWaits)
{
    StartHost();
    std::vector<std::string> ids = {"11", "12", "13", "14", "15", "16", "17"};
    for (auto &id : ids)
        MakeJob(id);
    Announce(ids);
    for (auto &id : ids)
        Send(id, {Settings("~ZVS00" + id)});
    int cTaken = 0;
    for (auto &id : ids)
        cTaken += Acknowledged(id, id == "17" ? 300 : 3000);
    EXPECT_EQ(cTaken, 6);
    EXPECT_FALSE(Acknowledged("17", 300));
    Send("11", {"END"});
    // The slot comes free when job 11's thread has ended; a sanitizer run on
    // a machine loaded by parallel builds has been seen to take over 20 s.
    EXPECT_TRUE(Acknowledged("17", 60000));
    for (auto &id : ids)
        if (id != "11")
            Send(id, {"END"});
    EXPECT_EQ(WaitHost(), 0);
    EXPECT_TRUE(FolderFiles().empty());
}

// A job id longer than its field is refused; the other jobs still despool.
TEST_F(HostTest, OverlongJobIdIsRefused)
{
    StartHost();
    std::string longId(HOST_JOBID_MAX + 1, '8');
    MakeJob(longId);
    MakeJob("2");
    Announce({longId, "2"});
    Send("2", {Settings("~ZVS0002"), Page("~ZVG0021", 1), "END"});
    EXPECT_EQ(WaitHost(), 0);
    EXPECT_EQ(LinesStarting(Log("jobcon.log"), "page ").size(), 1u);
    EXPECT_FALSE(Acknowledged(longId, 0)); // no job thread took it
    EXPECT_FALSE(Errored(longId));
}

// An id announced without the rendering side's finished-opening event is no
// job: the host opens it and finds none, makes none of its objects, and the
// other jobs go on.
TEST_F(HostTest, IdWithoutItsRenderingSideIsDropped)
{
    StartHost();
    MakeJob("2");
    Announce({"9", "2"});
    Send("2", {Settings("~ZVS0002"), Page("~ZVG0021", 1), "END"});
    EXPECT_EQ(WaitHost(), 0);
    EXPECT_EQ(LinesStarting(Log("jobcon.log"), "page ").size(), 1u);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, HOST_PREFIX_MEMORY "9"), nullptr);
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, HOST_PREFIX_MUTEX "9"), nullptr);
    EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, HOST_PREFIX_FINISHED "9"), nullptr);
}

// A second host on the same mutex quits at once; a line without a blank too.
TEST_F(HostTest, SecondHostQuits)
{
    StartHost();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(HostRun(kLine), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
    EXPECT_EQ(HostRun("ZVNoBlank"), 1);
    EXPECT_EQ(WaitHost(), 0); // nothing announced: the first one ends after its first pass
}

// A printer document is a job of the printer while it is open.
TEST_F(HostTest, PlatformPrinterDocumentIsAJobWhileOpen)
{
    HANDLE hPrinter = NULL;
    ASSERT_TRUE(OpenPrinterA((LPSTR)TEST_PRINTER, &hPrinter, NULL));
    EXPECT_FALSE(EndDocPrinter(hPrinter)); // none started
    DOC_INFO_2A di = {(LPSTR) "Memo", NULL, (LPSTR) "RAW", 0, 0};
    DWORD dwJob = StartDocPrinterA(hPrinter, 2, (LPBYTE)&di);
    ASSERT_NE(dwJob, 0u);
    EXPECT_EQ(StartDocPrinterA(hPrinter, 2, (LPBYTE)&di), 0u); // one at a time
    DWORD cbNeeded = 0;
    GetJobA(hPrinter, dwJob, 2, NULL, 0, &cbNeeded);
    std::vector<BYTE> rec(cbNeeded ? cbNeeded : 1);
    ASSERT_TRUE(GetJobA(hPrinter, dwJob, 2, rec.data(), cbNeeded, &cbNeeded));
    EXPECT_STREQ(((JOB_INFO_2A *)rec.data())->pDocument, "Memo");
    EXPECT_TRUE(EndDocPrinter(hPrinter));
    EXPECT_FALSE(GetJobA(hPrinter, dwJob, 2, rec.data(), cbNeeded, &cbNeeded));
    ClosePrinter(hPrinter);
}

// ---- The program -------------------------------------------------------------------

class HostProgram : public ZvPlatformTest
{
  protected:
    // Runs zvsplhost on this machine; its exit code, -1 when it did not end in time.
    int Run(const std::vector<std::string> &args, int timeoutMs)
    {
        std::string program = std::string(ZV_DRIVER_DIR) + "/zvsplhost";
        pid_t pid = fork();
        if (pid == 0) {
            setenv("ZV_PLATFORM_ROOT", m_root.c_str(), 1);
            std::vector<char *> argv = {(char *)program.c_str()};
            for (auto &a : args)
                argv.push_back((char *)a.c_str());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
};

// The program's entry runs the host in its initialisation and ends: at once
// without a second word, after its first pass when no job is announced.
TEST_F(HostProgram, EndsWhenNoJobIsLeft)
{
    EXPECT_EQ(Run({"ZVOnlyOneWord"}, 3000), 1);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Run({"ZVMutex", "ZVMemory"}, 5000), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
}

} // namespace
