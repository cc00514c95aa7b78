// The reserve-job dialog driven as a user drives it: the switch and the modes
// enable what they need, typed passwords and names are cleaned, and OK keeps
// the dialog open until a mode-3 password has its four digits.
#include <cstring>
#include <string>

#include "settings_dialogs.h"
#include "userif_fixture.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"

namespace ui = zvplat::ui;

namespace {

class ReserveJobDlgTest : public UiDlgTest
{
  protected:
    bool Open() { return OpenRecord(UI_OFFICE, UIMODE_DOCUMENT); }
    INT_PTR Run() { return RunDialog(ZVDialogId(m_p, IDD_RESERVEJOB), fnReserveJobDlg); }
    DRIVEREXTRA &Extra() { return m_p->pDevmode->ex; }
};

} // namespace

TEST_F(ReserveJobDlgTest, SwitchAndModesEnableTheirControls)
{
    ASSERT_TRUE(Open());
    Extra().dwJobFlags &= ~(DWORD)JOB_RESERVE;
    Extra().dwReserveMode = 1;
    strcpy(Extra().szReserveUser, "Ann");
    ui::Push(ui::RunAction("start", [](HWND dlg) {
        EXPECT_EQ(IsDlgButtonChecked(dlg, 17400), (UINT)BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dlg, 17403), (UINT)BST_CHECKED);
        for (int id : {17402, 17403, 17404, 17405, 17406, 17407, 17408, 17410, 17412})
            EXPECT_FALSE(Enabled(dlg, id)) << id;
        EXPECT_EQ(Text(dlg, 17410), u"Ann");
    }));
    ui::Push(ui::ClickAction(17400));
    ui::Push(ui::RunAction("switched on", [](HWND dlg) {
        for (int id : {17402, 17403, 17404, 17405, 17410, 17412})
            EXPECT_TRUE(Enabled(dlg, id)) << id;
        for (int id : {17406, 17407, 17408})
            EXPECT_FALSE(Enabled(dlg, id)) << id; // mode 1 has no password
    }));
    ui::Push(ui::ClickAction(17405));
    ui::Push(ui::RunAction("mode 3", [](HWND dlg) {
        for (int id : {17406, 17407, 17408})
            EXPECT_TRUE(Enabled(dlg, id)) << id;
    }));
    ui::Push(ui::ClickAction(17404));
    ui::Push(ui::RunAction("mode 2", [](HWND dlg) { EXPECT_FALSE(Enabled(dlg, 17407)); }));
    ui::Push(ui::ClickAction(10005));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(ui::CancelledLoops(), 0);
    EXPECT_NE(Extra().dwJobFlags & JOB_RESERVE, 0u);
    EXPECT_EQ(Extra().dwReserveMode, 2u);
    auto calls = ui::HelpCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].command, (UINT)HELP_CONTEXT);
    EXPECT_EQ(calls[0].data, 1222u);
    EXPECT_EQ(calls.back().command, (UINT)HELP_QUIT);
}

// A typed password keeps only the digits 1 to 8, at most four; OK with mode 3
// needs exactly four and keeps the dialog open otherwise.
TEST_F(ReserveJobDlgTest, PasswordIsCleanedAndNeedsFourDigits)
{
    ASSERT_TRUE(Open());
    Extra().dwJobFlags |= JOB_RESERVE;
    Extra().dwReserveMode = 3;
    memset(Extra().szReservePassword, 0, sizeof Extra().szReservePassword);
    DRIVEREXTRA *px = &Extra();
    ui::Push(ui::TypeAction(17407, u"12a4"));
    ui::Push(ui::RunAction("cleaned", [px](HWND dlg) {
        EXPECT_EQ(Text(dlg, 17407), u"124");
        EXPECT_STREQ(px->szReservePassword, "124");
        DWORD dwStart = 0, dwEnd = 0;
        SendDlgItemMessageW(dlg, 17407, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
        EXPECT_EQ(dwStart, 3u); // the caret at 4, past the end of the shorter text
    }));
    ui::Push(ui::TypeAction(17407, u"12345"));
    ui::Push(ui::RunAction("too long", [px](HWND dlg) {
        EXPECT_EQ(Text(dlg, 17407), u"124");
        EXPECT_STREQ(px->szReservePassword, "124");
    }));
    ui::Push(ui::TypeAction(17407, u"9"));
    ui::Push(ui::RunAction("nothing left", [px](HWND dlg) {
        EXPECT_EQ(Text(dlg, 17407), u"");
        EXPECT_STREQ(px->szReservePassword, "");
    }));
    ui::Push(ui::TypeAction(17407, u"128"));
    ui::Push(ui::OkAction()); // three digits: refused
    ui::Push(ui::AnswerAction(IDOK));
    ui::Push(ui::RunAction("still open", [](HWND dlg) {
        EXPECT_TRUE(IsWindow(dlg));
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 17407));
    }));
    ui::Push(ui::TypeAction(17407, u"1284"));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), IDOK);
    EXPECT_STREQ(Extra().szReservePassword, "1284");
    auto boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The password must have exactly 4 digits.");
    EXPECT_EQ(boxes[0].caption, u"Printer Properties");
    EXPECT_NE(boxes[0].style & MB_ICONWARNING, 0u);
}

TEST_F(ReserveJobDlgTest, OtherModesClearThePassword)
{
    ASSERT_TRUE(Open());
    Extra().dwJobFlags |= JOB_RESERVE;
    Extra().dwReserveMode = 3;
    strcpy(Extra().szReservePassword, "1234");
    ui::Push(ui::ClickAction(17404));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(Extra().dwReserveMode, 2u);
    EXPECT_EQ(memcmp(Extra().szReservePassword, "\0\0\0\0\0\0\0\0", 8), 0);
    EXPECT_TRUE(ui::MessageBoxes().empty());
}

// Names keep letters and digits, at most fourteen; a longer text is put back.
TEST_F(ReserveJobDlgTest, NamesAreCleanedAndBounded)
{
    ASSERT_TRUE(Open());
    Extra().dwJobFlags |= JOB_RESERVE;
    strcpy(Extra().szReserveUser, "Ann");
    strcpy(Extra().szReserveJob, "Old");
    DRIVEREXTRA *px = &Extra();
    ui::Push(ui::TypeAction(17410, u"Bo b-9!"));
    ui::Push(ui::TypeAction(17412, u"Report2026"));
    ui::Push(ui::RunAction("cleaned", [px](HWND dlg) {
        EXPECT_EQ(Text(dlg, 17410), u"Bob9");
        EXPECT_STREQ(px->szReserveUser, "Bob9");
        EXPECT_STREQ(px->szReserveJob, "Report2026");
    }));
    ui::Push(ui::TypeAction(17412, u"ABCDEFGHIJKLMNO")); // fifteen
    ui::Push(ui::RunAction("reset", [px](HWND dlg) {
        EXPECT_EQ(Text(dlg, 17412), u"Report2026");
        EXPECT_STREQ(px->szReserveJob, "Report2026");
    }));
    ui::Push(ui::TypeAction(17412, u"ABCDEFGHIJKLMN")); // fourteen
    ui::Push(ui::CancelAction());
    EXPECT_EQ(Run(), IDCANCEL);
    // The caller restores the fields after a cancel; the dialog changed them.
    EXPECT_STREQ(Extra().szReserveJob, "ABCDEFGHIJKLMN");
}
