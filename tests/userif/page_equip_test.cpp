// The equipment and paper source pages of the device sheet driven as a user
// drives them: the equipment list of every model, the choice of reading the
// options from the printer, the apply's per-user writes, and the forms of the
// paper sources stored in the device property record on OK only.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "devsheet_fixture.h"
#include "model_patch.h"
#include "zvplat/machine.h"
#include "user_registry.h"
#include "win/registry.h"

namespace ui = zvplat::ui;

namespace {

class EquipPageTest : public DevSheetTest
{
  protected:
    // Shows the equipment page before the actions pushed next.
    static void ToEquipment()
    {
        ui::Script go;
        go.Page(u"Equipment");
        go.Start();
    }
};

TEST_F(EquipPageTest, EquipmentListOfEveryModel)
{
    struct Case
    {
        const char *pszModel;
        std::vector<std::u16string> lines;
    } cases[] = {
        {UI_DESK,
         {u"Memory", u"\t16 MB", u"Option fonts", u"\tNo option font", u"Paper source units",
          u"\tNo paper source unit", u"Hard disk", u"\tNot installed"}},
        {"ZV Desk 1200J",
         {u"Memory", u"\t16 MB", u"Paper source units", u"\tNo paper source unit", u"Hard disk",
          u"\tNot installed"}},
        // The models' option rows carry no name string: string 0 names them.
        // Unit 371 has no row in the output unit table, so nothing is listed.
        {UI_OFFICE,
         {u"Memory", u"\t32 MB", u"Option fonts", u"\tNo option font", u"Paper source units",
          u"\tLower Cassette Unit", u"Output units", u"\t5-Bin Mailbox", u"Duplex unit",
          u"\tInstalled", u"Hard disk", u"\tInstalled"}},
        {"ZV Office 6600C",
         {u"Memory", u"\t64 MB", u"Option fonts", u"\tNo Paper", u"\tNo Paper",
          u"Paper source units", u"\tLower Cassette Unit", u"Duplex unit", u"\tInstalled",
          u"Hard disk", u"\tNot installed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszModel);
        Reinstall(c.pszModel);
        std::vector<std::u16string> lines;
        bool bPanel = true, bSheetBtn = true;
        ToEquipment();
        ui::Push(ui::RunAction("look", [&](HWND sheet) {
            HWND page = ui::Script::CurrentPage(sheet);
            lines = ListLines(GetDlgItem(page, 11105));
            bPanel = IsWindowVisible(GetDlgItem(page, 11107)) != 0;
            bSheetBtn = GetDlgItem(page, 11108) != NULL;
        }));
        ui::Script s;
        s.Ok();
        EXPECT_TRUE(DeviceSheet(s));
        EXPECT_EQ(lines, c.lines);
        // No model offers panel settings or the status sheet.
        EXPECT_FALSE(bPanel);
        EXPECT_FALSE(bSheetBtn);
        DEVICEPROPERTY dp;
        ASSERT_TRUE(Stored(&dp));
    }
}

// Without the status monitor the settings are used whatever the record says;
// with it the user chooses, and the choice is stored in the record.
TEST_F(EquipPageTest, ReadingFromThePrinterNeedsTheStatusMonitor)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    std::ofstream(m_root + "/statusmon.answer") << "nosize"; // the monitor does not answer
    ToEquipment();
    ui::Push(ui::RunAction("without monitor", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        PUIDATA p = PageRecord(sheet);
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 11101)));
        EXPECT_EQ(IsDlgButtonChecked(page, 11102), (UINT)BST_CHECKED);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 11103)));
        // The monitor answers from now on; the radios show it at the next click.
        p->dwFlags |= UIF_STATUSMON;
        p->pDevProp->dwUnitFlags |= DPU_BIDI;
    }));
    ui::Push(ui::ClickAction(11102));
    ui::Push(ui::RunAction("settings", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        PUIDATA p = PageRecord(sheet);
        EXPECT_EQ(+p->pDevProp->dwUnitFlags & DPU_BIDI, 0u);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 11101)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 11103)));
    }));
    ui::Push(ui::ClickAction(11101));
    ui::Push(ui::RunAction("printer", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        EXPECT_EQ(IsDlgButtonChecked(page, 11101), (UINT)BST_CHECKED);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 11103)));
    }));
    ui::Script s;
    s.Ok();
    EXPECT_TRUE(DeviceSheet(s));
    DEVICEPROPERTY dp;
    ASSERT_TRUE(Stored(&dp));
    EXPECT_EQ(+dp.dwUnitFlags, (DWORD)(DPU_DUPLEX | DPU_HARDDISK | DPU_BIDI));

    // The monitor answers again: the sheet's record says so from the start,
    // and the stored choice is in force.
    std::remove((m_root + "/statusmon.answer").c_str());
    ToEquipment();
    ui::Push(ui::RunAction("with monitor", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        PUIDATA p = PageRecord(sheet);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p->dwFlags & UIF_STATUSMON, 0u);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 11101)));
        EXPECT_EQ(IsDlgButtonChecked(page, 11101), (UINT)BST_CHECKED);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 11103)));
    }));
    ui::Script s2;
    s2.Cancel();
    DeviceSheet(s2);
}

// The sheet's start reads the installed options from the printer: always for
// the older status monitor's models, for the current monitor's only while it
// answers. The reading shows its message 501 (and 502 when it fails, as it
// does here without the monitor's record or library).
TEST_F(EquipPageTest, SheetStartReadsTheOptionsFromThePrinter)
{
    struct Case
    {
        WORD wGeneration;
        bool bMonitor, bRead;
    } cases[] = {{2, false, true}, {3, false, false}, {0, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wGeneration);
        Reinstall(UI_OFFICE);
        // The model's status-monitor generation in the machine's copy of the
        // resource module.
        std::string rsc = zvplat::HostPath(ZV_DRIVER_FOLDER "zvres.rsc");
        std::string bytes;
        {
            std::ifstream in(rsc, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_EQ(PatchModelWord(bytes, UI_OFFICE, MI_STATUSMON_GEN, c.wGeneration), 1);
        std::remove(rsc.c_str());
        std::ofstream(rsc, std::ios::binary) << bytes;
        std::remove((m_root + "/dispmsg.log").c_str());
        std::ofstream(m_root + "/dispmsg.user") << 1; // the user closes message 502 at once
        if (c.bMonitor)
            std::remove((m_root + "/statusmon.answer").c_str());
        else
            std::ofstream(m_root + "/statusmon.answer") << "nosize";
        WORD wGenSeen = 0xFFFF;
        ToEquipment();
        ui::Push(ui::RunAction("look", [&](HWND sheet) {
            PUIDATA p = PageRecord(sheet);
            ASSERT_NE(p, nullptr);
            wGenSeen = MIWord(p->pModelInfo, MI_STATUSMON_GEN);
        }));
        ui::Script s;
        s.Cancel();
        DeviceSheet(s);
        EXPECT_EQ(wGenSeen, c.wGeneration);
        std::ifstream in(m_root + "/dispmsg.log");
        std::string log(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(log.find("\t501\t1\t") != std::string::npos, c.bRead) << log;
        EXPECT_EQ(log.find("\t502\t0\t") != std::string::npos, c.bRead) << log;
    }
}

// The spool folder button opens the spool folder dialog: Cancel leaves no
// folder, OK leaves the one shown in the record, and the page's apply writes
// it to the model's key.
TEST_F(EquipPageTest, SpoolFolderChosenInTheDialogIsWrittenOnApply)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    std::string chosen;
    ToEquipment();
    ui::Push(ui::ClickAction(11109));
    ui::Push(ui::RunAction("spool folder dialog",
                           [](HWND dlg) { EXPECT_NE(GetDlgItem(dlg, 16603), (HWND)NULL); }));
    ui::Push(ui::CancelAction());
    ui::Push(ui::RunAction("nothing chosen", [&](HWND sheet) {
        PUIDATA p = PageRecord(sheet);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->szSpoolDir[0], 0);
    }));
    ui::Push(ui::ClickAction(11109));
    ui::Push(ui::OkAction());
    ui::Push(ui::RunAction("chosen", [&](HWND sheet) {
        PUIDATA p = PageRecord(sheet);
        ASSERT_NE(p, nullptr);
        chosen = p->szSpoolDir;
    }));
    ui::Script s;
    s.Ok();
    EXPECT_TRUE(DeviceSheet(s));
    EXPECT_EQ(ui::CancelledLoops(), 0);
    ASSERT_FALSE(chosen.empty());
    HKEY hKey = NULL;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZORVA\\PRINTER\\ZV Office 5500C", 0,
                            KEY_READ, &hKey),
              ERROR_SUCCESS);
    CHAR sz[MAX_PATH + 1] = {0};
    DWORD cb = MAX_PATH, dwType = 0;
    ASSERT_EQ(RegQueryValueExA(hKey, "TempFilePath", NULL, &dwType, (LPBYTE)sz, &cb),
              ERROR_SUCCESS);
    RegCloseKey(hKey);
    EXPECT_EQ(dwType, (DWORD)REG_SZ);
    EXPECT_EQ(std::string(sz), chosen);
}

// Apply stores a changed mailbox choice for the user, and switches the
// user's reserve jobs off when the printer has no hard disk.
TEST_F(EquipPageTest, ApplyStoresTheMailboxChoiceAndReserveJobsOff)
{
    struct Case
    {
        const char *pszModel;
        DWORD dwMailbox;
        bool bHardDisk;
        LONG lMailboxStored, lJobOn;
    } cases[] = {
        {UI_OFFICE, 4, true, 4, 1},
        {UI_OFFICE, 0, false, 9, 0}, // unchanged: not stored
        {UI_DESK, 4, false, 9, 1},   // no mailboxes, no reserve jobs
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszModel + std::to_string(c.dwMailbox));
        Reinstall(c.pszModel);
        // What the user chose before.
        ZVRegSetMailBoxNumFlag(m_hPrinter, 9);
        ZVRegSetJobOn(m_hPrinter, 1);
        ToEquipment();
        ui::Push(ui::RunAction("change", [&](HWND sheet) {
            PUIDATA p = PageRecord(sheet);
            ASSERT_NE(p, nullptr);
            p->dwMailboxFlags = c.dwMailbox;
            if (!c.bHardDisk)
                p->pDevProp->dwUnitFlags &= ~(DWORD)DPU_HARDDISK;
        }));
        ui::Script s;
        s.Ok();
        EXPECT_TRUE(DeviceSheet(s));
        EXPECT_EQ(ZVRegGetMailBoxNumFlag(m_hPrinter), c.lMailboxStored);
        EXPECT_EQ(ZVRegGetJobOn(m_hPrinter), c.lJobOn);
    }
}

// The paper source page: each row's form, chosen from the forms inside the
// model's limits, reaches the record on OK with its form id.
TEST_F(EquipPageTest, FormsOfThePaperSourcesAreStoredOnOk)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    PUIDATA pRef = FillUiData(m_hPrinter, NULL, UIMODE_DEVICE, NULL);
    ASSERT_NE(pRef, nullptr);
    WORD wA5 = ZVGetFormId(pRef->pFormBase, u"A5");
    WORD wA4 = ZVGetFormId(pRef->pFormBase, u"A4");
    ASSERT_NE(wA5, 0);
    std::vector<std::u16string> rows, forms;
    ui::Push(ui::RunAction("start", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        rows = ListLines(GetDlgItem(page, 11001));
        forms = ComboLines(GetDlgItem(page, 11005));
        EXPECT_EQ(GetDlgItem(page, 11007), nullptr);
        // The model's default source (257) is the first row.
        EXPECT_EQ(SendDlgItemMessageW(page, 11001, LB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(ComboText(GetDlgItem(page, 11005)), u"A4");
    }));
    ui::Push(ui::ChooseAction(11001, 1));
    ui::Push(ui::RunAction("row 1", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        EXPECT_EQ(ComboText(GetDlgItem(page, 11005)), u"Letter");
    }));
    ui::Push(ui::ChooseAction(11005, u"A5"));
    ui::Push(ui::ChooseAction(11001, 2));
    ui::Push(ui::ChooseAction(11005, 0));
    ui::Push(ui::RunAction("chosen", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        std::vector<std::u16string> now = ListLines(GetDlgItem(page, 11001));
        ASSERT_EQ(now.size(), 4u);
        EXPECT_EQ(now[1], u"Tray 2\tA5");
        EXPECT_EQ(now[2], u"Multi-Purpose Tray\tNo Paper");
        EXPECT_EQ(SendDlgItemMessageW(page, 11001, LB_GETCURSEL, 0, 0), 2);
    }));
    ui::Script s;
    s.Page(u"Paper sources").Ok();
    EXPECT_TRUE(DeviceSheet(s));
    EXPECT_EQ(rows,
              (std::vector<std::u16string>{u"Tray 1\tA4", u"Tray 2\tLetter",
                                           u"Multi-Purpose Tray\tA4", u"Lower Cassette\tA4"}));
    ASSERT_GT(forms.size(), 3u);
    EXPECT_EQ(forms[0], u"No Paper");
    for (const std::u16string &f : forms)
        EXPECT_NE(f, u"A2") << "A2 lies outside the model's limits";
    DEVICEPROPERTY dp;
    ASSERT_TRUE(Stored(&dp));
    struct Row
    {
        WORD wSource, wPaper;
        std::u16string form;
    } expect[] = {{257, wA4, u"A4"}, {258, wA5, u"A5"}, {261, 0, u"No Paper"}, {259, wA4, u"A4"}};
    EXPECT_EQ(+dp.wValidRows, 4);
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        TESTTRAYROW t = TrayRow(dp, i);
        EXPECT_EQ(t.wSource, expect[i].wSource);
        EXPECT_EQ(t.wPaper, expect[i].wPaper);
        EXPECT_EQ(std::u16string(t.szForm), expect[i].form);
    }
    // The rest of the record is as the sheet read it, and the settings
    // library finds nothing to repair in the rows.
    DEVICEPROPERTY before;
    memcpy(&before, pRef->pDevProp, sizeof(before));
    EXPECT_EQ(memcmp(&dp, &before, offsetof(DEVICEPROPERTY, aTray)), 0);
    EXPECT_EQ((DWORD)dp.dwUnitFlags, (DWORD)before.dwUnitFlags);
    DEVICEPROPERTY repaired = dp;
    ZVValidateProperty(pRef->hResource, pRef->pModelInfo, &repaired, m_hPrinter, pRef->pFormBase);
    EXPECT_EQ(memcmp((const BYTE *)&repaired + offsetof(DEVICEPROPERTY, aTray),
                     (const BYTE *)&dp + offsetof(DEVICEPROPERTY, aTray), sizeof(TRAYFORM) * 10),
              0);
    FreeUiData(pRef);
}

TEST_F(EquipPageTest, CancelWritesNothing)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    ui::Script s;
    s.Page(u"Paper sources").Select(11001, 1).Select(11005, u"A5").Page(u"Equipment");
    s.Click(11102).Cancel();
    EXPECT_FALSE(DeviceSheet(s));
    EXPECT_TRUE(s.Failures().empty());
    EXPECT_TRUE(PrinterData(ZV_DEVPROP_VALUE).empty());
    EXPECT_EQ(ZVRegGetJobOn(m_hPrinter), -1);
}

// Without the right to change settings the rows can be browsed but no form
// chosen; an empty record lists nothing and a form choice changes nothing.
TEST_F(EquipPageTest, NoPermissionAndNoRows)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    bool bEnabled = true;
    std::u16string shown;
    ui::Push(ui::RunAction("look", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        bEnabled = IsWindowEnabled(GetDlgItem(page, 11005)) != 0;
        ui::Choose(GetDlgItem(page, 11001), 1);
        shown = ComboText(GetDlgItem(page, 11005));
    }));
    ui::Script s;
    s.Page(u"Paper sources").Cancel();
    EXPECT_FALSE(DeviceSheet(s, DPS_NOPERMISSION));
    EXPECT_FALSE(bEnabled);
    EXPECT_EQ(shown, u"Letter");

    DEVICEPROPERTY empty{};
    PUIDATA pRef = FillUiData(m_hPrinter, NULL, UIMODE_DEVICE, NULL);
    ASSERT_NE(pRef, nullptr);
    memcpy(&empty, pRef->pDevProp, sizeof(empty));
    FreeUiData(pRef);
    empty.wValidRows = 0;
    PutPrinterData(ZV_DEVPROP_VALUE, &empty, sizeof(empty));
    size_t cRows = 99;
    ui::Push(ui::RunAction("empty", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        cRows = ListLines(GetDlgItem(page, 11001)).size();
    }));
    ui::Script t;
    t.Page(u"Paper sources").Select(11005, u"A5").Ok();
    EXPECT_TRUE(DeviceSheet(t));
    EXPECT_EQ(cRows, 0u);
    DEVICEPROPERTY dp;
    ASSERT_TRUE(Stored(&dp));
    EXPECT_EQ(memcmp(&dp, &empty, sizeof(dp)), 0);
}

} // namespace

namespace {

// When the equipment lists changed the paper sources, the page builds its
// rows again on its next showing and keeps the row the user was on.
TEST_F(EquipPageTest, PaperSourcePageFollowsChangedSources)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    std::vector<std::u16string> rows;
    LRESULT lSel = -1;
    ui::Push(ui::ChooseAction(11001, 2));
    ui::Push(ui::RunAction("change sources", [&](HWND sheet) {
        PUIDATA p = PageRecord(sheet);
        ASSERT_NE(p, nullptr);
        // What the paper source unit list does: one more row, flag 0x01.
        TRAYFORM t{};
        t.wSource = 260;
        t.wPaper = 9;
        memcpy(t.szForm, u"A4", 6);
        memcpy((BYTE *)p->pDevProp + offsetof(DEVICEPROPERTY, aTray) + 4 * sizeof(t), &t,
               sizeof(t));
        p->pDevProp->wValidRows = 5;
        p->wChangeFlags |= 0x01;
    }));
    ui::Script s;
    s.Page(u"Equipment").Page(u"Paper sources");
    s.Start();
    ui::Push(ui::RunAction("look", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        rows = ListLines(GetDlgItem(page, 11001));
        lSel = SendDlgItemMessageW(page, 11001, LB_GETCURSEL, 0, 0);
        EXPECT_EQ(PageRecord(sheet)->wChangeFlags & 0x01, 0);
    }));
    ui::Script ok;
    ok.Ok();
    EXPECT_TRUE(DeviceSheet(ok));
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_EQ(lSel, 2);
    DEVICEPROPERTY dp;
    ASSERT_TRUE(Stored(&dp));
    EXPECT_EQ(+dp.wValidRows, 5);
    EXPECT_EQ(TrayRow(dp, 4).wSource, 260);
}

} // namespace

namespace {

// Each group's installed fonts are named from that group's own table: a
// font of the second group is listed while the first group has none.
TEST_F(EquipPageTest, SecondGroupFontsAreNamedFromTheirOwnTable)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    PUIDATA pRef = FillUiData(m_hPrinter, NULL, UIMODE_DEVICE, NULL);
    ASSERT_NE(pRef, nullptr);
    DEVICEPROPERTY dp;
    memcpy(&dp, pRef->pDevProp, sizeof(dp));
    FreeUiData(pRef);
    dp.wFontCount = 0;
    dp.wSlot2Count = 1;
    WORD wId = 2201;
    memcpy((BYTE *)&dp + offsetof(DEVICEPROPERTY, awSlot2Ids), &wId, 2);
    PutPrinterData(ZV_DEVPROP_VALUE, &dp, sizeof(dp));
    std::vector<std::u16string> lines;
    ToEquipment();
    ui::Push(ui::RunAction("names", [&](HWND sheet) {
        PUIDATA p = PageRecord(sheet);
        ASSERT_NE(p, nullptr);
        // Name the rows of both tables (strings 300.. of the resource module).
        PMODELINFO pmi = p->pModelInfo;
        for (WORD r = 0; r < MIWord(pmi, MI_SLOT1_COUNT); r++)
            LePut16(pmi + MIWord(pmi, MI_SLOT1_OFF) + r * MI_SLOT_ROW + 4, (WORD)(301 + r));
        LePut16(pmi + MIWord(pmi, MI_SLOT2_OFF) + 4, 300);
        p->wChangeFlags |= 0x02;
    }));
    ui::Script s;
    s.Page(u"Font substitution").Page(u"Equipment");
    s.Start();
    ui::Push(ui::RunAction("look", [&](HWND sheet) {
        lines = ListLines(GetDlgItem(ui::Script::CurrentPage(sheet), 11105));
    }));
    ui::Script ok;
    ok.Cancel();
    EXPECT_FALSE(DeviceSheet(ok));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], u"Option fonts");
    EXPECT_EQ(lines[3], u"\tZORVA JAN8");
    EXPECT_EQ(lines[4], u"Paper source units");
}

} // namespace
