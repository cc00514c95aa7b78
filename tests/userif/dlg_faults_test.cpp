// Two dialogs as their callers see them: how the user-defined size dialog's
// OK and Cancel reach the paper size list (Cancel keeps the user-defined size
// chosen with its previous values), and the duplex dialog finding its
// binding icons in the UI resource modules.
#include <cstring>
#include <string>

#include "dlg_layout.h"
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

// How the user ends the dialog after typing a width of 1500, and the paper,
// user width and last form base entry's width the list then holds.
struct EndCase
{
    const char *pszWhat;
    bool bOk;
    SHORT sPaper;
    WORD wWidth;
    LONG lEntryWidth;
};
const EndCase kEndCases[] = {
    {"cancel", false, ZV_PAPER_USER, 1000, 1000},
    {"ok", true, ZV_PAPER_USER, 1500, 1500},
};

} // namespace

// Both endings choose the user-defined size and write it into the form base:
// OK with the typed width, Cancel with the width it had. A dialog without a
// record to edit ends as cancelled, and the list then keeps its paper.
TEST_F(UserSizeCancelTest, CancelKeepsTheUserSizeWithItsPreviousValues)
{
    for (const EndCase &c : kEndCases) {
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
    EXPECT_EQ(DialogBoxParamW(m_hUI, MAKEINTRESOURCEW(1207), NULL, fnFreeDlg, 0), IDCANCEL);
}

// Each orientation and bound edge shows its front icon (31001 + edge, 31004
// + edge in landscape) and the back icon 6 ids on.
TEST_F(UiTest, DuplexDialogShowsTheBindingIcons)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DOCUMENT, NULL);
    ASSERT_NE(p, nullptr);
    for (short sOrient : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
        for (short sEdge = 0; sEdge <= 2; sEdge++) {
            SCOPED_TRACE(std::to_string(sOrient) + "/" + std::to_string(sEdge));
            p->pDevmode->dm.dmOrientation = sOrient;
            p->pDevmode->ex.sBindEdge = sEdge;
            p->pDevmode->ex.wLayout &= (WORD)~LAYOUT_MERGE;
            WORD wFront = (WORD)((sOrient == DMORIENT_LANDSCAPE ? 31004 : 31001) + sEdge);
            WORD wShownFront = 0, wShownBack = 0;
            ui::ClearScript();
            ui::Push(ui::RunAction("icons", [&](HWND dlg) {
                wShownFront = ui::IconId(ui::StaticIcon(GetDlgItem(dlg, 15301)));
                wShownBack = ui::IconId(ui::StaticIcon(GetDlgItem(dlg, 15306)));
            }));
            ui::Push(ui::CancelAction());
            DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(ZVDialogId(p, 1203)), NULL,
                            fnDuplexDlg, (LPARAM)p);
            EXPECT_EQ(wShownFront, wFront);
            EXPECT_EQ(wShownBack, wFront + 6);
        }
    }
    FreeUiData(p);
    ui::ClearScript();
}

// In both modules every binding icon is a group of one 32 x 32 16-colour
// image whose header gives the image and its mask.
TEST_F(UiTest, UiResourceModulesHoldTheBindingIcons)
{
    ASSERT_TRUE(InstallModel());
    for (const char *pszFile : {"zvuires.rsc", "zvuireshe.rsc"}) {
        SCOPED_TRACE(pszFile);
        HMODULE h = LoadLibraryExA((std::string(ZV_DRIVER_FOLDER) + pszFile).c_str(), NULL,
                                   LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(h, nullptr);
        for (WORD wId = 31001; wId <= 31012; wId++) {
            SCOPED_TRACE(wId);
            HRSRC hg = FindResourceW(h, MAKEINTRESOURCEW(wId), MAKEINTRESOURCEW(14));
            ASSERT_NE(hg, nullptr);
            ASSERT_EQ(SizeofResource(h, hg), 6u + 14u);
            const BYTE *pg = (const BYTE *)LockResource(LoadResource(h, hg));
            ASSERT_NE(pg, nullptr);
            WORD wType, cImages, wBits, wImage;
            DWORD cbImage;
            memcpy(&wType, pg + 2, 2);
            memcpy(&cImages, pg + 4, 2);
            memcpy(&wBits, pg + 6 + 6, 2);
            memcpy(&cbImage, pg + 6 + 8, 4);
            memcpy(&wImage, pg + 6 + 12, 2);
            EXPECT_EQ(wType, 1);
            EXPECT_EQ(cImages, 1);
            EXPECT_EQ(pg[6], 32);
            EXPECT_EQ(pg[7], 32);
            EXPECT_EQ(wBits, 4);

            HRSRC hi = FindResourceW(h, MAKEINTRESOURCEW(wImage), MAKEINTRESOURCEW(3));
            ASSERT_NE(hi, nullptr);
            const DWORD cbExpected = 40 + 64 + 16 * 32 + 4 * 32; // header, colours, image, mask
            EXPECT_EQ(SizeofResource(h, hi), cbExpected);
            EXPECT_EQ(cbImage, cbExpected);
            const BYTE *pi = (const BYTE *)LockResource(LoadResource(h, hi));
            ASSERT_NE(pi, nullptr);
            LONG cx, cy;
            memcpy(&cx, pi + 4, 4);
            memcpy(&cy, pi + 8, 4);
            memcpy(&wBits, pi + 14, 2);
            EXPECT_EQ(cx, 32);
            EXPECT_EQ(cy, 64); // image and mask
            EXPECT_EQ(wBits, 4);
            EXPECT_NE(LoadIconW(h, MAKEINTRESOURCEW(wId)), nullptr);
        }
        FreeLibrary(h);
    }
}
