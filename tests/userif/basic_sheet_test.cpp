// The basic page in the document sheet of each model, through the built
// interface module and the property sheet library: what a user changes on it
// comes back in the device mode, which the settings library leaves as it is;
// Cancel hands nothing back; a refused apply keeps the sheet open.
#include <cstring>
#include <string>
#include <vector>

#include "install.h"
#include "frame.h"
#include "page_basic.h"
#include "paper_rules.h"
#include "userif.h"
#include "userif_fixture.h"
#include "win/prsht.h"
#include "zvplat/ui.h"
#include "zvplat/ui_script.h"

namespace ui = zvplat::ui;

namespace {

class BasicSheetTest : public UiSheetTest
{
  protected:
    LONG DocumentSheet(ui::Script &s, DRIVERDEVMODE *pOut)
    {
        s.Start();
        return DocumentProperties(pOut);
    }
    void ChangeAndCheck(const char *model);
};

int Count(HWND combo)
{
    return combo ? (int)SendMessageW(combo, CB_GETCOUNT, 0, 0) : 0;
}

LONG_PTR DataOf(HWND combo, int i)
{
    return (LONG_PTR)SendMessageW(combo, CB_GETITEMDATA, (WPARAM)i, 0);
}

int Selected(HWND combo)
{
    return (int)SendMessageW(combo, CB_GETCURSEL, 0, 0);
}

// What the user chose, read from the page as the choices were made.
struct Choices
{
    SHORT sPaper = 0, sSource = 0, sTray = 0;
    LONG_PTR kind = -1;
    std::u16string paperName;
    bool seen = false;
};

// The offsets at which two device modes differ.
std::string Differences(const DRIVERDEVMODE &a, const DRIVERDEVMODE &b)
{
    std::string s;
    for (size_t i = 0; i < sizeof a; i++)
        if (((const BYTE *)&a)[i] != ((const BYTE *)&b)[i])
            s += std::to_string(i) + " ";
    return s;
}

// TRUE when the kind code's row of the basic page's table has a kind value of
// the model's kind list.
bool KnownKind(PCMODELINFO pmi, WORD wCode)
{
    PCMODELINFO pRows = MITable(pmi, MI_KINDTBL_OFF);
    for (int i = 0; i < MIWord(pmi, MI_KINDTBL_COUNT); i++)
        if (MIWord(pRows, (size_t)i * MI_KINDTBL_ROW + 2) == wCode)
            return MITableHas(pmi, MI_PKIND_COUNT, MI_PKIND_OFF, MI_PKIND_ROW,
                              MIWord(pRows, (size_t)i * MI_KINDTBL_ROW + 4));
    return false;
}

// The user's changes: another paper (not the user-defined size), the last
// source, the second kind, the last output tray, 3 copies, landscape.
void ChangeEverything(HWND sheet, Choices *pc)
{
    HWND page = ui::Script::CurrentPage(sheet);
    ASSERT_NE(page, (HWND)NULL);
    pc->seen = true;
    HWND paper = GetDlgItem(page, IDC_BASE_FORMSIZE);
    ASSERT_GE(Count(paper), 3);
    int iPaper = Selected(paper) == 0 ? 1 : 0;
    ASSERT_TRUE(ui::Choose(paper, iPaper));
    pc->sPaper = (SHORT)DataOf(paper, iPaper);
    WCHAR sz[64] = {};
    SendMessageW(paper, CB_GETLBTEXT, (WPARAM)iPaper, (LPARAM)sz);
    pc->paperName = sz;

    HWND source = GetDlgItem(page, IDC_BASE_TRAY);
    ASSERT_GE(Count(source), 1);
    ASSERT_TRUE(ui::Choose(source, Count(source) - 1));
    pc->sSource = (SHORT)DataOf(source, Selected(source));

    if (HWND tray = GetDlgItem(page, IDC_BASE_DESTTRAY); Count(tray) > 1) {
        ASSERT_TRUE(ui::Choose(tray, Count(tray) - 1));
    }
    PUIDATA p = (PUIDATA)GetWindowLongPtrW(page, DWLP_USER);
    ASSERT_NE(p, nullptr);
    if (HWND tray = GetDlgItem(page, IDC_BASE_DESTTRAY))
        pc->sTray = (SHORT)DataOf(tray, Selected(tray));
    else
        pc->sTray = p->pDevmode->ex.sOutputTray; // a model with one tray has no list
    // Another kind whose value the settings library knows (the model's kind
    // list), when the model offers one.
    HWND kind = GetDlgItem(page, IDC_BASE_KIND);
    for (int i = 0; i < Count(kind); i++) {
        if (i == Selected(kind) || !KnownKind(p->pModelInfo, (WORD)DataOf(kind, i)))
            continue;
        ASSERT_TRUE(ui::Choose(kind, i));
        pc->kind = DataOf(kind, i);
        break;
    }
    // A kind that only one source feeds moves the source: the page shows which.
    pc->sSource = (SHORT)DataOf(source, Selected(source));

    ui::Type(GetDlgItem(page, IDC_BASE_COPIES), u"3");
    ui::Focus(GetDlgItem(page, IDC_BASE_LANDSCAPE));
    ui::Click(GetDlgItem(page, IDC_BASE_LANDSCAPE));
}

// Opens the model's sheet, makes the user's changes, presses OK and checks
// the device mode handed back field by field.
void BasicSheetTest::ChangeAndCheck(const char *model)
{
    ASSERT_TRUE(InstallModel(model));
    Choices c;
    ui::Push(ui::RunAction("change", [&](HWND sheet) { ChangeEverything(sheet, &c); }));
    ui::Script ok;
    ok.Ok();
    DRIVERDEVMODE out{};
    ASSERT_EQ(DocumentSheet(ok, &out), IDOK);
    ASSERT_TRUE(c.seen);
    ASSERT_TRUE(IsMyDevmode(&out.dm));
    EXPECT_EQ(out.dm.dmPaperSize, c.sPaper);
    EXPECT_EQ(std::u16string(out.dm.dmFormName), c.paperName);
    EXPECT_EQ(out.dm.dmDefaultSource, c.sSource);
    EXPECT_EQ(out.ex.sOutputTray, c.sTray);
    EXPECT_EQ(out.dm.dmCopies, 3);
    EXPECT_EQ(out.dm.dmOrientation, DMORIENT_LANDSCAPE);
    // A model paper: the paper's length and width are not given.
    EXPECT_EQ(out.dm.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH), 0u);
    if (c.kind >= 0) {
        PUIDATA p = FillUiData(m_hPrinter, &out.dm, UIMODE_DEVMODE, NULL);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ZVGetPaperKindTblFlag(p->pModelInfo, (WORD)c.kind, NULL), 1);
        FreeUiData(p);
    }
    // The settings library finds nothing to repair. Its merge keeps the
    // stored device mode's field mask, so the mask is left out.
    DRIVERDEVMODE checked{};
    ASSERT_TRUE(ZVCheckDevmode(m_hPrinter, &out.dm, &checked));
    checked.dm.dmFields = out.dm.dmFields;
    EXPECT_EQ(Differences(checked, out), "");
}

TEST_F(BasicSheetTest, Desk1200HandsBackTheUsersChangesValidated)
{
    ChangeAndCheck(UI_DESK);
}
TEST_F(BasicSheetTest, Desk1200JHandsBackTheUsersChangesValidated)
{
    ChangeAndCheck("ZV Desk 1200J");
}
TEST_F(BasicSheetTest, Office5500CHandsBackTheUsersChangesValidated)
{
    ChangeAndCheck(UI_OFFICE);
}
TEST_F(BasicSheetTest, Office6600CHandsBackTheUsersChangesValidated)
{
    ChangeAndCheck("ZV Office 6600C");
}

TEST_F(BasicSheetTest, CancelLeavesTheCallersDeviceModeAlone)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    Choices c;
    ui::Push(ui::RunAction("change", [&](HWND sheet) { ChangeEverything(sheet, &c); }));
    ui::Script cancel;
    cancel.Cancel();
    DRIVERDEVMODE out{};
    memset(&out, 0x5A, sizeof out);
    DRIVERDEVMODE before = out;
    EXPECT_EQ(DocumentSheet(cancel, &out), IDCANCEL);
    EXPECT_TRUE(c.seen);
    EXPECT_EQ(memcmp(&out, &before, sizeof out), 0);
}

// An overlay form the form module does not confirm: OK is refused and the
// sheet stays on the basic page until the user cancels.
TEST_F(BasicSheetTest, UnconfirmedOverlayFormKeepsTheSheetOpen)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    bool stillOpen = false;
    ui::Push(ui::RunAction("form on", [&](HWND sheet) {
        HWND page = ui::Script::CurrentPage(sheet);
        PUIDATA p = (PUIDATA)GetWindowLongPtrW(page, DWLP_USER);
        ASSERT_NE(p, nullptr);
        p->pDevmode->ex.sOverlayMode = 1;
        p->pDevmode->ex.lOverlayNumber = 1;
    }));
    ui::Push(ui::OkAction());
    ui::Push(ui::RunAction("look", [&](HWND sheet) {
        std::u16string caption;
        stillOpen = ui::Script::CurrentPage(sheet, &caption) != NULL && caption == u"Basic";
    }));
    ui::Script cancel;
    cancel.Cancel();
    DRIVERDEVMODE out{};
    EXPECT_EQ(DocumentSheet(cancel, &out), IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(out.dm.dmSize, 0);
}

} // namespace
