// Several print commands at once on one machine root: each prints its own
// job whole, exactly as it prints alone on a machine of its own.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print_run.h"

namespace fs = std::filesystem;
using namespace zvroadtest;

namespace {

// A document of its own for each job: its page count and its drawing differ.
std::string Document(int iJob)
{
    std::string doc = "document Job " + std::to_string(iJob) + "\n";
    for (int p = 0; p <= iJob % 3; p++) {
        int x = 200 + 150 * iJob + 40 * p;
        doc += "page\n  pen black " + std::to_string(2 + iJob) + "\n";
        doc += "  rect " + std::to_string(x) + " 300 " + std::to_string(x + 900) + " " +
               std::to_string(1200 + 100 * p) + "\n";
        doc += "  brush solid #00" + std::to_string(10 + iJob) + "00\n";
        doc += "  rect 400 " + std::to_string(2000 + 50 * iJob) + " 1800 3000\nend-page\n";
    }
    return doc + "end-document\n";
}

class PrintConcurrently : public WorkFolderTest
{};

TEST_F(PrintConcurrently, EachJobPrintsWhole)
{
    const int cJobs = 6;
    std::vector<std::string> expected;
    for (int i = 0; i < cJobs; i++) {
        fs::path doc = m_work / ("job" + std::to_string(i) + ".zvd");
        std::ofstream(doc) << Document(i);
        fs::path alone = m_work / ("alone" + std::to_string(i));
        RunResult run = RunPrint(
            {"-r", (alone / "root").string(), "-o", (alone / "out.prn").string(), doc.string()},
            m_work);
        ASSERT_EQ(run.status, 0) << run.err;
        expected.push_back(WithoutJobId(ReadFile(alone / "out.prn")));
        ASSERT_FALSE(expected.back().empty());
        for (int j = 0; j < i; j++)
            ASSERT_NE(expected[j], expected.back())
                << "jobs " << j << " and " << i << " print alike";
    }

    // Twice: on a new machine root, then on the same root again.
    fs::path root = m_work / "shared";
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        std::vector<Running> running;
        for (int i = 0; i < cJobs; i++) {
            fs::path out = m_work / ("shared" + std::to_string(i) + ".prn");
            fs::remove(out);
            running.push_back(StartPrint({"-r", root.string(), "-o", out.string(),
                                          (m_work / ("job" + std::to_string(i) + ".zvd")).string()},
                                         m_work / ("err" + std::to_string(i) + ".txt")));
        }
        for (int i = 0; i < cJobs; i++) {
            RunResult run = Finish(running[i]);
            EXPECT_EQ(run.status, 0) << "job " << i << ": " << run.err;
            EXPECT_EQ(WithoutJobId(ReadFile(m_work / ("shared" + std::to_string(i) + ".prn"))),
                      expected[i])
                << "job " << i;
        }
    }
}

} // namespace
