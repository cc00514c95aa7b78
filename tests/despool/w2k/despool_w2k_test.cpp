// The Windows 2000 despooler (zvspool7) driven in this process the way the
// user-mode graphics DLL drives it: its enable table, its replay running
// beside the calling thread with a slow job-control module, and the page
// lock, which the output module takes around its port writes on the replay
// thread. Small and quick, so that it also runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "despool_support.h"
#include "kernelmodule.h"
#include "win/loader.h"
#include "win/spooler.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace {

// Ends the process when a test hangs, so that a lock that is not released
// fails the test instead of stalling the run.
class Watchdog
{
  public:
    explicit Watchdog(int seconds)
        : m_thread([this, seconds] {
              for (int i = 0; i < seconds * 10 && !m_done; i++)
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              if (!m_done) {
                  fprintf(stderr, "despool_w2k: the despooler hangs\n");
                  std::abort();
              }
          })
    {}
    ~Watchdog()
    {
        m_done = true;
        m_thread.join();
    }

  private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

class DespoolW2k : public DespoolTest
{
  protected:
    void SetUp() override
    {
        DespoolTest::SetUp();
        m_hSpool = LoadLibraryA((std::string(ZV_DRIVER_FOLDER) + "zvspool7.so").c_str());
        ASSERT_NE(m_hSpool, nullptr);
        auto pfnEnable = (PFN_SplZvEnable)GetProcAddress(m_hSpool, "ZvEnable");
        ASSERT_NE(pfnEnable, nullptr);
        ASSERT_EQ(pfnEnable(m_apfn), 1u);
        ASSERT_TRUE(OpenPrinterA((LPSTR)TEST_PRINTER, &m_hPrinter, NULL));
    }
    void TearDown() override
    {
        if (m_hPrinter)
            ClosePrinter(m_hPrinter);
        if (m_hSpool)
            FreeLibrary(m_hSpool);
        DespoolTest::TearDown();
    }
    template <typename T>
    T Fn(int i) const
    {
        return (T)m_apfn[i];
    }
    HANDLE StartDoc(DWORD dwJob)
    {
        return Fn<PFN_DrvSplStartDoc>(IDX_SPLSTARTDOC)(m_hPrinter, dwJob);
    }
    // Plays the steps of a job as the graphics DLL calls them; FALSE at the
    // first entry that fails.
    bool Play(HANDLE hJob, const JobStream &job)
    {
        for (const zvplat::SpoolStep &step : job.Steps()) {
            switch (step.kind) {
            case zvplat::SpoolStep::Write: {
                size_t done = 0;
                while (done < step.bytes.size()) {
                    DWORD cb = 0;
                    if (!Fn<PFN_DrvSplWritePrinter>(IDX_SPLWRITEPRINTER)(
                            hJob, (LPVOID)(step.bytes.data() + done),
                            (DWORD)(step.bytes.size() - done), &cb) ||
                        cb == 0)
                        return false;
                    done += cb;
                }
                break;
            }
            case zvplat::SpoolStep::StartPage:
                if (!Fn<PFN_DrvSplStartPage>(IDX_SPLSTARTPAGE)(hJob))
                    return false;
                break;
            case zvplat::SpoolStep::EndPage:
                if (!Fn<PFN_DrvSplEndPage>(IDX_SPLENDPAGE)(hJob))
                    return false;
                break;
            case zvplat::SpoolStep::Pause:
                std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
                break;
            }
        }
        return true;
    }
    static JobStream Pages(int c)
    {
        JobStream job;
        job.Settings(JNL_STARTDOC);
        for (int i = 1; i <= c; i++)
            job.Page(PageData(i, 3000 + 500 * i)).Pause(5);
        return job;
    }

    HMODULE m_hSpool = nullptr;
    ZVPFN m_apfn[KM_TABLE_SIZE] = {};
    HANDLE m_hPrinter = nullptr;
};

// The seven rows at their indexes, all bound; the Windows NT 4.0 build has
// no enable table at all.
TEST_F(DespoolW2k, TheEnableTableHoldsTheSevenEntries)
{
    const char *names[IDX_SPL_COUNT] = {"DrvSplAbort",       "DrvSplClose",    "DrvSplEndDoc",
                                        "DrvSplEndPage",     "DrvSplStartDoc", "DrvSplStartPage",
                                        "DrvSplWritePrinter"};
    for (int i = 0; i < IDX_SPL_COUNT; i++)
        EXPECT_EQ((PVOID)m_apfn[i], (PVOID)GetProcAddress(m_hSpool, names[i])) << names[i];
    EXPECT_EQ(m_apfn[IDX_SPL_COUNT], nullptr);
    HMODULE hNt4 = LoadLibraryA((std::string(ZV_DRIVER_FOLDER) + "zvspool4.so").c_str());
    ASSERT_NE(hNt4, nullptr);
    EXPECT_EQ(GetProcAddress(hNt4, "ZvEnable"), nullptr);
    FreeLibrary(hNt4);
}

// The replay plays sheets while later pages still arrive, through a slow
// job-control module; the calling thread holds the page lock between pages,
// and the output module takes it on the replay thread. The job ends whole,
// with the Windows 2000 system name in its job information, and leaves the
// same port stream as the Windows NT 4.0 build does for the same job.
TEST_F(DespoolW2k, TheReplayRunsBesideTheCallerUnderThePageLock)
{
    Watchdog watchdog(60);
    Control("jobcon.ctl", "delay_ms=15\n");
    HANDLE hJob = StartDoc(AddJob());
    ASSERT_NE(hJob, nullptr);
    ASSERT_TRUE(Play(hJob, Pages(6)));
    // Sheets printed before the document ended.
    size_t cBeforeEnd = LinesStarting(Log("jobcon.log"), "page ").size();
    Fn<PFN_DrvSplEndDoc>(IDX_SPLENDDOC)(hJob);
    Fn<PFN_DrvSplClose>(IDX_SPLCLOSE)(hJob);
    std::vector<std::string> log = Log("jobcon.log");
    EXPECT_EQ(LinesStarting(log, "page ").size(), 6u);
    EXPECT_LT(cBeforeEnd, 6u);
    bool bSystem = false;
    for (const std::string &line : log)
        bSystem = bSystem || line.find("system=Windows 2000") != std::string::npos;
    EXPECT_TRUE(bSystem);
    EXPECT_TRUE(JobFilesLeft().empty());
    std::string w2k = Port();
    ASSERT_FALSE(w2k.empty());

    // The same job through the Windows NT 4.0 build.
    Control("jobcon.ctl", "");
    std::remove(zvplat::HostPath(m_port).c_str());
    auto result = DespoolTest::Play(Pages(6), 4096, AddJob());
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.failed);
    std::string nt4 = Port();
    auto strip = [](std::string s) {
        for (const char *key : {"JOBID=", "DATE=", "TIME="}) // the job's own values
            for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + 1)) {
                size_t end = s.find_first_of("\r\n", at);
                s.erase(at + strlen(key), end - at - strlen(key));
            }
        return s;
    };
    EXPECT_EQ(strip(w2k), strip(nt4));
}

// A job ended right after a page end, and a job closed without its end: the
// page lock is released first, so the replay's last port write (inside the
// lock) can finish, and nothing hangs.
TEST_F(DespoolW2k, EndAndCloseReleaseTheLockBeforeWaitingForTheReplay)
{
    Watchdog watchdog(60);
    Control("jobcon.ctl", "delay_ms=10\n");
    for (bool bEnd : {true, false}) {
        SCOPED_TRACE(bEnd ? "end, then close" : "close without end");
        HANDLE hJob = StartDoc(AddJob());
        ASSERT_NE(hJob, nullptr);
        ASSERT_TRUE(Play(hJob, Pages(3)));
        if (bEnd)
            Fn<PFN_DrvSplEndDoc>(IDX_SPLENDDOC)(hJob);
        Fn<PFN_DrvSplClose>(IDX_SPLCLOSE)(hJob);
        EXPECT_TRUE(JobFilesLeft().empty());
    }
    // An abort releases it too; the close after it stops the replay.
    HANDLE hJob = StartDoc(AddJob());
    ASSERT_NE(hJob, nullptr);
    ASSERT_TRUE(Play(hJob, Pages(2)));
    Fn<PFN_DrvSplAbort>(IDX_SPLABORT)(hJob);
    Fn<PFN_DrvSplClose>(IDX_SPLCLOSE)(hJob);
    EXPECT_TRUE(JobFilesLeft().empty());
}

} // namespace
