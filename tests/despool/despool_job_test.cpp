// Jobs spooled into zvspool4 and replayed through the recording job-control
// module and the output module, with the job-language bracket around them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <filesystem>

#include "despool_support.h"
#include "win/files.h"
#include "win/registry.h"
#include "zvplat/machine.h"

namespace {

const char kHeader[] = "\x1B%-12345X@ZJL JOB\r\n";
const char kTrailerStart[] = "\x1B%-12345X@ZJL EOJ";

JobStream ThreePageJob()
{
    JobStream job;
    job.Settings(JNL_STARTDOC)
        .Page(PageData(1, 5000))
        .Page(PageData(2, 1))
        .Page(PageData(3, 70000));
    return job;
}

// Copies of a job of cPages small pages, collated.
JobStream CollatedJob(SHORT sCopies, int cPages)
{
    JobStream job;
    job.Settings(JNL_STARTDOC, [&](JOBSETTINGS &js) {
        js.sCopies = sCopies;
        js.wCollate = 1;
    });
    for (int i = 1; i <= cPages; i++)
        job.Page(PageData(i, 10));
    return job;
}

// The page lines of the job-control log without the handle and the file
// name (which differ from run to run).
std::vector<std::string> PageContents(const std::vector<std::string> &log)
{
    std::vector<std::string> out;
    for (auto &l : LinesStarting(log, "page ")) {
        size_t h = l.find(" header=");
        out.push_back(h == std::string::npos ? l : l.substr(h));
    }
    return out;
}

class ChunkSizes : public DespoolTest, public ::testing::WithParamInterface<size_t>
{};

// Page files come out the same whatever pieces the stream arrives in,
// settings records split across calls included.
TEST_P(ChunkSizes, SameFilesWhateverTheChunks)
{
    auto result = Play(ThreePageJob(), GetParam());
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.failed) << "step " << result.failedStep;
    auto pages = PageContents(Log("jobcon.log"));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[0].find("data=5000 "), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("data=1 "), std::string::npos) << pages[1];
    EXPECT_NE(pages[2].find("data=70000 "), std::string::npos) << pages[2];

    EXPECT_TRUE(JobFilesLeft().empty());
    EXPECT_TRUE(Messages(0).empty());
}

INSTANTIATE_TEST_SUITE_P(Chunks, ChunkSizes,
                         ::testing::Values(1, 3, 15, 16, 17, 1000, 1315, 1316, 4096, 1u << 20));

// Hashes of the page data agree between a one-byte run and a whole run.
TEST_F(DespoolTest, PageDataIdenticalForOneByteChunks)
{
    ASSERT_FALSE(Play(ThreePageJob(), 1u << 20).failed);
    auto whole = PageContents(Log("jobcon.log"));
    std::filesystem::remove(m_root + "/jobcon.log");
    ASSERT_FALSE(Play(ThreePageJob(), 1).failed);
    auto bytewise = PageContents(Log("jobcon.log"));
    EXPECT_EQ(whole, bytewise);
}

// One job: open, pages in order, close, inside the ZJL header and trailer.
TEST_F(DespoolTest, ReplayOrderAndBracket)
{
    DWORD id = AddJob();
    ASSERT_FALSE(Play(ThreePageJob(), 4096, id).failed);
    auto log = Log("jobcon.log");
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].rfind("open -> ", 0), 0u) << log[0];
    for (int i = 1; i <= 3; i++) {
        EXPECT_EQ(log[i].rfind("page ", 0), 0u) << log[i];
        EXPECT_NE(log[i].find("delete=1"), std::string::npos);
        EXPECT_NE(log[i].find("copy=1 job=" + std::to_string(id)), std::string::npos) << log[i];
    }
    EXPECT_EQ(log[4].rfind("close ", 0), 0u) << log[4];
    std::string port = Port();
    EXPECT_EQ(port.rfind(kHeader, 0), 0u) << port;
    EXPECT_NE(port.find(kTrailerStart), std::string::npos);
    EXPECT_EQ(port.substr(port.size() - 9), "\x1B%-12345X");
    EXPECT_NE(port.find("JOBID=" + std::to_string(id) + " MODEL=7"), std::string::npos) << port;
    auto zjl = Log("zjlgen.log");
    ASSERT_EQ(zjl.size(), 2u);
    EXPECT_EQ(zjl[0], "job start job=" + std::to_string(id) + " model=7");
    EXPECT_EQ(zjl[1], "job end job=" + std::to_string(id) + " model=7");
}

// Job information from the spooler's job record; the machine name falls
// back to "\\" and the computer name; reserve fields come from the first
// settings record.
TEST_F(DespoolTest, JobInformation)
{
    DWORD id = AddJob("", "Quarterly");
    JobStream job;
    job.Settings(JNL_STARTDOC, [](JOBSETTINGS &js) {
        js.ex.dwJobFlags = JOB_RESERVE;
        strcpy(js.ex.szReservePassword, "4711");
    });
    job.Page(PageData(1, 10));
    ASSERT_FALSE(Play(job, 4096, id).failed);
    auto pages = LinesStarting(Log("jobcon.log"), "page ");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("doc=Quarterly machine=\\\\"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("user=alice system=Windows NT4.0 reserve=1 password=4711"),
              std::string::npos)
        << pages[0];
}

struct ChangeCase
{
    const char *name;
    std::function<void(JOBSETTINGS &)> edit;
    std::vector<std::string> expected;            // call words after the first page
    std::function<void(JOBSETTINGS &)> base = {}; // applied to both records first
};

class SettingsChange : public DespoolTest, public ::testing::WithParamInterface<ChangeCase>
{};

// A continued StartDoc record between pages: unchanged settings keep the
// handle, an orientation-only change sends new settings (ordinal 5), any
// other change closes and opens again.
TEST_P(SettingsChange, CallsOfTheJobControlModule)
{
    const ChangeCase &c = GetParam();
    JobStream job;
    auto base = [&](JOBSETTINGS &js) {
        if (c.base)
            c.base(js);
    };
    job.Settings(JNL_STARTDOC, base).Page(PageData(1, 100));
    job.Settings(JNL_RESTARTDOC, [&](JOBSETTINGS &js) {
        base(js);
        c.edit(js);
    });
    job.Page(PageData(2, 100));
    ASSERT_FALSE(Play(job).failed);
    std::vector<std::string> words;
    for (auto &l : Log("jobcon.log"))
        words.push_back(l.substr(0, l.find(' ')));
    ASSERT_GE(words.size(), 2u);
    std::vector<std::string> after(words.begin() + 2, words.end());
    EXPECT_EQ(after, c.expected);
    EXPECT_TRUE(JobFilesLeft().empty());
}

void Rotate(JOBSETTINGS &js)
{
    js.wOrientation = 2;
    std::swap(js.dwSurfaceWidth, js.dwSurfaceLength);
    std::swap(js.dwPrintableWidth, js.dwPrintableLength);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SettingsChange,
    ::testing::Values(
        ChangeCase{"Unchanged", [](JOBSETTINGS &) {}, {"page", "close"}},
        ChangeCase{
            "DocumentNameOnly", [](JOBSETTINGS &js) { js.szDocument[0] = 0; }, {"page", "close"}},
        ChangeCase{
            "Paper", [](JOBSETTINGS &js) { js.wPaper = 11; }, {"close", "open", "page", "close"}},
        ChangeCase{"Rotation", Rotate, {"settings", "page", "close"}},
        ChangeCase{"RotationWithMerge",
                   [](JOBSETTINGS &js) {
                       Rotate(js);
                       js.ex.wLayout |= LAYOUT_MERGE;
                       js.ex.sMergeKind = 1;
                   },
                   // two-up from here: the last sheet is completed with a blank page
                   {"close", "open", "page", "page", "close"}},
        ChangeCase{"ZoomWithFit",
                   [](JOBSETTINGS &js) { js.ex.wZoomX = 80; },
                   {"close", "open", "page", "close"},
                   [](JOBSETTINGS &js) { js.ex.wLayout |= LAYOUT_FIT; }},
        ChangeCase{"ZoomWithoutFit", [](JOBSETTINGS &js) { js.ex.wZoomX = 80; }, {"page", "close"}},
        ChangeCase{"ColourBlocksWithMatching1",
                   [](JOBSETTINGS &js) { js.ex.aCM[1].asValue[2] = 5; },
                   {"close", "open", "page", "close"},
                   [](JOBSETTINGS &js) { js.ex.sMatching = 1; }},
        ChangeCase{"ColourBlocksWithMatching0",
                   [](JOBSETTINGS &js) { js.ex.aCM[1].asValue[2] = 5; },
                   {"page", "close"}},
        ChangeCase{"StapleWithStapling",
                   [](JOBSETTINGS &js) { js.ex.sStaplePos = 2; },
                   {"close", "open", "page", "close"},
                   [](JOBSETTINGS &js) { js.ex.wPaperFlags = 0x8000; }},
        ChangeCase{"StapleWithoutStapling",
                   [](JOBSETTINGS &js) { js.ex.sStaplePos = 2; },
                   {"page", "close"}},
        ChangeCase{"OverlayNumberWithOverlay",
                   [](JOBSETTINGS &js) { js.ex.lOverlayNumber = 4; },
                   {"close", "open", "page", "close"},
                   [](JOBSETTINGS &js) { js.ex.sOverlayMode = 1; }},
        ChangeCase{"MailboxOnTray302",
                   [](JOBSETTINGS &js) { js.ex.dwMailbox = 3; },
                   {"page", "close"},
                   [](JOBSETTINGS &js) { js.ex.sOutputTray = 302; }},
        ChangeCase{"MailboxOnMailboxTray",
                   [](JOBSETTINGS &js) {
                       js.ex.sOutputTray = OUTTRAY_MAILBOX;
                       js.ex.dwMailbox = 3;
                   },
                   {"close", "open", "page", "close"}}),
    [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

// A continued record before any page replaces the settings taken so far
// (and their file); a job may also begin with one.
TEST_F(DespoolTest, ContinuedRecordBeforeFirstPage)
{
    struct
    {
        const char *name;
        bool startWith17;
    } cases[] = {{"17 then 18", true}, {"18 only", false}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_root + "/jobcon.log");
        JobStream job;
        if (c.startWith17)
            job.Settings(JNL_STARTDOC);
        job.Settings(JNL_RESTARTDOC, [](JOBSETTINGS &js) { js.wPaper = 11; }).Page(PageData(1, 10));
        ASSERT_FALSE(Play(job).failed);
        auto log = Log("jobcon.log");
        ASSERT_EQ(log.size(), 3u);
        EXPECT_NE(log[0].find("paper=11"), std::string::npos) << log[0];
        EXPECT_TRUE(JobFilesLeft().empty());
    }
}

// Only the mailbox selection differs, on the mailbox tray: a change.
TEST_F(DespoolTest, MailboxSelectionAloneIsAChange)
{
    JobStream job;
    auto tray = [](JOBSETTINGS &js) { js.ex.sOutputTray = OUTTRAY_MAILBOX; };
    job.Settings(JNL_STARTDOC, tray).Page(PageData(1, 10));
    job.Settings(JNL_RESTARTDOC, [&](JOBSETTINGS &js) {
        tray(js);
        js.ex.dwMailbox = 2;
    });
    job.Page(PageData(2, 10));
    ASSERT_FALSE(Play(job).failed);
    EXPECT_EQ(LinesStarting(Log("jobcon.log"), "open").size(), 2u);
}

// Raw data behind a pass-through marker reaches the output unchanged;
// bytes beyond the announced length are not sent.
TEST_F(DespoolTest, PassThroughJob)
{
    // The marker is a write of its own, as the graphics DLL commits it; the
    // raw data and what follows may come in any pieces of that size or more.
    for (size_t chunk : {size_t(16), size_t(4096)}) {
        SCOPED_TRACE(chunk);
        std::filesystem::remove(zvplat::HostPath(m_port));
        JobStream job;
        job.Settings(JNL_STARTDOC).PassThroughPage(Bytes("RAW-DATA-1234"), Bytes("GARBAGE"));
        ASSERT_FALSE(Play(job, chunk).failed);
        EXPECT_EQ(Port(), "RAW-DATA-1234");
        EXPECT_TRUE(Log("jobcon.log").empty());
        EXPECT_TRUE(JobFilesLeft().empty());
    }
}

// A marker after the first page: the pages already taken print, then the
// raw data; the end of the document does not wait forever.
TEST_F(DespoolTest, PassThroughAfterFirstPage)
{
    JobStream job;
    job.Settings(JNL_STARTDOC)
        .Page(PageData(1, 50))
        .PassThroughPage(Bytes("RAWTAIL"))
        .Page(PageData(3, 50));
    auto result = Play(job);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(LinesStarting(Log("jobcon.log"), "page ").size(), 1u);
    std::string port = Port();
    EXPECT_EQ(port.rfind(kHeader, 0), 0u);
    EXPECT_EQ(port.substr(port.size() - 7), "RAWTAIL");
    EXPECT_TRUE(JobFilesLeft().empty());
}

// Two collated copies: the job plays twice, files are deleted only on the
// last copy, and the second copy opens with its settings again.
TEST_F(DespoolTest, CollatedCopies)
{
    ASSERT_FALSE(Play(CollatedJob(2, 2)).failed);
    auto log = Log("jobcon.log");
    auto pages = LinesStarting(log, "page ");
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_NE(pages[0].find("delete=0 copy=1"), std::string::npos) << pages[0];
    EXPECT_NE(pages[3].find("delete=1 copy=2"), std::string::npos) << pages[3];
    EXPECT_EQ(LinesStarting(log, "open").size(), 2u);
    auto opens = LinesStarting(log, "open");
    EXPECT_NE(opens[0].find("copies=1"), std::string::npos) << opens[0];
    EXPECT_TRUE(JobFilesLeft().empty());
}

// A collate count whose bytes hold 0xFF (256 copies: 255 more plays) is
// read as a count, not as sheet ends.
TEST_F(DespoolTest, CollateCountWithSheetEndByte)
{
    ASSERT_FALSE(Play(CollatedJob(256, 1)).failed);
    auto pages = LinesStarting(Log("jobcon.log"), "page ");
    ASSERT_EQ(pages.size(), 256u);
    EXPECT_NE(pages[255].find("delete=1 copy=256"), std::string::npos) << pages[255];
    EXPECT_TRUE(Messages(0).empty());
    EXPECT_TRUE(JobFilesLeft().empty());
}

// The panel bit 0x0100 is cleared for a booklet run and kept for a normal
// one, by the run being played, not by the run the spooler's side took
// last: reverse order plays the booklet after the normal run that followed
// it, and the second collated copy plays the normal run after the booklet.
TEST_F(DespoolTest, PanelFlagOfThePlayedRun)
{
    auto panel = [](JOBSETTINGS &js) { js.ex.wPaperFlags |= 0x0100; };
    auto booklet = [&](JOBSETTINGS &js) {
        panel(js);
        js.ex.wLayout |= LAYOUT_MERGE;
        js.ex.sMergeKind = 2;
    };
    auto reverse = [&](JOBSETTINGS &js) {
        booklet(js);
        js.ex.wLayout |= LAYOUT_REVERSE;
    };
    auto collate = [&](JOBSETTINGS &js) {
        panel(js);
        js.sCopies = 2;
        js.wCollate = 1;
    };
    struct
    {
        const char *name;
        std::function<void(JOBSETTINGS &)> first, second;
        int firstPages, secondPages;
        std::vector<std::string> panels; // of each open, in play order
    } cases[] = {
        {"reverse booklet, then normal", reverse, panel, 4, 2, {"panel=100", "panel=0"}},
        {"collated normal, then booklet",
         collate,
         booklet,
         2,
         4,
         {"panel=100", "panel=0", "panel=100", "panel=0"}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_root + "/jobcon.log");
        JobStream job;
        job.Settings(JNL_STARTDOC, c.first);
        for (int i = 0; i < c.firstPages; i++)
            job.Page(PageData(i, 10));
        job.Settings(JNL_RESTARTDOC, c.second);
        for (int i = 0; i < c.secondPages; i++)
            job.Page(PageData(10 + i, 10));
        ASSERT_FALSE(Play(job).failed);
        std::vector<std::string> panels;
        for (auto &open : LinesStarting(Log("jobcon.log"), "open")) {
            size_t at = open.find(" panel=");
            panels.push_back(open.substr(at + 1, open.find(' ', at + 1) - at - 1));
        }
        EXPECT_EQ(panels, c.panels);
        EXPECT_TRUE(JobFilesLeft().empty());
    }
}

// Each collated copy sends its settings again at its first page; when that
// page carries an orientation-only change (a reverse-order job whose last
// run only turned the page), the handle stays open and gets the new
// settings, as it did in the first copy's play of the same sheets.
TEST_F(DespoolTest, CollatedCopyKeepsTheHandleOverARotation)
{
    JobStream job;
    auto first = [](JOBSETTINGS &js) {
        js.sCopies = 2;
        js.wCollate = 1;
        js.ex.wLayout |= LAYOUT_REVERSE;
    };
    job.Settings(JNL_STARTDOC, first).Page(PageData(1, 10));
    job.Settings(JNL_RESTARTDOC, [&](JOBSETTINGS &js) {
        first(js);
        Rotate(js);
    });
    job.Page(PageData(2, 10));
    ASSERT_FALSE(Play(job).failed);
    std::vector<std::string> words;
    for (auto &l : Log("jobcon.log"))
        words.push_back(l.substr(0, l.find(' ')));
    // Page 2 (rotated) plays first; the second copy begins at it again.
    std::vector<std::string> expected = {"open", "page",  "close", "open", "page", "settings",
                                         "page", "close", "open",  "page", "close"};
    EXPECT_EQ(words, expected);
    EXPECT_TRUE(JobFilesLeft().empty());
}

// Printer-side collation: one play with copies as given.
TEST_F(DespoolTest, PrinterCollates)
{
    JobStream job;
    job.Settings(JNL_STARTDOC, [](JOBSETTINGS &js) {
        js.sCopies = 2;
        js.wCollate = 1;
        js.ex.wLayout |= LAYOUT_PRNCOLLATE;
    });
    job.Page(PageData(1, 10));
    ASSERT_FALSE(Play(job).failed);
    EXPECT_EQ(LinesStarting(Log("jobcon.log"), "page ").size(), 1u);
    EXPECT_NE(LinesStarting(Log("jobcon.log"), "open")[0].find("copies=2"), std::string::npos);
}

// A long job with a slow job-control module: every page, in order; the
// spooler's side is never blocked by the replay.
TEST_F(DespoolTest, LongJobSlowJobControl)
{
    Control("jobcon.ctl", "delay_ms=15\n");
    JobStream job;
    job.Settings(JNL_STARTDOC);
    for (int i = 0; i < 40; i++)
        job.Page(PageData(i, 200 + i));
    ASSERT_FALSE(Play(job, 64).failed);
    auto pages = LinesStarting(Log("jobcon.log"), "page ");
    ASSERT_EQ(pages.size(), 40u);
    for (int i = 0; i < 40; i++)
        EXPECT_NE(pages[i].find("data=" + std::to_string(200 + i) + " "), std::string::npos)
            << pages[i];
    EXPECT_TRUE(JobFilesLeft().empty());
}

// A job that fails on the spooler's side while a slow replay runs: the
// close stops and joins the replay, whose bracket still ends.
TEST_F(DespoolTest, CloseStopsRunningReplay)
{
    Control("jobcon.ctl", "delay_ms=50\n");
    JobStream job;
    job.Settings(JNL_STARTDOC);
    for (int i = 0; i < 10; i++)
        job.Page(PageData(i, 100));
    job.Pause(150);                                     // the replay has begun playing
    job.Raw(zvplat::SpoolStep::Write, {0x42, 0, 0, 0}); // no record of this type between pages
    auto result = Play(job);
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.aborted);
    auto log = Log("jobcon.log");
    EXPECT_LT(LinesStarting(log, "page ").size(), 10u);
    EXPECT_EQ(LinesStarting(log, "close").size(), 1u)
        << (log.empty() ? "" : log[0]) << " / " << Port();
    EXPECT_NE(Port().find(kTrailerStart), std::string::npos);
    EXPECT_TRUE(JobFilesLeft().empty());
}

// Without a job record the information comes from the printer, this
// machine and the running user.
TEST_F(DespoolTest, JobInformationWithoutJobRecord)
{
    JobStream job;
    job.Settings(JNL_STARTDOC).Page(PageData(1, 10));
    ASSERT_FALSE(Play(job, 4096, 999).failed);
    auto pages = LinesStarting(Log("jobcon.log"), "page ");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("copy=1 job=999 doc= machine=\\\\"), std::string::npos) << pages[0];
    EXPECT_EQ(pages[0].find("user= "), std::string::npos) << pages[0];
}

// Two-up: three pages make two sheets, the last completed with a blank
// page that reaches the job-control module as NULL.
TEST_F(DespoolTest, BlankPageCompletesSheet)
{
    JobStream job;
    job.Settings(JNL_STARTDOC, [](JOBSETTINGS &js) {
        js.ex.wLayout |= LAYOUT_MERGE;
        js.ex.sMergeKind = 1;
    });
    job.Page(PageData(1, 10)).Page(PageData(2, 10)).Page(PageData(3, 10));
    ASSERT_FALSE(Play(job).failed);
    auto pages = LinesStarting(Log("jobcon.log"), "page ");
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_NE(pages[3].find("file=NULL"), std::string::npos) << pages[3];
    EXPECT_EQ(pages[2].find("file=NULL"), std::string::npos) << pages[2];
}

// The TempFilePath setting moves the job's files when a file can be made
// there; a folder that does not exist leaves them in the system folder.
TEST_F(DespoolTest, TempFilePathSetting)
{
    struct
    {
        const char *value;
        const char *dirExpected; // "" = the system temporary folder
    } cases[] = {{"C:\\SPOOLTMP\\", "C:\\SPOOLTMP"}, {"C:\\NOSUCH\\DIR", ""}};
    CreateDirectoryA("C:\\SPOOLTMP", NULL);
    char szTemp[MAX_PATH];
    GetTempPathA(MAX_PATH, szTemp);
    std::string systemTemp(szTemp, strlen(szTemp) - 1);
    for (auto &c : cases) {
        SCOPED_TRACE(c.value);
        std::filesystem::remove(m_root + "/jobcon.log");
        HKEY hKey = NULL;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZORVA\\PRINTER\\ZV Sample", 0,
                                  NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL),
                  ERROR_SUCCESS);
        RegSetValueExA(hKey, "TempFilePath", 0, REG_SZ, (const BYTE *)c.value,
                       (DWORD)strlen(c.value) + 1);
        RegCloseKey(hKey);
        JobStream job;
        job.Settings(JNL_STARTDOC).Page(PageData(1, 10));
        ASSERT_FALSE(Play(job).failed);
        auto pages = LinesStarting(Log("jobcon.log"), "page ");
        ASSERT_EQ(pages.size(), 1u);
        std::string dir = *c.dirExpected ? c.dirExpected : systemTemp;
        EXPECT_NE(pages[0].find(" dir=" + dir), std::string::npos) << pages[0];
    }
}

// The system temporary folder, where the job's files (with the reserve
// password in their settings) lie, is the user's own.
TEST_F(DespoolTest, JobFolderIsPrivate)
{
    char szTemp[MAX_PATH];
    GetTempPathA(MAX_PATH, szTemp);
    struct stat st;
    ASSERT_EQ(stat(zvplat::HostPath(szTemp).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

// The watermark of the job's first page goes on every page, or on the
// first only; an image on another machine is used through a local copy,
// removed with the job.
TEST_F(DespoolTest, WatermarkPerPage)
{
    // The same image on a share, and on drive N: mapped to a network share.
    zvplat::SetDriveType('N', DRIVE_REMOTE);
    for (const char *image : {"\\\\SERVER\\marks\\wm.bmp", "N:\\marks\\wm.bmp"}) {
        std::string remote = zvplat::HostPath(image);
        std::filesystem::create_directories(std::filesystem::path(remote).parent_path());
        std::ofstream(remote) << "BM-image";
    }
    struct
    {
        WORD layout;
        const char *image;
        const char *flags; // wm flag of pages 1..3
        bool localCopy;
    } cases[] = {{LAYOUT_WATERMARK, "C:\\MARKS\\wm.bmp", "111", false},
                 {LAYOUT_WATERMARK | LAYOUT_BIT200, "C:\\MARKS\\wm.bmp", "100", false},
                 {LAYOUT_WATERMARK, "\\\\SERVER\\marks\\wm.bmp", "111", true},
                 {LAYOUT_WATERMARK, "N:\\marks\\wm.bmp", "111", true},
                 {0, "C:\\MARKS\\wm.bmp", "000", false}};
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.image) + " " + c.flags);
        std::filesystem::remove(m_root + "/jobcon.log");
        JobStream job;
        job.Settings(JNL_STARTDOC, [&](JOBSETTINGS &js) {
            js.ex.wLayout |= c.layout;
            strcpy((char *)js.ex.abWatermark + WMB_IMAGEFILE, c.image);
        });
        job.Page(PageData(1, 10)).Page(PageData(2, 10)).Page(PageData(3, 10));
        ASSERT_FALSE(Play(job).failed);
        auto pages = LinesStarting(Log("jobcon.log"), "page ");
        ASSERT_EQ(pages.size(), 3u);
        for (int i = 0; i < 3; i++) {
            EXPECT_NE(pages[i].find(std::string(" wm=") + c.flags[i] + " "), std::string::npos)
                << pages[i];
            size_t at = pages[i].find(" image=");
            ASSERT_NE(at, std::string::npos);
            std::string image = pages[i].substr(at + 7, pages[i].find(' ', at + 7) - at - 7);
            if (c.localCopy)
                EXPECT_NE(image.find("\\DSP"), std::string::npos) << image;
            else
                EXPECT_EQ(image, c.image);
        }
        EXPECT_TRUE(JobFilesLeft().empty());
    }
}

// A job with records but no page: nothing replays, nothing is left.
TEST_F(DespoolTest, RecordsWithoutPages)
{
    JobStream job;
    job.Settings(JNL_STARTDOC);
    ASSERT_FALSE(Play(job).failed);
    EXPECT_TRUE(Log("jobcon.log").empty());
    EXPECT_TRUE(JobFilesLeft().empty());
}

} // namespace
