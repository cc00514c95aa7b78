// The user-defined paper size dialog driven as a user drives it: the user
// size in both units within the limits, and named papers saved, changed and
// deleted in the printer's tag data.
#include <cstring>
#include <string>

#include "settings_dialogs.h"
#include "user_papers.h"
#include "userif_fixture.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"

namespace ui = zvplat::ui;

namespace {

class FreeSizeDlgTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ui::ClearScript();
        ui::ClearLogs();
    }
    void TearDown() override
    {
        if (m_p)
            FreeUiData(m_p);
        m_p = NULL;
        ui::ClearScript();
        UiTest::TearDown();
    }
    bool Open(int cPapers = 0)
    {
        if (!InstallModel(UI_OFFICE))
            return false;
        for (int i = 0; i < cPapers; i++)
            AddUserPaper(("Paper " + std::to_string(i)).c_str(), 2000, 3000, 1);
        m_p = FillUiData(m_hPrinter, NULL, UIMODE_DOCUMENT, NULL);
        if (m_p == NULL)
            return false;
        DRIVEREXTRA &x = m_p->pDevmode->ex;
        x.sUserUnit = 1;
        x.wUserWidth = 1000;
        x.wUserLength = 2000;
        return true;
    }
    INT_PTR Run()
    {
        return DialogBoxParamW(m_p->hUIResource, MAKEINTRESOURCEW(ZVDialogId(m_p, IDD_FREESIZE)),
                               NULL, fnFreeDlg, (LPARAM)m_p);
    }
    static std::u16string Text(HWND dlg, int id)
    {
        WCHAR sz[80] = {0};
        GetDlgItemTextW(dlg, id, sz, 80);
        return sz;
    }
    static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != 0; }
    static int Rows(HWND dlg) { return (int)SendDlgItemMessageW(dlg, 15714, LB_GETCOUNT, 0, 0); }
    const FORMBASEENTRY *Named(const char *pszName)
    {
        std::u16string name = zvplat::Utf8ToUtf16(pszName);
        for (WORD i = 0; i < m_p->pFormBase->cEntries; i++)
            if (m_p->pFormBase->aEntry[i].wFormId >= USERPAPER_FIRST &&
                name == m_p->pFormBase->aEntry[i].szName)
                return &m_p->pFormBase->aEntry[i];
        return NULL;
    }
    std::u16string LastBox()
    {
        auto boxes = ui::MessageBoxes();
        return boxes.empty() ? u"<none>" : boxes.back().text;
    }

    PUIDATA m_p = NULL;
};

} // namespace

TEST_F(FreeSizeDlgTest, StartShowsTheUserSizeAndTheLimits)
{
    ASSERT_TRUE(Open(1));
    ui::Push(ui::RunAction("start", [](HWND dlg) {
        EXPECT_EQ(Rows(dlg), 2);
        EXPECT_EQ(SendDlgItemMessageW(dlg, 15714, LB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendDlgItemMessageW(dlg, 15714, LB_GETITEMDATA, 0, 0), 256);
        EXPECT_EQ(IsDlgButtonChecked(dlg, 15701), (UINT)BST_CHECKED);
        EXPECT_EQ(Text(dlg, 15704), u"  900 ...  2970");
        EXPECT_EQ(Text(dlg, 15706), u" 1480 ...  4320");
        EXPECT_EQ(Text(dlg, 15708), u"1000");
        EXPECT_EQ(Text(dlg, 15711), u"2000");
        EXPECT_FALSE(Enabled(dlg, 15715)); // the user size is not saved by name
        EXPECT_FALSE(Enabled(dlg, 15716));
        EXPECT_TRUE(Enabled(dlg, 15708));
    }));
    ui::Push(ui::ChooseAction(15714, u"Paper 0"));
    ui::Push(ui::RunAction("named", [](HWND dlg) {
        EXPECT_EQ(Text(dlg, 15718), u"Paper 0");
        EXPECT_EQ(Text(dlg, 15708), u"2000");
        EXPECT_TRUE(Enabled(dlg, 15715));
        EXPECT_TRUE(Enabled(dlg, 15716));
    }));
    ui::Push(ui::CancelAction());
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(m_p->pDevmode->dm.dmPaperSize, 256);
}

// Switching units converts both values; one unit past a limit after the
// round trip is moved onto it.
TEST_F(FreeSizeDlgTest, UnitSwitchConvertsAndCorrects)
{
    ASSERT_TRUE(Open());
    ui::Push(ui::TypeAction(15711, u"4320"));
    ui::Push(ui::ClickAction(15702));
    ui::Push(ui::RunAction("inch", [](HWND dlg) {
        EXPECT_EQ(IsDlgButtonChecked(dlg, 15702), (UINT)BST_CHECKED);
        EXPECT_EQ(Text(dlg, 15708), u"394");  // (1000 x 100 + 127) / 254
        EXPECT_EQ(Text(dlg, 15711), u"1701"); // (4320 x 100 + 127) / 254
        EXPECT_EQ(Text(dlg, 15704), u"  354 ...  1169");
    }));
    ui::Push(ui::ClickAction(15701));
    ui::Push(ui::RunAction("back", [](HWND dlg) {
        EXPECT_EQ(Text(dlg, 15708), u"1001");
        EXPECT_EQ(Text(dlg, 15711), u"4320"); // 4321 moved onto the maximum
    }));
    // An entry outside the limits refuses the switch and keeps the unit.
    ui::Push(ui::TypeAction(15708, u"899"));
    ui::Push(ui::ClickAction(15702));
    ui::Push(ui::AnswerAction(IDOK));
    ui::Push(ui::RunAction("refused", [](HWND dlg) {
        EXPECT_EQ(IsDlgButtonChecked(dlg, 15701), (UINT)BST_CHECKED);
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 15708));
    }));
    ui::Push(ui::TypeAction(15708, u"2970"));
    ui::Push(ui::TypeAction(15711, u"4321"));
    ui::Push(ui::OkAction()); // one past the maximum length: refused
    ui::Push(ui::AnswerAction(IDOK));
    ui::Push(ui::RunAction("still open",
                           [](HWND dlg) { EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 15711)); }));
    ui::Push(ui::TypeAction(15711, u"1480"));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(ui::MessageBoxes().size(), 2u);
    EXPECT_EQ(LastBox(), u"The size lies outside the range the printer takes.");
    const DRIVERDEVMODE &dm = *m_p->pDevmode;
    EXPECT_EQ(dm.dm.dmPaperSize, 256);
    EXPECT_EQ(dm.ex.sUserUnit, 1);
    EXPECT_EQ(dm.ex.wUserWidth, 2970);
    EXPECT_EQ(dm.ex.wUserLength, 1480);
}

// A new name is saved as a named paper, a standard name is refused, and an
// existing name changes that paper after confirmation.
TEST_F(FreeSizeDlgTest, SaveNewChangeExistingRefuseStandard)
{
    ASSERT_TRUE(Open());
    ui::Push(ui::TypeAction(15718, u"Banner"));
    ui::Push(ui::RunAction("new name", [](HWND dlg) {
        EXPECT_EQ(SendDlgItemMessageW(dlg, 15714, LB_GETCURSEL, 0, 0), LB_ERR);
        EXPECT_FALSE(Enabled(dlg, IDOK));
        EXPECT_TRUE(Enabled(dlg, 15715));
        EXPECT_FALSE(Enabled(dlg, 15716));
    }));
    ui::Push(ui::TypeAction(15708, u"1200"));
    ui::Push(ui::TypeAction(15711, u"4000"));
    ui::Push(ui::ClickAction(15715));
    ui::Push(ui::RunAction("saved", [](HWND dlg) {
        EXPECT_EQ(Rows(dlg), 2);
        EXPECT_EQ(SendDlgItemMessageW(dlg, 15714, LB_GETCURSEL, 0, 0), 1);
        EXPECT_TRUE(Enabled(dlg, IDOK));
    }));
    ui::Push(ui::TypeAction(15711, u"4100"));
    ui::Push(ui::ClickAction(15715));
    ui::Push(ui::AnswerAction(IDOK)); // change it
    ui::Push(ui::TypeAction(15718, u"A4"));
    ui::Push(ui::ClickAction(15715));
    ui::Push(ui::AnswerAction(IDOK));
    ui::Push(ui::TypeAction(15718, u"Banner"));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), 1);
    auto boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"A paper of this name exists. Change it?");
    EXPECT_EQ(boxes[0].style & MB_OKCANCEL, (UINT)MB_OKCANCEL);
    EXPECT_EQ(boxes[1].text, u"Enter a name that no standard paper has.");
    const FORMBASEENTRY *pe = Named("Banner");
    ASSERT_NE(pe, nullptr);
    EXPECT_EQ(pe->lWidth, 1200);
    EXPECT_EQ(pe->lLength, 4100);
    EXPECT_EQ(Named("A4"), nullptr);
    // OK chose the named paper, and without fit it is also the output paper.
    EXPECT_EQ(m_p->pDevmode->dm.dmPaperSize, (SHORT)pe->wFormId);
    EXPECT_EQ(m_p->pDevmode->ex.sOutputPaper, (SHORT)pe->wFormId);
    EXPECT_EQ(m_p->pDevmode->ex.wUserWidth2, 1200);
}

// Twenty named papers are the most: with the user size they fill 21 rows.
TEST_F(FreeSizeDlgTest, TwentyFirstRowIsRefused)
{
    ASSERT_TRUE(Open(20));
    ui::Push(ui::RunAction("full", [](HWND dlg) { EXPECT_EQ(Rows(dlg), 21); }));
    ui::Push(ui::TypeAction(15718, u"One more"));
    ui::Push(ui::ClickAction(15715));
    ui::Push(ui::AnswerAction(IDOK));
    ui::Push(ui::CancelAction());
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(LastBox(), u"No more papers can be saved: twenty user-defined papers are the most.");
    EXPECT_EQ(Named("One more"), nullptr);
}

// Deleting the paper fit-to-page prints on asks first and switches fit off;
// another paper asks its own question, and Cancel keeps it.
TEST_F(FreeSizeDlgTest, DeleteTheFitPaper)
{
    ASSERT_TRUE(Open(2));
    const FORMBASEENTRY *pe = Named("Paper 1");
    ASSERT_NE(pe, nullptr);
    DRIVEREXTRA &x = m_p->pDevmode->ex;
    x.wLayout |= LAYOUT_FIT;
    x.sOutputPaper = (SHORT)pe->wFormId;
    m_p->wRefreshBits = 0;
    ui::Push(ui::TypeAction(15718, u"No such"));
    ui::Push(ui::RunAction("unknown name", [](HWND dlg) { EXPECT_FALSE(Enabled(dlg, 15716)); }));
    ui::Push(ui::TypeAction(15718, u"Paper 1"));
    ui::Push(ui::ClickAction(15716));
    ui::Push(ui::AnswerAction(IDOK));
    ui::Push(ui::RunAction("deleted", [](HWND dlg) {
        EXPECT_EQ(Rows(dlg), 2);
        EXPECT_EQ(SendDlgItemMessageW(dlg, 15714, LB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(Text(dlg, 15708), u"1000"); // the user size again
    }));
    ui::Push(ui::TypeAction(15718, u"Paper 0"));
    ui::Push(ui::ClickAction(15716));
    ui::Push(ui::AnswerAction(IDCANCEL)); // kept
    ui::Push(ui::CancelAction());
    EXPECT_EQ(Run(), 1);
    auto boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              u"Fit to page prints on this paper. Delete it and switch fit to page off?");
    EXPECT_EQ(boxes[1].text, u"Delete this paper?");
    EXPECT_EQ(boxes[1].caption, u"Delete paper");
    EXPECT_EQ(x.wLayout & LAYOUT_FIT, 0);
    EXPECT_NE(m_p->wRefreshBits & 0x02, 0);
    EXPECT_EQ(Named("Paper 1"), nullptr);
    EXPECT_NE(Named("Paper 0"), nullptr);
}

// Without the right to store user data there is no save or delete, and only
// the user size can be edited.
TEST_F(FreeSizeDlgTest, WithoutUserDataOnlyTheUserSize)
{
    ASSERT_TRUE(Open(1));
    m_p->dwFlags &= ~(DWORD)UIF_USERDATA;
    ui::Push(ui::RunAction("no save", [](HWND dlg) {
        EXPECT_EQ(GetDlgItem(dlg, 15715), nullptr);
        EXPECT_EQ(GetDlgItem(dlg, 15716), nullptr);
        EXPECT_FALSE(Enabled(dlg, 15718));
        EXPECT_TRUE(Enabled(dlg, 15708));
    }));
    ui::Push(ui::ChooseAction(15714, 1));
    ui::Push(ui::RunAction("named", [](HWND dlg) {
        EXPECT_FALSE(Enabled(dlg, 15708));
        EXPECT_FALSE(Enabled(dlg, IDOK));
    }));
    ui::Push(ui::ChooseAction(15714, 0));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(m_p->pDevmode->dm.dmPaperSize, 256);
}

// A named paper outside the model's limits is listed but can be neither
// edited nor saved again; it can still be deleted.
TEST_F(FreeSizeDlgTest, PaperOutsideTheLimitsIsNotSavedAgain)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    AddUserPaper("Too wide", 2971, 3000, 1);
    m_p = FillUiData(m_hPrinter, NULL, UIMODE_DOCUMENT, NULL);
    ASSERT_NE(m_p, nullptr);
    const FORMBASEENTRY *pe = Named("Too wide");
    ASSERT_NE(pe, nullptr);
    EXPECT_EQ(pe->wFlags & (FBF_OUTSIDE | FBF_INSIDE), FBF_OUTSIDE);
    ui::Push(ui::ChooseAction(15714, u"Too wide"));
    ui::Push(ui::RunAction("outside", [](HWND dlg) {
        EXPECT_EQ(Text(dlg, 15708), u"2971");
        EXPECT_FALSE(Enabled(dlg, 15708));
        EXPECT_FALSE(Enabled(dlg, 15701));
        EXPECT_FALSE(Enabled(dlg, 15715));
        EXPECT_TRUE(Enabled(dlg, 15716));
    }));
    ui::Push(ui::CancelAction());
    EXPECT_EQ(Run(), 1);
}
