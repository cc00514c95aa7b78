// The Windows NT 4.0 road up to the replay: a document played through the
// engine stand-in into zvgraph3 and zvrecord3 is spooled into zvspool4 and
// replayed into the recording job-control module and the output module.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver_printer.h"
#include "platform_fixture.h"
#include "road.h"
#include "spool_play.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace {

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        lines.push_back(text.substr(pos, end - pos));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return lines;
}

class SpoolRoad : public ZvPlatformTest
{
  protected:
    // Plays the document through the engine into "ZV Road" and reads the
    // spooled stream back as the steps of a replay.
    void SpoolDocument(const char *pszDocument, std::vector<zvplat::SpoolStep> *pSteps, int *pPages)
    {
        ASSERT_EQ(zvroadtest::PlayIntoPrinter("ZV Road", pszDocument), "");
        ASSERT_TRUE(ZVRoadSpoolSteps(ReadSpool("ZV Road"), pSteps, pPages, false));
    }
    // A spooler job on "ZV Road" for the replay; its id.
    static DWORD AddRoadJob()
    {
        zvplat::SpoolJobRecord job;
        job.printerName = "ZV Road";
        job.document = "road";
        return zvplat::AddSpoolJob(job);
    }
};

} // namespace

TEST_F(SpoolRoad, PagesAreReplayedInOrderInsideTheJobLanguageBracket)
{
    ASSERT_TRUE(InstallDriverPrinter("ZV Road"));
    // The recording job-control module in place of the one that drives the generator.
    std::string dataFile = InstalledDriverFile("zvdrv.ini");
    std::string text = ReadText(dataFile);
    size_t key = text.find("JobConModule=");
    ASSERT_NE(key, std::string::npos);
    text.replace(key, text.find('\n', key) - key, "JobConModule=zvjobrec.so");
    std::filesystem::remove(dataFile);
    std::ofstream(dataFile) << text;

    std::vector<zvplat::SpoolStep> steps;
    int pages = 0;
    ASSERT_NO_FATAL_FAILURE(SpoolDocument("document road\n"
                                          "page\nbrush solid black\nrect 10 10 50 50\nend-page\n"
                                          "page\npen black 0\nline 0 0 100 100\nend-page\n"
                                          "page\nend-page\n"
                                          "end-document\n",
                                          &steps, &pages));
    EXPECT_EQ(pages, 3);
    DWORD jobId = AddRoadJob();
    ASSERT_NE(jobId, 0u);
    for (size_t chunk : {(size_t)7, (size_t)4096}) {
        SCOPED_TRACE(chunk);
        std::filesystem::remove(m_root + "/jobcon.log");
        std::filesystem::remove(zvplat::HostPath(zvplat::PrinterPortPath("ZV Road")));
        zvplat::DespoolOptions options;
        options.chunkSize = chunk;
        zvplat::DespoolResult result = zvplat::PlaySpooledJob(
            std::string(ZV_DRIVER_FOLDER) + "zvspool4.so", "ZV Road", jobId, steps, options);
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.failed);
        EXPECT_EQ(ZVRoadDriverMessages(), "");

        std::vector<std::string> calls = Lines(ReadText(m_root + "/jobcon.log"));
        ASSERT_EQ(calls.size(), 5u) << ReadText(m_root + "/jobcon.log");
        EXPECT_EQ(calls[0].rfind("open", 0), 0u);
        for (int i = 1; i <= 3; i++)
            EXPECT_EQ(calls[i].rfind("page", 0), 0u) << calls[i];
        EXPECT_EQ(calls[4].rfind("close", 0), 0u);

        // The job-language generator's header and trailer are in the printer stream.
        std::string port = ReadText(zvplat::HostPath(zvplat::PrinterPortPath("ZV Road")));
        EXPECT_NE(port.find("@ZJL JOB"), std::string::npos);
        EXPECT_NE(port.find("@ZJL EOJ"), std::string::npos);
    }
}

// The replay wakes when tags are written: pages and the job's end that come
// while it waits reach it at once, so a job does not wait out a polling
// period after its last page (up to 100 ms a job when it polled).
TEST_F(SpoolRoad, AShortJobEndsWithoutWaitingOutAPoll)
{
    ASSERT_TRUE(InstallDriverPrinter("ZV Road"));
    std::vector<zvplat::SpoolStep> steps;
    int pages = 0;
    ASSERT_NO_FATAL_FAILURE(
        SpoolDocument("document road\npage\nbrush solid black\nrect 10 10 50 50\nend-page\n"
                      "page\nrect 20 20 60 60\nend-page\nend-document\n",
                      &steps, &pages));
    ASSERT_EQ(pages, 2);
    // A slow writer after the first page: the replay has started and waits.
    auto firstEnd = std::find_if(steps.begin(), steps.end(), [](const zvplat::SpoolStep &s) {
        return s.kind == zvplat::SpoolStep::EndPage;
    });
    ASSERT_NE(firstEnd, steps.end());
    zvplat::SpoolStep pause;
    pause.kind = zvplat::SpoolStep::Pause;
    pause.pauseMs = 20;
    steps.insert(firstEnd + 1, pause);
    DWORD jobId = AddRoadJob();
    ASSERT_NE(jobId, 0u);
    // The same jobs without the pause first: what the machine takes for them
    // (a sanitizer build or a loaded machine is slower) is the baseline.
    constexpr int kJobs = 4;
    auto playAll = [&](const std::vector<zvplat::SpoolStep> &jobSteps) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kJobs; i++) {
            zvplat::DespoolResult result = zvplat::PlaySpooledJob(
                std::string(ZV_DRIVER_FOLDER) + "zvspool4.so", "ZV Road", jobId, jobSteps);
            EXPECT_TRUE(result.started);
            EXPECT_FALSE(result.failed);
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    };
    std::vector<zvplat::SpoolStep> unpaused = steps;
    unpaused.erase(std::find_if(unpaused.begin(), unpaused.end(), [](const zvplat::SpoolStep &s) {
        return s.kind == zvplat::SpoolStep::Pause;
    }));
    double msBase = playAll(unpaused);
    double ms = playAll(steps);
    // 20 ms of pause a job; a replay that polled instead of being woken
    // would wait out its 100 ms poll after each pause.
    EXPECT_LT(ms - msBase, kJobs * 60.0) << "baseline " << msBase << " ms";
    EXPECT_EQ(ZVRoadDriverMessages(), "");
}
