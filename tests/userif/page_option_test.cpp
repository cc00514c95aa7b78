// The environment page driven as a user drives it: the installed options of
// each model, the reserve job button and its dialog, and the status sheet's
// parameter file and program; the spool folder's registry value.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "install.h"
#include "docpages.h"
#include "frame.h"
#include "userif.h"
#include "userif_fixture.h"
#include "win/prsht.h"
#include "win/registry.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"
#include "zvplat/ui_script.h"

namespace fs = std::filesystem;
namespace ui = zvplat::ui;

namespace {

class OptionPageTest : public UiSheetTest
{
  protected:
    void TearDown() override
    {
        Release(m_p, FreeUiData);
        UiSheetTest::TearDown();
    }
    // The document sheet, first on the basic page so that the actions can
    // prepare the record before the environment page is made.
    LONG Sheet(const std::vector<ui::Action> &actions, DRIVERDEVMODE *pOut)
    {
        for (const ui::Action &a : actions)
            ui::Push(a);
        return DocumentProperties(pOut);
    }
    static ui::Action ToEnvironment()
    {
        return ui::RunAction("environment", [](HWND sheet) {
            SendMessageW(sheet, PSM_SETCURSEL, 3, 0); // basic, layout, decoration, environment
        });
    }
    static std::vector<std::u16string> ListLines(HWND page)
    {
        std::vector<std::u16string> out;
        HWND list = GetDlgItem(page, 10405);
        int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            WCHAR sz[160] = {};
            SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)sz);
            out.push_back(sz);
        }
        return out;
    }
    static std::vector<std::string> TempFiles(const char *pszPrefix)
    {
        std::vector<std::string> out;
        CHAR szTemp[MAX_PATH];
        GetTempPathA(MAX_PATH, szTemp);
        std::error_code ec;
        for (const auto &e : fs::directory_iterator(zvplat::HostPath(szTemp), ec))
            if (e.path().filename().string().rfind(pszPrefix, 0) == 0)
                out.push_back(e.path().string());
        return out;
    }

    PUIDATA m_p = NULL;
};

} // namespace

// Each model's page: the installed options listed, the buttons it offers,
// and OK hands back a device mode the settings library accepts.
TEST_F(OptionPageTest, EachModelListsItsOptions)
{
    struct Case
    {
        const char *pszModel;
        bool bReserveShown;
        std::vector<std::u16string> head; // the first lines
        std::u16string last2, last1;
    } cases[] = {
        {UI_DESK, false, {u"Memory", u"\t16 MB"}, u"Hard disk", u"\tNot installed"},
        {"ZV Desk 1200J", false, {u"Memory"}, u"Hard disk", u"\tNot installed"},
        {UI_OFFICE, true, {u"Memory", u"\t32 MB", u"Option fonts"}, u"Hard disk", u"\tInstalled"},
        {"ZV Office 6600C", false, {u"Memory", u"\t64 MB"}, u"Hard disk", u"\tNot installed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszModel);
        ASSERT_TRUE(ReinstallModel(c.pszModel));
        std::vector<std::u16string> lines;
        DRIVERDEVMODE out{};
        LONG r = Sheet({ToEnvironment(),
                        ui::RunAction("look",
                                      [&](HWND sheet) {
                                          HWND page = ui::Script::CurrentPage(sheet);
                                          lines = ListLines(page);
                                          EXPECT_EQ(GetDlgItem(page, 10406), nullptr);
                                          EXPECT_FALSE(Shown(page, 10409));
                                          EXPECT_EQ(Shown(page, 10411), c.bReserveShown);
                                          EXPECT_FALSE(Shown(page, 10401));
                                      }),
                        OkButton()},
                       &out);
        ASSERT_EQ(r, IDOK);
        ASSERT_GE(lines.size(), c.head.size() + 2);
        for (size_t i = 0; i < c.head.size(); i++)
            EXPECT_EQ(lines[i], c.head[i]) << i;
        EXPECT_EQ(lines[lines.size() - 2], c.last2);
        EXPECT_EQ(lines.back(), c.last1);
        for (const std::u16string &l : lines)
            EXPECT_FALSE(l.empty());
        ExpectValid(out);
    }
}

// Without the hard disk a stored reserve job is switched off when the page
// opens and its button disabled; with it, the reserve job dialog edits the
// 44-byte reserve block, which Cancel restores exactly.
TEST_F(OptionPageTest, ReserveJobButtonFollowsTheHardDisk)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    DRIVEREXTRA seen{};
    bool bEnabled = true;
    DRIVERDEVMODE out{};
    ASSERT_EQ(Sheet({ui::RunAction("no disk",
                                   [](HWND sheet) {
                                       PUIDATA p = PageRecord(sheet);
                                       p->pDevProp->dwUnitFlags &= ~(DWORD)DPU_HARDDISK;
                                       p->pDevmode->ex.dwJobFlags |= JOB_RESERVE;
                                   }),
                     ToEnvironment(),
                     ui::RunAction("look",
                                   [&](HWND sheet) {
                                       bEnabled = Enabled(ui::Script::CurrentPage(sheet), 10411);
                                       seen = PageRecord(sheet)->pDevmode->ex;
                                   }),
                     ui::CancelAction()},
                    &out),
              IDCANCEL);
    EXPECT_FALSE(bEnabled);
    EXPECT_EQ(seen.dwJobFlags & JOB_RESERVE, 0u);
}

TEST_F(OptionPageTest, ReserveJobDialogCancelRestoresTheBlock)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    BYTE abBefore[44];
    DRIVEREXTRA afterCancel{};
    DRIVERDEVMODE out{};
    std::vector<ui::Action> a = {
        ui::RunAction("prepare",
                      [&](HWND sheet) {
                          DRIVEREXTRA &x = PageRecord(sheet)->pDevmode->ex;
                          x.dwReserveMode = 1;
                          strcpy(x.szReserveUser, "Ann");
                          strcpy(x.szReserveJob, "Report");
                          memcpy(abBefore, &x.dwReserveMode, sizeof abBefore);
                      }),
        ToEnvironment(),
        ui::ClickAction(10411),
        ui::CheckAction(17400, true),
        ui::ClickAction(17404),
        ui::TypeAction(17410, u"Bob"),
        ui::CancelAction(),
        ui::RunAction("cancelled",
                      [&](HWND sheet) { afterCancel = PageRecord(sheet)->pDevmode->ex; }),
        ui::ClickAction(10411),
        ui::TypeAction(17410, u"Carl"),
        OkButton(),
        OkButton(),
    };
    ASSERT_EQ(Sheet(a, &out), IDOK);
    EXPECT_EQ(memcmp(&afterCancel.dwReserveMode, abBefore, sizeof abBefore), 0);
    EXPECT_STREQ(out.ex.szReserveUser, "Carl");
    EXPECT_STREQ(out.ex.szReserveJob, "Report");
    ExpectValid(out);
}

// The equipment, extended and spool folder buttons open their dialogs; the
// extended settings dialog's OK comes back in the sheet's device mode, the
// others' Cancel changes nothing.
TEST_F(OptionPageTest, ButtonsOpenTheirDialogs)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    WORD wFlagsBefore = 0;
    DRIVERDEVMODE out{};
    std::vector<ui::Action> a = {
        ui::RunAction(
            "before",
            [&](HWND sheet) { wFlagsBefore = PageRecord(sheet)->pDevmode->ex.wPaperFlags; }),
        ToEnvironment(),
        ui::ClickAction(10403),
        ui::RunAction("equipment settings",
                      [](HWND dlg) { EXPECT_NE(GetDlgItem(dlg, 15402), (HWND)NULL); }),
        ui::CancelAction(),
        ui::ClickAction(10410),
        ui::RunAction("spool folder",
                      [](HWND dlg) { EXPECT_NE(GetDlgItem(dlg, 16603), (HWND)NULL); }),
        ui::CancelAction(),
        ui::ClickAction(10408),
        ui::RunAction("extended settings",
                      [](HWND dlg) { EXPECT_NE(GetDlgItem(dlg, 15505), (HWND)NULL); }),
        ui::ClickAction(15519), // skip blank pages
        OkButton(),
        OkButton(),
    };
    ASSERT_EQ(Sheet(a, &out), IDOK);
    EXPECT_EQ(ui::CancelledLoops(), 0);
    EXPECT_EQ(out.ex.wPaperFlags, (WORD)(wFlagsBefore ^ 0x0100));
    ExpectValid(out);
}

// The parameter file: 524 bytes, the data file's path, the printer's name,
// four zero bytes; the program named by the model, both paths quoted; the
// file is left for the program.
TEST_F(OptionPageTest, StatusSheetParameterFileAndProgram)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    m_p = FillUiData(m_hPrinter, NULL, UIMODE_DOCUMENT, NULL);
    ASSERT_NE(m_p, nullptr);
    CHAR szPath[MAX_PATH] = {0};
    ASSERT_TRUE(WriteStatusInfFile(m_hPrinter, szPath));
    std::ifstream in(zvplat::HostPath(szPath), std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(b.size(), 524u);
    std::string folder = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";
    EXPECT_EQ(std::string(b.data()), folder + "zvdrv.ini");
    EXPECT_EQ(std::string(b.data() + 260), UI_PRINTER);
    for (size_t i = 260 + strlen(UI_PRINTER); i < 524; i++)
        ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(std::string(szPath).find("ZVS"), std::string(szPath).rfind('\\') + 1) << szPath;

    memcpy(m_p->pModelInfo + 108, "zvstsheet.exe", 14);
    CHAR szProgram[600], szCommand[600];
    ASSERT_TRUE(StatusCommandLine(m_hPrinter, m_p->pModelInfo, "C:\\Temp dir\\ZVS1.tmp", szProgram,
                                  szCommand, sizeof szProgram));
    EXPECT_EQ(std::string(szProgram), folder + "zvstsheet.exe");
    EXPECT_EQ(std::string(szCommand), "\"" + folder + "zvstsheet.exe\" \"C:\\Temp dir\\ZVS1.tmp\"");
    // The start is attempted; its failure is not reported and the file stays.
    size_t cBefore = TempFiles("ZVS").size();
    EXPECT_TRUE(OnPushStatusSheetBtn(NULL, m_p));
    EXPECT_EQ(TempFiles("ZVS").size(), cBefore + 1);
    // No program name, or no default device mode: nothing is started.
    memset(m_p->pModelInfo + 108, 0, 22);
    EXPECT_FALSE(ExecStatusPrint(m_hPrinter, m_p->pModelInfo, szPath));
    memcpy(m_p->pModelInfo + 108, "zvstsheet.exe", 14);
    WORD wModel = MIWord(m_p->pModelInfo, MI_MODELID);
    WORD wBad = 999;
    memcpy(m_p->pModelInfo + MI_MODELID, &wBad, 2);
    EXPECT_FALSE(OnPushStatusSheetBtn(NULL, m_p));
    memcpy(m_p->pModelInfo + MI_MODELID, &wModel, 2);
    EXPECT_EQ(TempFiles("ZVS").size(), cBefore + 1);
}

// The spool folder the dialog left in the record goes to the model's key as
// an ANSI string with its NUL; an empty text writes nothing.
TEST_F(OptionPageTest, SpoolFolderIsWrittenToTheModelsKey)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    m_p = FillUiData(m_hPrinter, NULL, UIMODE_DOCUMENT, NULL);
    ASSERT_NE(m_p, nullptr);
    const char *pszKey = "SOFTWARE\\ZORVA\\PRINTER\\ZV Office 5500C";
    EXPECT_EQ(m_p->szSpoolDir[0], 0);
    EXPECT_TRUE(WriteSpoolDir(m_p)); // no folder chosen: nothing written
    HKEY hKey = NULL;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszKey, 0, KEY_READ, &hKey), ERROR_SUCCESS);
    strcpy(m_p->szSpoolDir, "D:\\Spool");
    EXPECT_TRUE(WriteSpoolDir(m_p));
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszKey, 0, KEY_READ, &hKey), ERROR_SUCCESS);
    CHAR sz[64] = {0};
    DWORD cb = sizeof sz, dwType = 0;
    ASSERT_EQ(RegQueryValueExA(hKey, "TempFilePath", NULL, &dwType, (LPBYTE)sz, &cb),
              ERROR_SUCCESS);
    RegCloseKey(hKey);
    EXPECT_EQ(dwType, (DWORD)REG_SZ);
    EXPECT_EQ(cb, 9u);
    EXPECT_STREQ(sz, "D:\\Spool");
}
