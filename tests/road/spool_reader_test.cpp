// The spool file read page by page: the same jobs and steps as the stream
// cut whole, a malformed or shortened file refused, and a source that fails
// while it is played failing the job.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "driver_printer.h"
#include "platform_fixture.h"
#include "road.h"
#include "spool_play.h"
#include "zvplat/spooler.h"

namespace {

class SpoolReader : public ZvPlatformTest
{
  protected:
    // A spooled journal stream of three pages from the road's own modules.
    std::string Spooled()
    {
        EXPECT_TRUE(InstallDriverPrinter("ZV Reader"));
        EXPECT_EQ(zvroadtest::PlayIntoPrinter(
                      "ZV Reader", "document reader\n"
                                   "page\nbrush solid black\nrect 10 10 50 50\nend-page\n"
                                   "page\npen black 0\nline 0 0 100 100\nend-page\n"
                                   "page\nend-page\n"
                                   "end-document\n"),
                  "");
        return ReadSpool("ZV Reader");
    }
    std::string Write(const std::string &name, const std::string &bytes)
    {
        std::string path = m_root + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

bool SameSteps(const std::vector<zvplat::SpoolStep> &a, const std::vector<zvplat::SpoolStep> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].kind != b[i].kind || a[i].bytes != b[i].bytes || a[i].pauseMs != b[i].pauseMs)
            return false;
    return true;
}

} // namespace

// Many jobs in one file, so that records straddle the reader's blocks: each
// job read from the file gives the steps of the stream cut whole.
TEST_F(SpoolReader, JobsReadFromTheFileAreThoseOfTheWholeStream)
{
    std::string one = Spooled();
    ASSERT_FALSE(one.empty());
    std::string many;
    while (many.size() < 3 * 65536 + 1000)
        many += one;
    std::string path = Write("many.spl", many);

    std::vector<ZVRoadJob> whole;
    ASSERT_TRUE(ZVRoadSpoolJobs(many, &whole, false));
    std::vector<ZVRoadJobSpan> spans;
    ASSERT_EQ(ZVRoadScanSpoolFile(path, &spans, false), ZVROAD_SCAN_OK);
    ASSERT_EQ(spans.size(), whole.size());
    for (size_t j = 0; j < spans.size(); j++) {
        SCOPED_TRACE(j);
        EXPECT_EQ(spans[j].offset, j * one.size());
        EXPECT_EQ(spans[j].size, one.size());
        EXPECT_EQ(spans[j].cPages, 3);
        ZVRoadSpoolReader reader(path, spans[j]);
        std::vector<zvplat::SpoolStep> read;
        zvplat::SpoolStep step;
        while (reader.Next(&step))
            read.push_back(step);
        EXPECT_FALSE(reader.Failed());
        EXPECT_TRUE(SameSteps(read, whole[j].steps));
    }
}

TEST_F(SpoolReader, AMalformedShortOrMissingFileIsRefused)
{
    std::string one = Spooled();
    ASSERT_GT(one.size(), 8u);
    std::vector<ZVRoadJobSpan> spans;
    EXPECT_EQ(ZVRoadScanSpoolFile(Write("short.spl", one.substr(0, one.size() - 3)), &spans, false),
              ZVROAD_SCAN_MALFORMED);
    spans.clear();
    std::string bad = one;
    bad[0] = (char)0xEE; // no record type
    EXPECT_EQ(ZVRoadScanSpoolFile(Write("bad.spl", bad), &spans, false), ZVROAD_SCAN_MALFORMED);
    spans.clear();
    EXPECT_EQ(ZVRoadScanSpoolFile(Write("empty.spl", ""), &spans, false), ZVROAD_SCAN_EMPTY);
    EXPECT_EQ(ZVRoadScanSpoolFile(m_root + "/none.spl", &spans, false), ZVROAD_SCAN_EMPTY);

    // A file cut short after it was scanned: the reader fails, it does not end.
    std::string path = Write("later.spl", one);
    spans.clear();
    ASSERT_EQ(ZVRoadScanSpoolFile(path, &spans, false), ZVROAD_SCAN_OK);
    ASSERT_EQ(spans.size(), 1u);
    Write("later.spl", one.substr(0, one.size() / 2));
    ZVRoadSpoolReader reader(path, spans[0]);
    zvplat::SpoolStep step;
    while (reader.Next(&step)) {}
    EXPECT_TRUE(reader.Failed());
}

// A source that cannot give the next step fails the job there and aborts it.
TEST_F(SpoolReader, ASourceThatFailsFailsTheJob)
{
    std::string one = Spooled();
    std::string path = Write("cut.spl", one.substr(0, one.size() - 3));
    ZVRoadJobSpan span;
    span.size = one.size();
    ZVRoadSpoolReader reader(path, span);
    zvplat::SpoolJobRecord job;
    job.printerName = "ZV Reader";
    job.document = "reader";
    DWORD jobId = zvplat::AddSpoolJob(job);
    ASSERT_NE(jobId, 0u);
    std::vector<zvplat::SpoolStep> whole;
    int pages = 0;
    ASSERT_TRUE(ZVRoadSpoolSteps(one, &whole, &pages, false));
    zvplat::DespoolResult result = zvplat::PlaySpooledJob(
        std::string(ZV_DRIVER_FOLDER) + "zvspool4.so", "ZV Reader", jobId, reader);
    EXPECT_TRUE(reader.Failed());
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.aborted);
    // Every step before the last write (the one cut short) was played.
    size_t lastWrite = whole.size() - 1;
    while (lastWrite > 0 && whole[lastWrite].kind != zvplat::SpoolStep::Write)
        lastWrite--;
    EXPECT_EQ(result.failedStep, lastWrite);
    zvplat::RemoveSpoolJob(jobId);
}

// A file followed as it is written: the reader waits for the bytes still to
// come and gives the steps of the whole stream; a second job in the file, or
// a writer that gives up, fails it.
TEST_F(SpoolReader, AFileFollowedAsItIsWrittenGivesTheWholeJob)
{
    std::string one = Spooled();
    std::vector<zvplat::SpoolStep> whole;
    int pages = 0;
    ASSERT_TRUE(ZVRoadSpoolSteps(one, &whole, &pages, false));
    struct Case
    {
        const char *name;
        std::string rest; // written after the reader started
        bool bCancel;
        bool bFailed, bAnotherJob;
    } cases[] = {
        {"the rest comes later", one.substr(one.size() / 3), false, false, false},
        {"a second job follows", one.substr(one.size() / 3) + one, false, true, true},
        {"the writer gives up", one.substr(one.size() / 3, 10), true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Write("tail.spl", one.substr(0, one.size() / 3));
        ZVRoadSpoolTail tail;
        ZVRoadSpoolReader reader(path, &tail);
        std::vector<zvplat::SpoolStep> read;
        std::thread player([&]() {
            zvplat::SpoolStep step;
            while (reader.Next(&step))
                read.push_back(step);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ofstream(path, std::ios::binary | std::ios::app) << c.rest;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        tail.Finish(c.bCancel);
        player.join();
        EXPECT_EQ(reader.Failed(), c.bFailed);
        EXPECT_EQ(reader.AnotherJob(), c.bAnotherJob);
        if (!c.bFailed) {
            EXPECT_TRUE(SameSteps(read, whole));
        }
    }
}
