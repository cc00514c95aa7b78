// The failures of a despooled job, each with its message code and the end
// of the job-language bracket where it belongs; and malformed streams.
#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "despool_support.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace {

const char kHeader[] = "\x1B%-12345X@ZJL JOB\r\n";
const char kTrailerStart[] = "\x1B%-12345X@ZJL EOJ";

struct FailureCase
{
    const char *name;
    std::vector<std::string> omitKeys;
    std::map<std::string, std::string> keys;
    std::string control; // jobcon.ctl
    const char *inject;  // platform function failing once before the job, or NULL
    int injectCount;
    std::vector<std::string> codes; // messages expected
    bool header;                    // the ZJL header reached the output
    bool trailer;
    size_t pages;        // pages the job-control module received
    bool failed;         // an entry answered FALSE
    bool noPort = false; // the port's folder is missing: the output cannot be opened
    int injectSkip = 0;  // calls of the injected function that succeed first
};

class Failures : public DespoolTest, public ::testing::WithParamInterface<FailureCase>
{};

TEST_P(Failures, MessageAndBracket)
{
    const FailureCase &c = GetParam();
    WriteDataFile(c.omitKeys, c.keys);
    if (!c.control.empty())
        Control("jobcon.ctl", c.control);
    JobStream job;
    job.Settings(JNL_STARTDOC).Page(PageData(1, 100)).Page(PageData(2, 100)).Page(PageData(3, 100));
    if (c.noPort)
        std::filesystem::remove_all(zvplat::HostPath("C:\\PORTS"));
    if (c.inject)
        zvplat::InjectFailure(c.inject, ERROR_ACCESS_DENIED, c.injectCount, c.injectSkip);
    auto result = Play(job);
    EXPECT_EQ(result.failed, c.failed);

    auto messages = Messages(c.codes.size());
    ASSERT_EQ(messages.size(), c.codes.size()) << (messages.empty() ? "" : messages[0]);
    for (size_t i = 0; i < c.codes.size(); i++)
        EXPECT_EQ(messages[i], "ZVMSGBX\tZORVA/PrinterDriver\t" + c.codes[i] + "\t0\tzvdsp.ini");
    std::string port = Port();
    EXPECT_EQ(port.rfind(kHeader, 0) == 0, c.header) << port;
    EXPECT_EQ(port.find(kTrailerStart) != std::string::npos, c.trailer) << port;
    EXPECT_EQ(LinesStarting(Log("jobcon.log"), "page ").size(), c.pages);
    EXPECT_TRUE(JobFilesLeft().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Failures,
    ::testing::Values(
        FailureCase{"Normal", {}, {}, "", NULL, 0, {}, true, true, 3, false},
        FailureCase{"OutputCannotOpen", {}, {}, "", NULL, 0, {"507"}, false, false, 0, false, true},
        FailureCase{"OutputModuleMissing",
                    {},
                    {{"OutputModule", "zvnothere.so"}},
                    "",
                    NULL,
                    0,
                    {"505"},
                    false,
                    false,
                    0,
                    true},
        FailureCase{
            "JobControlMissing", {"JobConModule"}, {}, "", NULL, 0, {"505"}, false, false, 0, true},
        FailureCase{
            "JobControlOpenAnswers0", {}, {}, "open=0\n", NULL, 0, {"505"}, true, true, 0, false},
        FailureCase{
            "JobStoppedByJobControl", {}, {}, "stop_at=2\n", NULL, 0, {}, true, true, 2, false},
        FailureCase{"TempFileCannotBeCreated",
                    {},
                    {},
                    "",
                    "CreateFileA",
                    1,
                    {"504"},
                    false,
                    false,
                    0,
                    true},
        // The first page's header during the replay: the check of the tag file
        // at the first page end and the replay's own read of it map first.
        FailureCase{"PageHeaderCannotBeMapped",
                    {},
                    {},
                    "",
                    "MapViewOfFile",
                    1,
                    {"503"},
                    true,
                    true,
                    0,
                    false,
                    false,
                    2},
        FailureCase{
            "NoZjlGenerator", {"ZjlGenModule"}, {}, "", NULL, 0, {}, false, false, 3, false},
        FailureCase{"NoResourceModule",
                    {"SplResourceModule"},
                    {},
                    "",
                    NULL,
                    0,
                    {"505", "505"},
                    false,
                    false,
                    3,
                    false},
        FailureCase{"NoMessageProgram",
                    {"DispMsgModule", "JobConModule"},
                    {},
                    "",
                    NULL,
                    0,
                    {},
                    false,
                    false,
                    0,
                    true}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// Malformed streams: assembled or refused, never read past; the job ends
// with its files removed and the failure reported.
struct BadStream
{
    const char *name;
    std::function<void(JobStream &)> build;
    bool failed;         // an entry answered FALSE
    size_t messages;     // messages expected (505 each)
    size_t minChunk = 1; // smallest piece the case holds for (a marker is one write)
};

class BadInput : public DespoolTest, public ::testing::WithParamInterface<BadStream>
{};

std::vector<BYTE> RecordBytes(BYTE bType, size_t cut, WORD wExtra = 0)
{
    STARTDOCRECORD rec;
    memset(&rec, 0, sizeof rec);
    rec.head.bType = bType;
    rec.head.wExtra = wExtra;
    rec.js = JobStream::DefaultSettings();
    const BYTE *pb = (const BYTE *)&rec;
    return std::vector<BYTE>(pb, pb + std::min(cut, sizeof rec));
}

TEST_P(BadInput, RefusedOrAssembled)
{
    const BadStream &c = GetParam();
    JobStream job;
    c.build(job);
    for (size_t chunk : {size_t(1), size_t(7), size_t(16), size_t(4096)}) {
        if (chunk < c.minChunk)
            continue;
        SCOPED_TRACE(chunk);
        std::filesystem::remove(m_root + "/dispmsg.log");
        auto result = Play(job, chunk);
        EXPECT_EQ(result.failed, c.failed);
        EXPECT_EQ(Messages(c.messages).size(), c.messages);
        EXPECT_TRUE(JobFilesLeft().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, BadInput,
    ::testing::Values(
        BadStream{
            "StartDocTruncatedAtEnd",
            // No settings were taken, so no data file names a message program.
            [](JobStream &j) { j.Raw(zvplat::SpoolStep::Write, RecordBytes(JNL_STARTDOC, 1000)); },
            false, 0},
        BadStream{"StartDocTruncatedAfterPage",
                  [](JobStream &j) {
                      j.Settings(JNL_STARTDOC).Page(PageData(1, 10));
                      j.Raw(zvplat::SpoolStep::Write, RecordBytes(JNL_RESTARTDOC, 20));
                  },
                  false, 1},
        BadStream{"StartDocWithExtraBytes",
                  [](JobStream &j) {
                      auto rec = RecordBytes(JNL_STARTDOC, 2000, 5);
                      rec.resize(rec.size() + 8, 0xEE); // 5 rounded up to 8
                      j.Raw(zvplat::SpoolStep::Write, rec).Page(PageData(1, 10));
                  },
                  false, 0},
        BadStream{"UnknownRecordOutsidePage",
                  [](JobStream &j) {
                      j.Settings(JNL_STARTDOC).Raw(zvplat::SpoolStep::Write, {0x42, 1, 2, 3});
                  },
                  true, 0},
        // A document starts once: a start after a page is refused; one
        // before any page replaces the start before it.
        BadStream{"StartDocAfterPage",
                  [](JobStream &j) {
                      j.Settings(JNL_STARTDOC).Page(PageData(1, 10));
                      j.Settings(JNL_STARTDOC, [](JOBSETTINGS &js) { js.sCopies = 3; });
                      j.Page(PageData(2, 10));
                  },
                  true, 1},
        BadStream{"StartDocTwiceBeforePages",
                  [](JobStream &j) {
                      j.Settings(JNL_STARTDOC).Settings(JNL_STARTDOC).Page(PageData(1, 10));
                  },
                  false, 0},
        BadStream{"PageWithoutSettings", [](JobStream &j) { j.Page(PageData(1, 10)); }, true, 0},
        BadStream{
            "StreamEndsMidPage",
            [](JobStream &j) {
                j.Settings(JNL_STARTDOC).Page(PageData(1, 10)).Raw(zvplat::SpoolStep::StartPage);
                j.Raw(zvplat::SpoolStep::Write, PageData(2, 30));
            },
            false, 1},
        BadStream{"PassThroughImpossibleLength",
                  [](JobStream &j) {
                      PASSTHROUGHMARKER m;
                      memset(&m, 0, sizeof m);
                      m.bType = JNL_PASSTHROUGH;
                      m.dwLength = 0x80000000u;
                      memcpy(m.szMaker, PASSTHROUGH_MAKER, sizeof PASSTHROUGH_MAKER);
                      const BYTE *pb = (const BYTE *)&m;
                      j.Settings(JNL_STARTDOC).Raw(zvplat::SpoolStep::StartPage);
                      j.Raw(zvplat::SpoolStep::Write, std::vector<BYTE>(pb, pb + sizeof m));
                  },
                  true, 1, 16}),
    [](const ::testing::TestParamInfo<BadStream> &info) { return std::string(info.param.name); });

// Form jobs: the form module is asked for the form with the job's document
// and form number; a form that is not built gives 508, one without an
// offset 505; an aborted form job tells the form module.
TEST_F(DespoolTest, FormJobFailures)
{
    auto formJob = [](JobStream &j) {
        j.Settings(JNL_STARTDOC, [](JOBSETTINGS &js) {
            js.ex.sOverlayMode = 2;
            js.ex.lOverlayNumber = 12;
        });
        j.Page(PageData(1, 10));
    };
    struct
    {
        const char *control;
        const char *code;
    } cases[] = {{"build=0\n", "508"}, {"offset=0\n", "505"}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.control);
        std::filesystem::remove(m_root + "/dispmsg.log");
        std::filesystem::remove(m_root + "/form3.log");
        Control("form3.ctl", c.control);
        JobStream job;
        formJob(job);
        auto result = Play(job, 4096, AddJob("\\\\PC", "Letterhead"));
        EXPECT_TRUE(result.failed);
        auto messages = Messages(1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0],
                  std::string("ZVMSGBX\tZORVA/PrinterDriver\t") + c.code + "\t0\tzvdsp.ini");
        auto form = Log("form3.log");
        ASSERT_GE(form.size(), 1u);
        EXPECT_EQ(form[0].rfind("build doc=Letterhead number=12 orient=1", 0), 0u) << form[0];
        EXPECT_TRUE(JobFilesLeft().empty());
    }
}

} // namespace

namespace {

// A form job that succeeds: the replay writes the page into the form file
// that the form module built, from the offset it gave; the offset word and
// the form module's bytes before the offset stay as they were.
TEST_F(DespoolTest, FormJobWritesIntoTheFormFile)
{
    for (DWORD offset : {16u, 40u}) {
        SCOPED_TRACE(offset);
        std::filesystem::remove_all(zvplat::HostPath("C:\\FORMS"));
        Control("form3.ctl", "offset=" + std::to_string(offset) + "\n");
        JobStream job;
        job.Settings(JNL_STARTDOC, [](JOBSETTINGS &js) {
            js.ex.sOverlayMode = 2;
            js.ex.lOverlayNumber = 7;
        });
        job.Page(PageData(1, 10));
        auto result = Play(job, 4096, AddJob("\\\\PC", "Letterhead"));
        EXPECT_FALSE(result.failed);
        EXPECT_TRUE(Messages(0).empty());
        std::string file;
        std::error_code ec;
        for (auto &entry : std::filesystem::directory_iterator(zvplat::HostPath("C:\\FORMS"), ec))
            file = entry.path().string();
        ASSERT_FALSE(file.empty());
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), offset) << file;
        DWORD word = 0;
        memcpy(&word, bytes.data(), sizeof word);
        EXPECT_EQ(word, offset);
        EXPECT_EQ(bytes.substr(4, 4), "FORM");
        // the job-language bracket went into the form, beginning at the offset
        EXPECT_EQ(bytes.find("\x1B%-12345X@ZJL"), (size_t)offset);
        EXPECT_TRUE(Port().empty()); // and nothing to the printer
    }
}

// A form job that fails before its page: the form module hears that the
// form was not completed.
TEST_F(DespoolTest, FormJobAbortTellsFormModule)
{
    JobStream job;
    job.Settings(JNL_STARTDOC, [](JOBSETTINGS &js) { js.ex.sOverlayMode = 2; });
    job.Raw(zvplat::SpoolStep::Write, {0x42, 0, 0, 0});
    auto result = Play(job);
    EXPECT_TRUE(result.aborted);
    auto form = Log("form3.log");
    ASSERT_EQ(form.size(), 2u);
    EXPECT_EQ(form[1].rfind("error value=0 file=C:\\FORMS\\FORM", 0), 0u) << form[1];
    EXPECT_TRUE(JobFilesLeft().empty());
}

} // namespace

namespace {

// Blanks in the message program's path or the data file's name cannot
// change what is started or split an argument.
TEST_F(DespoolTest, MessageProgramPathWithBlank)
{
    std::string folder = zvplat::HostPath(ZV_DRIVER_FOLDER);
    std::filesystem::copy_file(std::string(ZV_DRIVER_DIR) + "/zvdispmsg", folder + "/zv msg");
    std::string saved = JobStream::s_dataFile;
    JobStream::s_dataFile = std::string(ZV_DRIVER_FOLDER) + "zv dsp.ini";
    WriteDataFile({}, {{"DispMsgModule", "zv msg"}, {"OutputModule", "zvnothere.so"}});
    JobStream job;
    job.Settings(JNL_STARTDOC).Page(PageData(1, 10));
    auto result = Play(job);
    JobStream::s_dataFile = saved;
    EXPECT_TRUE(result.failed);
    auto messages = Messages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ZVMSGBX\tZORVA/PrinterDriver\t505\t0\tzv dsp.ini");
}

} // namespace

namespace {

// Output that cannot reach the printer whole (the port's disk is full) fails
// the job with message 505, though every write seemed to go through until
// the output module's finish. The port file is filled up to just below a
// file-size limit, so only the port's last writes go past it.
TEST_F(DespoolTest, OutputThatCannotBeFinishedFailsTheJob)
{
    const rlim_t cbLimit = 1 << 20;
    std::string port = zvplat::HostPath(m_port);
    {
        std::ofstream filler(port, std::ios::binary | std::ios::trunc);
        filler << std::string(cbLimit - 16, 'x');
    }
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limit = saved;
    limit.rlim_cur = cbLimit;
    void (*savedSignal)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    JobStream job;
    job.Settings(JNL_STARTDOC).Page(PageData(1, 100)).Page(PageData(2, 100));
    auto result = Play(job);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);
    EXPECT_FALSE(result.failed); // the spooler's side had taken every page
    auto messages = Messages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ZVMSGBX\tZORVA/PrinterDriver\t505\t0\tzvdsp.ini");
    EXPECT_TRUE(JobFilesLeft().empty());
    // The job's part is cut back: the port holds only what was there before.
    EXPECT_EQ(std::filesystem::file_size(port), cbLimit - 16);
}

} // namespace
