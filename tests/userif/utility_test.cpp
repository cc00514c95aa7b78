// The status monitor's start: the program of each kind named by the
// status-monitor library, the command file handed to it (the monitor program
// stand-in logs what it was given), failures that start nothing; and the two
// utility pages' buttons in the sheets.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "install.h"
#include "frame.h"
#include "page_utility.h"
#include "rules_fixture.h"
#include "settings.h"
#include "userif.h"
#include "userif_fixture.h"
#include "win/files.h"
#include "win/prsht.h"
#include "win/registry.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"
#include "zvplat/ui.h"
#include "zvplat/ui_script.h"

namespace fs = std::filesystem;
namespace ui = zvplat::ui;

namespace {

// Turns a driver folder name into its path on the host, so that a test can delete a driver file
// with the ordinary file functions.
std::string DriverFile(const char *pszName)
{
    return zvplat::HostPath(std::string(ZV_DRIVER_FOLDER) + pszName);
}

// The host files of the temporary folder made for command files.
std::vector<fs::path> CommandFiles()
{
    // The temporary folder may not exist yet, which counts as no files. Searching backwards from
    // position 0 makes the "ZVA" test a prefix test, so other temporary files are ignored.
    CHAR sz[MAX_PATH];
    GetTempPathA(MAX_PATH, sz);
    std::vector<fs::path> v;
    fs::path dir = zvplat::HostPath(sz);
    if (fs::exists(dir))
        for (const auto &e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("ZVA", 0) == 0)
                v.push_back(e.path());
    return v;
}

class MonitorStartTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(InstallModel());
    }
    // What the monitor program logged, waiting for it to have run.
    std::string MonitorLog() { return TakeStandInLog(m_root + "/statusmon.log", 50, 50); }
};

TEST_F(MonitorStartTest, ProgramsOfEachKind)
{
    const std::string folder = ZV_DRIVER_FOLDER;
    CHAR szSystem[MAX_PATH];
    GetSystemDirectoryA(szSystem, MAX_PATH);
    struct Case
    {
        WORD kind;
        std::string path; // "" when the kind names nothing
    };
    // The first five kinds share one program, while the instance and library kinds give a name or
    // a system path instead of a driver file. The last two rows name no kind and must fail.
    const Case cases[] = {
        {ZVW_DISPLAY, folder + "zvstmon"},
        {ZVW_SETTINGS, folder + "zvstmon"},
        {ZVW_JOB, folder + "zvstmon"},
        {ZVW_INIT, folder + "zvstmon"},
        {ZVW_CONNECT, folder + "zvstmon"},
        {ZVW_UPDATE, folder + "zvupdate.exe"},
        {ZVW_INSTANCE, "ZVMON:" UI_PRINTER},
        {ZVW_SIXTH, "zvstmon"}, // the string as it stands
        {ZVW_BIDLIBRARY, std::string(szSystem) + "\\DOVER.DLL"},
        {0, ""},
        {10, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // The buffer starts as "x", so the empty string expected for an unknown kind proves that
        // the failing call cleared it.
        CHAR sz[ZVW_PATH_CCH] = "x";
        EXPECT_EQ(_GetZVWName(m_hPrinter, NULL, 0, sz, c.kind), c.path.empty() ? 0 : 1);
        EXPECT_EQ(std::string(sz), c.path);
    }
    // Without the library only the updater is known.
    fs::remove(DriverFile("Z_QMON32.DLL"));
    CHAR sz[ZVW_PATH_CCH];
    EXPECT_EQ(_GetZVWName(m_hPrinter, NULL, 0, sz, ZVW_DISPLAY), 0);
    EXPECT_EQ(_GetZVWName(m_hPrinter, NULL, 0, sz, ZVW_UPDATE), 1);
}

TEST_F(MonitorStartTest, CommandFilesOfTheMonitorKinds)
{
    // The lines common to the monitor, settings and job kinds, in the order they are written. Only
    // the value of "/M" is worked out, from the driver name.
    const std::string kBase = "/P \"UI Printer\"\n/D \"ZV Desk 1200\"\n/O \"LPT1:\"\n/M \"Desk\"\n";
    struct Case
    {
        const char *what;
        const char *driver;
        const char *document;
        WORD kind;
        std::string text;
    };
    // The "/M" value is the word after the driver name's first blank, ended by a blank or "(": "ZV
    // Desk 1200" and "ZV Desk(PS) 1200" both give "Desk", and "Desk" alone gives an empty value.
    // The job lines depend on the document: with an empty one, host, user and job number are left
    // out too, although the call passes them.
    const Case cases[] = {
        {"monitor", "ZV Desk 1200", "Letter", ZVW_DISPLAY, kBase},
        {"settings", "ZV Desk 1200", "Letter", ZVW_SETTINGS, kBase + "/E\n"},
        {"job", "ZV Desk 1200", "Letter", ZVW_JOB,
         kBase + "/BE\n/BH \"HOST\"\n/BU \"anna\"\n/BD \"Letter\"\n/BI \"42\"\n"},
        {"job without a document", "ZV Desk 1200", "", ZVW_JOB, kBase},
        {"driver without a blank", "Desk", "", ZVW_DISPLAY,
         "/P \"UI Printer\"\n/D \"Desk\"\n/O \"LPT1:\"\n/M \"\"\n"},
        {"model cut at (", "ZV Desk(PS) 1200", "", ZVW_DISPLAY,
         "/P \"UI Printer\"\n/D \"ZV Desk(PS) 1200\"\n/O \"LPT1:\"\n/M \"Desk\"\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ZVBIDIExecute(m_hPrinter, UI_PRINTER, c.driver, "LPT1:", "HOST", "anna",
                                c.document, 42, c.kind),
                  1);
        // Reading the log also removes it, so each pass compares the text of its own start only.
        std::string log = MonitorLog();
        EXPECT_EQ(MonitorCommandText(log), c.text);
        // Started as "program /F file", with the file in the temporary folder.
        EXPECT_NE(log.find("file="), std::string::npos);
    }
    EXPECT_TRUE(CommandFiles().empty()); // the program took its files away
    // Kinds 4 and 5 name the monitor's instance; their program takes "/F:".
    for (WORD kind : {ZVW_INIT, ZVW_CONNECT}) {
        // These two kinds succeed with no names at all, because the instance name comes from the
        // printer handle.
        ASSERT_EQ(ZVBIDIExecute(m_hPrinter, NULL, NULL, NULL, NULL, NULL, NULL, 0, kind), 1);
        std::string log = MonitorLog();
        EXPECT_NE(log.find("zvstmon][/F:"), std::string::npos) << log;
        // The connect kind adds "/NP" as a last line without a line feed, and the exact comparison
        // covers that.
        EXPECT_EQ(MonitorCommandText(log),
                  kind == ZVW_INIT ? "/I:\"ZVMON:UI Printer\"\n" : "/I:\"ZVMON:UI Printer\"\n/NP");
    }
    EXPECT_TRUE(CommandFiles().empty());
}

TEST_F(MonitorStartTest, FailuresStartNothingAndLeaveNoFile)
{
    struct Case
    {
        const char *what;
        const char *driver, *document;
        WORD kind;
    };
    // A quote would end the quoted document value early and a line feed would begin a new option
    // line, so either one makes the whole call fail instead of being altered or dropped.
    const Case cases[] = {
        {"no kind", "ZV Desk 1200", "", 0},
        {"no driver name", NULL, "", ZVW_DISPLAY},
        {"a quote in the document", "ZV Desk 1200", "a\" /P \"other", ZVW_JOB},
        {"a line feed in the document", "ZV Desk 1200", "a\n/P x", ZVW_JOB},
        {"no updater in the driver folder", "ZV Desk 1200", "", ZVW_UPDATE},
    };
    // Only the updater is gone during the table. The monitor program is still there, so the rows
    // before the last fail because of their arguments and not for lack of a program.
    fs::remove(DriverFile("zvupdate.exe"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVBIDIExecute(m_hPrinter, UI_PRINTER, c.driver, "LPT1:", "HOST", "anna",
                                c.document, 1, c.kind),
                  0);
    }
    // A program that cannot be started: its command file is deleted.
    fs::remove(DriverFile("zvstmon"));
    // The arguments are good ones here, so the missing program is the sole reason for the 0, and
    // it is met only after the command file has been written.
    EXPECT_EQ(ZVBIDIExecute(m_hPrinter, UI_PRINTER, "ZV Desk 1200", "LPT1:", NULL, NULL, NULL, 0,
                            ZVW_DISPLAY),
              0);
    // No library: nothing but the updater can be resolved.
    fs::remove(DriverFile("Z_QMON32.DLL"));
    EXPECT_EQ(ZVBIDIExecute(m_hPrinter, UI_PRINTER, "ZV Desk 1200", "LPT1:", NULL, NULL, NULL, 0,
                            ZVW_SETTINGS),
              0);
    // Gives a program that was started by mistake time to write its log; without the pause the
    // check for no log could pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(CommandFiles().empty());
    EXPECT_FALSE(fs::exists(m_root + "/statusmon.log"));
}

// The utility pages in the sheets: the buttons start the monitor, the
// per-job switch reaches the device mode and the machine's registry value.
class UtilitySheetTest : public ScriptedTest<MonitorStartTest>
{
  protected:
    void SetUp() override
    {
        ScriptedTest::SetUp();
        // The sheets are shown by this library, so it has to be on the machine before a test opens
        // one.
        ASSERT_TRUE(InstallCompstui());
    }
    // Reads the switch stored under the driver's name, not under the printer's or the user's. The
    // result is -1 without the key and -2 when the value is missing or is not four binary bytes,
    // so neither can be taken for a stored 0 or 1.
    static LONG CallMode()
    {
        HKEY hKey = NULL;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZORVA\\PRINTER\\ZV Desk 1200", 0, KEY_READ,
                          &hKey) != ERROR_SUCCESS)
            return -1;
        DWORD dw = 0, cb = sizeof dw, dwType = 0;
        LONG l = RegQueryValueExA(hKey, "MONITER_CALL_MODE", NULL, &dwType, (LPBYTE)&dw, &cb);
        RegCloseKey(hKey);
        return l == ERROR_SUCCESS && dwType == REG_BINARY && cb == 4 ? (LONG)dw : -2;
    }
};

TEST_F(UtilitySheetTest, DocumentUtilityPageStartsTheMonitorAndStoresTheCallMode)
{
    // Starts false, so the test also fails if the look below never runs.
    bool enabled = false;
    ui::Script s;
    s.Page(u"Utility");
    s.Start();
    // The look has to fall between opening the page and the first click, so the script is split in
    // two around it. All steps are queued before the entry is called, because that call returns
    // only when the sheet has closed; the locals captured by reference are still alive then.
    ui::Push(ui::RunAction("look", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        enabled = IsWindowEnabled(GetDlgItem(page, 10505)) &&
                  IsDlgButtonChecked(page, 10500) == BST_CHECKED;
    }));
    ui::Script rest;
    // The first click starts the monitor. The second clears the per-job box, which the look found
    // checked, and OK stores the result.
    rest.Click(10505).Click(10500).Ok();
    DRIVERDEVMODE out{};
    rest.Start();
    auto pfn = (PFN_DrvDocumentProperties)Entry("DrvDocumentProperties");
    ASSERT_NE(pfn, nullptr);
    ASSERT_EQ(
        pfn(NULL, m_hPrinter, (LPWSTR)u"" UI_PRINTER, &out.dm, NULL, DM_IN_PROMPT | DM_OUT_BUFFER),
        IDOK);
    EXPECT_TRUE(enabled);
    // The "/O" value is the port the printer has when InstallModel is given none.
    EXPECT_EQ(MonitorCommandText(MonitorLog()),
              "/P \"UI Printer\"\n/D \"ZV Desk 1200\"\n/O \"C:\\PORTS\\UI Printer.PRN\"\n/M "
              "\"Desk\"\n");
    // The flag has the opposite sense to the box: clearing the box sets PAPERF_NOMONITOR in the
    // device mode and stores 0 in the registry. The flag must also survive the validation below.
    EXPECT_TRUE(out.ex.wPaperFlags & PAPERF_NOMONITOR);
    EXPECT_EQ(CallMode(), 0);
    DRIVERDEVMODE checked{};
    ASSERT_TRUE(ZVCheckDevmode(m_hPrinter, &out.dm, &checked));
    EXPECT_TRUE(checked.ex.wPaperFlags & PAPERF_NOMONITOR);
}

TEST_F(UtilitySheetTest, DeviceUtilityPageStartsTheMonitorSettings)
{
    ui::Script s;
    s.Page(u"Utility").Click(11305).Click(11304).Ok();
    s.Start();
    auto pfn = (PFN_PrinterProperties)Entry("PrinterProperties");
    ASSERT_NE(pfn, nullptr);
    EXPECT_TRUE(pfn(NULL, m_hPrinter));
    EXPECT_TRUE(s.Failures().empty());
    // Counts occurrences, since the two programs run on their own and may log in either order.
    auto count = [](const std::string &log, const std::string &what) {
        size_t n = 0;
        for (size_t i = log.find(what); i != std::string::npos; i = log.find(what, i + 1))
            n++;
        return n;
    };
    std::string log;
    // MonitorLog is not used here because it could take the file away after the first start. The
    // file is read in place until both "/M" lines are there, for at most 100 * 50 ms = 5 seconds.
    for (int i = 0; i < 100 && count(log, "/M \"Desk\"\n") < 2; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log = FileBytes(m_root + "/statusmon.log");
    }
    // Two starts: the settings (with "/E") and the monitor.
    EXPECT_EQ(count(log, "file="), 2u) << log;
    // Both starts write the "/M" line but only the settings kind adds "/E", so one match among two
    // starts shows that one was the settings and the other the monitor.
    EXPECT_EQ(count(log, "/M \"Desk\"\n/E\n"), 1u) << log;
}

// Without the library the flag is clear and the buttons are off.
TEST_F(UtilitySheetTest, WithoutTheMonitorTheButtonsAreOff)
{
    fs::remove(DriverFile("Z_QMON32.DLL"));
    // Starts true, so a look that never runs fails the test instead of passing it.
    bool enabled = true;
    ui::Script s;
    s.Page(u"Utility");
    s.Start();
    ui::Push(ui::RunAction("look", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        enabled =
            IsWindowEnabled(GetDlgItem(page, 11304)) || IsWindowEnabled(GetDlgItem(page, 11305));
    }));
    ui::Script cancel;
    cancel.Cancel();
    cancel.Start();
    auto pfn = (PFN_PrinterProperties)Entry("PrinterProperties");
    ASSERT_NE(pfn, nullptr);
    // The sheet is cancelled, so the result is not checked; only what the look saw and the absence
    // of a log count.
    pfn(NULL, m_hPrinter);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(fs::exists(m_root + "/statusmon.log"));
}

// The document utility page by the model's monitor generation, built from
// its template on a record whose model record the test changes.
class UtilityPageTest : public RulesTest
{};

TEST_F(UtilityPageTest, ControlsFollowTheMonitorGeneration)
{
    struct Case
    {
        WORD gen;
        bool answers;
        std::vector<int> hidden, disabled;
    };
    // Generation 2 hides three controls and generation 3 hides only 10501. A silent generation 3
    // keeps its remaining six in view but disabled, while generation 0 hides nothing and leaves
    // 10501 to 10503 enabled.
    const Case cases[] = {
        {2, true, {10500, 10502, 10506}, {}},
        {3, true, {10501}, {}},
        {3, false, {10501}, {10500, 10502, 10503, 10504, 10505, 10506}},
        {0, false, {}, {10500, 10504, 10505, 10506}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.gen) + (c.answers ? " answers" : " silent"));
        ASSERT_NE(Open(UI_DESK), nullptr);
        // The test changes a copy of the model's bytes. The generation and the status flag are
        // both set before the page is opened, so the page is built from them.
        std::vector<BYTE> rec = ModelBytes();
        PutU16(&rec, MI_STATUSMON_GEN, c.gen);
        UseModel(rec);
        m_pData->dwFlags = c.answers ? (m_pData->dwFlags | UIF_STATUSMON)
                                     : (m_pData->dwFlags & ~(DWORD)UIF_STATUSMON);
        ASSERT_NE(OpenPage(1004, fnUtilityDocPage), (HWND)NULL);
        for (int id = 10500; id <= 10506; id++) {
            bool bHidden = std::find(c.hidden.begin(), c.hidden.end(), id) != c.hidden.end();
            bool bOff = std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
            EXPECT_EQ(!IsWindowVisible(GetDlgItem(m_hDlg, id)), bHidden) << id;
            // The enabled state is compared for visible controls only, so the table need not say
            // anything about it for a hidden one.
            if (!bHidden) {
                EXPECT_EQ(!IsWindowEnabled(GetDlgItem(m_hDlg, id)), bOff) << id;
            }
        }
        // The per-job switch: its box shows the call, a click switches it off.
        ASSERT_FALSE(m_pData->pDevmode->ex.wPaperFlags & PAPERF_NOMONITOR);
        EXPECT_EQ(IsDlgButtonChecked(m_hDlg, 10500), (UINT)BST_CHECKED);
        // The message goes straight to the page, so the switch is exercised even where 10500 is
        // hidden or disabled and a user could not click it.
        SendMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(10500, BN_CLICKED),
                     (LPARAM)GetDlgItem(m_hDlg, 10500));
        EXPECT_TRUE(m_pData->pDevmode->ex.wPaperFlags & PAPERF_NOMONITOR);
        EXPECT_EQ(IsDlgButtonChecked(m_hDlg, 10500), (UINT)BST_UNCHECKED);
        // Gives the next case a fresh printer and record. The framework's own TearDown pairs with
        // the SetUp of the last pass.
        TearDown();
        SetUp();
    }
}

} // namespace
