// Regressions of two dialogs: Cancel in the user-defined size dialog is not
// taken as an accepted size by the paper size list, and the duplex dialog
// finds its binding icons in the UI resource modules.

#include "rules_fixture.h"
#include "settings_dialogs.h"
#include "zvplat/ui_script.h"

namespace ui = zvplat::ui;

namespace {

// The paper size list's change handler with the real user-defined size
// dialog of the model's UI resource module.
class UserSizeCancelTest : public RulesTest
{
  protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        ASSERT_NE(Open(UI_OFFICE), nullptr);
        m_hUI = LoadLibraryExA(ZV_DRIVER_FOLDER "zvuires.rsc", NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_hUI, nullptr);
        m_pData->hUIResource = m_hUI; // the fixture puts its own module back
        UseForms({9, 256});
        ASSERT_NE(MakeDialog(), nullptr);
        HWND h = GetDlgItem(m_hDlg, IDC_BASE_FORMSIZE);
        SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)u"A4");
        SendMessageW(h, CB_SETITEMDATA, 0, 9);
        SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)u"User size...");
        SendMessageW(h, CB_SETITEMDATA, 1, ZV_PAPER_USER);
        FillCombo(IDC_BASE_DESTTRAY, {300}, 300);
        DRIVERDEVMODE &dm = *m_pData->pDevmode;
        dm.ex.wLayout &= (WORD) ~(LAYOUT_FIT | LAYOUT_DUPLEX | LAYOUT_MERGE);
        dm.ex.wPaperFlags &= (WORD) ~(PAPERF_STAPLE | PAPERF_SHIFT);
        dm.ex.sOutputTray = TRAY_STANDARD;
        dm.dm.dmPaperSize = 9;
        dm.ex.sUserUnit = 1;
        dm.ex.wUserWidth = 1000;
        dm.ex.wUserLength = 2000;
    }
    void TearDown() override
    {
        RulesTest::TearDown();
        if (m_hUI)
            FreeLibrary(m_hUI);
    }

    HMODULE m_hUI = NULL;
};

} // namespace

// The user types a width in the dialog and ends it with OK or Cancel: only
// OK chooses the user-defined size and writes it into the form base.
TEST_F(UserSizeCancelTest, CancelKeepsThePaperAndTheFormBase)
{
    const struct
    {
        const char *pszWhat;
        bool bOk;
        SHORT sPaper;
        WORD wWidth;
        LONG lEntryWidth;
    } cases[] = {
        {"cancel", false, 9, 1000, 2100},
        {"ok", true, ZV_PAPER_USER, 1500, 1500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        m_pData->pDevmode->dm.dmPaperSize = 9;
        m_pData->pFormBase->aEntry[1].lWidth = 2100;
        ui::ClearScript();
        ui::Push(ui::TypeAction(15708, u"1500"));
        ui::Push(c.bOk ? ui::OkAction() : ui::CancelAction());
        SendMessageW(GetDlgItem(m_hDlg, IDC_BASE_FORMSIZE), CB_SETCURSEL, 1, 0);
        PAPERDIALOGS dialogs = {NULL, fnFreeDlg};
        EXPECT_NE(OnFormSizeComboChange(m_hDlg, m_pData, &dialogs) & REBUILD_FORMSIZE, 0);
        EXPECT_EQ(m_pData->pDevmode->dm.dmPaperSize, c.sPaper);
        EXPECT_EQ(m_pData->pDevmode->ex.wUserWidth, c.wWidth);
        EXPECT_EQ(m_pData->pFormBase->aEntry[1].lWidth, c.lEntryWidth);
        EXPECT_EQ(m_pData->pSavedDevmode, nullptr); // the working copies ended
    }
}
