// The extended settings dialog driven as a user drives it: offsets, density,
// bit image, substitution, the check boxes and radios, Defaults; OK commits
// the working copy, Cancel leaves the device mode byte for byte.
#include <cstring>
#include <string>

#include "le.h"
#include "modelinfo.h"
#include "resource_types.h"
#include "settings.h"
#include "device_dialogs.h"
#include "settings_dialogs.h"
#include "userif_fixture.h"
#include "win/comctl.h"
#include "zvplat/ui.h"

namespace ui = zvplat::ui;

namespace {

// Tests set the record through Extra(), queue their actions and call Run. While the dialog is open
// its edits live in the working copy m_p->pSavedDevmode; only OK brings them into the device mode
// that Extra() reads, and the pointer is NULL again after either ending.
class ExtOptDlgTest : public UiDlgTest
{
  protected:
    void TearDown() override
    {
        // The record goes before the base class tears down. The per-model test has already closed
        // its own by then, so this call must also cope with no open record.
        CloseRecord();
        UiDlgTest::TearDown();
    }
    // A document-sheet record; the model's offsets, density, skip-blank and
    // ignore-size features are switched on in its model record, with offset
    // limits of -50..50 / -100..100 and steps 5 / 10 (0.1 mm).
    bool Open(const char *pszModel)
    {
        if (!OpenRecord(pszModel, UIMODE_DOCUMENT))
            return false;
        PMODELINFO pmi = m_p->pModelInfo;
        WORD w84 = LeGet16(pmi + MI_CAPS84);
        // Sets three feature bits and clears 0x0400, leaving the rest as the model has them:
        // 0x0400 alone would become 0x0211.
        LePut16(pmi + MI_CAPS84, (WORD)((w84 | 0x0001 | 0x0010 | 0x0200) & ~0x0400));
        BYTE *pLimits = pmi + LeGet16(pmi + MI_POSLIMITS_OFF);
        // Order in the record: X minimum and maximum, Y minimum and maximum, X step, Y step.
        // Negative limits are stored as 16-bit two's complement, so -50 is written as 0xFFCE.
        const SHORT as[] = {-50, 50, -100, 100, 5, 10};
        for (int i = 0; i < 6; i++)
            LePut16(pLimits + 2 * i, (WORD)as[i]);
        return MakeParent();
    }
    INT_PTR Run() { return RunDialog(ZVDialogId(m_p, IDD_EXTOPTION), fnExtOptSetDlg); }
    // Looks the record up at each call, so it follows a CloseRecord and a new Open; a reference
    // kept across them would still point at the former record.
    DRIVEREXTRA &Extra() { return m_p->pDevmode->ex; }
};

} // namespace

TEST(ExtOptMaths, OffsetTextsAndTrackbarPositions)
{
    struct Case
    {
        SHORT min, max;
        WORD step;
        SHORT value;
        const char *text;
    };
    // Whole-millimetre steps and limits give no decimal (30 is "3"). A step of 5 gives one, and so
    // does a step of 10 counted from -55, where positions fall on halves. The sign must survive a
    // whole part of 0, as in "-0.5".
    const Case cases[] = {
        {-50, 50, 10, 30, "3"},   {-50, 50, 10, -40, "-4"}, {-50, 50, 5, 35, "3.5"},
        {-50, 50, 5, -5, "-0.5"}, {-100, 100, 10, 0, "0"},  {-55, 50, 10, -15, "-1.5"},
    };
    for (const Case &c : cases) {
        char sz[16];
        MakeOffsetString(c.min, c.max, c.step, c.value, sz);
        EXPECT_STREQ(sz, c.text) << c.value;
    }
    // Position is offset divided by step, and the next line is its inverse: -35 / 5 = -7 and -7 *
    // 5 = -35.
    EXPECT_EQ(GetTrackRealPosition(5, -35), -7);
    EXPECT_EQ(GetTrackRealOffset(5, -7), -35);
    EXPECT_EQ(GetTrackRealPosition(0, 12), 12) << "a step of 0 divides nothing";
}

// For each model: the user's changes land in the device mode at OK.
TEST_F(ExtOptDlgTest, UserChangesReachTheDeviceModeForEachModel)
{
    for (const char *pszModel : {UI_DESK, UI_OFFICE}) {
        SCOPED_TRACE(pszModel);
        ASSERT_TRUE(Open(pszModel));
        Extra().sColorPrintPath = 2;
        Extra().sPrintMode = 0;
        Extra().wFontFlags = 0;
        Extra().sOffsetX = 10;
        Extra().sOffsetY = -20;
        Extra().sPrintDensity = 3;
        Extra().wPaperFlags = 0x0040; // a bit the dialog does not touch
        Extra().dwJobFlags &= ~0x0002u;
        Extra().dwHeaderFlags &= ~0x0008u;
        ui::Push(ui::RunAction("start", [](HWND dlg) {
            EXPECT_EQ(SendDlgItemMessageW(dlg, 15501, CB_GETCURSEL, 0, 0), 0);
            EXPECT_EQ(IsDlgButtonChecked(dlg, 15503), (UINT)BST_CHECKED);
            EXPECT_TRUE(Enabled(dlg, 15504));
            EXPECT_FALSE(Enabled(dlg, 15505));
            // X has step 5, so offset 10 reads "1.0" and sits at trackbar position 10 / 5 = 2; Y
            // has step 10, so -20 reads "-2".
            EXPECT_EQ(Text(dlg, 15508), u"1.0");
            EXPECT_EQ(Text(dlg, 15512), u"-2");
            EXPECT_EQ(SendDlgItemMessageW(dlg, 15510, TBM_GETPOS, 0, 0), 2);
            // The list index is the density less one: 3 shows as index 2, and choosing index 4
            // further down stores 5.
            EXPECT_EQ(SendDlgItemMessageW(dlg, 15518, CB_GETCURSEL, 0, 0), 2);
            EXPECT_EQ(GetDlgItem(dlg, 15516), (HWND)NULL);
            EXPECT_EQ(IsDlgButtonChecked(dlg, 15533), (UINT)BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(dlg, 15531), (UINT)BST_CHECKED);
        }));
        ui::Push(ui::ClickAction(15504));
        ui::Push(ui::RunAction("table on", [](HWND dlg) { EXPECT_TRUE(Enabled(dlg, 15505)); }));
        // The table button shows the substitution table read-only.
        ui::Push(ui::ClickAction(15505));
        // Actions go to the dialog in front. Control 16301 present and 15505 absent show that this
        // is the table dialog, so the OK queued next closes it and not the settings dialog.
        ui::Push(ui::RunAction("table view", [](HWND dlg) {
            EXPECT_NE(GetDlgItem(dlg, 16301), (HWND)NULL);
            EXPECT_EQ(GetDlgItem(dlg, 15505), (HWND)NULL);
        }));
        ui::Push(ui::OkAction());
        ui::Push(ui::RunAction("back", [](HWND dlg) { EXPECT_TRUE(Enabled(dlg, 15505)); }));
        // Trackbar positions are steps, not offsets: -7 * 5 = -35 for X and 9 * 10 = 90 for Y.
        ui::Push(MoveTrackbar(15510, -7));
        ui::Push(MoveTrackbar(15514, 9));
        ui::Push(ui::RunAction("offset texts", [](HWND dlg) {
            EXPECT_EQ(Text(dlg, 15508), u"-3.5");
            EXPECT_EQ(Text(dlg, 15512), u"9");
        }));
        ui::Push(ui::ChooseAction(15518, 4));
        ui::Push(ui::ClickAction(15519));
        ui::Push(ui::ClickAction(15520));
        ui::Push(ui::ClickAction(15533));
        ui::Push(ui::OkAction());
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(ui::CancelledLoops(), 0);
        EXPECT_EQ(Extra().wFontFlags & 0x0001, 0x0001);
        EXPECT_EQ(Extra().sOffsetX, -35);
        EXPECT_EQ(Extra().sOffsetY, 90);
        EXPECT_EQ(Extra().sPrintDensity, 5);
        // The 0x0040 from the start must survive beside the two bits the clicks switched on,
        // 0x0141 in all.
        EXPECT_EQ(Extra().wPaperFlags, 0x0040 | 0x0100 | 0x0001);
        EXPECT_EQ(Extra().dwJobFlags & 0x0002u, 0x0002u);
        EXPECT_EQ(m_p->pSavedDevmode, (PDRIVERDEVMODE)NULL) << "the working copy is gone";
        // The settings library takes the result as it stands.
        DRIVERDEVMODE checked;
        // Validation gets a copy, so the record still holds the dialog's own result to compare it
        // with.
        memcpy(&checked, m_p->pDevmode, sizeof checked);
        ASSERT_TRUE(ZVValidateDevMode(m_p->hResource, m_p->pModelInfo, &checked, m_p->pDevProp,
                                      m_p->hPrinter, m_p->pFormBase, m_p->pPaperTable));
        EXPECT_EQ(checked.ex.sOffsetX, -35);
        EXPECT_EQ(checked.ex.sOffsetY, 90);
        EXPECT_EQ(checked.ex.sPrintDensity, 5);
        EXPECT_EQ(checked.ex.wPaperFlags, Extra().wPaperFlags);
        EXPECT_EQ(checked.ex.wFontFlags & 0x0001, 0x0001);
        EXPECT_EQ(checked.ex.dwJobFlags & 0x0002u, 0x0002u);
        // The next pass opens another model's record into the same fixture, so this one is closed
        // first.
        CloseRecord();
    }
}

// The bit-image choice forces print mode 2 and takes the substitution
// table's radio away; the printer's settings disable the driver's; Cancel
// then leaves the device mode as it was.
TEST_F(ExtOptDlgTest, BitImageAndSettingsRadiosThenCancelWritesNothing)
{
    ASSERT_TRUE(Open(UI_OFFICE));
    Extra().sColorPrintPath = 0;
    Extra().sPrintMode = 0;
    // Density 0 has no list entry, so the list opens with nothing selected (-1).
    Extra().sPrintDensity = 0;
    DRIVERDEVMODE before;
    memcpy(&before, m_p->pDevmode, sizeof before);
    PUIDATA p = m_p;
    ui::Push(ui::RunAction("start", [](HWND dlg) {
        EXPECT_FALSE(Enabled(dlg, 15503)) << "print mode 0";
        EXPECT_EQ(SendDlgItemMessageW(dlg, 15518, CB_GETCURSEL, 0, 0), -1);
    }));
    ui::Push(ui::ChooseAction(15501, 1));
    // The working copy can only be looked at from inside the dialog. Choosing index 1 changes two
    // fields there, sColorPrintPath to 2 and sPrintMode to 1, and swaps which of the two radios is
    // enabled.
    ui::Push(ui::RunAction("bit image", [p](HWND dlg) {
        EXPECT_EQ(p->pSavedDevmode->ex.sColorPrintPath, 2);
        EXPECT_EQ(p->pSavedDevmode->ex.sPrintMode, 1);
        EXPECT_TRUE(Enabled(dlg, 15503));
        EXPECT_FALSE(Enabled(dlg, 15504));
        // All three bits 0x01, 0x02 and 0x08 must be set; others are ignored. They belong to the
        // record, not to the device mode compared after Cancel.
        EXPECT_EQ(p->wRefreshBits & 0x0B, 0x0B);
    }));
    ui::Push(ui::ClickAction(15530));
    ui::Push(ui::RunAction("printer's settings", [](HWND dlg) {
        EXPECT_EQ(IsDlgButtonChecked(dlg, 15531), (UINT)BST_UNCHECKED);
        for (int id : {15510, 15514, 15518, 15519, 15520})
            EXPECT_FALSE(Enabled(dlg, id)) << id;
    }));
    ui::Push(ui::ClickAction(10005));
    ui::Push(ui::CancelAction());
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(memcmp(&before, m_p->pDevmode, sizeof before), 0);
    auto calls = ui::HelpCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].data, 1205u);
    EXPECT_EQ(m_p->pSavedDevmode, (PDRIVERDEVMODE)NULL);
}

// Defaults take the listed fields and only bits 0x0001, 0x0004, 0x0100 and
// 0x0800 of the paper flags from the model's default device mode.
TEST_F(ExtOptDlgTest, DefaultsKeepTheOtherPaperFlagBits)
{
    ASSERT_TRUE(Open(UI_DESK));
    const DRIVERDEVMODE *pDef = (const DRIVERDEVMODE *)ZVGetResource(
        m_p->hResource, MIWord(m_p->pModelInfo, MI_MODELID), RES_DEFAULTS);
    ASSERT_NE(pDef, (const DRIVERDEVMODE *)NULL);
    // The fields are copied out before the resource is released, since pDef must not be read
    // afterwards.
    DRIVEREXTRA def = pDef->ex;
    ZVFreeResource((PVOID)pDef);
    // Starting from the inverse of the defaults makes every bit tell whether it was taken. With a
    // default of 0x0001 the flags start as 0xFFFE and must end as 0xF6FB: the four listed bits
    // follow the default, the others stay inverted.
    Extra().wPaperFlags = (WORD)(~def.wPaperFlags);
    Extra().sOffsetX = 45;
    // Picks a density that differs from the default whatever the model has, so an untouched field
    // cannot pass.
    Extra().sPrintDensity = (SHORT)(def.sPrintDensity == 1 ? 4 : 1);
    ui::Push(ui::ClickAction(10004));
    ui::Push(ui::OkAction());
    EXPECT_EQ(Run(), 1);
    const WORD wBits = 0x0001 | 0x0004 | 0x0100 | 0x0800;
    EXPECT_EQ(Extra().wPaperFlags & wBits, def.wPaperFlags & wBits);
    // The cast drops the high bits that ~ sets when the WORD is promoted to int; with them the two
    // sides could never be equal.
    EXPECT_EQ(Extra().wPaperFlags & ~wBits, (WORD)~def.wPaperFlags & ~wBits);
    EXPECT_EQ(Extra().sOffsetX, def.sOffsetX);
    EXPECT_EQ(Extra().sPrintDensity, def.sPrintDensity);
    EXPECT_EQ(Extra().sColorPrintPath, def.sColorPrintPath);
}
