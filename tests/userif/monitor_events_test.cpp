// The status monitor started by print jobs and printer events: the per-job
// start gated by the model's monitor generation and the machine's per-job
// call, its command file built from the job, the programs of the printer
// initialised and connection added events with their command lines, and
// events that go on whatever the starts do. The model's generation is set
// in the machine's copy of the resource module; the monitor program and the
// updater stand-ins log how they were started.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame.h"
#include "modelinfo.h"
#include "model_patch.h"
#include "page_utility.h"
#include "resource_types.h"
#include "settings.h"
#include "userif.h"
#include "userif_fixture.h"
#include "win/files.h"
#include "win/process.h"
#include "win/registry.h"
#include "zvplat/machine.h"
#include "zvplat/spoolside.h"

namespace fs = std::filesystem;

namespace {

typedef BOOL (*PFN_DrvPrinterEvent)(LPWSTR, int, DWORD, LPARAM);

const char kModeKey[] = "SOFTWARE\\ZORVA\\PRINTER\\" UI_DESK;
const std::string kBase =
    "/P \"UI Printer\"\n/D \"ZV Desk 1200\"\n/O \"C:\\PORTS\\UI Printer.PRN\"\n/M \"Desk\"\n";

size_t Count(const std::string &s, const std::string &what)
{
    size_t n = 0;
    for (size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1))
        n++;
    return n;
}

class MonitorEventsTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(InstallModel());
    }
    static std::string DriverFile(const char *pszName)
    {
        return zvplat::HostPath(std::string(ZV_DRIVER_FOLDER) + pszName);
    }
    // The model record of the desk model in the machine's resource module
    // gets a monitor generation.
    void SetGeneration(WORD wGen)
    {
        std::string path = DriverFile("zvres.rsc");
        std::string bytes = FileBytes(path);
        ASSERT_EQ(PatchModelWord(bytes, UI_DESK, MI_STATUSMON_GEN, wGen), 1);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        ASSERT_EQ(GetZVWVersion(m_hPrinter), wGen);
    }
    // MONITER_CALL_MODE: -1 removes it, else the value's bytes (0 to 4 of them).
    static void SetCallMode(int iMode, DWORD cb = 4)
    {
        HKEY hKey = NULL;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kModeKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                                  &hKey, NULL),
                  ERROR_SUCCESS);
        DWORD dw = (DWORD)iMode;
        if (iMode < 0)
            RegDeleteValueA(hKey, "MONITER_CALL_MODE");
        else
            RegSetValueExA(hKey, "MONITER_CALL_MODE", 0, REG_BINARY, (const BYTE *)&dw, cb);
        RegCloseKey(hKey);
    }
    // What a stand-in logged: waits for a first record, then a moment for
    // any that follow, and empties the log. With bNone, waits the moment only.
    std::string Log(const char *pszLog = "statusmon.log", bool bNone = false)
    {
        return TakeStandInLog((fs::path(m_root) / pszLog).string(), bNone ? 0 : 30,
                              bNone ? 300 : 100);
    }
    DWORD AddJob(const char *pszMachine, const char *pszUser, const char *pszDocument)
    {
        zvplat::SpoolJobRecord job;
        job.printerName = UI_PRINTER;
        job.machineName = pszMachine;
        job.userName = pszUser;
        job.document = pszDocument;
        return zvplat::AddSpoolJob(job);
    }
};

// The per-job start: only the current monitor's models, only with the
// machine's call on (a missing or empty value counts as on).
TEST_F(MonitorEventsTest, JobStartFollowsGenerationAndCallMode)
{
    DWORD dwJob = AddJob("\\\\PC7", "anna", "Letter");
    ASSERT_NE(dwJob, 0u);
    const std::string kJob = kBase + "/BE\n/BH \"\\\\PC7\"\n/BU \"anna\"\n/BD \"Letter\"\n/BI \"" +
                             std::to_string(dwJob) + "\"\n";
    struct Case
    {
        WORD gen;
        int mode; // -1: no value
        DWORD cbMode;
        bool starts;
    };
    const Case cases[] = {
        {2, -1, 4, false}, {2, 1, 4, false}, {0, 1, 4, false}, {3, 0, 4, false},
        {3, -1, 4, true},  {3, 1, 4, true},  {3, 0, 0, true}, // an empty value counts as missing
        {3, 7, 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("generation " + std::to_string(c.gen) + " mode " + std::to_string(c.mode) +
                     "/" + std::to_string(c.cbMode));
        SetGeneration(c.gen);
        SetCallMode(c.mode, c.cbMode);
        EXPECT_TRUE(ZVWCall(m_hPrinter, dwJob));
        std::string log = Log("statusmon.log", !c.starts);
        if (c.starts) {
            EXPECT_EQ(Count(log, "file="), 1u) << log;
            EXPECT_NE(log.find("zvstmon][/F][C:"), std::string::npos) << log;
            EXPECT_EQ(MonitorCommandText(log), kJob);
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

// What the job does not name comes from this machine; a job without a
// document (or one the spooler does not know) gets the monitor's plain text.
TEST_F(MonitorEventsTest, JobStartTakesWhatTheJobNames)
{
    SetGeneration(3);
    CHAR szHost[16] = "", szUser[32] = "";
    DWORD cch = sizeof szHost;
    ASSERT_TRUE(GetComputerNameA(szHost, &cch));
    cch = sizeof szUser;
    ASSERT_TRUE(GetUserNameA(szUser, &cch));
    DWORD dwLocal = AddJob("", "", "Report");
    DWORD dwNoDoc = AddJob("\\\\PC7", "anna", "");
    struct Case
    {
        const char *what;
        DWORD job;
        std::string text;
    };
    const Case cases[] = {
        {"machine and user of this machine", dwLocal,
         kBase + "/BE\n/BH \"" + szHost + "\"\n/BU \"" + szUser + "\"\n/BD \"Report\"\n/BI \"" +
             std::to_string(dwLocal) + "\"\n"},
        {"no document", dwNoDoc, kBase},
        {"a job the spooler does not know", 4242, kBase},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ZVWCall(m_hPrinter, c.job));
        EXPECT_EQ(MonitorCommandText(Log()), c.text);
    }
}

// The document utility page's switch (device mode bit 0x0400) reaches the
// per-job start through the machine's value it writes.
TEST_F(MonitorEventsTest, TheDocumentSwitchTurnsTheJobStartOff)
{
    SetGeneration(3);
    DWORD dwJob = AddJob("\\\\PC7", "anna", "Letter");
    HANDLE hResource = NULL;
    PMODELINFO pmi = GetLogPrinter(m_hPrinter, &hResource);
    ASSERT_NE(pmi, nullptr);
    DRIVERDEVMODE dm{};
    UIDATA ui{};
    ui.pModelInfo = pmi;
    ui.pDevmode = &dm;
    for (bool bOff : {true, false}) {
        SCOPED_TRACE(bOff ? "switched off" : "switched on");
        dm.ex.wPaperFlags = bOff ? PAPERF_NOMONITOR : 0;
        ASSERT_TRUE(WriteMoniterMode(&ui));
        EXPECT_EQ(ReadMoniterMode(pmi), bOff ? 0u : 1u);
        EXPECT_TRUE(ZVWCall(m_hPrinter, dwJob));
        EXPECT_EQ(Count(Log("statusmon.log", bOff), "file="), bOff ? 0u : 1u);
    }
    ZVFreeResource(pmi);
    ZVFreeResDLL(hResource);
}

// Document event 13 (after start document) starts the job's monitor once;
// without a job id, or with no monitor at all, the event still succeeds.
TEST_F(MonitorEventsTest, AfterStartDocumentTheJobsMonitorStarts)
{
    SetGeneration(3);
    auto pfn = (PFN_DrvDocumentEvent)Entry("DrvDocumentEvent");
    ASSERT_NE(pfn, nullptr);
    DWORD dwJob = AddJob("\\\\PC7", "anna", "Letter");
    EXPECT_EQ(pfn(m_hPrinter, NULL, DOCUMENTEVENT_STARTDOCPOST, sizeof dwJob, &dwJob, 0, NULL), 1);
    std::string log = Log();
    EXPECT_EQ(Count(log, "file="), 1u) << log;
    EXPECT_NE(log.find("/BI \"" + std::to_string(dwJob) + "\"\n"), std::string::npos) << log;
    EXPECT_EQ(pfn(m_hPrinter, NULL, DOCUMENTEVENT_STARTDOCPOST, 0, NULL, 0, NULL), 1);
    fs::remove(DriverFile("Z_QMON32.DLL"));
    EXPECT_EQ(pfn(m_hPrinter, NULL, DOCUMENTEVENT_STARTDOCPOST, sizeof dwJob, &dwJob, 0, NULL), 1);
    EXPECT_EQ(Log("statusmon.log", true), "");
}

// Printer initialised: kind 4 with "/F:" and, in the NT 4.0 build, the
// updater with the printer's name; a connection added: kind 5 once the
// despooler's name is written. An older monitor's model starts nothing.
TEST_F(MonitorEventsTest, PrinterEventsStartTheMonitorAndTheUpdater)
{
    auto pfn = (PFN_DrvPrinterEvent)Entry("DrvPrinterEvent");
    ASSERT_NE(pfn, nullptr);
    LPWSTR pszName = (LPWSTR)u"" UI_PRINTER;
    SetGeneration(2);
    EXPECT_TRUE(pfn(pszName, 3, 0, 0));
    EXPECT_TRUE(pfn(pszName, 1, 0, 0));
    EXPECT_EQ(Log("statusmon.log", true), "");
    EXPECT_EQ(Log("zvupdate.log", true), "");

    SetGeneration(3);
    EXPECT_TRUE(pfn(pszName, 3, 0, 0));
    std::string log = Log();
    EXPECT_EQ(Count(log, "file="), 1u) << log;
    EXPECT_NE(log.find("zvstmon][/F:C:"), std::string::npos) << log;
    EXPECT_EQ(MonitorCommandText(log), "/I:\"ZVMON:UI Printer\"\n");
#if defined(ZV_PROPS7)
    EXPECT_EQ(Log("zvupdate.log", true), "");
#else
    EXPECT_EQ(Log("zvupdate.log"),
              std::string("argv=[") + ZV_DRIVER_FOLDER + "zvupdate.exe][/PUI Printer][/S]\n");
#endif

    EXPECT_TRUE(pfn(pszName, 1, 0, 0));
    EXPECT_EQ(MonitorCommandText(Log()), "/I:\"ZVMON:UI Printer\"\n/NP");

    // Without the monitor's programs and the updater the events still succeed.
    fs::remove(DriverFile("zvstmon"));
    fs::remove(DriverFile("zvupdate.exe"));
    EXPECT_TRUE(pfn(pszName, 3, 0, 0));
    EXPECT_TRUE(pfn(pszName, 1, 0, 0));
    fs::remove(DriverFile("Z_QMON32.DLL"));
    EXPECT_TRUE(pfn(pszName, 3, 0, 0));
    EXPECT_EQ(Log("statusmon.log", true), "");
}

// Each kind's command line: the program's path first, then "/F" and the
// command file as two items (kinds 1 to 3), "/F:" joined to it (4 and 5), or
// the printer's name and "/S" (6). The files lie in the temporary folder,
// named with "ZVA".
TEST_F(MonitorEventsTest, CommandLinesOfEveryKind)
{
    CHAR szTemp[MAX_PATH];
    GetTempPathA(MAX_PATH, szTemp);
    const std::string file = std::string(szTemp) + "ZVA";
    const std::string program = std::string(" argv=[") + ZV_DRIVER_FOLDER + "zvstmon]";
    struct Case
    {
        WORD kind;
        std::string line; // the arguments after the program, up to the file's name
    };
    const Case cases[] = {
        {ZVW_DISPLAY, program + "[/F][" + file}, {ZVW_SETTINGS, program + "[/F][" + file},
        {ZVW_JOB, program + "[/F][" + file},     {ZVW_INIT, program + "[/F:" + file},
        {ZVW_CONNECT, program + "[/F:" + file},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(ZVBIDIExecute(m_hPrinter, UI_PRINTER, UI_DESK, "LPT1:", "PC7", "anna", "Letter",
                                9, c.kind),
                  1);
        std::string log = Log();
        // "file=<the command file> argv=[program][...]"
        EXPECT_EQ(log.rfind("file=" + file, 0), 0u) << log;
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
    }
    ASSERT_EQ(ZVBIDIExecute(m_hPrinter, NULL, UI_DESK, NULL, NULL, NULL, NULL, 0, ZVW_UPDATE), 1);
    EXPECT_EQ(Log("zvupdate.log"),
              std::string("argv=[") + ZV_DRIVER_FOLDER + "zvupdate.exe][/PUI Printer][/S]\n");
}

} // namespace
