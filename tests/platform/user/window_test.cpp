// The window system: message order, dialogs from templates driven by a
// script, the standard controls' notifications, destroyed controls, hooks and
// recorded message boxes.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "res_dialog.h"
#include "res_writer.h"
#include "user/dialog_module_fixture.h"
#include "win/comctl.h"
#include "win/gdi.h"
#include "win/loader.h"
#include "win/user.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"

namespace ui = zvplat::ui;

namespace {

// What the procedures under test saw, one line per message.
std::vector<std::string> g_log;

std::string utf8(const std::u16string &s)
{
    return zvplat::Utf16ToUtf8(s);
}

// Logs only messages from WM_USER up, numbered relative to it, so the system's own creation and
// destruction traffic leaves no lines. Everything, logged or not, still goes to DefWindowProcW.
LRESULT loggingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg >= WM_USER)
        g_log.push_back("msg " + std::to_string(msg - WM_USER) + " " + std::to_string(wp));
    return DefWindowProcW(h, msg, wp, lp);
}

// The expected log lines spell these ids out as decimal numbers, so renumbering a control means
// changing the strings as well, for example "command 1004 512" for kEdit.
enum : int
{
    kDialog = 100,
    kBadDialog = 101,
    kCheck = 1001,
    kRadio1 = 1002,
    kRadio2 = 1003,
    kEdit = 1004,
    kList = 1005,
    kMulti = 1006,
    kCombo = 1007,
    kGroup = 1008,
    kLabel = 1009,
};

// Geometry is in dialog units. Items share x, width and height, so a template stacks them by y
// alone.
zvres::DialogItem item(uint16_t atom, uint16_t id, uint32_t style, const char *text, int16_t y)
{
    zvres::DialogItem it;
    it.classAtom = atom;
    it.id = id;
    it.style = style;
    it.text = text;
    it.x = 7;
    it.y = y;
    it.cx = 100;
    it.cy = 12;
    return it;
}

// Item order matters, because it is the tab order. The edit is the first item with WS_TABSTOP and
// so takes the initial focus. WS_GROUP on kRadio1 opens the radio group and the next WS_GROUP, on
// kList, closes it, which lets a click on one radio clear the other.
std::vector<uint8_t> testDialog()
{
    zvres::DialogTemplate d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.cx = 220;
    d.cy = 160;
    d.caption = "Settings";
    d.items = {
        item(zvres::DLG_STATIC, kLabel, SS_LEFT, "&Name:", 4),
        item(zvres::DLG_EDIT, kEdit, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, "", 16),
        item(zvres::DLG_BUTTON, kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, "Col&lect", 30),
        item(zvres::DLG_BUTTON, kGroup, BS_GROUPBOX, "Side", 42),
        item(zvres::DLG_BUTTON, kRadio1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "Front", 54),
        item(zvres::DLG_BUTTON, kRadio2, BS_AUTORADIOBUTTON, "Back", 66),
        item(zvres::DLG_LISTBOX, kList, LBS_NOTIFY | LBS_SORT | WS_GROUP | WS_TABSTOP, "", 80),
        item(zvres::DLG_LISTBOX, kMulti, LBS_NOTIFY | LBS_MULTIPLESEL | WS_TABSTOP, "", 94),
        item(zvres::DLG_COMBOBOX, kCombo, CBS_DROPDOWNLIST | WS_TABSTOP, "", 108),
        item(zvres::DLG_BUTTON, IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, "OK", 140),
        item(zvres::DLG_BUTTON, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "Cancel", 140),
    };
    // Item 10 is Cancel. It shares y 140 with OK, which spans x 7 to 107, so it moves right to
    // keep the two from overlapping.
    d.items[10].x = 120;
    return d.Build();
}

// Gives each test an empty log, an empty script and a loaded module that holds one usable dialog
// template and one that must fail.
class WindowTest : public ZvDialogModuleTest
{
  protected:
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        // The log, the script and the recorded calls outlive a single test, so leftovers from the
        // previous one are dropped before anything runs.
        g_log.clear();
        ui::ClearScript();
        ui::ClearLogs();
        zvres::ContainerWriter w;
        w.AddRaw(zvres::RES_DIALOG, kDialog, testDialog());
        // The first item is an ordinary button and the second names a class nobody registers, so
        // the template itself is well formed and the failure comes from the class lookup.
        zvres::DialogTemplate bad;
        bad.cx = bad.cy = 50;
        zvres::DialogItem odd;
        odd.className = "NoSuchClass";
        odd.id = 5;
        bad.items = {item(zvres::DLG_BUTTON, 4, 0, "x", 0), odd};
        w.AddRaw(zvres::RES_DIALOG, kBadDialog, bad.Build());
        LoadModule(w, "C:\\ui\\uires.dat");
    }
};

// The dialog procedure under test logs commands and keeps its parameter.
INT_PTR testDialogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        // The creation parameter is stored in the window because the IDOK branch reads it back for
        // the dialog's result.
        SetWindowLongPtrW(h, DWLP_USER, lp);
        g_log.push_back("init " + std::to_string(lp));
        // Added out of order on purpose: LBS_SORT puts them at Alpha 0, beta 1, gamma 2, and the
        // tests use those indexes.
        SendDlgItemMessageW(h, kList, LB_ADDSTRING, 0, (LPARAM)u"beta");
        SendDlgItemMessageW(h, kList, LB_ADDSTRING, 0, (LPARAM)u"Alpha");
        SendDlgItemMessageW(h, kList, LB_ADDSTRING, 0, (LPARAM)u"gamma");
        // Neither of these two controls has a sort style, so the strings keep their insertion
        // order: one 0, two 1, three 2.
        for (const char16_t *s : {u"one", u"two", u"three"}) {
            SendDlgItemMessageW(h, kMulti, LB_ADDSTRING, 0, (LPARAM)s);
            SendDlgItemMessageW(h, kCombo, CB_ADDSTRING, 0, (LPARAM)s);
        }
        SendDlgItemMessageW(h, kCombo, CB_SETCURSEL, 1, 0);
        SendDlgItemMessageW(h, kEdit, EM_LIMITTEXT, 4, 0);
        // TRUE asks the dialog manager to set the focus itself, which puts it on the first tab
        // stop.
        return TRUE;
    case WM_COMMAND: {
        // WM_COMMAND packs the control id in the low word and the notification code in the high
        // word; the log prints both in decimal.
        int id = LOWORD(wp), code = HIWORD(wp);
        std::string line = "command " + std::to_string(id) + " " + std::to_string(code);
        // The state is read while the notification is being handled, so the log shows whether the
        // control had already changed when its parent was told.
        if (id == kCheck)
            line += " checked=" + std::to_string(IsDlgButtonChecked(h, kCheck));
        if (id == kRadio2)
            line += " front=" + std::to_string(IsDlgButtonChecked(h, kRadio1));
        g_log.push_back(line);
        // OK returns 10 plus the creation parameter, so the result proves which dialog ended and
        // how: parameter 7 gives 17 and parameter 2 gives 12. Cancel returns plain IDCANCEL, which
        // is 2.
        if (id == IDOK || id == IDCANCEL)
            EndDialog(h, id == IDOK ? 10 + GetWindowLongPtrW(h, DWLP_USER) : IDCANCEL);
        return TRUE;
    }
    }
    return FALSE;
}

TEST_F(WindowTest, SentMessagesRunAtOncePostedOnesInQueueOrder)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = loggingProc;
    wc.lpszClassName = u"ZvLogging";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND h =
        CreateWindowExW(0, u"ZvLogging", u"t", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_NE(h, nullptr);
    // Posted messages wait in the queue, while the sent one calls the procedure directly. Message
    // 3 is therefore logged before 1 and 2, although it was issued last.
    PostMessageW(h, WM_USER + 1, 1, 0);
    PostMessageW(h, WM_USER + 2, 2, 0);
    SendMessageW(h, WM_USER + 3, 3, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"msg 3 3"}));
    // WM_QUIT is delivered only once the posted messages are drained, so quitting before the loop
    // starts still lets 1 and 2 be dispatched.
    PostQuitMessage(0);
    MSG m;
    while (GetMessageW(&m, NULL, 0, 0))
        DispatchMessageW(&m);
    EXPECT_EQ(g_log, (std::vector<std::string>{"msg 3 3", "msg 1 1", "msg 2 2"}));
    // Nothing queued and nothing scripted: GetMessage ends the loop at once.
    EXPECT_FALSE(GetMessageW(&m, NULL, 0, 0));
    DestroyWindow(h);
    EXPECT_FALSE(IsWindow(h));
    // The class can be unregistered only after its last window is destroyed, hence this order.
    UnregisterClassW(u"ZvLogging", NULL);
}

TEST_F(WindowTest, DialogFromTemplateDrivenByScript)
{
    // The whole script is queued before DialogBoxParamW, because that call does not return until
    // the dialog has ended. The actions run from inside its modal loop, in the order they were
    // pushed.
    ui::Push(ui::RunAction("look", [](HWND dlg) {
        // Structure right after WM_INITDIALOG.
        EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_USER), 7);
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEdit)); // first tab stop
        // The low word of the answer is the id of the default button, taken from the template item
        // with BS_DEFPUSHBUTTON.
        EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, 0x534B));
        // The template names the list by class atom, yet the window must report the class name as
        // text.
        WCHAR cls[16];
        GetClassNameW(GetDlgItem(dlg, kList), cls, 16);
        EXPECT_EQ(std::u16string(cls), u"LISTBOX");
        WCHAR text[16];
        SendDlgItemMessageW(dlg, kList, LB_GETTEXT, 0, (LPARAM)text);
        EXPECT_EQ(std::u16string(text), u"Alpha"); // sorted, case ignored
        RECT r;
        GetClientRect(dlg, &r);
        EXPECT_EQ(r.right, 330); // 220 dialog units at 6 pixels per 4 units
        // Vertical units scale by 13 pixels per 8 units: 160 * 13 / 8 = 260.
        EXPECT_EQ(r.bottom, 260);
        // Drops the "init" line and whatever creation logged, so the expected list below starts at
        // the first scripted click.
        g_log.clear();
    }));
    ui::Push(ui::ClickAction(kCheck));
    ui::Push(ui::ClickAction(kRadio1));
    ui::Push(ui::ClickAction(kRadio2));
    // Six characters against the limit of 4 set in WM_INITDIALOG: the first four go in and the
    // rest are refused.
    ui::Push(ui::TypeAction(kEdit, u"123456"));
    ui::Push(ui::ChooseAction(kList, u"gamma"));
    ui::Push(ui::ChooseAction(kCombo, 2));
    // Checks the controls' final state before OK ends the dialog, since afterwards they no longer
    // exist to be asked.
    ui::Push(ui::RunAction("read", [](HWND dlg) {
        WCHAR text[16];
        GetDlgItemTextW(dlg, kEdit, text, 16);
        EXPECT_EQ(std::u16string(text), u"1234"); // cut at the limit
        EXPECT_EQ(SendDlgItemMessageW(dlg, kList, LB_GETCURSEL, 0, 0), 2);
        GetDlgItemTextW(dlg, kCombo, text, 16);
        EXPECT_EQ(std::u16string(text), u"three");
        EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio1), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), BST_CHECKED);
    }));
    ui::Push(ui::OkAction());
    INT_PTR r = DialogBoxParamW(m_module, MAKEINTRESOURCEW(kDialog), NULL, testDialogProc, 7);
    // 10 plus the parameter 7.
    EXPECT_EQ(r, 17);
    // Zero shows that the dialog ended through the scripted OK and not because the script ran out.
    EXPECT_EQ(ui::CancelledLoops(), 0);
    // The full exchange in order, so an extra notification fails the test as surely as a missing
    // one. The buttons appear only with code 0, BN_CLICKED, because without BS_NOTIFY they do not
    // report focus changes. Typing gives a single EN_UPDATE and EN_CHANGE pair for the whole text,
    // not one for each character.
    std::vector<std::string> want = {
        "command 1004 512",         // EN_KILLFOCUS: the clicked check box takes the focus
        "command 1001 0 checked=1", // the auto check box toggles before BN_CLICKED
        "command 1002 0",
        "command 1003 0 front=0", // the group is cleared before BN_CLICKED
        "command 1004 256",       // EN_SETFOCUS
        "command 1004 1024",      // EN_UPDATE
        "command 1004 768",       // EN_CHANGE
        "command 1004 1281",      // EN_MAXTEXT: typing stopped at the limit
        "command 1004 512",       // EN_KILLFOCUS as the list takes the focus
        "command 1005 4",         // LBN_SETFOCUS
        "command 1005 1",         // LBN_SELCHANGE
        "command 1005 5",         // LBN_KILLFOCUS
        "command 1007 3",         // CBN_SETFOCUS
        "command 1007 1",         // CBN_SELCHANGE
        "command 1 0",            // Enter: the default button
    };
    // A focused control destroyed with its dialog gets no kill-focus notice.
    EXPECT_EQ(g_log, want);
}

TEST_F(WindowTest, ScriptEndingInsideModalLoopCancelsIt)
{
    // One action that leaves the dialog open, with nothing after it to close it.
    ui::Push(ui::ClickAction(kCheck));
    INT_PTR r = DialogBoxParamW(m_module, MAKEINTRESOURCEW(kDialog), NULL, testDialogProc, 1);
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(ui::CancelledLoops(), 1);
    // The cancellation reaches the procedure as an ordinary IDCANCEL command, so its own cancel
    // handling runs.
    EXPECT_EQ(g_log.back(), "command 2 0");
}

// The outer dialog opens the same template as an inner modal dialog when its
// check box is clicked, and logs what the inner one returned.
HMODULE g_module = nullptr;
// A dialog procedure cannot reach the fixture's members, so the module handle comes through the
// global, which the test must set first.
INT_PTR outerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // The inner loop runs inside this handler: the outer dialog's WM_COMMAND does not return until
    // the inner dialog has ended. The owner's enabled state is read after that, to show that it
    // was restored.
    if (msg == WM_COMMAND && LOWORD(wp) == kCheck) {
        INT_PTR r = DialogBoxParamW(g_module, MAKEINTRESOURCEW(kDialog), h, testDialogProc, 2);
        g_log.push_back("inner " + std::to_string(r) +
                        (IsWindowEnabled(h) ? " owner enabled" : " owner disabled"));
        return TRUE;
    }
    // Initialisation, OK and Cancel behave as in the plain dialog. The check box click is taken
    // above, so the outer dialog logs no "command 1001" line for it.
    return testDialogProc(h, msg, wp, lp);
}

TEST_F(WindowTest, NestedModalDialogsTakeTheScriptInTurn)
{
    g_module = m_module;
    ui::Push(ui::ClickAction(kCheck)); // outer: opens the inner dialog
    // The action is handed whichever dialog is active when it runs, here the inner one, whose
    // owner is the outer dialog.
    ui::Push(ui::RunAction("inner is active", [](HWND active) {
        HWND owner = GetParent(active);
        EXPECT_NE(owner, nullptr);
        EXPECT_FALSE(IsWindowEnabled(owner)); // the owner of a modal dialog is disabled
        g_log.push_back("active has owner");
    }));
    ui::Push(ui::OkAction());     // inner
    ui::Push(ui::CancelAction()); // outer
    EXPECT_EQ(DialogBoxParamW(m_module, MAKEINTRESOURCEW(kDialog), NULL, outerProc, 1), IDCANCEL);
    // Only the end of the log matters here; the lines before it come from the two initialisations
    // and the focus changes.
    std::vector<std::string> tail(g_log.end() - 4, g_log.end());
    // The inner dialog got parameter 2, so its OK returns 12. The outer one then handles the last
    // action, Cancel.
    EXPECT_EQ(tail, (std::vector<std::string>{"active has owner", "command 1 0",
                                              "inner 12 owner enabled", "command 2 0"}));
    EXPECT_EQ(ui::CancelledLoops(), 0);

    // A script that ends inside the inner dialog cancels both, innermost first.
    g_log.clear();
    ui::Push(ui::ClickAction(kCheck));
    EXPECT_EQ(DialogBoxParamW(m_module, MAKEINTRESOURCEW(kDialog), NULL, outerProc, 1), IDCANCEL);
    // One cancelled loop for each of the two nested dialogs.
    EXPECT_EQ(ui::CancelledLoops(), 2);
    // The inner result is IDCANCEL, 2, and the owner is already enabled again before its own loop
    // is cancelled.
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "inner 2 owner enabled"), g_log.end());
}

TEST_F(WindowTest, HitTestingFindsTheDeepestVisibleControl)
{
    HWND dlg = CreateDialogParamW(m_module, MAKEINTRESOURCEW(kDialog), NULL, testDialogProc, 0);
    ASSERT_NE(dlg, nullptr);
    // The template has no WS_VISIBLE, and hit testing passes over hidden windows, so the dialog
    // must be shown first.
    ShowWindow(dlg, SW_SHOW);
    HWND check = GetDlgItem(dlg, kCheck);
    RECT r;
    GetWindowRect(check, &r);
    POINT pt{r.left + 2, r.top + 2};
    EXPECT_EQ(WindowFromPoint(pt), check);
    // With the check box hidden, the same point falls through to the dialog behind it.
    ShowWindow(check, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(pt), dlg);
    // Inside the group box: the radio, not the box around it.
    GetWindowRect(GetDlgItem(dlg, kRadio1), &r);
    EXPECT_EQ(WindowFromPoint(POINT{r.left + 2, r.top + 2}), GetDlgItem(dlg, kRadio1));
    // WindowFromPoint takes screen coordinates but ChildWindowFromPoint takes client ones, so the
    // point is converted before the second lookup.
    POINT client{r.left + 2, r.top + 2};
    ScreenToClient(dlg, &client);
    EXPECT_EQ(ChildWindowFromPoint(dlg, client), GetDlgItem(dlg, kRadio1));
    DestroyWindow(dlg);
}

// A dialog procedure that ignores IDCANCEL still ends when the script does.
INT_PTR stubbornProc(HWND, UINT msg, WPARAM, LPARAM)
{
    // Accepts initialisation and leaves every other message unhandled, so this procedure never
    // calls EndDialog.
    return msg == WM_INITDIALOG;
}

TEST_F(WindowTest, DialogThatIgnoresCancelStillEnds)
{
    // No script is pushed, so the loop is out of actions from the start and must still return.
    INT_PTR r = DialogBoxParamW(m_module, MAKEINTRESOURCEW(kDialog), NULL, stubbornProc, 0);
    EXPECT_EQ(r, IDCANCEL);
}

TEST_F(WindowTest, BadTemplatesFailCleanly)
{
    // Cleared so that the code checked below can only come from the failing call.
    SetLastError(0);
    EXPECT_EQ(DialogBoxParamW(m_module, MAKEINTRESOURCEW(kBadDialog), NULL, stubbornProc, 0), -1);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
    // The module has no dialog numbered 555. DialogBoxParamW reports failure as -1, which no
    // dialog in these tests returns.
    EXPECT_EQ(DialogBoxParamW(m_module, MAKEINTRESOURCEW(555), NULL, stubbornProc, 0), -1);
    // A template cut short is refused, not read past its end.
    std::vector<uint8_t> t = testDialog();
    // The cuts fall near the start, further in, and three bytes before the end, so the length has
    // to be checked throughout the parse and not just once.
    for (size_t cut : {size_t(10), size_t(40), t.size() - 3}) {
        zvres::ContainerWriter w;
        w.AddRaw(zvres::RES_DIALOG, 1, std::vector<uint8_t>(t.begin(), t.begin() + cut));
        std::vector<uint8_t> bytes = w.Build();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the module is loaded from the same path.
        std::ofstream(zvplat::HostPath("C:\\ui\\short.dat"), std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
        HMODULE m = LoadLibraryExA("C:\\ui\\short.dat", NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(DialogBoxParamW(m, MAKEINTRESOURCEW(1), NULL, stubbornProc, 0), -1) << cut;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
        // Released before the next round writes a new module to the same path.
        FreeLibrary(m);
    }
}

// Programmatic changes send what Windows sends, and nothing more.
TEST_F(WindowTest, ProgrammaticChangesNotifyAsWindowsDoes)
{
    HWND dlg = CreateDialogParamW(m_module, MAKEINTRESOURCEW(kDialog), NULL, testDialogProc, 0);
    ASSERT_NE(dlg, nullptr);
    // Each case runs one change and lists exactly the lines it may log; an empty list means the
    // parent must hear nothing. The cases run in order on one dialog and the checks after the loop
    // rely on their results, so adding or reordering cases can affect those checks.
    struct Case
    {
        const char *what;
        std::function<void()> act;
        std::vector<std::string> sent;
    } cases[] = {
        {"BM_SETCHECK", [&] { CheckDlgButton(dlg, kCheck, BST_CHECKED); }, {}},
        {"CheckRadioButton", [&] { CheckRadioButton(dlg, kRadio1, kRadio2, kRadio2); }, {}},
        {"LB_SETCURSEL", [&] { SendDlgItemMessageW(dlg, kList, LB_SETCURSEL, 1, 0); }, {}},
        {"CB_SETCURSEL", [&] { SendDlgItemMessageW(dlg, kCombo, CB_SETCURSEL, 0, 0); }, {}},
        {"LB_SETSEL", [&] { SendDlgItemMessageW(dlg, kMulti, LB_SETSEL, TRUE, 2); }, {}},
        {"SetDlgItemText on an edit",
         [&] { SetDlgItemTextW(dlg, kEdit, u"42"); },
         {"command 1004 1024", "command 1004 768"}},
        {"SetDlgItemText on a static", [&] { SetDlgItemTextW(dlg, kLabel, u"x"); }, {}},
    };
    // Clearing before each case keeps one case's notifications from being counted against the
    // next.
    for (const Case &c : cases) {
        g_log.clear();
        c.act();
        EXPECT_EQ(g_log, c.sent) << c.what;
    }
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), BST_CHECKED);
    EXPECT_EQ(GetDlgItemInt(dlg, kEdit, NULL, FALSE), 42u);
    EXPECT_EQ(SendDlgItemMessageW(dlg, kList, LB_GETCURSEL, 0, 0), 1);
    // Index 9 is beyond the three items. The call returns LB_ERR and also clears the selection
    // that the table left at 1, as the next check shows.
    EXPECT_EQ(SendDlgItemMessageW(dlg, kList, LB_SETCURSEL, 9, 0), LB_ERR);
    EXPECT_EQ(SendDlgItemMessageW(dlg, kList, LB_GETCURSEL, 0, 0), LB_ERR);
    // A start index of -1 searches from the top. The match is by prefix and ignores case, so "TH"
    // finds "three" at index 2.
    EXPECT_EQ(SendDlgItemMessageW(dlg, kCombo, CB_FINDSTRING, (WPARAM)-1, (LPARAM)u"TH"), 2);
    // LB_SETCURSEL is for single-selection lists, so the multiple-selection list refuses it.
    EXPECT_EQ(SendDlgItemMessageW(dlg, kMulti, LB_SETCURSEL, 0, 0), LB_ERR);
    int sel[4] = {};
    // The table already selected item 2. Adding item 0 makes two, and LB_GETSELITEMS returns them
    // in ascending index order, not in the order they were selected.
    SendDlgItemMessageW(dlg, kMulti, LB_SETSEL, TRUE, 0);
    EXPECT_EQ(SendDlgItemMessageW(dlg, kMulti, LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessageW(dlg, kMulti, LB_GETSELITEMS, 4, (LPARAM)sel), 2);
    EXPECT_EQ(sel[0], 0);
    EXPECT_EQ(sel[1], 2);
    DestroyWindow(dlg);
}

TEST_F(WindowTest, UserGesturesOnListsAndDisabledControls)
{
    HWND dlg = CreateDialogParamW(m_module, MAKEINTRESOURCEW(kDialog), NULL, testDialogProc, 0);
    ASSERT_NE(dlg, nullptr);
    // The list gets the focus before the log is cleared; otherwise the double click would also log
    // the focus change.
    SetFocus(GetDlgItem(dlg, kList));
    g_log.clear();
    EXPECT_FALSE(ui::DoubleClick(GetDlgItem(dlg, kList), 1)); // nobody clicks a hidden window
    ShowWindow(dlg, SW_SHOW);
    EXPECT_TRUE(ui::DoubleClick(GetDlgItem(dlg, kList), 1));
    // Code 1 is LBN_SELCHANGE from the first click and code 2 is LBN_DBLCLK from the second.
    EXPECT_EQ(g_log, (std::vector<std::string>{"command 1005 1", "command 1005 2"}));
    // Neither choice exists: the list has three items and the combo box has no "nine". Both report
    // failure instead of picking something near.
    EXPECT_FALSE(ui::Choose(GetDlgItem(dlg, kList), 7));
    EXPECT_FALSE(ui::Choose(GetDlgItem(dlg, kCombo), u"nine"));
    ui::Choose(GetDlgItem(dlg, kMulti), 0); // toggles in a multiple-selection list
    ui::Choose(GetDlgItem(dlg, kMulti), 0);
    EXPECT_EQ(SendDlgItemMessageW(dlg, kMulti, LB_GETSELCOUNT, 0, 0), 0);
    EnableWindow(GetDlgItem(dlg, kCheck), FALSE);
    g_log.clear();
    ui::Click(GetDlgItem(dlg, kCheck)); // a disabled control takes no click
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), BST_UNCHECKED);
    EXPECT_TRUE(g_log.empty());
    DestroyWindow(dlg);
}

TEST_F(WindowTest, DestroyedControlsAreGoneAndHarmless)
{
    HWND dlg = CreateDialogParamW(m_module, MAKEINTRESOURCEW(kDialog), NULL, testDialogProc, 0);
    ASSERT_NE(dlg, nullptr);
    // The handle is kept past the control's destruction so that the calls below can be tried on a
    // window that no longer exists.
    HWND edit = GetDlgItem(dlg, kEdit);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(DestroyWindow(edit));
    // Destroying the focused control leaves the focus on no window; it does not move to the next
    // tab stop.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetDlgItem(dlg, kEdit), nullptr);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)u"x"), 0);
    // GetDlgItem returns null for the destroyed control, so this exercises the common pattern of
    // passing a lookup straight on without a check.
    EXPECT_FALSE(EnableWindow(GetDlgItem(dlg, kEdit), TRUE));
    EXPECT_FALSE(ShowWindow(NULL, SW_SHOW));
    EXPECT_FALSE(SetDlgItemTextW(dlg, kEdit, u"x"));
    EXPECT_EQ(GetDlgItemInt(dlg, kEdit, NULL, TRUE), 0u);
    EXPECT_FALSE(DestroyWindow(edit));
    // Tab order skips disabled and hidden controls.
    EnableWindow(GetDlgItem(dlg, kCheck), FALSE);
    ShowWindow(GetDlgItem(dlg, kRadio1), SW_HIDE);
    // The edit is gone, the check box disabled and the first radio hidden. The second radio has no
    // WS_TABSTOP, so the list is the first stop left.
    EXPECT_EQ(GetNextDlgTabItem(dlg, NULL, FALSE), GetDlgItem(dlg, kList));
    DestroyWindow(dlg);
}

TEST_F(WindowTest, EnterAndEscapeUseTheDefaultAndCancelButtons)
{
    HWND dlg = CreateDialogParamW(m_module, MAKEINTRESOURCEW(kDialog), NULL, testDialogProc, 0);
    ASSERT_NE(dlg, nullptr);
    g_log.clear();
    ui::PressEnter(dlg);
    // Moving the default to Cancel also turns OK back into a plain push button, so only one button
    // at a time carries the default style.
    SendMessageW(dlg, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dlg, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    ui::PressEnter(dlg);
    ui::PressEscape(dlg);
    EnableWindow(GetDlgItem(dlg, IDCANCEL), FALSE);
    ui::PressEscape(dlg); // a disabled cancel button takes no Escape
    // Enter presses OK, Enter after the change presses Cancel, and Escape presses Cancel. The
    // fourth key leaves no line because the button is disabled by then.
    EXPECT_EQ(g_log, (std::vector<std::string>{"command 1 0", "command 2 0", "command 2 0"}));
    DestroyWindow(dlg);
}

// Hooks run newest first, each passing on through CallNextHookEx.
std::vector<std::string> g_hookLog;
// CallNextHookEx is given each hook's own handle, so the handles live here: slot 0 for hookA and
// slot 1 for hookB.
HHOOK g_hooks[2];
// For WH_GETMESSAGE, lp points at the MSG being retrieved. The line is logged before passing on,
// so the log order is the call order.
LRESULT hookA(int code, WPARAM wp, LPARAM lp)
{
    g_hookLog.push_back("A " + std::to_string(((MSG *)lp)->message - WM_USER));
    return CallNextHookEx(g_hooks[0], code, wp, lp);
}
LRESULT hookB(int code, WPARAM wp, LPARAM lp)
{
    g_hookLog.push_back("B " + std::to_string(((MSG *)lp)->message - WM_USER));
    return CallNextHookEx(g_hooks[1], code, wp, lp);
}

TEST_F(WindowTest, GetMessageHookChain)
{
    g_hookLog.clear();
    // hookA is installed first, so hookB, the newer one, must run before it.
    g_hooks[0] = SetWindowsHookExW(WH_GETMESSAGE, hookA, NULL, 0);
    g_hooks[1] = SetWindowsHookExW(WH_GETMESSAGE, hookB, NULL, 0);
    PostThreadMessageW(0, WM_USER, 0, 0); // another thread's queue: never seen here
    // A null window puts the message in the calling thread's own queue, where the hooks see it
    // when PeekMessageW takes it out.
    PostMessageW(NULL, WM_USER + 5, 0, 0);
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(g_hookLog, (std::vector<std::string>{"B 5", "A 5"}));
    EXPECT_TRUE(UnhookWindowsHookEx(g_hooks[1]));
    // The handle is spent after the first removal, so a second one must fail.
    EXPECT_FALSE(UnhookWindowsHookEx(g_hooks[1]));
    PostMessageW(NULL, WM_USER + 6, 0, 0);
    EXPECT_TRUE(PeekMessageW(&m, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(g_hookLog.back(), "A 6");
    // Removed so that messages in later tests do not run through hookA.
    UnhookWindowsHookEx(g_hooks[0]);
}

TEST_F(WindowTest, MessageBoxesTakeScriptedAnswersOrTheirCancelChoice)
{
    // A single answer for four boxes: the first takes it, and the others fall back to the choice
    // that stands for cancelling.
    ui::Push(ui::AnswerAction(IDYES));
    struct Case
    {
        UINT style;
        // MB_YESNO has no cancel button, so its fallback is No; a box with only OK answers OK.
        int answer;
    } cases[] = {{MB_YESNO, IDYES}, {MB_YESNO, IDNO}, {MB_OKCANCEL, IDCANCEL}, {MB_OK, IDOK}};
    for (const Case &c : cases)
        EXPECT_EQ(MessageBoxW(NULL, u"Text", u"Caption", c.style | MB_ICONWARNING), c.answer);
    auto boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(utf8(boxes[0].caption), "Caption");
    // The style is recorded whole, icon bits included, not just the button set.
    EXPECT_EQ(boxes[0].style, (UINT)(MB_YESNO | MB_ICONWARNING));
    WinHelpW(NULL, u"C:\\help\\drv.hlp", HELP_CONTEXT, 1204);
    ASSERT_EQ(ui::HelpCalls().size(), 1u);
    EXPECT_EQ(ui::HelpCalls()[0].data, 1204u);
}

} // namespace

namespace {

// An owner-drawn button that fills its item rectangle with one colour.
INT_PTR ownerDrawProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DRAWITEM) {
        auto *di = (DRAWITEMSTRUCT *)lp;
        // Logs the item rectangle in pixels, so the test can check the size the control was
        // handed.
        g_log.push_back("draw " + std::to_string(di->CtlID) + " " +
                        std::to_string(di->rcItem.right) + "x" + std::to_string(di->rcItem.bottom));
        HBRUSH b = CreateSolidBrush(RGB(0, 200, 0));
        FillRect(di->hDC, &di->rcItem, b);
        // The brush belongs to this handler and is released once the fill is done.
        DeleteObject(b);
        return TRUE;
    }
    return testDialogProc(h, msg, wp, lp);
}

TEST_F(WindowTest, WindowsPaintIntoPictures)
{
    HWND dlg = CreateDialogParamW(m_module, MAKEINTRESOURCEW(kDialog), NULL, ownerDrawProc, 0);
    ASSERT_NE(dlg, nullptr);
    // The cancel button becomes owner-drawn; the check box is checked.
    HWND cancel = GetDlgItem(dlg, IDCANCEL);
    // The style changes after creation, so the template can stay the same for all tests. FALSE
    // asks for no redraw, since the picture is painted on request below.
    SendMessageW(cancel, BM_SETSTYLE, BS_OWNERDRAW, FALSE);
    CheckDlgButton(dlg, kCheck, BST_CHECKED);
    SendDlgItemMessageW(dlg, kList, LB_SETCURSEL, 0, 0);
    g_log.clear();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    // The dialog was never shown; painting into a picture works on a hidden window too.
    ASSERT_TRUE(ui::Paint(dlg, &px, &w, &h));
    RECT wr;
    GetWindowRect(dlg, &wr);
    EXPECT_EQ(w, wr.right - wr.left);
    EXPECT_EQ(h, wr.bottom - wr.top);
    // Reads the pixel at an offset inside a control. Both rectangles are in screen coordinates, so
    // subtracting the dialog's corner gives the position in the picture, which covers the whole
    // window, caption included.
    auto at = [&](HWND c, int dx, int dy) {
        RECT r;
        GetWindowRect(c, &r);
        return px[(size_t)(r.top - wr.top + dy) * w + (r.left - wr.left + dx)];
    };
    EXPECT_EQ(px[(size_t)10 * w + (w - 8)], 0x000080u);      // the caption bar
    EXPECT_EQ(at(GetDlgItem(dlg, kLabel), 0, 0), 0xC0C0C0u); // the dialog's face
    // 100 by 12 dialog units: 100 * 6 / 4 = 150 and 12 * 13 / 8 = 19.5, rounded up to 20. One line
    // means the button was drawn once.
    EXPECT_EQ(g_log, (std::vector<std::string>{"draw 2 150x20"}));
    // Pixels are 0xRRGGBB, so the green level 200 shows up as C8 in the middle byte.
    EXPECT_EQ(at(cancel, 5, 5), 0x00C800u); // what the owner drew
    // The checked box: white field with a dark mark in its middle.
    HWND check = GetDlgItem(dlg, kCheck);
    RECT cr;
    GetClientRect(check, &cr);
    int mid = cr.bottom / 2;
    EXPECT_EQ(at(check, 3, mid - 3), 0xFFFFFFu);
    bool mark = false;
    // Looks for one black pixel anywhere in the middle of the box, so the test does not depend on
    // the exact shape of the mark.
    for (int x = 3; x < 10; x++)
        for (int y = mid - 3; y < mid + 5; y++)
            mark = mark || at(check, x, y) == 0;
    EXPECT_TRUE(mark);
    // The selected list row is highlighted.
    EXPECT_EQ(at(GetDlgItem(dlg, kList), 4, 4), 0x000080u);
    // The PNG file has the window's size.
    std::string path = m_root + "/dialog.png";
    ASSERT_TRUE(ui::WritePng(dlg, path));
    std::ifstream f(path, std::ios::binary);
    // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type, 8 more bytes.
    // Width and height follow as big-endian 32-bit numbers at offsets 16 and 20, so 24 bytes are
    // enough.
    std::vector<unsigned char> head(24);
    f.read((char *)head.data(), 24);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ((head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]), w);
    EXPECT_EQ((head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]), h);
    EXPECT_FALSE(ui::WritePng(NULL, path));
    DestroyWindow(dlg);
}

} // namespace

namespace {

INT_PTR helpProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_HELP) {
        // The control is reported both by id and by handle; " handle" is logged only when the two
        // name the same control.
        auto *hi = (HELPINFO *)lp;
        g_log.push_back("help " + std::to_string(hi->iCtrlId) +
                        (hi->hItemHandle == GetDlgItem(h, hi->iCtrlId) ? " handle" : ""));
        return TRUE;
    }
    if (msg == WM_CONTEXTMENU) {
        // For WM_CONTEXTMENU, wp carries the window the menu was asked for, here the child control
        // and not the dialog.
        g_log.push_back("menu " + std::to_string(GetDlgCtrlID((HWND)wp)));
        return TRUE;
    }
    return testDialogProc(h, msg, wp, lp);
}

TEST_F(WindowTest, HelpRequestsReachTheDialogAndIconsAreRecorded)
{
    HWND dlg = CreateDialogParamW(m_module, MAKEINTRESOURCEW(kDialog), NULL, helpProc, 0);
    ASSERT_NE(dlg, nullptr);
    g_log.clear();
    ui::Help(GetDlgItem(dlg, kCheck));
    ui::ContextMenu(GetDlgItem(dlg, kEdit));
    EXPECT_EQ(g_log, (std::vector<std::string>{"help 1001 handle", "menu 1004"}));
    // The test module has no icons; a module with one gives a handle for it.
    EXPECT_EQ(LoadIconW(m_module, MAKEINTRESOURCEW(31001)), nullptr);
    zvres::ContainerWriter w;
    // The content is a bare placeholder; the test checks only that a handle comes back and that it
    // leads to the right id.
    w.AddRaw(zvres::RES_GROUP_ICON, 31001, std::vector<uint8_t>(6, 0));
    std::vector<uint8_t> bytes = w.Build();
    std::ofstream(zvplat::HostPath("C:\\ui\\icons.dat"), std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
    HMODULE icons = LoadLibraryExA("C:\\ui\\icons.dat", NULL, LOAD_LIBRARY_AS_DATAFILE);
    HICON icon = LoadIconW(icons, MAKEINTRESOURCEW(31001));
    ASSERT_NE(icon, nullptr);
    // The handle can be traced back to the resource number it was loaded from.
    EXPECT_EQ(ui::IconId(icon), 31001);
    SendDlgItemMessageW(dlg, kLabel, STM_SETICON, (WPARAM)icon, 0);
    EXPECT_EQ(ui::StaticIcon(GetDlgItem(dlg, kLabel)), icon);
    EXPECT_TRUE(DestroyIcon(icon));
    FreeLibrary(icons);
    DestroyWindow(dlg);
}

// Every entry stands inside the platform's wall, so a failure injected by its
// name comes back as its failure result with the injected error, once; an
// ANSI entry fails with its wide twin, which does its work.
TEST_F(WindowTest, EntriesFailByTheirNameWithTheInjectedError)
{
    // The window, device context and brush are made before any failure is injected, so the setup
    // cannot use one up.
    HWND dlg = CreateDialogParamW(m_module, MAKEINTRESOURCEW(kDialog), NULL, testDialogProc, 0);
    ASSERT_NE(dlg, nullptr);
    HDC dc = GetDC(dlg);
    ASSERT_NE(dc, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_NE(brush, nullptr);
    RECT r{};
    POINT pt{};
    char16_t face[32];
    INITCOMMONCONTROLSEX icc{sizeof(icc), 0};
    struct Case
    {
        const char *inject;
        std::function<bool()> fails; // true when the call gave its failure result
    };
    // Each call runs twice, first with the failure and then without. The brush survives the
    // injected DeleteObject and is really deleted by the second call, so it needs no cleanup
    // below. SaveDC comes first in its case so that RestoreDC has a state to return to.
    const Case cases[] = {
        {"GetWindowRect", [&] { return !GetWindowRect(dlg, &r); }},
        {"GetDlgItem", [&] { return GetDlgItem(dlg, kEdit) == NULL; }},
        {"SetWindowPos", [&] { return !SetWindowPos(dlg, NULL, 1, 1, 0, 0, SWP_NOSIZE); }},
        {"SetWindowTextW", [&] { return !SetWindowTextA(dlg, "title"); }},
        {"ClientToScreen", [&] { return !ClientToScreen(dlg, &pt); }},
        {"GetTextFaceW", [&] { return GetTextFaceW(dc, 32, face) == 0; }},
        {"SetBkMode", [&] { return SetBkMode(dc, TRANSPARENT) == 0; }},
        {"RestoreDC", [&] { return SaveDC(dc) == 0 || !RestoreDC(dc, -1); }},
        {"DeleteObject", [&] { return !DeleteObject(brush); }},
        {"InitCommonControlsEx", [&] { return !InitCommonControlsEx(&icc); }},
    };
    for (const Case &c : cases) {
        zvplat::InjectFailure(c.inject, ERROR_ACCESS_DENIED);
        // Reset after injecting, so the error found afterwards must have been set by the call
        // under test.
        SetLastError(ERROR_SUCCESS);
        EXPECT_TRUE(c.fails()) << c.inject;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED) << c.inject;
        // The same call again: an injected failure is used up by the first call and must not
        // affect the next.
        EXPECT_FALSE(c.fails()) << c.inject << " still failing once the failure was taken";
    }
    // The device context is given back while its window still exists.
    ReleaseDC(dlg, dc);
    DestroyWindow(dlg);
}

} // namespace
