// What a job does with the machine before its own files: the daily
// clean-up of despooler files left by earlier jobs, and the capture switch
// that sends one job's stream into a file or keeps every job file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "despool_support.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/time.h"
#include "zvplat/machine.h"

namespace {

const char kDriverKey[] = "SOFTWARE\\ZORVA\\PRINTER\\ZV Sample";
const char kSwitchKey[] = "SOFTWARE\\ZORVA\\PRINTER\\ZVCLUE";
const char kSignature[] = "ZORVAPrintDriver";

SYSTEMTIME Day(WORD year, WORD month, WORD day, WORD hour = 9)
{
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    return st;
}

HKEY CreateKey(const char *key)
{
    HKEY hKey = NULL;
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL),
        ERROR_SUCCESS);
    return hKey;
}

void SetValue(const char *key, const char *name, DWORD type, const void *data, DWORD cb)
{
    HKEY hKey = CreateKey(key);
    ASSERT_EQ(RegSetValueExA(hKey, name, 0, type, (const BYTE *)data, cb), ERROR_SUCCESS);
    RegCloseKey(hKey);
}

void SetString(const char *key, const char *name, const std::string &s)
{
    SetValue(key, name, REG_SZ, s.c_str(), (DWORD)s.size() + 1);
}

void SetDword(const char *key, const char *name, DWORD dw)
{
    SetValue(key, name, REG_DWORD, &dw, sizeof dw);
}

// A value's bytes; nothing when the key or the value is missing.
std::optional<std::string> Value(const char *key, const char *name)
{
    HKEY hKey = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return std::nullopt;
    BYTE ab[64];
    DWORD type = 0, cb = sizeof ab;
    LONG l = RegQueryValueExA(hKey, name, NULL, &type, ab, &cb);
    RegCloseKey(hKey);
    if (l != ERROR_SUCCESS)
        return std::nullopt;
    return std::string((const char *)ab, cb);
}

std::string DayBytes(const SYSTEMTIME &st)
{
    return std::string((const char *)&st, sizeof st);
}

DWORD JobOn(const SYSTEMTIME &submitted)
{
    zvplat::SpoolJobRecord rec;
    rec.printerName = TEST_PRINTER;
    rec.userName = "alice";
    rec.document = "Report";
    rec.submitted = submitted;
    return zvplat::AddSpoolJob(rec);
}

std::string TempFolder()
{
    char sz[MAX_PATH];
    GetTempPathA(MAX_PATH, sz);
    return sz; // ends in a backslash
}

// A file of the temporary folder, last written ageSeconds ago.
void OldFile(const std::string &name, bool signature, LONGLONG ageSeconds)
{
    std::string path = TempFolder() + name;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string content =
        signature ? std::string(kSignature) + "rest of a page file" : "another program's data!";
    DWORD cb = 0;
    WriteFile(h, content.data(), (DWORD)content.size(), &cb, NULL);
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    ULONGLONG t = ((ULONGLONG)ft.dwHighDateTime << 32 | ft.dwLowDateTime) -
                  (ULONGLONG)ageSeconds * 10000000ULL;
    ft.dwLowDateTime = (DWORD)t;
    ft.dwHighDateTime = (DWORD)(t >> 32);
    ASSERT_TRUE(SetFileTime(h, NULL, NULL, &ft));
    CloseHandle(h);
}

bool Exists(const std::string &name)
{
    return GetFileAttributesA((TempFolder() + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

JobStream OnePageJob()
{
    JobStream job;
    job.Settings(JNL_STARTDOC).Page(PageData(1, 100));
    return job;
}

// The files a clean-up meets, and which of them it deletes.
struct LeftFile
{
    const char *name;
    bool signature;
    LONGLONG age;
    bool erasable; // deleted by a clean-up
};

const LeftFile kFiles[] = {
    {"DSP0A01.tmp", true, 2 * 86400, true},
    {"DSP0A02.tmp", false, 2 * 86400, false}, // not ours
    {"DSP0A03.tmp", true, 86400 - 60, false}, // younger than a day
    {"DSP0A04.tmp", true, 86401 + 60, true},
    {"ZZZ0A05.tmp", true, 2 * 86400, false}, // another prefix
    {"DSP0A06.dat", true, 2 * 86400, false}, // another extension
    {"dsp0a07.TMP", true, 2 * 86400, true},  // names match ignoring case
};

struct CleanUpCase
{
    const char *name;
    bool driverKey;
    std::optional<SYSTEMTIME> stored;  // LastEraseTime before the job
    std::optional<SYSTEMTIME> jobDate; // nothing: the job has no record
    bool erases;
    std::optional<SYSTEMTIME> storedAfter;
};

class CleanUp : public DespoolTest, public ::testing::WithParamInterface<CleanUpCase>
{};

// The first job of a later day deletes old despooler files; the day of the
// last clean-up is stored; other days and other files are left alone.
TEST_P(CleanUp, OldDespoolerFiles)
{
    const CleanUpCase &c = GetParam();
    if (c.driverKey)
        RegCloseKey(CreateKey(kDriverKey));
    if (c.stored)
        SetValue(kDriverKey, "LastEraseTime", REG_BINARY, &*c.stored, sizeof *c.stored);
    for (auto &f : kFiles)
        OldFile(f.name, f.signature, f.age);
    DWORD id = c.jobDate ? JobOn(*c.jobDate) : 999;

    auto result = Play(OnePageJob(), 4096, id);
    ASSERT_FALSE(result.failed);
    EXPECT_EQ(LinesStarting(Log("jobcon.log"), "page ").size(), 1u);
    for (auto &f : kFiles)
        EXPECT_EQ(Exists(f.name), !(c.erases && f.erasable)) << f.name;
    auto stored = Value(kDriverKey, "LastEraseTime");
    if (c.storedAfter) {
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, DayBytes(*c.storedAfter));
    } else {
        EXPECT_FALSE(stored.has_value());
    }
}

const SYSTEMTIME kToday = Day(2026, 12, 19);

INSTANTIATE_TEST_SUITE_P(
    Days, CleanUp,
    ::testing::Values(CleanUpCase{"FirstJobEver", true, std::nullopt, kToday, false, kToday},
                      CleanUpCase{"NewDay", true, Day(2026, 12, 18, 23), kToday, true, kToday},
                      CleanUpCase{"NewMonth", true, Day(2026, 11, 30), kToday, true, kToday},
                      CleanUpCase{"NewYear", true, Day(2025, 12, 31), Day(2026, 1, 1), true,
                                  Day(2026, 1, 1)},
                      CleanUpCase{"SameDayKeepsStoredTime", true, Day(2026, 12, 19, 1), kToday,
                                  false, Day(2026, 12, 19, 1)},
                      CleanUpCase{"ClockSetBack", true, Day(2026, 12, 20), kToday, false, kToday},
                      CleanUpCase{"NoJobRecordStoresZero", true, Day(2026, 12, 18), std::nullopt,
                                  false, SYSTEMTIME{}},
                      CleanUpCase{"NoDriverKey", false, std::nullopt, kToday, false, std::nullopt}),
    [](const ::testing::TestParamInfo<CleanUpCase> &info) { return std::string(info.param.name); });

// The second job of a day cleans nothing, even files that became old since.
TEST_F(DespoolTest, CleanUpOncePerDay)
{
    RegCloseKey(CreateKey(kDriverKey));
    SetValue(kDriverKey, "LastEraseTime", REG_BINARY, &kToday, sizeof kToday);
    OldFile("DSP0B01.tmp", true, 3 * 86400);
    ASSERT_FALSE(Play(OnePageJob(), 4096, JobOn(Day(2026, 12, 20))).failed);
    EXPECT_FALSE(Exists("DSP0B01.tmp"));
    OldFile("DSP0B02.tmp", true, 3 * 86400);
    ASSERT_FALSE(Play(OnePageJob(), 4096, JobOn(Day(2026, 12, 20, 18))).failed);
    EXPECT_TRUE(Exists("DSP0B02.tmp"));
}

// ---- Capture switch --------------------------------------------------------------

std::string HostFile(const std::string &winPath)
{
    std::ifstream in(zvplat::HostPath(winPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string StreamBytes(const JobStream &job)
{
    std::string all;
    for (auto &step : job.Steps())
        if (step.kind == zvplat::SpoolStep::Write)
            all.append((const char *)step.bytes.data(), step.bytes.size());
    return all;
}

std::string DwordBytes(DWORD dw)
{
    return std::string((const char *)&dw, sizeof dw);
}

// Switch 1 captures exactly one job: its stream lands unchanged in the
// file, nothing prints, and the switch reads 0; the next job prints.
TEST_F(DespoolTest, CaptureOneJob)
{
    CreateDirectoryA("C:\\CAPTURE", NULL);
    SetDword(kSwitchKey, "ZVCLUE", 1);
    SetString(kSwitchKey, "ZVCLUEFILE", "C:\\CAPTURE\\job.prn");
    JobStream job;
    job.Settings(JNL_STARTDOC).Page(PageData(1, 5000)).Page(PageData(2, 3));
    ASSERT_FALSE(Play(job, 1000).failed);
    EXPECT_EQ(HostFile("C:\\CAPTURE\\job.prn"), StreamBytes(job));
    EXPECT_TRUE(Log("jobcon.log").empty());
    EXPECT_TRUE(JobFilesLeft().empty());
    EXPECT_EQ(Value(kSwitchKey, "ZVCLUE"), DwordBytes(0));

    ASSERT_FALSE(Play(OnePageJob()).failed);
    EXPECT_EQ(LinesStarting(Log("jobcon.log"), "page ").size(), 1u);
    EXPECT_EQ(HostFile("C:\\CAPTURE\\job.prn"), StreamBytes(job));
}

// A capture file that cannot be made, or is not named by a full path,
// refuses the job; the switch is reset all the same.
TEST_F(DespoolTest, CaptureFileRefused)
{
    CreateDirectoryA("C:\\CAPTURE", NULL);
    const char *names[] = {"C:\\NOSUCH\\job.prn",      "job.prn",       "CAPTURE\\job.prn",
                           "C:\\CAPTURE\\..\\job.prn", "C:\\CAPTURE\\", ""};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        SetDword(kSwitchKey, "ZVCLUE", 1);
        SetString(kSwitchKey, "ZVCLUEFILE", name);
        auto result = Play(OnePageJob());
        EXPECT_FALSE(result.started);
        EXPECT_EQ(Value(kSwitchKey, "ZVCLUE"), DwordBytes(0));
    }
    EXPECT_FALSE(std::filesystem::exists(zvplat::HostPath("C:\\job.prn")));
    EXPECT_TRUE(Log("jobcon.log").empty());
}

// Without a file name the capture stands without a file: the job's first
// write fails. (Its message has no data file to go by: a captured job takes
// no settings record.)
TEST_F(DespoolTest, CaptureWithoutFileName)
{
    SetDword(kSwitchKey, "ZVCLUE", 1);
    auto result = Play(OnePageJob());
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.failedStep, 0u);
    EXPECT_TRUE(Log("jobcon.log").empty());
    EXPECT_EQ(Value(kSwitchKey, "ZVCLUE"), DwordBytes(0));
}

// Switch 2 keeps every file of every job (the job still prints); other
// values change nothing.
TEST_F(DespoolTest, KeepFilesSwitch)
{
    struct
    {
        DWORD value;
        bool kept;
    } cases[] = {{2, true}, {0, false}, {3, false}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.value);
        for (auto &name : JobFilesLeft())
            std::filesystem::remove(zvplat::HostPath(TempFolder() + name));
        std::filesystem::remove(m_root + "/jobcon.log");
        SetDword(kSwitchKey, "ZVCLUE", c.value);
        JobStream job;
        job.Settings(JNL_STARTDOC).Page(PageData(1, 100)).Page(PageData(2, 100));
        ASSERT_FALSE(Play(job).failed);
        auto pages = LinesStarting(Log("jobcon.log"), "page ");
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[0].find("delete=1") != std::string::npos, !c.kept) << pages[0];
        // two pages, the settings file and the play file
        EXPECT_EQ(JobFilesLeft().size(), c.kept ? 4u : 0u);
        EXPECT_EQ(Value(kSwitchKey, "ZVCLUE"), DwordBytes(c.value));
    }
}

} // namespace

namespace {

void ChangePaper(JOBSETTINGS &js, WORD wPaper)
{
    js.wPaper = wPaper;
}

// A pass-through job whose settings change between its pages prints its raw
// data and leaves no settings file, whether or not a page went before the
// first marker.
TEST_F(DespoolTest, PassThroughJobWithSettingsChangesLeavesNoFile)
{
    for (bool bPageFirst : {false, true}) {
        SCOPED_TRACE(bPageFirst ? "a page before the raw data" : "raw data only");
        std::filesystem::remove(zvplat::HostPath(m_port));
        JobStream job;
        job.Settings(JNL_STARTDOC);
        if (bPageFirst)
            job.Page(PageData(1, 100));
        job.PassThroughPage(Bytes("RAW1"));
        job.Settings(JNL_RESTARTDOC, [](JOBSETTINGS &js) { ChangePaper(js, 11); });
        job.PassThroughPage(Bytes("RAW2"));
        job.Settings(JNL_RESTARTDOC, [](JOBSETTINGS &js) { ChangePaper(js, 13); });
        job.PassThroughPage(Bytes("RAW3"));
        EXPECT_FALSE(Play(job).failed);
        EXPECT_NE(Port().find("RAW1RAW2RAW3"), std::string::npos) << Port();
        EXPECT_TRUE(JobFilesLeft().empty()) << JobFilesLeft().size();
    }
}

} // namespace

namespace {

const char kForeign[] = "another job's file";

// The host path of a file of the temporary folder.
std::string TempHost(const std::string &name)
{
    return zvplat::HostPath(TempFolder() + name);
}

class JobFileNames : public DespoolTest
{
  protected:
    // Plays a job on a thread of its own; watch() runs on the test's thread
    // until the job has ended.
    zvplat::DespoolResult PlayWhile(const JobStream &job, const std::function<void()> &watch)
    {
        std::atomic<bool> done{false};
        zvplat::DespoolResult result;
        std::thread player([&] {
            result = Play(job);
            done = true;
        });
        while (!done) {
            watch();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        player.join();
        return result;
    }
};

// The names a job frees go to other jobs at once. A job deletes each of its
// files once: a file that another job makes under a name this job has freed
// stays, through the end of the replay and the job's close.
TEST_F(JobFileNames, AFreedNameIsNotDeletedAgain)
{
    JobStream job;
    job.Settings(JNL_STARTDOC).Raw(zvplat::SpoolStep::StartPage);
    job.Raw(zvplat::SpoolStep::Write, PageData(1, 100)).Pause(300); // its files are seen
    job.Raw(zvplat::SpoolStep::EndPage).Pause(600);
    std::set<std::string> seen, foreign;
    auto result = PlayWhile(job, [&] {
        std::vector<std::string> now = JobFilesLeft();
        std::set<std::string> nowSet(now.begin(), now.end());
        for (const std::string &name : seen)
            if (!nowSet.count(name) && !foreign.count(name)) {
                std::ofstream(TempHost(name)) << kForeign;
                foreign.insert(name);
            }
        seen.insert(now.begin(), now.end());
    });
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(LinesStarting(Log("jobcon.log"), "page ").size(), 1u);
    ASSERT_FALSE(foreign.empty()); // the replay freed the page's and the settings' names
    for (const std::string &name : foreign)
        EXPECT_EQ(HostFile(TempFolder() + name), kForeign) << name;
    EXPECT_TRUE(Messages(0).empty());
    EXPECT_EQ(JobFilesLeft().size(), foreign.size());
}

// A file put in the place of one of the job's files (under its name, while
// the job still owns it) is not the job's: the job's close leaves it.
TEST_F(JobFileNames, AFileInTheJobsPlaceIsNotDeleted)
{
    JobStream job;
    job.Settings(JNL_STARTDOC).Page(PageData(1, 100)).Pause(600);
    job.Settings(JNL_RESTARTDOC, [](JOBSETTINGS &js) { js.wPaper = 11; }).Pause(600);
    std::set<std::string> before;
    std::error_code ec;
    bool bPlayed = false;
    std::string replaced;
    auto result = PlayWhile(job, [&] {
        if (!replaced.empty())
            return;
        std::vector<std::string> now = JobFilesLeft();
        if (!bPlayed) {
            // After the first page was played only its names are about.
            bPlayed = !LinesStarting(Log("jobcon.log"), "page ").empty();
            before.insert(now.begin(), now.end());
            return;
        }
        for (const std::string &name : now)
            // The changed settings' file, which no page uses, once it is written.
            if (!before.count(name) && std::filesystem::file_size(TempHost(name), ec) == 1328) {
                std::string part = zvplat::HostPath(TempFolder() + "foreign.part");
                std::ofstream(part) << kForeign;
                std::filesystem::rename(part, TempHost(name));
                replaced = name;
                return;
            }
    });
    EXPECT_FALSE(result.failed);
    ASSERT_FALSE(replaced.empty());
    EXPECT_EQ(HostFile(TempFolder() + replaced), kForeign);
    EXPECT_EQ(JobFilesLeft(), std::vector<std::string>{replaced});
}

} // namespace
