// Property sheets: the pages' notifications in Windows' order (a page that
// refuses to be left, one never opened, an apply refused), the tab headers'
// hit test, and scripts of user actions driving a sheet.
#include <string>
#include <vector>

#include "res_dialog.h"
#include "res_writer.h"
#include "user/dialog_module_fixture.h"
#include "win/loader.h"
#include "win/prsht.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"
#include "zvplat/ui_script.h"

namespace ui = zvplat::ui;

namespace {

// Runs modal three-page sheets with queued script steps standing in for the user. Each page's
// procedure logs its notifications with the page number and answers them as the g_refuse variables
// say, so a test can block one page and compare the exact order of events. PropertySheetW returns
// only when the sheet is closed, so the steps have to be queued before it is called. SetUp resets
// the log, the refusals and the script queue, and loads templates 200 to 202, one for each page
// index.
std::vector<std::string> g_log;
int g_refuseLeave = -1; // the page that refuses PSN_KILLACTIVE
int g_refuseApply = -1; // the page that answers PSNRET_INVALID_NOCHANGEPAGE
// The page that refuses PSN_QUERYCANCEL; -1 matches no page.
int g_refuseCancel = -1;

constexpr int kCheck = 1001;

std::vector<uint8_t> pageTemplate(const char *caption)
{
    zvres::DialogTemplate d;
    d.style = WS_CHILD | DS_CONTROL | WS_CAPTION; // the sheet takes the caption off
    d.cx = 180;
    d.cy = 90;
    d.caption = caption;
    zvres::DialogItem check;
    check.classAtom = zvres::DLG_BUTTON;
    check.style = BS_AUTOCHECKBOX | WS_TABSTOP;
    check.id = kCheck;
    check.text = std::string("Option of ") + caption;
    check.x = 8;
    check.y = 8;
    check.cx = 120;
    check.cy = 10;
    d.items = {check};
    return d.Build();
}

INT_PTR pageProc(HWND h, UINT msg, WPARAM, LPARAM lp)
{
    // Reads 0 until WM_INITDIALOG has stored the number, which is why that case sets the local
    // variable as well.
    int page = (int)GetWindowLongPtrW(h, DWLP_USER);
    switch (msg) {
    case WM_INITDIALOG:
        // A property page gets its whole PROPSHEETPAGEW here, not the bare lParam, so the page
        // number is one step further in.
        page = (int)((const PROPSHEETPAGEW *)lp)->lParam;
        SetWindowLongPtrW(h, DWLP_USER, page);
        g_log.push_back("init " + std::to_string(page));
        return TRUE;
    case WM_COMMAND:
        g_log.push_back("command " + std::to_string(page));
        // Tells the sheet, which is the page's parent, that there is something to apply; this is
        // what enables the Apply button.
        PropSheet_Changed(GetParent(h), h);
        return TRUE;
    case WM_NOTIFY: {
        auto *n = (const PSHNOTIFY *)lp;
        LRESULT r = 0;
        switch (n->hdr.code) {
        case PSN_SETACTIVE: g_log.push_back("setactive " + std::to_string(page)); break;
        case PSN_KILLACTIVE:
            g_log.push_back("killactive " + std::to_string(page));
            // A nonzero result keeps the page active.
            r = page == g_refuseLeave;
            break;
        case PSN_APPLY:
            // lParam is nonzero when the sheet is closing through OK and 0 for the Apply button,
            // which gives "apply 0 close" or "apply 0".
            g_log.push_back("apply " + std::to_string(page) + (n->lParam ? " close" : ""));
            r = page == g_refuseApply ? PSNRET_INVALID_NOCHANGEPAGE : PSNRET_NOERROR;
            break;
        case PSN_RESET: g_log.push_back("reset " + std::to_string(page)); break;
        case PSN_QUERYCANCEL:
            g_log.push_back("querycancel " + std::to_string(page));
            r = page == g_refuseCancel;
            break;
        default: return FALSE;
        }
        // A dialog procedure's return value only says whether the message was handled, so the
        // actual answer travels in DWLP_MSGRESULT. It has to be set before TRUE is returned.
        SetWindowLongPtrW(h, DWLP_MSGRESULT, r);
        return TRUE;
    }
    case WM_DESTROY: g_log.push_back("destroy " + std::to_string(page)); return TRUE;
    }
    return FALSE;
}

class PropSheetTest : public ZvDialogModuleTest
{
  protected:
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        g_log.clear();
        g_refuseLeave = g_refuseApply = g_refuseCancel = -1;
        ui::ClearScript();
        zvres::ContainerWriter w;
        w.AddRaw(zvres::RES_DIALOG, 200, pageTemplate("One"));
        w.AddRaw(zvres::RES_DIALOG, 201, pageTemplate("Two"));
        w.AddRaw(zvres::RES_DIALOG, 202, pageTemplate("Three"));
        LoadModule(w, "C:\\ui\\pages.dat");
    }

    // Runs a three-page sheet with the script queued; the sheet's result.
    INT_PTR Run(ui::Script &script, DWORD flags = 0)
    {
        HPROPSHEETPAGE pages[3];
        for (int i = 0; i < 3; i++) {
            PROPSHEETPAGEW psp{};
            psp.dwSize = 40;
            psp.dwFlags = PSP_HASHELP;
            psp.hInstance = m_module;
            psp.pszTemplate = MAKEINTRESOURCEW(200 + i);
            psp.pfnDlgProc = pageProc;
            // The index reaches pageProc in WM_INITDIALOG and becomes the number in the log.
            psp.lParam = i;
            pages[i] = CreatePropertySheetPageW(&psp);
            EXPECT_NE(pages[i], nullptr);
        }
        PROPSHEETHEADERW psh{};
        psh.dwFlags = flags;
        psh.pszCaption = u"Test";
        psh.nPages = 3;
        psh.phpage = pages;
        // Queues the steps first, since the next call runs the modal loop that plays them.
        script.Start();
        return PropertySheetW(&psh);
    }
};

using Log = std::vector<std::string>;

TEST_F(PropSheetTest, OkAppliesEveryCreatedPageInOrderAndNeverTheUnopenedOne)
{
    ui::Script s;
    // A page can be named by its caption or by its number counted from one: "1" leads back to page
    // 0.
    s.Page(u"Two").Page(u"1").Ok();
    EXPECT_EQ(Run(s), 1);
    EXPECT_TRUE(s.Failures().empty());
    // OK first asks the active page to be left, then applies pages 0 and 1 in index order. Page 2
    // has no entry at all, not even a destroy.
    EXPECT_EQ(g_log, (Log{"init 0", "setactive 0", "killactive 0", "init 1", "setactive 1",
                          "killactive 1", "setactive 0", "killactive 0", "apply 0 close",
                          "apply 1 close", "destroy 0", "destroy 1"}));
}

TEST_F(PropSheetTest, APageThatRefusesToBeLeftKeepsTheSheetOnIt)
{
    // Page 1 refuses both the switch to "Three" and the first OK. The look step then lifts the
    // refusal and the second OK goes through, which makes three "killactive 1" entries in a row.
    g_refuseLeave = 1;
    LONG_PTR shownAfterRefusal = -1;
    ui::Script s, then;
    s.Page(u"Two").Page(u"Three").Ok();
    then.Ok();
    // The steps run in the order they are queued.
    s.Start();
    // Runs inside PropertySheetW between the two OKs. It captures locals by reference, which holds
    // because they outlive that call.
    ui::Push(ui::RunAction("look", [&](HWND active) {
        shownAfterRefusal = GetWindowLongPtrW(ui::Script::CurrentPage(active), DWLP_USER);
        g_refuseLeave = -1; // now the page agrees
    }));
    then.Start();
    HPROPSHEETPAGE pages[3];
    for (int i = 0; i < 3; i++) {
        PROPSHEETPAGEW psp{};
        psp.hInstance = m_module;
        psp.pszTemplate = MAKEINTRESOURCEW(200 + i);
        psp.pfnDlgProc = pageProc;
        psp.lParam = i;
        pages[i] = CreatePropertySheetPageW(&psp);
    }
    PROPSHEETHEADERW psh{};
    psh.pszCaption = u"Test";
    psh.nPages = 3;
    psh.phpage = pages;
    EXPECT_EQ(PropertySheetW(&psh), 1);
    EXPECT_EQ(shownAfterRefusal, 1);
    // Page 2 was never created: the refused switch and the refused OK apply nothing.
    EXPECT_EQ(g_log, (Log{"init 0", "setactive 0", "killactive 0", "init 1", "setactive 1",
                          "killactive 1", "killactive 1", "killactive 1", "apply 0 close",
                          "apply 1 close", "destroy 0", "destroy 1"}));
}

TEST_F(PropSheetTest, ARefusedApplyKeepsTheSheetOpenAndCancelResetsCreatedPages)
{
    // Page 0 refuses while page 2 is shown. The answer leaves the current page in place, so no
    // "setactive 0" follows, and page 2 is not asked to apply.
    g_refuseApply = 0;
    ui::Script s;
    s.Page(u"Three").Ok();
    EXPECT_EQ(Run(s), 0); // the script ends inside the sheet: it is cancelled
    // Only the active page is asked whether cancelling is allowed, but each created page is reset.
    // Page 1 was skipped and so is missing.
    EXPECT_EQ(g_log, (Log{"init 0", "setactive 0", "killactive 0", "init 2", "setactive 2",
                          "killactive 2", "apply 0 close", "querycancel 2", "reset 0", "reset 2",
                          "destroy 0", "destroy 2"}));
    EXPECT_EQ(ui::CancelledLoops(), 1);
}

TEST_F(PropSheetTest, ApplyButtonAppliesWithoutClosingOnceAPageChanged)
{
    ui::Script s;
    s.Apply(); // nothing changed yet: the button is disabled
    // The click changes the checkbox, whose WM_COMMAND makes pageProc report the change; only then
    // does Apply have something to act on.
    s.Click(kCheck).Apply().Cancel();
    EXPECT_EQ(Run(s), 0);
    EXPECT_EQ(s.Failures(), (std::vector<std::string>{"apply: nothing to act on"}));
    // Without the "close" mark the sheet stays open after the apply, so the Cancel that follows
    // still finds it.
    EXPECT_EQ(g_log, (Log{"init 0", "setactive 0", "command 0", "killactive 0", "apply 0",
                          "querycancel 0", "reset 0", "destroy 0"}));
}

TEST_F(PropSheetTest, TabHeadersAreHitTestedAndDrawn)
{
    ui::Script s;
    int shown = 0;
    std::vector<std::u16string> captions;
    s.onPageShown = [&](HWND, HWND, const std::u16string &c) { captions.push_back(c); };
    // Pushed before Run queues the Cancel, so the tab is clicked while the sheet is still open.
    ui::Push(ui::RunAction("tab click", [&](HWND active) {
        HWND tab = GetDlgItem(active, IDC_PSTAB);
        // A failed ASSERT here leaves only the lambda; shown then stays 0 and the check after the
        // run fails too.
        ASSERT_NE(tab, nullptr);
        // The third header lies to the right of the first two.
        for (int x = 2; x < 400 && shown == 0; x += 4) {
            // Clicks every 4 pixels from the left until page 2 is current. x starts at 2, so a hit
            // never stores 0, the value that means not found yet.
            SendMessageW(tab, WM_LBUTTONDOWN, 0, MAKELPARAM(x, 10));
            HWND page = ui::Script::CurrentPage(active);
            if (page && GetWindowLongPtrW(page, DWLP_USER) == 2)
                shown = x;
        }
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(ui::Paint(active, &px, &w, &h));
        EXPECT_GT(w, 200);
        EXPECT_GT(h, 150);
    }));
    s.Cancel();
    EXPECT_EQ(Run(s), 0);
    EXPECT_GT(shown, 40);
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"Three"}));
}

TEST_F(PropSheetTest, ScriptLinesParseOrNameTheBadLine)
{
    ui::Script s;
    std::string err;
    EXPECT_TRUE(s.AddText("# a comment\npage Layout\nclick 10202\nclick \"Booklet...\"\n"
                          "check 11103 on\nselect 11005 \"A4\"\nselect 11005 2\ntype 17407 \"2\"\n"
                          "answer IDOK\nshot layout.png\nok\ncancel\napply\n",
                          &err))
        << err;
    for (const char *bad : {"check 11103 maybe", "select x 1", "frobnicate", "type 1",
                            "click \"open", "shot ../up.png", "answer IDMAYBE"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(s.AddText(std::string("ok\n") + bad, &err));
        EXPECT_NE(err.find("line 2"), std::string::npos);
    }
}

TEST_F(PropSheetTest, BadPagesAndHeadersFailCleanly)
{
    PROPSHEETPAGEW psp{};
    psp.hInstance = m_module;
    // The module has no template 999, so the page is refused on creation and not later, when the
    // sheet would open it.
    psp.pszTemplate = MAKEINTRESOURCEW(999);
    psp.pfnDlgProc = pageProc;
    EXPECT_EQ(CreatePropertySheetPageW(&psp), nullptr);
    psp.pszTemplate = MAKEINTRESOURCEW(200);
    // Template 200 exists, so the flag alone causes this refusal, and the error code tells it
    // apart from a missing template.
    psp.dwFlags = PSP_DLGINDIRECT;
    EXPECT_EQ(CreatePropertySheetPageW(&psp), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CALL_NOT_IMPLEMENTED);
    PROPSHEETHEADERW psh{};
    // A zeroed header has no pages, which gives -1, distinct from the 0 of a cancelled sheet.
    EXPECT_EQ(PropertySheetW(&psh), -1);
    // A valid address that CreatePropertySheetPageW never returned: both the sheet and the destroy
    // call have to recognise that it is not a page.
    HPROPSHEETPAGE bogus = (HPROPSHEETPAGE)&psh;
    psh.nPages = 1;
    psh.phpage = &bogus;
    EXPECT_EQ(PropertySheetW(&psh), -1);
    EXPECT_FALSE(DestroyPropertySheetPage(bogus));
}

} // namespace
