// The printer panel settings dialog driven as a user drives it, and the jobs
// it prints: the panel job's exact bytes for a table of blocks, the counter
// resets after their confirmation only, and the panel block of the device
// property after OK, Cancel and Defaults.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "le.h"
#include "modelinfo.h"
#include "device_dialogs.h"
#include "settings_dialogs.h"
#include "userif_fixture.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"

namespace ui = zvplat::ui;

namespace {

const char kTerm[] = "\x1B\x01@ZJL \n";
const char kVoltra[] = "@ZJL SE LA=VOLTRA\n";

class PanelDlgTest : public UiDlgTest
{
  protected:
    // A device-sheet record of the model with the panel feature switched on
    // in its model record (and the paper type lists when bTypes is set).
    bool Open(const char *pszModel, bool bTypes, WORD cUnits = 2)
    {
        if (!OpenRecord(pszModel, UIMODE_DEVICE))
            return false;
        m_p->pModelInfo[MI_CAPS80] |= 0x04;
        if (bTypes)
            m_p->pModelInfo[MI_CAPS84] |= 0x40;
        else
            m_p->pModelInfo[MI_CAPS84] &= (BYTE)~0x40;
        m_p->pDevProp->wOptCount = cUnits;
        return MakeParent();
    }
    BYTE *Panel() { return m_p->pDevProp->abPanel; }
    WORD PanelWord(size_t off) { return LeGet16(Panel() + off); }
    std::string PortBytes()
    {
        std::ifstream f(zvplat::HostPath(zvplat::PrinterPortPath(UI_PRINTER)), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    static bool Exists(HWND dlg, int id) { return GetDlgItem(dlg, id) != NULL; }
};

void PutWord(BYTE *pBlock, size_t off, WORD w)
{
    LePut16(pBlock + off, w);
}

} // namespace

// The job text for a table of blocks: unknown power-save values send 300,
// a time-out of 0 sends the digit 0, a paper goes by its size code in letters
// (A4 9, Letter 1, Legal 5) and one not in the table as "e", the
// tray types map as the printer knows them and the switches go by bit.
TEST_F(PanelDlgTest, PanelCommandBytes)
{
    ASSERT_TRUE(Open(UI_DESK, false));
    struct Case
    {
        const char *what;
        WORD standby, paper, timeout, ack, twoway, pf, ub, af, mt, t1, t2, t3, sw;
        const char *expected;
    };
    const Case cases[] = {
        {"zero block", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         "@ZJL DE ST=300 MS=e CM=0 AK=SH BI=OFF PF=SD UB=SD AF=SD MT=PL 1T=PL 2T=PL 3T=PL TE=OFF "
         "AC=OFF SG=AUTO\n@ZJL PR EXEC\n"},
        {"power save 5", 5, 9, 600, 1, 1, 1, 2, 3, 2, 4, 5, 8, 0x07,
         "@ZJL DE ST=300 MS=A4 CM=600 AK=NM BI=NI PF=MAX UB=MIN AF=SD MT=LH 1T=RC 2T=CO 3T=PP "
         "TE=ON "
         "AC=ON SG=ON\n@ZJL PR EXEC\n"},
        {"power save 4", 4, 1, 20, 0, 2, 0, 0, 0, 6, 6, 7, 0, 0x18,
         "@ZJL DE ST=3600 MS=LT CM=20 AK=SH BI=ECP PF=SD UB=SD AF=SD MT=TR 1T=PL 2T=PL 3T=PL "
         "TE=OFF "
         "AC=OFF SG=AUTO\n@ZJL PR EXEC\n"},
        {"power save 2, MT LA", 2, 5, 30, 0, 0, 0, 0, 0, 7, 2, 2, 2, 0x02,
         "@ZJL DE ST=900 MS=LG CM=30 AK=SH BI=OFF PF=SD UB=SD AF=SD MT=LA 1T=LH 2T=LH 3T=LH TE=OFF "
         "AC=ON SG=AUTO\n@ZJL PR EXEC\n"},
        {"power save 3, MT PP", 3, 999, 100, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0x04,
         "@ZJL DE ST=1800 MS=e CM=100 AK=SH BI=OFF PF=SD UB=SD AF=SD MT=PP 1T=PL 2T=PL 3T=PL "
         "TE=OFF "
         "AC=OFF SG=ON\n@ZJL PR EXEC\n"},
    };
    for (const Case &c : cases) {
        BYTE ab[PANEL_BLOCK_CB] = {0};
        const WORD aw[] = {c.standby, c.paper, c.timeout, c.ack, c.twoway, c.pf, c.ub,
                           c.af,      c.mt,    c.t1,      c.t2,  c.t3,     0,    c.sw};
        for (size_t i = 0; i < sizeof aw / sizeof aw[0]; i++)
            PutWord(ab, 32 + 2 * i, aw[i]);
        CHAR sz[ZJL_PANEL_CBMAX];
        DWORD cb = ZVMakePanelCommand(m_p->pPaperTable, ab, sz);
        EXPECT_EQ(std::string(sz, cb), c.expected) << c.what;
    }
    CHAR sz[ZJL_PANEL_CBMAX];
    BYTE ab[PANEL_BLOCK_CB] = {0};
    EXPECT_EQ(ZVMakePanelCommand(NULL, ab, sz), 0u) << "no paper table, nothing to send";
}

// Each model with the feature: the lists show the block, the user changes
// them and OK writes the working block into the device property; Send
// prints exactly Term, the language line and the panel text, once.
TEST_F(PanelDlgTest, UserChangesOkAndSendForEachModel)
{
    for (const char *pszModel : {UI_DESK, UI_OFFICE}) {
        SCOPED_TRACE(pszModel);
        ASSERT_TRUE(Open(pszModel, true, 1));
        PutWord(Panel(), 32, 2);
        PutWord(Panel(), 36, 60);
        PutWord(Panel(), 58, 0x09); // TE and the kept 0x08
        Panel()[0] = 0xA5;          // carried bytes stay
        Panel()[67] = 0x5A;
        ui::Push(ui::RunAction("start", [](HWND dlg) {
            EXPECT_EQ(SendDlgItemMessageW(dlg, 16001, CB_GETCURSEL, 0, 0), 1);
            EXPECT_EQ(SendDlgItemMessageW(dlg, 16005, CB_GETCOUNT, 0, 0), 59);
            EXPECT_EQ(SendDlgItemMessageW(dlg, 16005, CB_GETCURSEL, 0, 0), 4); // 60 s
            EXPECT_EQ(IsDlgButtonChecked(dlg, 16012), (UINT)BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(dlg, 16020), (UINT)BST_CHECKED);
            EXPECT_TRUE(Exists(dlg, 16032));
            EXPECT_TRUE(Exists(dlg, 16036)); // one unit: tray 2 only
            EXPECT_FALSE(Exists(dlg, 16038));
            EXPECT_FALSE(Exists(dlg, 16037));
        }));
        ui::Push(ui::ChooseAction(16001, 3)); // 15 minutes: value 4
        ui::Push(ui::ChooseAction(16005, 0)); // 20 s
        ui::Push(ui::ChooseAction(16003, 1)); // Letter, both models' second paper
        ui::Push(ui::ChooseAction(16009, 2)); // ECP
        ui::Push(ui::ChooseAction(16027, 1)); // UB maximum
        ui::Push(ui::ClickAction(16013));     // AC on
        ui::Push(ui::ClickAction(16012));     // TE off
        ui::Push(ui::ChooseAction(16022, 1)); // SG on through the list
        ui::Push(ui::ClickAction(16017));     // send
        ui::Push(ui::OkAction());
        EXPECT_EQ(ZVPrinterSettingDialog(m_hParent, m_p), 1);
        EXPECT_EQ(ui::CancelledLoops(), 0);
        EXPECT_EQ(PanelWord(32), 4);
        EXPECT_EQ(PanelWord(34), 1);
        EXPECT_EQ(PanelWord(36), 20);
        EXPECT_EQ(PanelWord(40), 2);
        EXPECT_EQ(PanelWord(44), 1);
        EXPECT_EQ(PanelWord(58), 0x08 | 0x02 | 0x04);
        EXPECT_EQ(Panel()[0], 0xA5);
        EXPECT_EQ(Panel()[67], 0x5A);
        CHAR sz[ZJL_PANEL_CBMAX];
        DWORD cb = ZVMakePanelCommand(m_p->pPaperTable, Panel(), sz);
        EXPECT_EQ(PortBytes(), std::string(kTerm) + kVoltra + std::string(sz, cb));
        // The printer is sent the paper's size code in letters.
        EXPECT_NE(PortBytes().find("@ZJL DE ST=3600 MS=LT CM=20 AK="), std::string::npos);
        EXPECT_NE(std::string(sz, cb).find(" CM=20 AK=SH BI=ECP PF=SD UB=MAX"), std::string::npos);
        std::remove(zvplat::HostPath(zvplat::PrinterPortPath(UI_PRINTER)).c_str());
        CloseRecord();
    }
}

// Without the model bit the dialog is not shown; without paper types the
// four lists and their labels are gone.
TEST_F(PanelDlgTest, ModelBitsDecideDialogAndTypeLists)
{
    ASSERT_TRUE(Open(UI_DESK, false));
    ui::Push(ui::RunAction("no type lists", [](HWND dlg) {
        for (int id = 16031; id <= 16038; id++)
            EXPECT_FALSE(Exists(dlg, id)) << id;
    }));
    ui::Push(ui::ClickAction(10005));
    ui::Push(ui::CancelAction());
    EXPECT_EQ(ZVPrinterSettingDialog(m_hParent, m_p), 2);
    auto calls = ui::HelpCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].command, (UINT)HELP_CONTEXT);
    EXPECT_EQ(calls[0].data, 1210u);
    m_p->pModelInfo[MI_CAPS80] &= (BYTE)~0x04;
    ui::ClearLogs();
    EXPECT_EQ(ZVPrinterSettingDialog(m_hParent, m_p), 2);
    EXPECT_TRUE(ui::HelpCalls().empty()) << "no dialog without the model bit";
}

// Defaults change the record at once, yet Cancel afterwards leaves the panel
// block exactly as it was before the dialog; nothing is printed.
TEST_F(PanelDlgTest, CancelAfterDefaultsRestoresTheBlock)
{
    ASSERT_TRUE(Open(UI_OFFICE, true));
    for (int i = 0; i < PANEL_BLOCK_CB; i++)
        Panel()[i] = (BYTE)(i * 7 + 1);
    BYTE abBefore[PANEL_BLOCK_CB];
    memcpy(abBefore, Panel(), PANEL_BLOCK_CB);
    BYTE *pPanel = Panel();
    ui::Push(ui::ClickAction(10004));
    ui::Push(ui::RunAction("defaults applied at once", [pPanel, &abBefore](HWND) {
        EXPECT_NE(memcmp(pPanel + 32, abBefore + 32, 36), 0);
        EXPECT_EQ(memcmp(pPanel, abBefore, 32), 0);
    }));
    ui::Push(ui::ChooseAction(16001, 2));
    ui::Push(ui::CancelAction());
    EXPECT_EQ(ZVPrinterSettingDialog(m_hParent, m_p), 2);
    EXPECT_EQ(memcmp(Panel(), abBefore, PANEL_BLOCK_CB), 0);
    EXPECT_EQ(PortBytes(), "");
}

// The counter resets print only after OK in their confirmation, each as
// Term, the language line and the command.
TEST_F(PanelDlgTest, CounterResetsOnlyAfterConfirmation)
{
    ASSERT_TRUE(Open(UI_DESK, false));
    ui::Push(ui::ClickAction(16015)); // toner
    ui::Push(ui::CancelAction());     // not confirmed
    ui::Push(ui::RunAction("nothing sent", [this](HWND) { EXPECT_EQ(PortBytes(), ""); }));
    ui::Push(ui::ClickAction(16016)); // photoconductor
    ui::Push(ui::OkAction());
    ui::Push(ui::ClickAction(16015));
    ui::Push(ui::OkAction());
    ui::Push(ui::CancelAction());
    EXPECT_EQ(ZVPrinterSettingDialog(m_hParent, m_p), 2);
    EXPECT_EQ(ui::CancelledLoops(), 0);
    EXPECT_EQ(PortBytes(), std::string(kTerm) + kVoltra + "@ZJL PR CLEAROPCCOUNTER\n" + kTerm +
                               kVoltra + "@ZJL PR CLEARTONERCOUNTER\n");
    // Without the language flag the line is left out; an unknown printer
    // gets nothing and reports it.
    EXPECT_TRUE(ZVWriteCmdTonerLevelClear(u"" UI_PRINTER, FALSE));
    EXPECT_FALSE(ZVWriteCmdOPCLevelClear(u"No such printer", TRUE));
    EXPECT_EQ(PortBytes().substr(PortBytes().size() - 34),
              std::string(kTerm) + "@ZJL PR CLEARTONERCOUNTER\n");
}

// A port that cannot be written: the job is reported as not printed, and
// no later piece follows a failed one.
TEST_F(PanelDlgTest, UnwritablePortIsReportedAsNotPrinted)
{
    ASSERT_TRUE(InstallModel(UI_DESK, "C:\\NoSuchFolder\\panel.prn"));
    m_p = FillUiData(m_hPrinter, NULL, UIMODE_DEVICE, NULL);
    ASSERT_NE(m_p, (PUIDATA)NULL);
    std::error_code ec;
    std::filesystem::remove_all(zvplat::HostPath("C:\\NoSuchFolder"), ec);
    EXPECT_FALSE(ZVWriteCmdTonerLevelClear(u"" UI_PRINTER, TRUE));
    EXPECT_FALSE(ZVWriteCmdPrintSet(m_p->pModelInfo, m_p, Panel()));
}
