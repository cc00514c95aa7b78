// The Windows 95/98 road: the rendering side's stand-in hands the journal
// stream as job files to the despool host, whose despooler writes the
// printer stream. The same document and settings give the same VOLTRA stream
// as the Windows NT 4.0 road; print commands at once on one root each print
// their own job; the banner event and a form job go through the host.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "jobsettings.h"
#include "journal.h"
#include "jnl_reader.h"
#include "print_run.h"
#include "voltra_reader.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

extern char **environ;

namespace fs = std::filesystem;
using namespace zvroadtest;

namespace {

class Print9xRoad : public WorkFolderTest
{
  protected:
    std::vector<std::string>
    Args(const std::string &road, const std::string &model,
         const std::vector<std::string> &settings, const fs::path &root, const fs::path &out,
         const std::string &document = ZV_SOURCE_DIR "/examples/sample.zvd")
    {
        std::vector<std::string> args = {"--road", road,          "-m", model,
                                         "-r",     root.string(), "-o", out.string()};
        args.insert(args.end(), settings.begin(), settings.end());
        args.push_back(document);
        return args;
    }
    std::string Print(const std::string &road, const std::string &model,
                      const std::vector<std::string> &settings)
    {
        fs::path out = m_work / (road + ".prn");
        RunResult run =
            RunPrint(Args(road, model, settings, m_work / ("root-" + road), out), m_work);
        EXPECT_EQ(run.status, 0) << road << ": " << run.err;
        return ReadFile(out);
    }

    // The rendering side's program on a machine; its exit code and output.
    struct Rendered
    {
        int status = -1;
        std::string out;
    };
    Rendered Render(const fs::path &root, const std::vector<std::string> &options)
    {
        std::vector<std::string> all = {ZV_RENDER9X};
        all.insert(all.end(), options.begin(), options.end());
        std::vector<char *> argv;
        for (auto &a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string rootVar = "ZV_PLATFORM_ROOT=" + root.string();
        std::vector<char *> envp = {rootVar.data()};
        for (char **e = environ; *e; e++)
            if (strncmp(*e, "ZV_PLATFORM_ROOT=", 17) != 0)
                envp.push_back(*e);
        envp.push_back(nullptr);
        fs::path outFile = m_work / "render.out";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        Rendered r;
        if (posix_spawn(&pid, ZV_RENDER9X, &actions, nullptr, argv.data(), envp.data()) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        r.out = ReadFile(outFile);
        return r;
    }

    // A machine with the sample printed on the NT 4.0 road: its printer
    // stream, and its journal stream copied to the work folder.
    std::string PrintedMachine(const fs::path &root, fs::path *pJournal)
    {
        std::string nt4 = Print("nt4", "ZV Desk 1200", {});
        fs::path nt4Root = m_work / "root-nt4";
        if (nt4Root != root)
            fs::rename(nt4Root, root);
        zvplat::SetRootFolder(root.string());
        *pJournal = m_work / "sample.jnl";
        fs::copy_file(zvplat::PrinterSpoolHostPath("ZV Sample"), *pJournal);
        return nt4;
    }
    std::string Port() const
    {
        return ReadFile(zvplat::HostPath(zvplat::PrinterPortPath("ZV Sample")));
    }
};

// Every model and a few settings: both roads write the same stream. The
// roads differ in the job information (operating system name "Windows
// 95/98", the port name and driver folder, a job record only for printer
// output), which no command of the stream carries, and in the job id, which
// is the spooler's (0 for this road's file output) and is taken out.
TEST_F(Print9xRoad, SameStreamAsTheNt4RoadOnEveryModel)
{
    const std::vector<std::vector<std::string>> settings = {
        {},
        {"--copies", "2", "--collate", "on"},
        {"--orientation", "landscape", "--paper", "9"},
    };
    ASSERT_NO_FATAL_FAILURE(ExpectSameStreamAsNt4(
        "9x", settings,
        [this](const std::string &road, const std::string &model,
               const std::vector<std::string> &set) { return Print(road, model, set); }));
    // Nothing of the jobs is left on the machine once the host has ended
    // (after a pass that finds no job): no objects, no files.
    fs::path root = m_work / "root-9x";
    for (const char *folder : {"objects/sync", "objects/mappings", "drives/c/ZVPRINT"}) {
        std::error_code ec;
        auto empty = [&] {
            return !fs::exists(root / folder, ec) || fs::is_empty(root / folder, ec);
        };
        for (int i = 0; i < 500 && !empty(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(empty()) << folder;
    }
}

// Print commands at once on one root: each gets its own job through the
// host (its own copies), whole.
TEST_F(Print9xRoad, CommandsAtOnceOnOneRootEachPrintTheirOwnJob)
{
    const int kCommands = 4;
    std::vector<Running> running;
    for (int i = 0; i < kCommands; i++) {
        fs::path out = m_work / ("at-once-" + std::to_string(i) + ".prn");
        running.push_back(StartPrint(Args("9x", "ZV Desk 1200", {"--copies", std::to_string(i + 1)},
                                          m_work / "root-shared", out),
                                     m_work / ("stderr-" + std::to_string(i) + ".txt")));
    }
    std::vector<RunResult> results;
    for (const Running &r : running)
        results.push_back(Finish(r));
    for (int i = 0; i < kCommands; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].status, 0) << results[i].err;
        std::string alone = Print("nt4", "ZV Desk 1200", {"--copies", std::to_string(i + 1)});
        EXPECT_EQ(WithoutJobId(ReadFile(m_work / ("at-once-" + std::to_string(i) + ".prn"))),
                  WithoutJobId(alone));
    }
}

// A printer output whose job file asks for the banner event: the host sets
// it after the printer job, and the port gets the stream.
TEST_F(Print9xRoad, BannerEventAfterThePrinterJob)
{
    fs::path root = m_work / "root", journal;
    std::string nt4 = PrintedMachine(root, &journal);
    fs::remove(zvplat::HostPath(zvplat::PrinterPortPath("ZV Sample")));
    Rendered r = Render(root, {"--banner", journal.string()});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("1 job, 8 pages, 9 files"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", banner"), std::string::npos) << r.out;
    EXPECT_EQ(WithoutJobId(Port()), WithoutJobId(nt4));

    Rendered plain = Render(root, {journal.string()});
    EXPECT_EQ(plain.status, 0) << plain.out;
    EXPECT_EQ(plain.out.find(", banner"), std::string::npos) << plain.out;
}

// A form job (overlay form mode 2 in its settings): the host opens no output,
// the despooler builds the form file and writes the pages into it.
TEST_F(Print9xRoad, FormJobThroughTheHost)
{
    fs::path root = m_work / "root", journal;
    PrintedMachine(root, &journal);
    fs::remove(zvplat::HostPath(zvplat::PrinterPortPath("ZV Sample")));
    std::string stream = ReadFile(journal);
    BYTE *pb = (BYTE *)stream.data();
    int cSettings = 0;
    for (size_t pos = 0; pos < stream.size();) {
        DWORD cb = ZVJnlRecordSize(pb + pos, (DWORD)(stream.size() - pos));
        ASSERT_NE(cb, 0u);
        if (pb[pos] == JNL_STARTDOC || pb[pos] == JNL_RESTARTDOC) {
            JOBSETTINGS *pjs = (JOBSETTINGS *)(pb + pos + STARTDOC_HEAD_SIZE);
            pjs->ex.sOverlayMode = 2;
            pjs->ex.lOverlayNumber = 7;
            cSettings++;
        }
        pos += cb;
    }
    ASSERT_GT(cSettings, 0);
    fs::path formJournal = m_work / "form.jnl";
    std::ofstream(formJournal, std::ios::binary)
        .write(stream.data(), (std::streamsize)stream.size());

    Rendered r = Render(root, {"-o", "C:\\ZVOUT\\never.prn", formJournal.string()});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(fs::exists(zvplat::HostPath("C:\\ZVOUT\\never.prn")));
    EXPECT_TRUE(Port().empty());
    std::string log = ReadFile(root / "form3.log");
    EXPECT_NE(log.find("number=7"), std::string::npos) << log;
    std::string form = ReadFile(zvplat::HostPath("C:\\FORMS\\FORM0001.FRM"));
    EXPECT_GT(form.size(), 16u);
    EXPECT_EQ(ReadFile(root / "dispmsg.log"), "");
}

// A job whose output cannot be written whole (a file-size limit one byte
// short of the stream) fails the print command, also when the driver's
// message cannot be logged, and leaves no output.
TEST_F(Print9xRoad, ShortOutputFailsAlsoWhenTheMessageIsNotLogged)
{
    fs::path root = m_work / "root-9x";
    // The sample without its barcode page, whose glyphs make the spool file
    // larger than the printer's stream: the limit is measured on the stream.
    std::string text = ReadFile(ZV_SOURCE_DIR "/examples/sample.zvd");
    size_t cut = text.rfind("\npage\n");
    ASSERT_NE(cut, std::string::npos);
    std::string document = (m_work / "sample.zvd").string();
    std::ofstream(document) << text.substr(0, cut + 1) << "end-document\n";
    for (const auto &e : fs::directory_iterator(ZV_SOURCE_DIR "/examples"))
        if (e.path().extension() == ".png")
            fs::copy_file(e.path(), m_work / e.path().filename());
    fs::path first = m_work / "first.prn";
    ASSERT_EQ(RunPrint(Args("9x", "ZV Desk 1200", {}, root, first, document), m_work).status, 0);
    std::string good = ReadFile(first);
    ASSERT_GT(good.size(), 2000u);
    // The next command starts a host of its own, under its limit.
    std::error_code ec;
    for (int i = 0; i < 500 && !fs::is_empty(root / "objects" / "sync", ec); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fs::remove(root / "dispmsg.log");
    fs::create_directory(root / "dispmsg.log");
    fs::path out = m_work / "short.prn";
    RunResult run = RunPrint(Args("9x", "ZV Desk 1200", {}, root, out, document), m_work,
                             (rlim_t)good.size() - 1);
    EXPECT_NE(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("ZVMSGBX\tZORVA/PrinterDriver\t505"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));
    zvplat::SetRootFolder(root.string());
    EXPECT_TRUE(fs::is_empty(zvplat::HostPath("C:\\ZVPRINT"), ec)) << "an output file was left";
}

// A stream the road cannot carry is refused whole and leaves nothing behind.
TEST_F(Print9xRoad, MalformedStreamIsRefused)
{
    fs::path root = m_work / "root", journal;
    PrintedMachine(root, &journal);
    std::string stream = ReadFile(journal);
    struct Case
    {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"cut inside a page", stream.substr(0, stream.size() - 8)},
        {"a page before any settings", stream.substr(STARTDOC_RECORD_SIZE)},
        {"a record between pages", std::string("\x17\0\0\0", 4) + stream},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::path bad = m_work / "bad.jnl";
        std::ofstream(bad, std::ios::binary | std::ios::trunc)
            .write(c.bytes.data(), (std::streamsize)c.bytes.size());
        Rendered r = Render(root, {"-o", "C:\\ZVOUT\\bad.prn", bad.string()});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("zvrender9x: "), std::string::npos) << r.out;
        std::error_code ec;
        for (auto &e : fs::recursive_directory_iterator(root, ec)) {
            std::string name = e.path().filename().string();
            EXPECT_NE(name.rfind("~ZV", 0), 0u) << e.path();
        }
    }
}

} // namespace
