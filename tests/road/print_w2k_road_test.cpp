// The Windows 2000 road: the user-mode graphics DLL drives the despooler in
// its own process. The same document and settings through both roads give
// the same VOLTRA stream; a job aborted mid-document leaves nothing behind;
// a reset carries the job over or starts the next document's.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "driver_printer.h"
#include "platform_fixture.h"
#include "print_run.h"
#include "voltra_reader.h"
#include "win/files.h"
#include "zvplat/engine_session.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"
#include "zvplat/spoolside.h"

#ifndef ED_ABORTDOC
#define ED_ABORTDOC 1
#endif

namespace fs = std::filesystem;
using namespace zvroadtest;

namespace {

class PrintW2kRoad : public WorkFolderTest
{
  protected:
    std::string Print(const std::string &road, const std::string &model,
                      const std::vector<std::string> &settings)
    {
        fs::path out = m_work / (road + ".prn");
        std::vector<std::string> args = {
            "--road", road,        "-m", model, "-r", (m_work / ("root-" + road)).string(),
            "-o",     out.string()};
        args.insert(args.end(), settings.begin(), settings.end());
        args.push_back(ZV_SOURCE_DIR "/examples/sample.zvd");
        RunResult run = RunPrint(args, m_work);
        EXPECT_EQ(run.status, 0) << road << ": " << run.err;
        return ReadFile(out);
    }
};

// Every model and a few settings: the two roads write the same stream. The
// roads differ in the operating system name of the job information
// ("Windows NT4.0", "Windows 2000"), which the job-control module gets and
// which no command of the stream carries, so no byte may differ; the job id
// is the spooler's and is taken out.
TEST_F(PrintW2kRoad, BothRoadsGiveTheSameStreamOnEveryModel)
{
    const std::vector<std::vector<std::string>> settings = {
        {},
        {"--copies", "2", "--collate", "on"},
        {"--copies", "3", "--collate", "off"},
        {"--orientation", "landscape", "--paper", "9"},
    };
    ASSERT_NO_FATAL_FAILURE(ExpectSameStreamAsNt4(
        "w2k", settings,
        [this](const std::string &road, const std::string &model,
               const std::vector<std::string> &set) { return Print(road, model, set); }));
}

TEST_F(PrintW2kRoad, TheRoadOptionTakesOnlyItsTwoValues)
{
    fs::path out = m_work / "x.prn";
    RunResult run = RunPrint({"--road", "w95", "-o", out.string(), "doc.zvd"}, m_work);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--road nt4|w2k"), std::string::npos) << run.err;
}

// The in-process road driven as the engine does, on a machine of its own.
class W2kSession : public ZvPlatformTest
{
  protected:
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        zvplat::PrinterSetup setup = DriverPrinterSetup("ZV W2K");
        setup.graphicsDll = "zvgraph7.so";
        ASSERT_TRUE(zvplat::InstallPrinter(setup)) << GetLastError();
        std::error_code ec;
        fs::create_directories(
            fs::path(zvplat::HostPath(zvplat::PrinterPortPath("ZV W2K"))).parent_path(), ec);
        zvplat::SpoolJobRecord job;
        job.printerName = "ZV W2K";
        job.document = "Doc";
        m_dwJob = zvplat::AddSpoolJob(job);
        ASSERT_NE(m_dwJob, 0u);
        ASSERT_TRUE(m_session.Open("ZV W2K", DDI_DRIVER_VERSION_NT5)) << GetLastError();
        ASSERT_TRUE(m_session.EnableDevice(nullptr));
    }
    void Pages(int c)
    {
        for (int i = 0; i < c; i++) {
            ASSERT_TRUE(m_session.StartPage());
            ASSERT_TRUE(m_session.SendPage());
        }
    }
    std::string Port() const
    {
        return ReadFile(zvplat::HostPath(zvplat::PrinterPortPath("ZV W2K")));
    }
    // Files the despooler made that are still in the temporary folders.
    std::vector<std::string> JobFilesLeft() const
    {
        std::vector<std::string> left;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(m_root, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (name.size() > 3 && strncasecmp(name.c_str(), "DSP", 3) == 0)
                left.push_back(it->path().string());
        }
        return left;
    }
    static size_t Threads()
    {
        size_t c = 0;
        std::error_code ec;
        for (auto it = fs::directory_iterator("/proc/self/task", ec);
             it != fs::directory_iterator(); it.increment(ec))
            c++;
        return c;
    }
    // The platform's threads are host threads that are let go: a thread's
    // handle is signaled when its routine has returned, and the host thread
    // leaves the process a moment later. Wait a little for that.
    static size_t ThreadsSettledAt(size_t expected)
    {
        size_t c = Threads();
        for (int i = 0; i < 1000 && c > expected; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            c = Threads();
        }
        return c;
    }
    zvplat::EngineSession m_session;
    DWORD m_dwJob = 0;
};

// Aborted after its first page has started to print: the job is aborted and
// closed at once, its replay ends, and none of its files is left.
TEST_F(W2kSession, AJobAbortedMidDocumentLeavesNoReplayAndNoFiles)
{
    // A thread made and ended first: a sanitizer's runtime starts its own
    // helper thread at the first thread a process makes, which must not
    // count as the replay's.
    std::thread([] {}).join();
    // Host threads that earlier steps let go may still be leaving: the
    // fewest seen over a moment is the baseline.
    size_t cThreads = Threads();
    for (int i = 0; i < 20; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cThreads = std::min(cThreads, Threads());
    }
    ASSERT_TRUE(m_session.StartDoc(u"Aborted", m_dwJob));
    Pages(2);
    ASSERT_TRUE(m_session.StartPage());
    auto pfnEndDoc = m_session.Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
    ASSERT_TRUE(pfnEndDoc(m_session.Surface(), ED_ABORTDOC));
    EXPECT_LE(ThreadsSettledAt(cThreads), cThreads);
    EXPECT_EQ(JobFilesLeft(), std::vector<std::string>());
    // What reached the port is a closed job, never more than was sent.
    std::string port = Port();
    if (!port.empty()) {
        zvvoltra::Result result = zvvoltra::Read(port, true);
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_LE(result.pages, 2u);
    }
    // The device goes on: the next document prints whole.
    std::string before = Port();
    ASSERT_TRUE(m_session.StartDoc(u"Next", m_dwJob));
    Pages(1);
    ASSERT_TRUE(m_session.EndDoc());
    m_session.DisableDevice();
    zvvoltra::Result next = zvvoltra::Read(Port().substr(before.size()), true);
    EXPECT_TRUE(next.ok) << next.error;
    EXPECT_EQ(next.pages, 1u);
    EXPECT_EQ(JobFilesLeft(), std::vector<std::string>());
}

// A reset within a document carries the job over: one job of all pages. A
// reset between documents: each document is a job of its own.
TEST_F(W2kSession, AResetCarriesTheJobOverOrStartsTheNextDocumentsJob)
{
    ASSERT_TRUE(m_session.StartDoc(u"One", m_dwJob));
    Pages(1);
    ASSERT_TRUE(m_session.ResetDevice(nullptr));
    ASSERT_TRUE(m_session.StartDoc(u"", m_dwJob));
    Pages(1);
    ASSERT_TRUE(m_session.EndDoc());
    std::string one = Port();
    zvvoltra::Result first = zvvoltra::Read(one, true);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.pages, 2u);

    // Between documents.
    ASSERT_TRUE(m_session.ResetDevice(nullptr));
    ASSERT_TRUE(m_session.StartDoc(u"Two", m_dwJob));
    Pages(3);
    ASSERT_TRUE(m_session.EndDoc());
    m_session.DisableDevice();
    zvvoltra::Result second = zvvoltra::Read(Port().substr(one.size()), true);
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(second.pages, 3u);
    EXPECT_EQ(JobFilesLeft(), std::vector<std::string>());
}

} // namespace
