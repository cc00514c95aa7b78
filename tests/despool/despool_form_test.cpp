// Form jobs whose overlay form is asked for by a later settings record: the
// pages before it print as a document of their own, the next page becomes
// the form, and what follows is dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "despool_support.h"
#include "zvplat/machine.h"

namespace {

const char kBracket[] = "\x1B%-12345X@ZJL JOB";

// The page numbers the job-control module received (page i carries 100 + i
// bytes), and the copies of each open.
std::vector<int> PagesPlayed(const std::vector<std::string> &log)
{
    std::vector<int> pages;
    for (auto &l : LinesStarting(log, "page ")) {
        size_t at = l.find(" data=");
        pages.push_back(at == std::string::npos ? -1 : std::stoi(l.substr(at + 6)) - 100);
    }
    return pages;
}

std::string FormFile()
{
    std::string file;
    std::error_code ec;
    for (auto &entry : std::filesystem::directory_iterator(zvplat::HostPath("C:\\FORMS"), ec))
        file = entry.path().string();
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

TEST_F(DespoolTest, FormAskedForByALaterRecord)
{
    struct
    {
        const char *name;
        std::function<void(JOBSETTINGS &)> first;
        std::vector<int> pages; // played, in order: the earlier document, then the form
        size_t opens;
    } cases[] = {
        {"normal", [](JOBSETTINGS &) {}, {1, 2, 3}, 2},
        {"reverse order, collated copies",
         [](JOBSETTINGS &js) {
             js.ex.wLayout |= LAYOUT_REVERSE;
             js.sCopies = 2;
             js.wCollate = 1;
         },
         {2, 1, 2, 1, 3},
         3},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (auto *log : {"/jobcon.log", "/form3.log", "/zjlgen.log"})
            std::filesystem::remove(m_root + log);
        std::filesystem::remove_all(zvplat::HostPath("C:\\FORMS"));
        std::filesystem::remove(zvplat::HostPath(m_port));
        JobStream job;
        job.Settings(JNL_STARTDOC, c.first);
        job.Page(PageData(1, 101)).Page(PageData(2, 102));
        job.Settings(JNL_RESTARTDOC, [&](JOBSETTINGS &js) {
            c.first(js);
            js.ex.sOverlayMode = 2;
            js.ex.lOverlayNumber = 9;
        });
        job.Page(PageData(3, 103)).Page(PageData(4, 104)); // page 4 follows the form: dropped
        auto result = Play(job, 4096, AddJob("\\\\PC", "Letterhead"));
        ASSERT_FALSE(result.failed) << "step " << result.failedStep;
        EXPECT_TRUE(Messages(0).empty());

        auto log = Log("jobcon.log");
        EXPECT_EQ(PagesPlayed(log), c.pages);
        auto opens = LinesStarting(log, "open");
        ASSERT_EQ(opens.size(), c.opens);
        EXPECT_NE(opens.back().find("copies=1"), std::string::npos) << opens.back();
        auto form = Log("form3.log");
        ASSERT_EQ(form.size(), 1u);
        EXPECT_EQ(form[0].rfind("build doc=Letterhead number=9 ", 0), 0u) << form[0];

        // Two documents, each in its own job-language bracket: the earlier
        // pages to the printer, the form into the form file at its offset.
        std::string port = Port();
        EXPECT_EQ(port.rfind(kBracket, 0), 0u) << port;
        EXPECT_EQ(Count(port, kBracket), 1u);
        std::string bytes = FormFile();
        ASSERT_GT(bytes.size(), 16u);
        DWORD word = 0;
        memcpy(&word, bytes.data(), sizeof word);
        EXPECT_EQ(word, 16u);
        EXPECT_EQ(bytes.find(kBracket), 16u);
        EXPECT_EQ(LinesStarting(Log("zjlgen.log"), "job start").size(), 2u);
        EXPECT_TRUE(JobFilesLeft().empty());
    }
}

// The form module builds no form: the earlier pages have printed, the job
// fails with message 508 and leaves no file.
TEST_F(DespoolTest, LaterFormNotBuilt)
{
    Control("form3.ctl", "build=0\n");
    JobStream job;
    job.Settings(JNL_STARTDOC).Page(PageData(1, 101));
    job.Settings(JNL_RESTARTDOC, [](JOBSETTINGS &js) { js.ex.sOverlayMode = 2; });
    job.Page(PageData(2, 102));
    auto result = Play(job);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(PagesPlayed(Log("jobcon.log")), std::vector<int>{1});
    auto messages = Messages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ZVMSGBX\tZORVA/PrinterDriver\t508\t0\tzvdsp.ini");
    EXPECT_NE(Port().find("@ZJL EOJ"), std::string::npos); // the earlier document ended
    EXPECT_TRUE(JobFilesLeft().empty());
}

} // namespace

namespace {

// A form job that starts after pages takes the data file its record names:
// the job's first data file names no form module, the later record's does.
TEST_F(DespoolTest, LaterFormTakesTheRecordsDataFile)
{
    WriteDataFile({"Form3Module"});
    std::string second = JobStream::s_dataFile;
    second.replace(second.rfind('\\') + 1, std::string::npos, "zvdsp2.ini");
    std::ifstream in(zvplat::HostPath(JobStream::s_dataFile));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(zvplat::HostPath(second)) << text << "Form3Module=zvform3.so\n";

    JobStream job;
    job.Settings(JNL_STARTDOC).Page(PageData(1, 101)).Page(PageData(2, 102));
    job.Settings(JNL_RESTARTDOC, [&](JOBSETTINGS &js) {
        js.ex.sOverlayMode = 2;
        js.ex.lOverlayNumber = 4;
        strcpy(js.szDataFile, second.c_str());
    });
    job.Page(PageData(3, 103));
    auto result = Play(job, 4096, AddJob());
    ASSERT_FALSE(result.failed) << "step " << result.failedStep;
    EXPECT_TRUE(Messages(0).empty());
    EXPECT_EQ(PagesPlayed(Log("jobcon.log")), (std::vector<int>{1, 2, 3}));
    auto form = Log("form3.log");
    ASSERT_EQ(form.size(), 1u);
    EXPECT_EQ(form[0].rfind("build doc=Report number=4 ", 0), 0u) << form[0];
    EXPECT_EQ(FormFile().find(kBracket), 16u);
    EXPECT_TRUE(JobFilesLeft().empty());
}

} // namespace
