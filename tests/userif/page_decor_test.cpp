// The decoration page and its dialogs driven as a user drives them: the
// stamp mark, header and overlay form switches of each model, the refusals
// between the header and overlay form mode 2, the header and overlay form
// dialogs, the apply that asks the overlay form module, and the FRM record.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "watermark.h"
#include "packed_values.h"
#include "install.h"
#include "docpages.h"
#include "frame.h"
#include "userif.h"
#include "userif_fixture.h"
#include "win/loader.h"
#include "win/prsht.h"
#include "zvplat/machine.h"
#include "zvplat/ui.h"
#include "zvplat/ui_script.h"

namespace ui = zvplat::ui;

namespace {

// Runs the property sheet as a modal call, so a test builds its whole list of clicks, answers and
// checks first and hands it to Sheet, which queues it behind the move to the decoration page.
// Lambdas in that list look at and alter the live page record while the sheet is open; what the
// sheet returns is checked afterwards in the caller's device mode. The overlay form module is
// steered through form3.ctl and form3.forms and observed through form3.log, all in the machine's
// root folder. A model must be installed before the sheet is opened or a watermark seeded, because
// both work on that printer.
class DecorPageTest : public UiSheetTest
{
  protected:
    // The document sheet on the decoration page; the actions queued after
    // it run there. The caller's device mode is handed back into *pOut.
    LONG Sheet(const std::vector<ui::Action> &actions, DRIVERDEVMODE *pOut)
    {
        // The page change has to enter the queue before the caller's actions, otherwise their
        // control ids would be looked up on whichever page the sheet opens with.
        ui::Script s;
        s.Page(u"Decoration");
        s.Start();
        for (const ui::Action &a : actions)
            ui::Push(a);
        // Does not return until the queued actions have closed the sheet, so lambdas may capture
        // the caller's locals by reference. The result is IDOK or IDCANCEL.
        return DocumentProperties(pOut);
    }
    // The decoration controls (106xx) belong to the page window, not to the sheet window that
    // actions receive, so lookups of them go through here.
    static HWND Page(HWND sheet) { return ui::Script::CurrentPage(sheet); }

    // Replaces the whole file, so settings that belong together must be passed in one call. The
    // temporary stream closes at the end of the statement, which puts the text on disk before the
    // next step runs.
    void FormControl(const std::string &text)
    {
        std::ofstream(zvplat::RootFolder() + "/form3.ctl") << text;
    }
    // One form per line, with its number first and its name last: "3 128 1 Letterhead" is form
    // number 3. As with FormControl, a new call replaces the earlier list.
    void Forms(const std::string &lines)
    {
        std::ofstream(zvplat::RootFolder() + "/form3.forms") << lines;
    }
    // Keeps the lines that begin with the prefix; rfind with start 0 can match at position 0
    // alone. A log that does not exist yields an empty vector, which callers count as no calls.
    std::vector<std::string> FormLog(const std::string &prefix)
    {
        std::vector<std::string> out;
        std::ifstream in(zvplat::RootFolder() + "/form3.log");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }
    // The factory defaults (sub-id 0) and text watermark 1 in the printer's
    // tag data, without its bitmap yet.
    void SeedWatermark()
    {
        // This record is opened just to reach the tag library and its tag handle, and is freed
        // below. A failing ASSERT here leaves this helper but not the calling test, which then
        // goes on unseeded.
        PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DOCUMENT, NULL);
        ASSERT_NE(p, nullptr);
        // GetProcAddress carries no type information, so this signature has to be kept in step
        // with the exported function by hand.
        typedef LONG (*PFN_SEED)(HANDLE, LONG, LPCVOID, LPCSTR, LONG, LONG);
        auto pfn = (PFN_SEED)GetProcAddress(p->hTagLib, "ZVTAGSeedRecord");
        ASSERT_NE(pfn, nullptr);
        WATERMARKTAGRECORD r;
        // The record is stored by its full size, so the fields not set below must hold known zeros
        // instead of stack contents.
        memset(&r, 0, sizeof r);
        r.wId = 1;
        r.wFlags = WMF_PREDEFINED | WMF_TEXT;
        strcpy(r.szText, "Confidential");
        r.wDensity = 20;
        r.sAngle = -30;
        r.wSize = 50;
        // A negative lfHeight asks for a character height of 200 units; a positive one would mean
        // the cell height, including internal leading.
        r.lf.lfHeight = -200;
        r.lf.lfWeight = 400;
        strcpy(r.lf.lfFaceName, "DejaVu Sans");
        // The same record goes in twice, under sub-id 0 and sub-id 1. Both copies carry wId 1, so
        // the sub-id and not the record's own id tells them apart.
        EXPECT_EQ(pfn(p->hTag, 0, &r, "Defaults", sizeof r, TAGCAT_WATERMARK), TAG_OK);
        EXPECT_EQ(pfn(p->hTag, 1, &r, "Confidential", sizeof r, TAGCAT_WATERMARK), TAG_OK);
        FreeUiData(p);
    }
};

WORD WatermarkId(const DRIVERDEVMODE &dm)
{
    // The id occupies the first two bytes of a plain byte array. Copying them out avoids reading a
    // WORD through a pointer that may be misaligned.
    WORD w;
    memcpy(&w, dm.ex.abWatermark, sizeof w);
    return w;
}

} // namespace

// Each model: what the page offers, the user's switches, OK, and the device
// mode handed back field by field.
TEST_F(DecorPageTest, EachModelSwitchesWhatItOffers)
{
    // bFormSet is separate from bForm because the settings button 10605 does not simply follow the
    // form switch: the 6600C lets 10604 be checked yet keeps 10605 disabled, while UI_OFFICE
    // enables it.
    struct Case
    {
        const char *pszModel;
        bool bStamp;  // a colour print path: the stamp mark can be switched
        bool bHeader; // the model prints headers
        bool bForm;   // the overlay form can be switched
        bool bFormSet;
    } cases[] = {
        {UI_DESK, false, false, false, false},
        {"ZV Desk 1200J", false, false, false, false},
        {UI_OFFICE, true, true, true, true},
        {"ZV Office 6600C", true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszModel);
        ASSERT_TRUE(ReinstallModel(c.pszModel));
        // Has to follow the installation, since the watermarks go into the tag data of the printer
        // just installed.
        SeedWatermark();
        FormControl("confirm=1\n");
        std::vector<ui::Action> actions;
        actions.push_back(ui::RunAction("look", [&](HWND sheet) {
            HWND page = Page(sheet);
            // Only the id is written into the live device mode. Whatever else abWatermark holds
            // after OK, such as the image file checked below, must therefore have been filled in
            // by the page.
            WORD w = 1; // the job names watermark 1
            memcpy(PageRecord(sheet)->pDevmode->ex.abWatermark, &w, sizeof w);
            EXPECT_EQ(Enabled(page, 10600), c.bStamp);
            EXPECT_FALSE(Enabled(page, 10601));
            // A model without headers hides both header controls, whereas the stamp and form
            // switches stay visible and are merely disabled. That is why Shown is used here and
            // Enabled around it.
            EXPECT_EQ(Shown(page, 10602), c.bHeader);
            EXPECT_EQ(Shown(page, 10603), c.bHeader);
            EXPECT_EQ(Enabled(page, 10604), c.bForm);
            EXPECT_FALSE(Checked(page, 10604));
            EXPECT_FALSE(Enabled(page, 10605));
        }));
        // The flag that queues a click also sets what is expected after it, so a model that lacks
        // a switch is checked for staying off.
        if (c.bStamp)
            actions.push_back(ui::ClickAction(10600));
        if (c.bHeader)
            actions.push_back(ui::ClickAction(10602));
        if (c.bForm)
            actions.push_back(ui::ClickAction(10604));
        actions.push_back(ui::RunAction("after", [&](HWND sheet) {
            HWND page = Page(sheet);
            EXPECT_EQ(Checked(page, 10600), c.bStamp);
            EXPECT_EQ(Enabled(page, 10601), c.bStamp);
            if (c.bHeader) {
                EXPECT_TRUE(Enabled(page, 10603));
            }
            EXPECT_EQ(Checked(page, 10604), c.bForm);
            EXPECT_EQ(Enabled(page, 10605), c.bFormSet);
            if (c.bForm) {
                // Both low bits must be set; masking with 0x03 leaves the other refresh bits out
                // of the comparison.
                EXPECT_EQ(PageRecord(sheet)->wRefreshBits & 0x03, 0x03);
            }
        }));
        actions.push_back(OkButton());
        DRIVERDEVMODE out{};
        ASSERT_EQ(Sheet(actions, &out), IDOK);
        EXPECT_EQ(ui::CancelledLoops(), 0);
        EXPECT_EQ((out.ex.wLayout & LAYOUT_WATERMARK) != 0, c.bStamp);
        EXPECT_EQ((out.ex.dwHeaderFlags & HEADER_ON) != 0, c.bHeader);
        EXPECT_EQ(out.ex.sOverlayMode, c.bForm ? OVERLAY_MODE1 : OVERLAY_OFF);
        if (c.bStamp) {
            EXPECT_EQ(WatermarkId(out), 1);
            // Read from the tag data, with the bitmap the module made for it.
            EXPECT_NE(out.ex.abWatermark[WMB_IMAGEFILE], 0);
        }
        // Apply asked the form module once about the form switched on.
        std::vector<std::string> confirms = FormLog("confirm");
        // An ASSERT, because confirms[0] is read next and must not be indexed in an empty vector.
        ASSERT_EQ(confirms.size(), c.bForm ? 1u : 0u);
        if (c.bForm) {
            EXPECT_NE(confirms[0].find("mode=1 printer=" UI_PRINTER " folder=C:\\"),
                      std::string::npos)
                << confirms[0];
        }
        ExpectValid(out);
        // Without this, the confirm lines of one model would be counted again for the next one and
        // the expected count of 1 or 0 would fail.
        std::remove((zvplat::RootFolder() + "/form3.log").c_str());
    }
}

TEST_F(DecorPageTest, CancelLeavesTheCallersDeviceModeAlone)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    DRIVERDEVMODE out{};
    // A pattern other than zero makes a stray write visible even when the value written is zero;
    // in a cleared buffer such a write would go unnoticed.
    memset(&out, 0x5A, sizeof out);
    DRIVERDEVMODE before = out;
    // Two switches are clicked before Cancel so that the sheet really has changes to throw away.
    EXPECT_EQ(Sheet({ui::ClickAction(10600), ui::ClickAction(10602), ui::CancelAction()}, &out),
              IDCANCEL);
    EXPECT_EQ(memcmp(&out, &before, sizeof out), 0);
}

// The header and overlay form mode 2 exclude each other, from either side.
TEST_F(DecorPageTest, HeaderAndFormModeTwoRefuseEachOther)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    // extended=1 gives the module its second mode, without which the dialog hides the mode
    // choices; confirm=1 lets the final OK through.
    FormControl("extended=1\nconfirm=1\n");
    std::vector<ui::Action> a;
    // Mode 2 is put straight into the record, so the header's refusal is met before the form
    // dialog has been opened at all.
    a.push_back(ui::RunAction("mode 2", [](HWND sheet) {
        PageRecord(sheet)->pDevmode->ex.sOverlayMode = OVERLAY_MODE2;
    }));
    a.push_back(ui::ClickAction(10602));
    // The click on the header raises a message box that waits for this answer. An answer must
    // directly follow the action that raises its box, or the queue gets out of step.
    a.push_back(ui::AnswerAction(IDOK));
    a.push_back(ui::RunAction("refused", [](HWND sheet) {
        EXPECT_FALSE(Checked(Page(sheet), 10602));
        EXPECT_EQ(PageRecord(sheet)->pDevmode->ex.dwHeaderFlags & HEADER_ON, 0u);
        // With mode 1 in place the reason for the refusal is gone, and the same click on the
        // header is expected to succeed next.
        PageRecord(sheet)->pDevmode->ex.sOverlayMode = OVERLAY_MODE1;
    }));
    a.push_back(ui::ClickAction(10602)); // header on with mode 1
    a.push_back(ui::RunAction("init form", [](HWND sheet) {
        EXPECT_TRUE(Checked(Page(sheet), 10602));
        // SendMessageW returns after the page has handled the click, so the form is off and on
        // again before the queued click on 10605 runs.
        SendMessageW(Page(sheet), WM_COMMAND, MAKEWPARAM(10604, BN_CLICKED), 0); // off
        SendMessageW(Page(sheet), WM_COMMAND, MAKEWPARAM(10604, BN_CLICKED), 0); // on: mode 1
    }));
    a.push_back(ui::ClickAction(10605));
    // With the form dialog open, actions receive its window instead of the sheet's, so the 173xx
    // ids are looked up on it directly.
    a.push_back(ui::RunAction("form dialog", [](HWND dlg) {
        EXPECT_TRUE(Shown(dlg, 17302));
        EXPECT_TRUE(Checked(dlg, 17302));
    }));
    a.push_back(ui::ClickAction(17304));
    a.push_back(ui::AnswerAction(IDOK));
    a.push_back(ui::RunAction("still mode 1", [](HWND dlg) {
        EXPECT_TRUE(Checked(dlg, 17302));
        EXPECT_FALSE(Checked(dlg, 17304));
    }));
    // The first OK closes the form dialog, the second the sheet itself.
    a.push_back(OkButton());
    a.push_back(OkButton());
    DRIVERDEVMODE out{};
    ASSERT_EQ(Sheet(a, &out), IDOK);
    EXPECT_EQ(out.ex.sOverlayMode, OVERLAY_MODE1);
    EXPECT_NE(out.ex.dwHeaderFlags & HEADER_ON, 0u);
    std::vector<ui::MessageBoxCall> boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"This is not possible with an overlay form chosen by its number.");
    EXPECT_EQ(boxes[1].text, u"This mode is not possible while the header is on.");
    EXPECT_EQ(boxes[0].caption, u"User-defined size"); // the UI module's string 9500
    ExpectValid(out);
}

// Switching the overlay form on from colour print path 0 moves the job to
// path 2 and ends printing upside down, each with its message.
TEST_F(DecorPageTest, FormFromPathZeroSwitchesToTheGraphicsPath)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    FormControl("confirm=1\n");
    // Filled from the live record while the sheet is open, because the sheet is cancelled and its
    // changes do not reach the caller's device mode.
    DRIVEREXTRA seen{};
    std::vector<ui::Action> a;
    a.push_back(ui::RunAction("path 0", [](HWND sheet) {
        DRIVEREXTRA &x = PageRecord(sheet)->pDevmode->ex;
        // The starting values differ from the results expected later, so the checks prove a
        // change: path 0 becomes 2, sCarried292 goes from 5 to 0, sGraphicsSwitch from 0 to 1, and
        // the upside-down bit is cleared.
        x.sColorPrintPath = 0;
        x.wLayout |= LAYOUT_UPSIDEDOWN;
        x.sCarried292 = 5;
        x.sGraphicsSwitch = 0;
    }));
    a.push_back(ui::ClickAction(10604));
    // One click raises two boxes in a row, so two answers are queued: first for upside-down
    // printing, then for the print mode.
    a.push_back(ui::AnswerAction(IDOK));
    a.push_back(ui::AnswerAction(IDOK));
    a.push_back(ui::RunAction("seen", [&](HWND sheet) { seen = PageRecord(sheet)->pDevmode->ex; }));
    a.push_back(ui::CancelAction());
    DRIVERDEVMODE out{};
    ASSERT_EQ(Sheet(a, &out), IDCANCEL);
    EXPECT_EQ(seen.sOverlayMode, OVERLAY_MODE1);
    EXPECT_EQ(seen.sColorPrintPath, 2);
    EXPECT_EQ(seen.sPrintMode, 0);
    EXPECT_EQ(seen.sCarried292, 0);
    EXPECT_EQ(seen.sGraphicsSwitch, 1);
    EXPECT_EQ(seen.wLayout & LAYOUT_UPSIDEDOWN, 0);
    std::vector<ui::MessageBoxCall> boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"Printing upside down is switched off.");
    EXPECT_EQ(boxes[1].text, u"The print mode is set back to its standard.");
    EXPECT_EQ(boxes[1].caption, u"Printer Properties");
}

// A refused form keeps the sheet open and is asked about again.
TEST_F(DecorPageTest, ApplyWaitsForTheFormModule)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    FormControl("confirm=0\n");
    std::vector<ui::Action> a;
    a.push_back(ui::ClickAction(10604));
    a.push_back(OkButton());
    // This runs between the two OKs. It can still find the page because the refusal kept the sheet
    // open, and it changes the module's answer to yes before the second attempt.
    a.push_back(ui::RunAction("kept open", [this](HWND sheet) {
        EXPECT_NE(Page(sheet), nullptr);
        EXPECT_EQ(PageRecord(sheet)->dwFormConfirmed, 0u);
        EXPECT_EQ(FormLog("confirm").size(), 1u);
        FormControl("confirm=1\n");
    }));
    a.push_back(OkButton());
    DRIVERDEVMODE out{};
    ASSERT_EQ(Sheet(a, &out), IDOK);
    // The log is kept across both attempts: one line for the refused OK and one for the accepted
    // OK.
    EXPECT_EQ(FormLog("confirm").size(), 2u);
    EXPECT_EQ(out.ex.sOverlayMode, OVERLAY_MODE1);
}

// The header dialog: item 5 on the document sheet brings collated copies;
// Cancel puts the items back, OK keeps them.
TEST_F(DecorPageTest, HeaderDialogItemsAndCollate)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    std::vector<ui::Action> a;
    a.push_back(ui::RunAction("prepare", [](HWND sheet) {
        DRIVERDEVMODE *pdm = PageRecord(sheet)->pDevmode;
        // Each hex digit holds the choice of one combo box, the lowest digit belonging to 17206.
        // 0x00012340 thus means 0, 4, 3, 2, 1, 0 for 17206 to 17211, which the dialog check
        // samples at 17207 (4) and 17210 (1).
        pdm->ex.dwHeaderItems = 0x00012340;
        // Collation starts switched off in both dwJobFlags and dmCollate, with the printer's own
        // collate bit set, so that item 5 has to turn all three around.
        pdm->ex.dwJobFlags &= ~(DWORD)JOB_COLLATE;
        pdm->ex.wLayout |= LAYOUT_PRNCOLLATE;
        pdm->dm.dmCollate = 0;
    }));
    a.push_back(ui::ClickAction(10602));
    a.push_back(ui::ClickAction(10603));
    a.push_back(ui::RunAction("dialog", [](HWND dlg) {
        for (int i = 0; i < 6; i++) {
            EXPECT_TRUE(Enabled(dlg, 17206 + i));
            EXPECT_EQ(SendDlgItemMessageW(dlg, 17206 + i, CB_GETCOUNT, 0, 0), 6);
        }
        EXPECT_EQ(SendDlgItemMessageW(dlg, 17207, CB_GETCURSEL, 0, 0), 4);
        EXPECT_EQ(SendDlgItemMessageW(dlg, 17210, CB_GETCURSEL, 0, 0), 1);
    }));
    // Had this choice been kept, the items would read 0x00012343; after Cancel the old value must
    // be back.
    a.push_back(ui::ChooseAction(17206, 3));
    a.push_back(ui::CancelAction());
    a.push_back(ui::RunAction("cancelled", [](HWND sheet) {
        EXPECT_EQ(PageRecord(sheet)->pDevmode->ex.dwHeaderItems, 0x00012340u);
    }));
    a.push_back(ui::ClickAction(10603));
    a.push_back(ui::ChooseAction(17211, 5));
    a.push_back(ui::ChooseAction(17206, u"User name"));
    a.push_back(ui::RunAction("chosen", [](HWND dlg) {
        // The dialog keeps its record pointer in DWLP_USER. The refresh bit is checked while the
        // dialog is still open, so the choice itself must set it, not OK.
        PUIDATA p = (PUIDATA)GetWindowLongPtrW(dlg, DWLP_USER);
        EXPECT_EQ(p->wRefreshBits & 0x01, 0x01);
    }));
    a.push_back(OkButton());
    a.push_back(OkButton());
    DRIVERDEVMODE out{};
    ASSERT_EQ(Sheet(a, &out), IDOK);
    // 17211 is the sixth digit, so choice 5 adds 0x00500000, and "User name" puts 3 in the lowest
    // digit: 0x00012340 becomes 0x00512343.
    EXPECT_EQ(out.ex.dwHeaderItems, 0x00512343u);
    EXPECT_NE(out.ex.dwJobFlags & JOB_COLLATE, 0u);
    EXPECT_EQ(out.ex.wLayout & LAYOUT_PRNCOLLATE, 0);
    EXPECT_EQ(out.dm.dmCollate, 1); // the model sets dmCollate with collation
    std::vector<ui::HelpCall> help = ui::HelpCalls();
    // Either no help was opened, or the last help call was the one that closes it.
    EXPECT_TRUE(help.empty() || help.back().command == (UINT)HELP_QUIT);
}

// The header dialog for the device settings: editable with the right to
// change, read-only without it.
TEST_F(DecorPageTest, HeaderDialogForTheDeviceSettings)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DEVICE, NULL);
    ASSERT_NE(p, nullptr);
    // Digit 1 for 17206 and digit 2 for 17207, which both rounds must show as the selected
    // entries.
    p->pDevProp->dwHeaderItems = 0x21;
    for (WORD wKind : {(WORD)UISHEET_DEVICE, (WORD)UISHEET_DEVICE_NOCHG}) {
        // Both rounds share one record, so the choice made in the editable round is still there
        // when the read-only round confirms with OK and must survive it.
        p->wSheetKind = wKind;
        ui::Push(ui::RunAction("look", [wKind](HWND dlg) {
            EXPECT_EQ(Enabled(dlg, 17206), wKind == UISHEET_DEVICE);
            EXPECT_EQ(SendDlgItemMessageW(dlg, 17206, CB_GETCURSEL, 0, 0), 1);
            EXPECT_EQ(SendDlgItemMessageW(dlg, 17207, CB_GETCURSEL, 0, 0), 2);
        }));
        // The actions are pushed before DialogBoxParamW because that call blocks until the dialog
        // ends. 17208 is the third digit, so choice 5 turns 0x21 into 0x521.
        if (wKind == UISHEET_DEVICE)
            ui::Push(ui::ChooseAction(17208, 5));
        ui::Push(OkButton());
        EXPECT_EQ(DialogBoxParamW(p->hUIResource, MAKEINTRESOURCEW(IDD_HEADER), NULL, fnHeaderDlg,
                                  (LPARAM)p),
                  1);
    }
    EXPECT_EQ(Val(p->pDevProp->dwHeaderItems), 0x521u);
    EXPECT_EQ(p->pDevmode->ex.dwJobFlags & JOB_COLLATE, 0u) << "device settings: no collate";
    FreeUiData(p);
}

// The overlay form dialog lists the module's forms, stores the one chosen,
// keeps mode 1 only when the module has no second mode, hands the details
// dialog its arguments, and is committed only by OK.
TEST_F(DecorPageTest, FormDialogListsChoosesAndCommitsOnOk)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    Forms("3 128 1 Letterhead\n7 256 1 Invoice\n");
    FormControl("extended=0\nconfirm=1\n");
    std::vector<ui::Action> a;
    a.push_back(ui::RunAction("mode 2 stored", [](HWND sheet) {
        PUIDATA p = PageRecord(sheet);
        p->pDevmode->ex.sOverlayMode = OVERLAY_MODE2;
        p->pDevmode->ex.lOverlayNumber = 7;
        p->wRefreshBits |= 0x08;
        // Moves to the first page and back to index 2, the decoration page. Both messages are
        // handled before they return, so the rebuilt page can be checked within the same action.
        SendMessageW(sheet, PSM_SETCURSEL, 0, 0);
        SendMessageW(sheet, PSM_SETCURSEL, 2, 0); // back: the page is rebuilt
        // Without the module's second mode only mode 1 is left.
        EXPECT_EQ(p->pDevmode->ex.sOverlayMode, OVERLAY_MODE1);
        EXPECT_EQ(p->wRefreshBits & 0x08, 0);
        EXPECT_TRUE(Enabled(Page(sheet), 10605));
    }));
    a.push_back(ui::ClickAction(10605));
    a.push_back(ui::RunAction("dialog", [](HWND dlg) {
        PUIDATA p = (PUIDATA)GetWindowLongPtrW(dlg, DWLP_USER);
        ASSERT_NE(p, nullptr);
        for (int id : {17302, 17304, 17305, 17306})
            EXPECT_FALSE(Shown(dlg, id)) << id;
        EXPECT_TRUE(Enabled(dlg, 17301));
        EXPECT_TRUE(Enabled(dlg, 17303));
        // Two entries for the two lines written by Forms. The one preselected is Invoice, matching
        // the stored number 7.
        EXPECT_EQ(SendDlgItemMessageW(dlg, 17301, CB_GETCOUNT, 0, 0), 2);
        WCHAR sz[32] = {};
        GetDlgItemTextW(dlg, 17301, sz, 32);
        EXPECT_EQ(std::u16string(sz), u"Invoice");
    }));
    // Letterhead is chosen and passed to the details dialog before anything is committed; the
    // following Cancel must still leave number 7 in the record.
    a.push_back(ui::ChooseAction(17301, u"Letterhead"));
    a.push_back(ui::ClickAction(17303));
    a.push_back(ui::CancelAction());
    a.push_back(ui::RunAction("cancelled", [](HWND sheet) {
        EXPECT_EQ(PageRecord(sheet)->pDevmode->ex.lOverlayNumber, 7);
    }));
    a.push_back(ui::ClickAction(10605));
    a.push_back(ui::ChooseAction(17301, u"Letterhead"));
    a.push_back(OkButton());
    a.push_back(OkButton());
    DRIVERDEVMODE out{};
    ASSERT_EQ(Sheet(a, &out), IDOK);
    EXPECT_EQ(out.ex.lOverlayNumber, 3);
    EXPECT_EQ(out.ex.sOverlayMode, OVERLAY_MODE1);
    std::vector<std::string> details = FormLog("detailsdlg");
    // The details button was clicked just once, in the round that was then cancelled.
    ASSERT_EQ(details.size(), 1u);
    // The model's capability word is 2 (bits 0x0800 and 0x1000 are never passed).
    EXPECT_EQ(details[0].rfind("detailsdlg caps=2 printer=" UI_PRINTER " folder=C:\\", 0), 0u)
        << details[0];
    // The spaces on both sides make the match exact: number=30 would not pass. The 3 is
    // Letterhead, the choice not yet committed at that moment.
    EXPECT_NE(details[0].find(" number=3 "), std::string::npos) << details[0];
    ExpectValid(out);
}

// The FRM record of the job's paper and layout.
TEST_F(DecorPageTest, FrmRecordDescribesPaperLayoutAndPath)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    PUIDATA p = FillUiData(m_hPrinter, NULL, UIMODE_DOCUMENT, NULL);
    ASSERT_NE(p, nullptr);
    // Restored before each case and before the user size, so that no setting of one case carries
    // over into the next.
    DRIVERDEVMODE saved = *p->pDevmode;
    // The last four columns are expected results. Zoom stays within 50 to 200: wZoomX 30 gives 50
    // and 300 gives 200, while 94 beside 97 gives 94. Merge kinds 1 and 2 give two pages, kind 3
    // four, no merging 0. Path 0 gives code 3 and path 1 code 0; path 2 gives 2 with sColorCopy 2,
    // otherwise 16 for flag 0x20, 32 for 0x40 and 0 for both together.
    struct Case
    {
        const char *what;
        WORD wLayout;
        SHORT sKind, sOutput, sCopy, sPath;
        WORD wGraphics, wZoomX, wZoomY;
        SHORT sPages, sZoom, sPathCode;
        WORD wOutId;
    } cases[] = {
        {"plain", 0, 0, 9, 2, 2, 0, 100, 100, 0, 100, 2, 9},
        {"two up", LAYOUT_MERGE, 1, 9, 2, 0, 0, 30, 100, 2, 50, 3, 9},
        {"booklet", LAYOUT_MERGE, 2, 9, 1, 0, 0, 300, 250, 2, 200, 3, 9},
        {"four up", LAYOUT_MERGE, 3, 9, 1, 2, 0x60, 100, 100, 4, 100, 0, 9},
        {"fit to letter", LAYOUT_FIT, 0, 1, 1, 2, 0x20, 94, 97, 0, 94, 16, 1},
        {"grey path", 0, 0, 9, 1, 2, 0x40, 100, 100, 0, 100, 32, 9},
        {"other path", 0, 0, 9, 1, 1, 0, 100, 100, 0, 100, 0, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        *p->pDevmode = saved;
        DRIVEREXTRA &x = p->pDevmode->ex;
        x.wLayout = c.wLayout;
        x.sMergeKind = c.sKind;
        x.sOutputPaper = c.sOutput;
        x.sColorCopy = c.sCopy;
        x.sColorPrintPath = c.sPath;
        x.wGraphicsFlags = c.wGraphics;
        x.wZoomX = c.wZoomX;
        x.wZoomY = c.wZoomY;
        x.sOverlayMemory = 3;
        FRMINFO f;
        ASSERT_TRUE(GetFRMInfo(p, &f));
        EXPECT_EQ(f.sOrientation, 1);
        EXPECT_EQ(f.wPaperId, 9);
        // Sizes are in tenths of a millimetre: A4 is 210 by 297 mm, and the 2159 expected for
        // Letter is 215.9 mm.
        EXPECT_EQ(f.wWidth, 2100);
        EXPECT_EQ(f.wLength, 2970);
        // The printable width depends on the form base, so it is only bounded: above zero and
        // narrower than the paper.
        EXPECT_GT(f.wPrnWidth, 0);
        EXPECT_LT(f.wPrnWidth, 2100);
        EXPECT_STREQ(f.pszPaperName, "A4");
        EXPECT_EQ(f.sPages, c.sPages);
        EXPECT_EQ(f.sZoom, c.sZoom);
        EXPECT_EQ(f.wOutPaperId, c.wOutId);
        EXPECT_STREQ(f.pszOutPaperName, c.wOutId == 1 ? "Letter" : "A4");
        EXPECT_EQ(f.wOutWidth, c.wOutId == 1 ? 2159 : 2100);
        EXPECT_EQ(f.sResolution, 600);
        EXPECT_EQ(f.sTwo, 2);
        EXPECT_EQ(f.sColor, 1); // a colour job
        EXPECT_EQ(f.sFormMemory, 3);
        EXPECT_EQ(f.sModelId, (SHORT)p->wModelId);
        EXPECT_EQ(f.sPrintPath, c.sPathCode);
        // Must come after the last look at the paper names, which the record holds by pointer; the
        // call also resets the pointer, as the next check shows.
        DeleteFRMInfo(&f);
        EXPECT_EQ(f.pszPaperName, nullptr);
    }
    // A user size: the device mode's size, the form base's printable area, id 256.
    *p->pDevmode = saved;
    p->pDevmode->dm.dmPaperSize = ZV_PAPER_USER;
    p->pDevmode->dm.dmPaperWidth = 1500;
    p->pDevmode->dm.dmPaperLength = 2500;
    p->pDevmode->dm.dmOrientation = 0;
    FRMINFO f;
    if (GetFRMInfo(p, &f)) {
        EXPECT_EQ(f.sOrientation, 0);
        EXPECT_EQ(f.wPaperId, ZV_PAPER_USER);
        EXPECT_EQ(f.wWidth, 1500);
        EXPECT_EQ(f.wLength, 2500);
        EXPECT_EQ(f.wOutPaperId, ZV_PAPER_USER);
        DeleteFRMInfo(&f);
    }
    FreeUiData(p);
}

// A watermark that has gone from the tag data is replaced by watermark 1;
// the settings button opens the watermark module's dialog.
TEST_F(DecorPageTest, StampMarkFallsBackToTheFirstWatermark)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    SeedWatermark();
    bool bDialog = false;
    std::vector<ui::Action> a;
    a.push_back(ui::RunAction("gone", [](HWND sheet) {
        // The tag data holds just sub-ids 0 and 1, so 77 names a watermark that cannot be found
        // when the stamp mark is switched on.
        WORD w = 77;
        memcpy(PageRecord(sheet)->pDevmode->ex.abWatermark, &w, sizeof w);
    }));
    a.push_back(ui::ClickAction(10600));
    a.push_back(ui::RunAction("replaced", [](HWND sheet) {
        EXPECT_EQ(WatermarkId(*PageRecord(sheet)->pDevmode), 1);
        EXPECT_EQ(PageRecord(sheet)->pWatermark, nullptr);
    }));
    a.push_back(ui::ClickAction(10601));
    a.push_back(ui::RunAction("watermark dialog", [&](HWND dlg) {
        PUIDATA p = nullptr;
        // A plain dialog has no property page, so a null result tells it apart from the sheet. If
        // the button had opened nothing, this action would get the sheet, and the Cancel after it
        // would end the whole run with IDCANCEL.
        bDialog = ui::Script::CurrentPage(dlg) == nullptr;
        (void)p;
    }));
    a.push_back(ui::CancelAction());
    a.push_back(OkButton());
    DRIVERDEVMODE out{};
    ASSERT_EQ(Sheet(a, &out), IDOK);
    EXPECT_TRUE(bDialog) << "the watermark dialog was not shown";
    EXPECT_NE(out.ex.wLayout & LAYOUT_WATERMARK, 0);
    EXPECT_EQ(WatermarkId(out), 1);
    ExpectValid(out);
}
