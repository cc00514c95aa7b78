// The status monitor on the road: a print job of a model with the current
// monitor starts the job's monitor program once, with the job's document
// and the spooler's job id that the printer stream carries. The model's
// generation is set in a copy of the driver folder printed from.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "modelinfo.h"
#include "model_patch.h"
#include "print_run.h"
#include "resource_types.h"

namespace fs = std::filesystem;
using namespace zvroadtest;

namespace {

class PrintMonitorRoad : public WorkFolderTest
{
  protected:
    // The built driver folder copied, its desk model given the current monitor.
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        m_driver = m_work / "driver";
        fs::copy(ZV_DRIVER_DIR, m_driver, fs::copy_options::recursive);
        std::string bytes = ReadFile(m_driver / "zvres.rsc");
        ASSERT_EQ(PatchModelWord(bytes, "ZV Desk 1200", MI_STATUSMON_GEN, 3), 1);
        std::ofstream(m_driver / "zvres.rsc", std::ios::binary | std::ios::trunc) << bytes;
    }
    fs::path m_driver;
};

// The JOBID value of the printer stream.
std::string JobIdOf(const std::string &stream)
{
    size_t at = stream.find("JOBID=");
    if (at == std::string::npos)
        return "";
    size_t end = at + 6;
    while (end < stream.size() && stream[end] >= '0' && stream[end] <= '9')
        end++;
    return stream.substr(at + 6, end - at - 6);
}

TEST_F(PrintMonitorRoad, AJobStartsItsMonitorOnceWithItsDocumentAndId)
{
    const std::string document = ZV_SOURCE_DIR "/examples/sample.zvd";
    for (const char *road : {"w2k", "nt4"}) {
        SCOPED_TRACE(road);
        fs::path root = m_work / (std::string("root-") + road);
        fs::path out = m_work / (std::string(road) + ".prn");
        RunResult run = RunPrint({"--road", road, "-d", m_driver.string(), "-r", root.string(),
                                  "-o", out.string(), document},
                                 m_work);
        ASSERT_EQ(run.status, 0) << run.err;
        std::string id = JobIdOf(ReadFile(out));
        ASSERT_FALSE(id.empty());
        // The monitor program runs on its own: its record is waited for.
        fs::path log = root / "statusmon.log";
        for (int i = 0; i < 100 && !fs::exists(log); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string text = ReadFile(log);
        EXPECT_EQ(text.find("file="), text.rfind("file=")) << "one start: " << text;
        EXPECT_NE(text.find("/P \"ZV Sample\"\n/D \"ZV Desk 1200\"\n"), std::string::npos) << text;
        EXPECT_NE(text.find("/BE\n"), std::string::npos) << text;
        EXPECT_NE(text.find("/BD \"" + document + "\"\n/BI \"" + id + "\"\n"), std::string::npos)
            << text;
    }
}

} // namespace
