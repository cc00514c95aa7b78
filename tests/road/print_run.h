// Running the print command from the road tests: without a shell, its error
// output kept, optionally under a file-size limit; and a fresh work folder
// per test.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "voltra_reader.h"

namespace zvroadtest {

namespace fs = std::filesystem;

struct RunResult
{
    int status = -1;
    std::string err;
};

struct Running
{
    pid_t pid = -1;
    fs::path errFile;
};

// Starts the print command with the arguments; cbFileLimit > 0 limits the
// size of every file it (and every program it starts) writes. With
// bOutputToo its standard output goes to the error file as well.
inline Running StartPrint(const std::vector<std::string> &args, const fs::path &errFile,
                          rlim_t cbFileLimit = 0, bool bOutputToo = false)
{
    std::vector<std::string> all = {ZV_ZVPRINT};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Running run;
    run.errFile = errFile;
    run.pid = fork();
    if (run.pid == 0) {
        int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            if (bOutputToo)
                dup2(fd, 1);
            dup2(fd, 2);
        }
        if (cbFileLimit > 0) {
            struct rlimit limit = {cbFileLimit, cbFileLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    return run;
}

inline RunResult Finish(const Running &running)
{
    RunResult run;
    int status = 0;
    waitpid(running.pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(running.errFile);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

inline RunResult RunPrint(const std::vector<std::string> &args, const fs::path &work,
                          rlim_t cbFileLimit = 0)
{
    return Finish(StartPrint(args, work / "stderr.txt", cbFileLimit));
}

inline std::string ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The printer stream with the spooler's job id taken out: the one part of a
// job's stream that depends on the jobs the machine had before.
inline std::string WithoutJobId(const std::string &stream)
{
    const std::string key = "JOBID=";
    std::string out;
    size_t pos = 0;
    for (size_t at; (at = stream.find(key, pos)) != std::string::npos;) {
        size_t end = at + key.size();
        while (end < stream.size() && stream[end] >= '0' && stream[end] <= '9')
            end++;
        out.append(stream, pos, at - pos).append(key).append("#");
        pos = end;
    }
    return out.append(stream, pos, std::string::npos);
}

// Every model under every set of settings: the road's stream reads back whole
// with at least four pages and is the NT4 road's stream but for the job id.
// print(road, model, settings) runs one road and returns its stream.
template <class PrintFn>
void ExpectSameStreamAsNt4(const std::string &road,
                           const std::vector<std::vector<std::string>> &settings, PrintFn print)
{
    for (const char *model :
         {"ZV Desk 1200", "ZV Office 5500C", "ZV Desk 1200J", "ZV Office 6600C"}) {
        for (const auto &set : settings) {
            SCOPED_TRACE(std::string(model) + (set.empty() ? "" : " " + set[0] + " " + set[1]));
            std::string nt4 = print("nt4", model, set);
            std::string other = print(road, model, set);
            zvvoltra::Result result = zvvoltra::Read(other, true);
            ASSERT_TRUE(result.ok) << result.error << " at " << result.errorOffset;
            EXPECT_GE(result.pages, 4u);
            EXPECT_EQ(WithoutJobId(other), WithoutJobId(nt4));
        }
    }
}

class WorkFolderTest : public ::testing::Test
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
    fs::path m_work;
};

} // namespace zvroadtest
