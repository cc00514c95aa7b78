// The whole print road through the print command: the sample document
// becomes a VOLTRA stream that the strict reader accepts.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/voltra/voltra_reader.h"

namespace fs = std::filesystem;

namespace {

struct RunResult
{
    int status = -1;
    std::string err;
};

// Runs the print command with the arguments, without a shell; its error
// output is kept.
RunResult RunPrint(const std::vector<std::string> &args, const fs::path &work)
{
    fs::path errFile = work / "stderr.txt";
    std::vector<std::string> all = {ZV_ZVPRINT};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    RunResult run;
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0)
            dup2(fd, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

class PrintRoad : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "zvroad-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_work = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_work, ec);
    }
    std::string Output() const
    {
        std::ifstream in(m_work / "out.prn", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> Args(std::vector<std::string> extra, const std::string &document) const
    {
        std::vector<std::string> args = {"-r", (m_work / "root").string(), "-o",
                                         (m_work / "out.prn").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(document);
        return args;
    }
    fs::path m_work;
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
