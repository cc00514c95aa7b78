// The whole print road through the print command: the sample document
// becomes a VOLTRA stream that the strict reader accepts.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "road/print_run.h"
#include "tools/voltra/voltra_reader.h"

namespace fs = std::filesystem;
using namespace zvroadtest;

namespace {

class PrintRoad : public WorkFolderTest
{
  protected:
    std::string Output() const { return ReadFile(m_work / "out.prn"); }
    std::vector<std::string> Args(std::vector<std::string> extra, const std::string &document) const
    {
        std::vector<std::string> args = {"-r", (m_work / "root").string(), "-o",
                                         (m_work / "out.prn").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(document);
        return args;
    }
};

} // namespace

TEST_F(PrintRoad, TheSampleBecomesAStrictVoltraStream)
{
    RunResult run = RunPrint(Args({}, ZV_SOURCE_DIR "/examples/sample.zvd"), m_work);
    ASSERT_EQ(run.status, 0) << run.err;
    zvvoltra::Result result = zvvoltra::Read(Output(), true);
    ASSERT_TRUE(result.ok) << result.error << " at " << result.errorOffset;
    EXPECT_EQ(result.pages, 3u);
    ASSERT_FALSE(result.items.empty());
    // The job-language bracket opens and closes the stream.
    EXPECT_EQ(result.items.front().kind, zvvoltra::Kind::Zjl);
    EXPECT_EQ(result.items.back().kind, zvvoltra::Kind::Zjl);
    // The page setup (paper size) comes before the first page ends.
    bool paper = false;
    for (const zvvoltra::Item &item : result.items) {
        if (item.kind == zvvoltra::Kind::FormFeed)
            break;
        paper = paper || (item.kind == zvvoltra::Kind::Command && item.terminator == "psE");
    }
    EXPECT_TRUE(paper) << zvvoltra::List(result);
}

TEST_F(PrintRoad, OptionsReachThePrinterStream)
{
    for (const char *model : {"ZV Office 5500C", "ZV Desk 1200J"}) {
        SCOPED_TRACE(model);
        RunResult run = RunPrint(Args({"-m", model, "--orientation", "landscape", "--copies", "2"},
                                      ZV_SOURCE_DIR "/examples/sample.zvd"),
                                 m_work);
        ASSERT_EQ(run.status, 0) << run.err;
        zvvoltra::Result result = zvvoltra::Read(Output(), true);
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_GE(result.pages, 3u);
    }
}

TEST_F(PrintRoad, FailuresNameTheFileAndTheCause)
{
    fs::path bad = m_work / "bad.zvd";
    std::ofstream(bad) << "document x\npage\nline 1 2 three 4\nend-page\nend-document\n";
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        std::string expect;
    } cases[] = {
        {"unparsable document", Args({}, bad.string()), "bad.zvd:3:"},
        {"missing document", Args({}, (m_work / "none.zvd").string()), "cannot read"},
        {"unknown model", Args({"-m", "ZV Nothing"}, ZV_SOURCE_DIR "/examples/sample.zvd"),
         "ZV Nothing"},
        {"bad option", Args({"--copies", "0"}, ZV_SOURCE_DIR "/examples/sample.zvd"), "usage"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunResult run = RunPrint(c.args, m_work);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find(c.expect), std::string::npos) << run.err;
    }
}

// A machine root that exists is the machine: it is used as it is, its
// printer is installed anew only for another model, and nothing in it that
// the print command did not make goes away.
TEST_F(PrintRoad, AnExistingRootIsKept)
{
    fs::path root = m_work / "root";
    fs::create_directories(root / "mine");
    std::ofstream(root / "mine" / "notes.txt") << "the user's own";
    std::ofstream(root / "top.txt") << "also the user's";
    const char *sample = ZV_SOURCE_DIR "/examples/sample.zvd";

    std::string first;
    for (const char *model : {"ZV Desk 1200", "ZV Desk 1200", "ZV Office 5500C", "ZV Desk 1200"}) {
        SCOPED_TRACE(model);
        RunResult run = RunPrint(Args({"-m", model}, sample), m_work);
        ASSERT_EQ(run.status, 0) << run.err;
        if (std::string(model) == "ZV Desk 1200") {
            if (first.empty())
                first = WithoutJobId(Output());
            EXPECT_EQ(WithoutJobId(Output()), first); // the printer's files hold one job each
        }
    }
    EXPECT_EQ(ReadFile(root / "mine" / "notes.txt"), "the user's own");
    EXPECT_EQ(ReadFile(root / "top.txt"), "also the user's");
}
