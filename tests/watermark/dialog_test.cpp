// The watermark dialog and the Add/Delete dialog driven as a user drives
// them: choose, type, slide, click, OK; then the records read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <cstring>
#include <functional>

#include "le.h"
#include "wm_dialog.h"
#include "win/comctl.h"
#include "wm_fixture.h"
#include "zvplat/gdi.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"

namespace ui = zvplat::ui;

namespace {

// Runs the modal watermark dialog from a queue of user actions and then checks the stored records,
// the block copy and the device mode. A test seeds the marks, queues its actions with ui::Push and
// Do, and calls Run last, because the actions are played while the dialog is open. A click that
// opens the Add/Delete dialog makes the following actions go there until OK or Cancel closes it.
// Checks passed to Do therefore see the live dialog, while checks after Run see what was kept.
class WatermarkDialogTest : public WmScriptTest
{
  protected:
    void SetUp() override
    {
        WmScriptTest::SetUp();
        std::u16string help = u"C:\\help\\zvhelp.hlp";
        // The extra character copies the terminator. The path lives in the fixture because m_ui
        // keeps only a pointer to it, which must stay valid through every Run of the test.
        memcpy(m_wszHelp, help.c_str(), (help.size() + 1) * sizeof(WCHAR));
        m_ui.pszHelpFile = m_wszHelp;
    }
    BOOL Run(DWORD dwFlag = 0) { return WatermarkDialog(NULL, m_hUiRes, &m_ui, dwFlag); }
    static void Slide(int id, int pos)
    {
        Do("slide", [id, pos](HWND dlg) { ui::Slide(GetDlgItem(dlg, id), pos); });
    }
    // The dialog keeps its state behind DWLP_USER, so the pointer may be used only inside an
    // action, while the dialog is open.
    static PWMDLGSTATE State(HWND dlg) { return (PWMDLGSTATE)GetWindowLongPtrW(dlg, DWLP_USER); }
    void SeedUserBitmap(WORD wId, const char *pszName)
    {
        WriteHostFile("C:\\pic.bmp", MakeBmp(300, 150, 24));
        WATERMARKTAGRECORD rec = BitmapRecord(0, "C:\\pic.bmp");
        // A colour other than black, so that a test can see the dialog replace it with 0.
        rec.dwColor = 0x00FF00;
        Seed(wId, rec, pszName);
    }
    static std::string Text(HWND dlg, int id)
    {
        // Starts empty, so a control without text gives an empty string; a text of 300 bytes or
        // more would come back cut.
        CHAR sz[300] = "";
        GetDlgItemTextA(dlg, id, sz, sizeof sz);
        return sz;
    }
};

TEST_F(WatermarkDialogTest, AddATextMarkChangeItsSettingsAndOk)
{
    SeedStandardMarks(1);
    BYTE abBefore[WMB_BLOCK_SIZE];
    // The fill marks each byte of the block. Bytes the dialog must leave alone can be told by 0xEE
    // afterwards.
    memset(m_dm.ex.abWatermark, 0xEE, sizeof m_dm.ex.abWatermark);
    memcpy(abBefore, m_dm.ex.abWatermark, sizeof abBefore);
    ui::Push(ui::ClickAction(IDC_WM_ADDDELETE));
    ui::Push(ui::TypeAction(IDC_AD_NAME, u"Mine"));
    ui::Push(ui::TypeAction(IDC_AD_CONTENT, u"HELLO"));
    ui::Push(ui::ClickAction(IDC_AD_SET));
    Do("the new mark is listed", [&](HWND dlg) {
        // One entry although three standard marks exist: predefined marks are not offered in this
        // list.
        EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_AD_LIST, LB_GETCOUNT, 0, 0), 1);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_AD_SET)));
    });
    ui::Push(ui::OkAction());
    Do("the new mark is chosen", [&](HWND dlg) {
        EXPECT_EQ(Text(dlg, IDC_WM_LIST), "Mine");
        EXPECT_EQ(Text(dlg, IDC_WM_TEXT), "HELLO");
        EXPECT_EQ(m_ui.dwWatermarkListChanged, 1u);
    });
    // The entry index is also the stored position value, so 3 here comes back as sPosition 3.
    ui::Push(ui::ChooseAction(IDC_WM_POSITION, 3));
    Do("position 3 limits the offsets", [&](HWND dlg) {
        HWND x = GetDlgItem(dlg, IDC_WM_OFFSETX), y = GetDlgItem(dlg, IDC_WM_OFFSETY);
        EXPECT_EQ(SendMessageW(x, TBM_GETRANGEMIN, 0, 0), 0);
        EXPECT_EQ(SendMessageW(x, TBM_GETRANGEMAX, 0, 0), 50);
        EXPECT_EQ(SendMessageW(y, TBM_GETRANGEMIN, 0, 0), -50);
        EXPECT_EQ(SendMessageW(y, TBM_GETRANGEMAX, 0, 0), 0);
        // The size slider stands one above the stored size: nothing moves it after this check, and
        // the record ends up with 50.
        EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_WM_SIZE, TBM_GETPOS, 0, 0), 51);
    });
    Slide(IDC_WM_DENSITY, 60);
    ui::Push(ui::TypeAction(IDC_WM_ANGLEEDIT, u"+45"));
    Do("the slider follows the edit", [&](HWND dlg) {
        // The angle slider cannot go below 0, so it holds the angle plus 180: -180 becomes 0, 45
        // becomes 225 and 180 becomes 360.
        EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_WM_ANGLE, TBM_GETPOS, 0, 0), 45 + 180);
        EXPECT_EQ(Text(dlg, IDC_WM_ANGLEEDIT), "45");
    });
    ui::Push(ui::CheckAction(IDC_WM_CHOICE1, true));
    ui::Push(ui::ClickAction(IDC_WM_FIRSTPAGE));
    // The picture must be taken by an action, as the window is gone once Run returns.
    Do("picture", [&](HWND dlg) { EXPECT_TRUE(ui::WritePng(dlg, m_root + "/watermark.png")); });
    ui::Push(ui::OkAction());
    ASSERT_TRUE(Run());
    EXPECT_TRUE(ui::MessageBoxes().empty());

    std::vector<WORD> ids = SubIds();
    // Three standard marks plus the new one. The new mark has the last id in the list.
    ASSERT_EQ(ids.size(), 4u);
    WORD wNew = ids.back();
    WATERMARKTAGRECORD rec = Stored(wNew);
    EXPECT_EQ(rec.wId, wNew);
    EXPECT_EQ(rec.wFlags, WMF_TEXT | WMF_CHOICE);
    EXPECT_STREQ(rec.szText, "HELLO");
    EXPECT_STREQ(rec.szName, "Mine");
    EXPECT_EQ(rec.sPosition, 3);
    EXPECT_EQ(rec.wDensity, 60);
    EXPECT_EQ(rec.sAngle, 45);
    EXPECT_EQ(rec.wSize, 50);
    EXPECT_EQ(rec.dwColor, 0u); // black only
    EXPECT_GT(FileBytes(rec.szImage).size(), 62u);
    // The thumbnail is a cache: its name stays, the file goes at OK.
    EXPECT_NE(rec.szThumb[0], 0);
    EXPECT_TRUE(FileBytes(rec.szThumb).empty());
    // The block copy and the device mode carry the chosen mark.
    for (const BYTE *pb : {(const BYTE *)m_abBlock, (const BYTE *)m_dm.ex.abWatermark}) {
        EXPECT_EQ(LeGet16(pb + 0), wNew);
        // LeGet16 gives an unsigned value, so the cast is needed to compare angles: -90 is stored
        // as 0xFFA6 and would otherwise read as 65446.
        EXPECT_EQ((SHORT)LeGet16(pb + WMB_ANGLE), 45);
        EXPECT_EQ(LeGet16(pb + WMB_POSITION), 3);
        EXPECT_EQ(LeGet16(pb + WMB_DENSITY), 60);
        EXPECT_STREQ((const char *)pb + WMB_IMAGEFILE, rec.szImage);
    }
    // Reserved bytes of the device mode's block stay.
    EXPECT_EQ(LeGet16(m_dm.ex.abWatermark + 6), 0xEEEE);
    EXPECT_EQ(LeGet32(m_dm.ex.abWatermark + WMB_FONTID), 0xEEEEEEEEu);
    EXPECT_TRUE(m_dm.ex.wLayout & LAYOUT_BIT200);
    EXPECT_EQ(m_ui.hStampResource, nullptr);
    EXPECT_EQ(ui::CancelledLoops(), 0);
}

// The edit takes up to 360; the record and the block hold -180..180.
TEST_F(WatermarkDialogTest, AngleBeyond180IsStoredInTheRecordsRange)
{
    SeedStandardMarks(1);
    // One full turn is taken off at OK, 270 - 360 = -90. Until then the edit goes on showing 270
    // as typed.
    ui::Push(ui::TypeAction(IDC_WM_ANGLEEDIT, u"+270"));
    Do("edit", [](HWND dlg) { EXPECT_EQ(Text(dlg, IDC_WM_ANGLEEDIT), "270"); });
    ui::Push(ui::OkAction());
    ASSERT_TRUE(Run());
    EXPECT_EQ(Stored(1).sAngle, -90);
    EXPECT_EQ((SHORT)LeGet16(m_dm.ex.abWatermark + WMB_ANGLE), -90);
}

TEST_F(WatermarkDialogTest, OkOnATextMarkWithoutTextAsksAndStays)
{
    SeedStandardMarks(1);
    BYTE abBefore[WMB_BLOCK_SIZE];
    memcpy(abBefore, m_dm.ex.abWatermark, sizeof abBefore);
    ui::Push(ui::TypeAction(IDC_WM_TEXT, u""));
    ui::Push(ui::OkAction());
    // This action comes after OK in the queue, so it finds the control only if OK was refused and
    // the dialog stayed open.
    Do("still open", [](HWND dlg) { EXPECT_NE(GetDlgItem(dlg, IDC_WM_TEXT), nullptr); });
    ui::Push(ui::CancelAction());
    EXPECT_FALSE(Run());
    auto boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Enter the text of the watermark.");
    EXPECT_EQ(boxes[0].caption, u"Watermark");
    EXPECT_TRUE(boxes[0].style & MB_ICONWARNING);
    // A refused OK followed by Cancel must leave the device mode's block byte for byte as it was.
    EXPECT_EQ(memcmp(abBefore, m_dm.ex.abWatermark, sizeof abBefore), 0);
}

TEST_F(WatermarkDialogTest, BitmapMarkOkNeverAsksAndStoresAngleZero)
{
    SeedStandardMarks(5);
    // Writes over mark 5, the one the dialog starts with, so the bitmap controls are checked
    // without choosing a mark first.
    SeedUserBitmap(5, "Picture");
    Do("bitmap controls", [&](HWND dlg) {
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_WM_BROWSE)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_WM_FONT)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_WM_COLOR)));
        EXPECT_EQ(Text(dlg, IDC_WM_TEXT), "C:\\pic.bmp");
    });
    Slide(IDC_WM_DENSITY, 35);
    ui::Push(ui::OkAction());
    // The flag 1 allows colours, so the colour list is hidden here because of the bitmap mark and
    // not because of black-only mode.
    ASSERT_TRUE(Run(1));
    EXPECT_TRUE(ui::MessageBoxes().empty());
    WATERMARKTAGRECORD rec = Stored(5);
    EXPECT_EQ(rec.wDensity, 35);
    EXPECT_EQ(rec.sAngle, 0);
    EXPECT_EQ(rec.dwColor, 0u) << "a user bitmap mark is shown and stored black";
    EXPECT_STREQ(rec.szImage, "C:\\pic.bmp");
    // Only the density changed: the rectangle is what it was.
    EXPECT_EQ(rec.alRect[0], 0);
    EXPECT_EQ(rec.alRect[2], 0);
    EXPECT_EQ(LeGet16(m_dm.ex.abWatermark + 0), 5);
    EXPECT_EQ(LeGet16(m_dm.ex.abWatermark + WMB_ANGLE), 0);
}

TEST_F(WatermarkDialogTest, BrowseTakesTheChosenPicture)
{
    SeedStandardMarks(5);
    SeedUserBitmap(5, "Picture");
    WriteHostFile("C:\\other.bmp", MakeBmp(100, 200, 8));
    // The answer of the file dialog has to wait in its queue before the click on Browse is played.
    WMQueueOpenFileAnswer("C:\\other.bmp");
    ui::Push(ui::ClickAction(IDC_WM_BROWSE));
    Do("shown", [](HWND dlg) { EXPECT_EQ(Text(dlg, IDC_WM_TEXT), "C:\\other.bmp"); });
    ui::Push(ui::OkAction());
    ASSERT_TRUE(Run(1));
    WMOPENFILE ofn;
    CHAR szTitle[64];
    WMLastOpenFileRequest(&ofn, szTitle, sizeof szTitle);
    EXPECT_STREQ(szTitle, "Open Bitmap");
    // The request is checked as well as the answer: the filter chosen at first and the buffer
    // sizes, 260 for the path and 64 for the file title.
    EXPECT_EQ(ofn.nFilterIndex, 3u);
    EXPECT_EQ(ofn.nMaxFile, 260u);
    EXPECT_EQ(ofn.nMaxFileTitle, 64u);
    WATERMARKTAGRECORD rec = Stored(5);
    EXPECT_STREQ(rec.szImage, "C:\\other.bmp");
    EXPECT_EQ(LeGet16(m_dm.ex.abWatermark + 0), 5);
    EXPECT_STREQ((const char *)m_dm.ex.abWatermark + WMB_IMAGEFILE, "C:\\other.bmp");
}

TEST_F(WatermarkDialogTest, AddDeleteOkWithEmptyFieldsStoresNothing)
{
    SeedStandardMarks(2);
    ui::Push(ui::ClickAction(IDC_WM_ADDDELETE));
    // OK with both fields empty closes the Add/Delete dialog without a message about them and
    // without a new record, so the three standard marks remain.
    ui::Push(ui::OkAction());
    Do("back", [](HWND dlg) { EXPECT_EQ(Text(dlg, IDC_WM_LIST), "Confidential"); });
    ui::Push(ui::CancelAction());
    Run();
    EXPECT_EQ(SubIds().size(), 3u);
    // The start mark is a stamp-resource bitmap, which cannot be shown without
    // the stamp resource module: one message, and the dialog goes on.
    auto boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The file is not a usable bitmap.");
}

TEST_F(WatermarkDialogTest, CancelAfterAddDeleteKeepsTheTagDataOnly)
{
    SeedStandardMarks(1);
    BYTE abBefore[WMB_BLOCK_SIZE];
    memcpy(abBefore, m_dm.ex.abWatermark, sizeof abBefore);
    ui::Push(ui::ClickAction(IDC_WM_ADDDELETE));
    ui::Push(ui::TypeAction(IDC_AD_NAME, u"Kept"));
    ui::Push(ui::TypeAction(IDC_AD_CONTENT, u"KEPT"));
    ui::Push(ui::ClickAction(IDC_AD_SET));
    // Set has already written the record, so this Cancel only leaves the dialog; it takes nothing
    // back.
    ui::Push(ui::CancelAction());
    Do("the start mark is chosen again",
       [&](HWND dlg) { EXPECT_EQ(Text(dlg, IDC_WM_LIST), "Confidential"); });
    ui::Push(ui::CancelAction());
    EXPECT_FALSE(Run());
    // Three standard marks and the one added by Set, although both dialogs were cancelled. The
    // choice of a mark, in contrast, reaches the device mode only through OK.
    EXPECT_EQ(SubIds().size(), 4u);
    EXPECT_STREQ(Stored(SubIds().back()).szText, "KEPT");
    EXPECT_EQ(memcmp(abBefore, m_dm.ex.abWatermark, sizeof abBefore), 0);
}

TEST_F(WatermarkDialogTest, LandscapeSwapsThePaper)
{
    SeedStandardMarks(1);
    // 2 is landscape. The sheet is A4 in tenths of a millimetre, 2100 by 2970 upright, so width
    // and height must come out exchanged.
    m_dm.dm.dmOrientation = 2;
    Do("paper", [](HWND dlg) {
        PWMDLGSTATE ps = State(dlg);
        EXPECT_EQ(ps->ls.paper.lWidth, 2970);
        EXPECT_EQ(ps->ls.paper.lHeight, 2100);
        // The preview page has to follow the turned paper too, hence wider than high.
        RECT &pg = ps->pPreview->rcPage;
        EXPECT_GT(pg.right - pg.left, pg.bottom - pg.top);
    });
    ui::Push(ui::CancelAction());
    EXPECT_FALSE(Run());
}

TEST_F(WatermarkDialogTest, BlackOnlyHidesTheColourList)
{
    SeedStandardMarks(1);
    Do("black only", [](HWND dlg) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_WM_COLOR)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_WM_COLORLABEL)));
    });
    ui::Push(ui::CancelAction());
    // Each Run plays only what was queued before it, so the actions for the second dialog are
    // queued after this call.
    Run(0);
    Do("colours", [](HWND dlg) {
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_WM_COLOR)));
        // Still the mark's own colour: opening the dialog in black-only mode and cancelling did
        // not change the record.
        EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_WM_COLOR, CB_GETCURSEL, 0, 0), 4); // red
    });
    ui::Push(ui::ChooseAction(IDC_WM_COLOR, 1));
    ui::Push(ui::OkAction());
    ASSERT_TRUE(Run(1));
    EXPECT_EQ(Stored(1).dwColor, 0x00FF0000u);
}

TEST_F(WatermarkDialogTest, DefaultButtonResetsFromTheDefaultsRecord)
{
    SeedStandardMarks(1);
    // Position and density are moved away from their defaults first, otherwise the checks after
    // the Default button would pass without it doing anything.
    ui::Push(ui::ChooseAction(IDC_WM_POSITION, 4));
    Slide(IDC_WM_DENSITY, 90);
    ui::Push(ui::ClickAction(IDC_WM_DEFAULT));
    Do("defaults", [](HWND dlg) {
        EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_WM_POSITION, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_WM_DENSITY, TBM_GETPOS, 0, 0), 30);
        // The default angle -30 stands at 150 on the slider.
        EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_WM_ANGLE, TBM_GETPOS, 0, 0), -30 + 180);
    });
    ui::Push(ui::OkAction());
    ASSERT_TRUE(Run());
    WATERMARKTAGRECORD rec = Stored(1);
    EXPECT_EQ(rec.wDensity, 30);
    // The size was not touched by the user, so 40 shows that Default sets it along with the other
    // fields.
    EXPECT_EQ(rec.wSize, 40);
    EXPECT_EQ(rec.sAngle, -30);
}

TEST_F(WatermarkDialogTest, TooltipsAndHelp)
{
    SeedStandardMarks(1);
    Do("tips", [](HWND dlg) {
        HWND tip = WMTooltipWindow(WMTT_WATERMARK);
        // A failed ASSERT here leaves only this lambda. The test goes on, and the Cancel still
        // queued closes the dialog.
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(ui::TipText(tip, GetDlgItem(dlg, IDC_WM_POSITION)),
                  u"Where the watermark is placed on the page.");
        EXPECT_EQ(ui::TipText(tip, GetDlgItem(dlg, IDC_WM_TEXT)), u"The text of the watermark.");
        EXPECT_EQ(ui::TipText(tip, GetDlgItem(dlg, IDC_WM_FIRSTPAGE)),
                  u"Prints the watermark on the first page only.");
        // Three ways to help are used in a fixed order: the help key, the context menu and, after
        // this action, the Help button. The recorded calls are compared by index in that order.
        ui::Help(GetDlgItem(dlg, IDC_WM_SIZE));
        ui::ContextMenu(GetDlgItem(dlg, IDC_WM_DENSITY));
    });
    ui::Push(ui::ClickAction(IDC_WM_HELP));
    ui::Push(ui::CancelAction());
    Run();
    // The tooltip window exists only while the dialog is open; after closing, the lookup must not
    // return a stale handle.
    EXPECT_EQ(WMTooltipWindow(WMTT_WATERMARK), nullptr) << "unhooked at close";
    auto calls = ui::HelpCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].command, (UINT)HELP_WM_HELP);
    EXPECT_EQ(calls[0].path, u"C:\\help\\zvhelp.hlp");
    // For the first call the data is the address of a table of pairs, control id and then help
    // topic. It is read after Run has returned, so the table must outlive the dialog.
    const DWORD *pTable = (const DWORD *)calls[0].data;
    EXPECT_EQ(pTable[0], 16700u);
    EXPECT_EQ(pTable[1], 16700u);
    EXPECT_EQ(calls[1].command, (UINT)HELP_CONTEXTMENU);
    EXPECT_EQ(calls[2].command, (UINT)HELP_CONTEXT);
    EXPECT_EQ(calls[2].data, 1218u);
}

TEST_F(WatermarkDialogTest, LanguageFlagRaisesStringIds)
{
    SeedStandardMarks(1);
    // Has to be set before Run, since the dialog loads its strings when it opens.
    m_ui.dwLangFlag = 1;
    Do("tips", [](HWND dlg) {
        HWND tip = WMTooltipWindow(WMTT_WATERMARK);
        ASSERT_NE(tip, nullptr);
        // The copy at id + 10000 in the user's language (English here).
        EXPECT_EQ(ui::TipText(tip, GetDlgItem(dlg, IDC_WM_POSITION)),
                  u"Where the watermark is placed on the page.");
        CHAR sz[64] = "";
        // CB_GETLBTEXT takes no buffer size, so the buffer must be large enough for the entry. The
        // list entries are checked as well as the tips, as both are loaded by string id.
        SendDlgItemMessageA(dlg, IDC_WM_POSITION, CB_GETLBTEXT, 1, (LPARAM)sz);
        EXPECT_STREQ(sz, "Top left");
    });
    ui::Push(ui::CancelAction());
    Run();
}

TEST_F(WatermarkDialogTest, AddDeleteRefusals)
{
    SeedStandardMarks(1);
    // This file exists and opens but has no bitmap header, while missing.bmp is never written. The
    // two give different messages.
    WriteHostFile("C:\\notbmp.bmp", std::vector<BYTE>(100, 'x'));
    struct Case
    {
        const char *what;
        bool bitmap;
        const char16_t *name;
        const char16_t *content;
        const char16_t *message;
    } cases[] = {
        {"predefined name", false, u"Confidential", u"X",
         u"This name belongs to a predefined watermark."},
        {"cannot open", true, u"Pic", u"C:\\missing.bmp", u"The bitmap file cannot be opened."},
        {"not a bmp", true, u"Pic", u"C:\\notbmp.bmp", u"The file is not a usable bitmap."},
    };
    ui::Push(ui::ClickAction(IDC_WM_ADDDELETE));
    // All cases are played in one visit to the Add/Delete dialog, so a refusal must also leave it
    // open and usable for the next case.
    for (const Case &c : cases) {
        if (c.bitmap)
            ui::Push(ui::CheckAction(IDC_AD_BITMAP, true));
        else
            ui::Push(ui::CheckAction(IDC_AD_TEXT, true));
        ui::Push(ui::TypeAction(IDC_AD_NAME, c.name));
        ui::Push(ui::TypeAction(IDC_AD_CONTENT, c.content));
        // The command goes straight to the dialog and so reaches its handler even while the Set
        // button is disabled, as it is for a predefined name.
        ui::Push(ui::RunAction("set", [](HWND dlg) {
            SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_AD_SET, BN_CLICKED), 0);
        }));
    }
    ui::Push(ui::CancelAction());
    ui::Push(ui::CancelAction());
    Run();
    auto boxes = ui::MessageBoxes();
    // One message for each case, in the order of the table. A refusal that went unreported would
    // shift the texts that follow.
    ASSERT_EQ(boxes.size(), 3u);
    for (size_t i = 0; i < 3; i++)
        EXPECT_EQ(boxes[i].text, cases[i].message) << cases[i].what;
    EXPECT_EQ(SubIds().size(), 3u);
}

TEST_F(WatermarkDialogTest, AddDeleteLinksNameAndTextAndCutsLongNames)
{
    SeedStandardMarks(1);
    ui::Push(ui::ClickAction(IDC_WM_ADDDELETE));
    // Everything happens inside one action because the fields are checked after each single
    // change, with the focus under control.
    Do("link from the name", [](HWND dlg) {
        // The name is copied to the content only while the name field has the focus, so it must
        // get it before the typing.
        ui::Focus(GetDlgItem(dlg, IDC_AD_NAME));
        ui::Type(GetDlgItem(dlg, IDC_AD_NAME), u"Linked");
        EXPECT_EQ(Text(dlg, IDC_AD_CONTENT), "Linked");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_AD_SET)));
        // A predefined name cannot be set.
        ui::Type(GetDlgItem(dlg, IDC_AD_NAME), u"Confidential");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_AD_SET)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_AD_DELETE)));
        // Leaving the field ends the link; a long name is cut to 30 bytes.
        ui::Focus(GetDlgItem(dlg, IDC_AD_LIST));
        ui::Type(GetDlgItem(dlg, IDC_AD_NAME), u"0123456789012345678901234567890123456789");
        EXPECT_EQ(Text(dlg, IDC_AD_NAME), "012345678901234567890123456789");
        // The last name typed while the link held. The long name typed after the focus moved did
        // not reach the content.
        EXPECT_EQ(Text(dlg, IDC_AD_CONTENT), "Confidential");
        // Spaces only do not make a content.
        ui::Type(GetDlgItem(dlg, IDC_AD_CONTENT), u"   ");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_AD_SET)));
    });
    ui::Push(ui::CancelAction());
    ui::Push(ui::CancelAction());
    Run();
    EXPECT_EQ(SubIds().size(), 3u);
}

TEST_F(WatermarkDialogTest, EleventhUserMarkIsRefusedBeforeAnyFile)
{
    SeedStandardMarks(1);
    // Ids 10 to 19 fill up the ten user marks allowed; the three standard marks do not count
    // towards that limit.
    for (WORD i = 0; i < 10; i++)
        Seed((WORD)(10 + i), TextRecord(WMF_TEXT, "T", 0, 0), ("U" + std::to_string(i)).c_str());
    ui::Push(ui::ClickAction(IDC_WM_ADDDELETE));
    ui::Push(ui::TypeAction(IDC_AD_NAME, u"Eleven"));
    ui::Push(ui::TypeAction(IDC_AD_CONTENT, u"ELEVEN"));
    ui::Push(ui::ClickAction(IDC_AD_SET));
    ui::Push(ui::CancelAction());
    ui::Push(ui::CancelAction());
    Run();
    auto boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"No more user watermarks can be added.");
    // Ten user marks and three standard ones: the refused mark left no record behind.
    EXPECT_EQ(SubIds().size(), 13u);
}

TEST_F(WatermarkDialogTest, DeleteRemovesTheRecordAtOnce)
{
    SeedStandardMarks(1);
    Seed(7, TextRecord(WMF_TEXT, "SEVEN", 0, 0), "Seven");
    Seed(8, TextRecord(WMF_TEXT, "EIGHT", 0, 0), "Eight");
    ui::Push(ui::ClickAction(IDC_WM_ADDDELETE));
    ui::Push(ui::ChooseAction(IDC_AD_LIST, u"Seven"));
    Do("shown", [](HWND dlg) {
        EXPECT_EQ(Text(dlg, IDC_AD_NAME), "Seven");
        EXPECT_EQ(Text(dlg, IDC_AD_CONTENT), "SEVEN");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_AD_DELETE)));
        HWND tip = WMTooltipWindow(WMTT_ADDDELETE);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(ui::TipText(tip, GetDlgItem(dlg, IDC_AD_CONTENT)), u"The text of the watermark.");
    });
    ui::Push(ui::ClickAction(IDC_AD_DELETE));
    // Answers the question asked before deleting; it must follow the click directly in the queue.
    ui::Push(ui::AnswerAction(IDOK));
    Do("gone", [&](HWND dlg) {
        EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_AD_LIST, LB_GETCOUNT, 0, 0), 1);
        // Three standard marks and two user marks less the deleted one. This is checked with the
        // dialog still open, so the record goes at the answer and not at closing.
        EXPECT_EQ(SubIds().size(), 4u);
    });
    ui::Push(ui::CancelAction());
    ui::Push(ui::CancelAction());
    Run();
    std::vector<WORD> ids = SubIds();
    // Counting by id shows that the right mark went and its neighbour stayed, even after both
    // dialogs were cancelled.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 7), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 8), 1);
}

// A user text mark changed into a picture is a bitmap mark from then on,
// and its obsolete files go when the dialog closes, not earlier.
TEST_F(WatermarkDialogTest, ChangingATextMarkIntoABitmap)
{
    SeedStandardMarks(1);
    WriteHostFile("C:\\pic.bmp", MakeBmp(300, 150, 24));
    CHAR szImage[MAX_PATH], szThumb[MAX_PATH];
    // Real files are created, so that their removal at closing can be seen later.
    ASSERT_TRUE(CreateTempFile(szImage, "WAT", ".WBF"));
    ASSERT_TRUE(CreateTempFile(szThumb, "SWB", "SWB"));
    WATERMARKTAGRECORD rec = TextRecord(WMF_TEXT, "OLD", 0, -30);
    strcpy(rec.szImage, szImage);
    strcpy(rec.szThumb, szThumb);
    Seed(6, rec, "Mine");
    std::string image = szImage, thumb = szThumb;
    ui::Push(ui::ClickAction(IDC_WM_ADDDELETE));
    ui::Push(ui::ChooseAction(IDC_AD_LIST, u"Mine"));
    // The kind is switched before the content is typed, so that the path is taken as a bitmap file
    // and not as the mark's text.
    ui::Push(ui::ClickAction(IDC_AD_BITMAP));
    ui::Push(ui::TypeAction(IDC_AD_CONTENT, u"C:\\pic.bmp"));
    ui::Push(ui::ClickAction(IDC_AD_SET));
    ui::Push(ui::AnswerAction(IDOK));
    Do("files stay until the dialog closes", [&](HWND dlg) {
        // Fails only when the file is both empty and gone: a new temporary file may have no bytes,
        // which FileBytes alone cannot tell from a missing one.
        EXPECT_FALSE(FileBytes(image).empty() && !std::filesystem::exists(Host(image)));
        EXPECT_TRUE(std::filesystem::exists(Host(thumb)));
        WATERMARKTAGRECORD now = Stored(6);
        // The record changes at once: the text flag and the text are cleared and the image path is
        // replaced. Only the removal of the old files waits.
        EXPECT_EQ(now.wFlags & WMF_TEXT, 0);
        EXPECT_STREQ(now.szImage, "C:\\pic.bmp");
        EXPECT_EQ(now.szText[0], 0);
    });
    ui::Push(ui::CancelAction());
    ui::Push(ui::CancelAction());
    Run();
    auto boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Replace the content of this watermark?");
    // Both dialogs were cancelled, yet the files go, because the stored record no longer names
    // them.
    EXPECT_FALSE(std::filesystem::exists(Host(image)));
    EXPECT_FALSE(std::filesystem::exists(Host(thumb)));
    EXPECT_TRUE(std::filesystem::exists(Host("C:\\pic.bmp"))) << "a user's BMP is never deleted";
}

TEST_F(WatermarkDialogTest, LongNameInTheMarkListIsCutToTheField)
{
    SeedStandardMarks(1);
    // The combo box's own edit: its text set as typing would leave it.
    Do("type a name", [](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_WM_LIST, "A name of forty characters, far too long");
    });
    ui::Push(ui::OkAction());
    ASSERT_TRUE(Run());
    WATERMARKTAGRECORD rec = Stored(1);
    // OK takes the name from the list's edit field and keeps its first 30 bytes, the same limit as
    // in the Add/Delete dialog.
    EXPECT_EQ(strlen(rec.szName), 30u);
    EXPECT_STREQ(rec.szText, "CONFIDENTIAL") << "the fields behind the name are intact";
}

TEST_F(WatermarkDialogTest, AFaceThatIsNotTrueTypeStopsTheAngle)
{
    SeedStandardMarks(1);
    // The font list is shared by the process, so it is set before the dialog opens and reset at
    // the end of the test.
    zvplat::gdi::SetFontFamilies({{u"DejaVu Sans", true}, {u"Fixed Raster", false}});
    // A raster-only face is not offered in the list: put one in by hand, as
    // an enumeration of a device would.
    Do("raster face", [](HWND dlg) {
        PWMDLGSTATE ps = State(dlg);
        EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_WM_FONT, CB_GETCOUNT, 0, 0), 1);
        LOGFONTW lf = ps->pPreview->alfFamilies[0];
        std::u16string face = u"Fixed Raster";
        // Clearing the whole field supplies the terminator, as the copy after it takes the
        // characters of the name without one.
        memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
        memcpy(lf.lfFaceName, face.c_str(), face.size() * 2);
        ps->pPreview->alfFamilies[1] = lf;
        ps->pPreview->cFamilies = 2;
        LRESULT at = SendDlgItemMessageW(dlg, IDC_WM_FONT, CB_ADDSTRING, 0, (LPARAM)face.c_str());
        // The item data is the index into alfFamilies, here 1, while the place in the list is
        // whatever CB_ADDSTRING returned. Without it the choice would lead to the wrong family.
        SendDlgItemMessageW(dlg, IDC_WM_FONT, CB_SETITEMDATA, (WPARAM)at, 1);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_WM_ANGLE)));
    });
    ui::Push(ui::ChooseAction(IDC_WM_FONT, u"Fixed Raster"));
    Do("no rotation", [](HWND dlg) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_WM_ANGLE)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_WM_ANGLEEDIT)));
        // 180 on the slider is angle 0: text in this face is not turned.
        EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_WM_ANGLE, TBM_GETPOS, 0, 0), 180);
        EXPECT_EQ(State(dlg)->pPreview->lf.lfOutPrecision, 7);
    });
    ui::Push(ui::ChooseAction(IDC_WM_FONT, u"DejaVu Sans"));
    Do("rotation again", [](HWND dlg) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_WM_ANGLE)));
        // The mark's own angle comes back, -30 + 180 = 150, so it was kept while rotation was off
        // and not overwritten with 0.
        EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_WM_ANGLE, TBM_GETPOS, 0, 0), -30 + 180);
    });
    ui::Push(ui::CancelAction());
    Run();
    zvplat::gdi::SetFontFamilies({});
}

// With every tooltip slot taken by other threads, a dialog opens without
// tooltips and works otherwise.
TEST_F(WatermarkDialogTest, SeventeenthThreadGetsNoTooltips)
{
    SeedStandardMarks(1);
    std::vector<std::thread> threads;
    std::atomic<int> cFailed{0};
    // Each thread is joined before the next one starts, and each unhooks its tooltip. A slot must
    // therefore stay taken after its thread has ended, or no thread would fail.
    for (int i = 0; i < 17; i++) {
        std::thread t([&cFailed] {
            HWND h =
                CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
            if (!DoCreateDialogTooltip(h, NULL, WMTT_WATERMARK))
                cFailed++;
            // Unhooking and destroying happen on the same thread, as a window can be destroyed
            // only by the thread that created it.
            UnhookTooltip(WMTT_WATERMARK);
            DestroyWindow(h);
        });
        t.join();
    }
    // At least one and not exactly one, since threads of earlier tests in the same process may
    // hold slots already.
    EXPECT_GE(cFailed.load(), 1);
    BOOL bResult = TRUE;
    // Not null at the start, so a null afterwards proves that the action ran and found no tooltip
    // window.
    HWND hTip = (HWND)1;
    // A new thread is needed because the main thread may have a slot from an earlier dialog. The
    // results are read only after the join.
    std::thread late([&] {
        ui::Push(ui::RunAction("no tips", [&](HWND) { hTip = WMTooltipWindow(WMTT_WATERMARK); }));
        ui::Push(ui::OkAction());
        bResult = WatermarkDialog(NULL, m_hUiRes, &m_ui, 0);
    });
    late.join();
    EXPECT_TRUE(bResult);
    EXPECT_EQ(hTip, nullptr);
}

TEST_F(WatermarkDialogTest, NoListShowsNoDialog)
{
    // The defaults record alone is not a mark to choose from, so the list would be empty and the
    // dialog must not open. No action is queued that could close it.
    Seed(0, TextRecord(WMF_PREDEFINED | WMF_TEXT, "", 0, 0), "Defaults");
    EXPECT_FALSE(Run());
    EXPECT_EQ(ui::PendingActions(), 0u);
    EXPECT_EQ(m_ui.hStampResource, nullptr);
}

} // namespace
