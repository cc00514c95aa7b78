// The layout page of the document sheet and its dialogs, driven as a user
// does: the device mode handed back is checked field by field and left
// unchanged by the settings library's validation; refused combinations show
// their message and leave the fields as they were; Cancel changes nothing.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "devcaps.h"
#include "settings.h"
#include "install.h"
#include "dlg_layout.h"
#include "frame.h"
#include "userif.h"
#include "userif_fixture.h"
#include "zvplat/ui.h"
#include "zvplat/ui_script.h"

namespace ui = zvplat::ui;

namespace {

#define ZV_DESK_J      "ZV Desk 1200J"
#define ZV_OFFICE_6600 "ZV Office 6600C"

// Only the fit and zoom test runs all four. The duplex tests name the office models themselves,
// since UI_DESK has no duplex controls.
const char *const kModels[] = {UI_DESK, ZV_DESK_J, UI_OFFICE, ZV_OFFICE_6600};

// Each test queues its steps first and then opens the sheet. Sheet pushes them in the order
// prepare, script, inspect, OK, and DocumentProperties carries them out while it runs, so the
// order of the pushes is the order of the user's actions.
class LayoutPageTest : public UiSheetTest
{
  protected:
    // Runs the document sheet: prepare sees the record on the basic page
    // (before the layout page exists), the script then acts, inspect sees the
    // record before the sheet ends with OK (or the script's own ending).
    LONG Sheet(const std::function<void(PUIDATA)> &prepare, ui::Script &script, DRIVERDEVMODE *pOut,
               const std::function<void(PUIDATA)> &inspect = nullptr, bool bOk = true)
    {
        // Capturing by reference is sound here because the actions run inside DocumentProperties,
        // before Sheet returns. A failed ASSERT leaves only this lambda; the sheet goes on and
        // still ends.
        ui::Push(ui::RunAction("prepare", [&](HWND sheet) {
            m_p = PageRecord(sheet);
            ASSERT_NE(m_p, nullptr);
            if (prepare)
                prepare(m_p);
        }));
        script.Start();
        // The record and the page are fetched anew, because the script has usually turned to
        // another page since prepare ran.
        ui::Push(ui::RunAction("inspect", [&](HWND sheet) {
            m_p = PageRecord(sheet);
            m_page = ui::Script::CurrentPage(sheet);
            if (inspect && m_p != nullptr)
                inspect(m_p);
        }));
        // OK is pushed after inspect so that inspect still finds the open sheet. A script that
        // closes the sheet itself passes bOk as false, otherwise a second ending would be queued.
        if (bOk) {
            ui::Script ok;
            ok.Ok();
            ok.Start();
        }
        LONG l = DocumentProperties(pOut);
        // Steps that the script could not carry out are reported without aborting, so the caller's
        // own checks still run and show what state was reached.
        for (const std::string &f : script.Failures())
            ADD_FAILURE() << f;
        return l;
    }

    // Both are set while the sheet is up. Tests read the controls and fields inside inspect and
    // copy out what they check later.
    PUIDATA m_p = nullptr;
    HWND m_page = NULL;
};

// A form of the record other than the current paper, printable by the
// printer itself, with or without duplex.
WORD OtherForm(PUIDATA p, bool bDuplex)
{
    // The duplex flag must equal bDuplex exactly: false asks for a form that cannot be printed on
    // both sides, not for just any form. Ids from 256 up are passed over, as is the current paper,
    // so choosing the result is a real change.
    for (WORD i = 0; i < p->pFormBase->cEntries; i++) {
        const FORMBASEENTRY &e = p->pFormBase->aEntry[i];
        if (!(e.wFlags & FBF_OUTSIDE) && e.wFormId < 256 &&
            ((e.wFlags & FBF_DUPLEX) != 0) == bDuplex &&
            e.wFormId != (WORD)p->pDevmode->dm.dmPaperSize)
            return e.wFormId;
    }
    // No form fits; 0 serves as "none", which callers can assert against.
    return 0;
}

// Gives the model of the record a stapler (the models built have none).
void AddStapler(PUIDATA p)
{
    // The capability bit and the unit list are changed together, in the record only and not in the
    // installed model. Call this from prepare, before the layout page is built from the record.
    // The unit goes in at index wUnitCount before the count grows, so the list needs a free slot.
    p->pModelInfo[MI_CAPS80] |= MI80_STAPLE;
    p->pDevProp->awUnits[p->pDevProp->wUnitCount++] = 374;
}

TEST_F(LayoutPageTest, FitAndZoomOfEachModelComeBackValidated)
{
    for (const char *pszModel : kModels) {
        SCOPED_TRACE(pszModel);
        ASSERT_TRUE(InstallModel(pszModel));
        WORD wOut = 0;
        ui::Script s;
        // 10201 switches fit on, 10203 picks the output paper by list position, 10204 switches
        // zoom on and 10205 takes the ratio.
        s.Page(u"2").Click(10201).Select(10203, 1).Click(10204).Type(10205, u"150");
        DRIVERDEVMODE out{};
        // The paper at list position 1 is not spelled out per model; its id is read from the open
        // sheet and must come back unchanged in the result.
        ASSERT_EQ(
            Sheet(nullptr, s, &out, [&](PUIDATA p) { wOut = (WORD)p->pDevmode->ex.sOutputPaper; }),
            IDOK);
        EXPECT_EQ(out.ex.wLayout & (LAYOUT_FIT | LAYOUT_ZOOM), LAYOUT_FIT | LAYOUT_ZOOM);
        EXPECT_EQ((WORD)out.ex.sOutputPaper, wOut);
        EXPECT_EQ(out.ex.wZoomX, 150);
        EXPECT_EQ(out.ex.wZoomY, 150);
        ExpectValid(out);
        // Each model gets a fresh fixture. Ending the round with SetUp leaves the framework's own
        // TearDown something to take down after the last model.
        TearDown();
        SetUp();
    }
}

TEST_F(LayoutPageTest, ZoomRatioTypedIsKeptWithinItsRange)
{
    // The range is 50 to 200. 250 drops to 200 and 20 rises to 50, but -5 is not pulled to the
    // nearest limit: it becomes 100.
    const struct
    {
        const char16_t *typed;
        const char16_t *shown;
        WORD stored;
    } cases[] = {
        {u"250", u"200", 200}, {u"20", u"50", 50}, {u"120", u"120", 120}, {u"-5", u"100", 100}};
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    for (const auto &c : cases) {
        // Narrows the first two characters for the trace, "25" for 250. Every typed text must
        // therefore have at least two.
        SCOPED_TRACE(std::string(c.typed, c.typed + 2));
        std::u16string shown;
        ui::Script s;
        s.Page(u"2").Click(10201).Click(10204).Type(10205, c.typed);
        DRIVERDEVMODE out{};
        ASSERT_EQ(Sheet(nullptr, s, &out,
                        [&](PUIDATA) {
                            HWND page = m_page;
                            // The edit is given the focus so that it has one to lose; the
                            // corrected text is read only after the focus has moved on.
                            SetFocus(GetDlgItem(page, 10205));
                            SetFocus(GetDlgItem(page, 10201)); // leaves the edit
                            WCHAR sz[8] = {0};
                            GetDlgItemTextW(page, 10205, sz, 8);
                            shown = sz;
                        }),
                  IDOK);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(out.ex.wZoomX, c.stored);
        EXPECT_EQ(out.ex.wZoomY, c.stored);
        ExpectValid(out);
    }
}

TEST_F(LayoutPageTest, FitOffForAPaperThePrinterCannotPrintIsRefused)
{
    ASSERT_TRUE(InstallModel(UI_DESK));
    WORD wOutside = 0, wOut = 0;
    ui::Script s;
    s.Page(u"2").Click(10201).Answer(IDOK);
    DRIVERDEVMODE out{};
    bool bChecked = false;
    ASSERT_EQ(Sheet(
                  [&](PUIDATA p) {
                      // Takes the first form flagged as outside the printer's own range; the loop
                      // ends as soon as one is found.
                      for (WORD i = 0; i < p->pFormBase->cEntries && wOutside == 0; i++)
                          if (p->pFormBase->aEntry[i].wFlags & FBF_OUTSIDE)
                              wOutside = p->pFormBase->aEntry[i].wFormId;
                      ASSERT_NE(wOutside, 0);
                      wOut = OtherForm(p, false);
                      p->pDevmode->dm.dmPaperSize = (SHORT)wOutside;
                      // Fit is already on when the page is built, so the script's single click on
                      // 10201 tries to switch it off, which is what must be refused.
                      p->pDevmode->ex.wLayout |= LAYOUT_FIT;
                      p->pDevmode->ex.sOutputPaper = (SHORT)wOut;
                  },
                  s, &out,
                  [&](PUIDATA p) {
                      EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{UiString(p, 9506)});
                      HWND page = m_page;
                      // The click itself changes the box, so the control is checked as well as the
                      // field: after the refusal it must show fit as on again.
                      bChecked = IsDlgButtonChecked(page, 10201) == BST_CHECKED;
                  }),
              IDOK);
    EXPECT_TRUE(bChecked);
    EXPECT_NE(out.ex.wLayout & LAYOUT_FIT, 0);
    EXPECT_EQ((WORD)out.ex.sOutputPaper, wOut);
}

TEST_F(LayoutPageTest, DuplexEdgesFollowOrientationAndBinding)
{
    // DMDUP_VERTICAL is binding on the long edge and DMDUP_HORIZONTAL on the short one, so the
    // same edge gives different values. Button 10220 stores edge 1 both times, yet yields
    // horizontal on a portrait page and vertical on a landscape one.
    const struct
    {
        SHORT orientation;
        int bindRadio;
        SHORT bind, duplex;
    } cases[] = {{DMORIENT_PORTRAIT, 10219, 0, DMDUP_VERTICAL},
                 {DMORIENT_PORTRAIT, 10220, 1, DMDUP_HORIZONTAL},
                 {DMORIENT_LANDSCAPE, 10221, 2, DMDUP_HORIZONTAL},
                 {DMORIENT_LANDSCAPE, 10220, 1, DMDUP_VERTICAL}};
    for (const char *pszModel : {UI_OFFICE, ZV_OFFICE_6600}) {
        ASSERT_TRUE(InstallModel(pszModel));
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(pszModel) + " " + std::to_string(c.bindRadio));
            ui::Script s;
            s.Page(u"2").Click(10216).Click(c.bindRadio);
            DRIVERDEVMODE out{};
            ASSERT_EQ(
                Sheet([&](PUIDATA p) { p->pDevmode->dm.dmOrientation = c.orientation; }, s, &out),
                IDOK);
            EXPECT_NE(out.ex.wLayout & LAYOUT_DUPLEX, 0);
            EXPECT_EQ(out.ex.sBindEdge, c.bind);
            EXPECT_EQ(out.dm.dmDuplex, c.duplex);
            ExpectValid(out);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(LayoutPageTest, ModelsWithoutDuplexHaveNoDuplexControls)
{
    ASSERT_TRUE(InstallModel(UI_DESK));
    bool bGone = false;
    ui::Script s;
    s.Page(u"2");
    DRIVERDEVMODE out{};
    ASSERT_EQ(Sheet(nullptr, s, &out,
                    [&](PUIDATA) {
                        HWND page = m_page;
                        // The controls must be absent, not just disabled: GetDlgItem would still
                        // find a disabled one.
                        bGone = GetDlgItem(page, 10216) == NULL && GetDlgItem(page, 10221) == NULL;
                    }),
              IDOK);
    EXPECT_TRUE(bGone);
    EXPECT_EQ(out.ex.wLayout & LAYOUT_DUPLEX, 0);
    ExpectValid(out);
}

TEST_F(LayoutPageTest, DuplexRefusedForAPaperThatCannotBePrintedOnBothSides)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    ui::Script s;
    s.Page(u"2").Click(10216).Answer(IDOK);
    DRIVERDEVMODE out{};
    std::vector<std::u16string> expected;
    ASSERT_EQ(Sheet(
                  [&](PUIDATA p) {
                      WORD w = OtherForm(p, false);
                      ASSERT_NE(w, 0);
                      p->pDevmode->dm.dmPaperSize = (SHORT)w;
                      // The expected text is looked up here because UiString needs the record,
                      // which exists only while the sheet runs. Comparing whole lists later also
                      // proves that no second message appeared.
                      expected = {UiString(p, 9505)};
                  },
                  s, &out, [&](PUIDATA) { EXPECT_EQ(BoxTexts(), expected); }),
              IDOK);
    EXPECT_EQ(out.ex.wLayout & LAYOUT_DUPLEX, 0);
    EXPECT_EQ(out.dm.dmDuplex, DMDUP_SIMPLEX);
}

TEST_F(LayoutPageTest, StaplingMovesTheTrayAndForcesTheBinding)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    ui::Script s;
    // On: the tray moves to the staple tray. Duplex, then position 3 binds left.
    s.Page(u"2").Click(10222).Answer(IDOK).Click(10216).Click(10220).Click(10227);
    DRIVERDEVMODE out{};
    // Starts as true, so the final check fails if inspect never runs.
    bool bBindEnabled = true;
    WORD wRefresh = 0;
    std::vector<std::u16string> expected;
    ASSERT_EQ(Sheet(
                  [&](PUIDATA p) {
                      AddStapler(p);
                      // Starting from tray 301 makes the move to 306 visible and brings up the
                      // message that the script answers.
                      p->pDevmode->ex.sOutputTray = 301;
                      expected = {UiString(p, 9509)};
                  },
                  s, &out,
                  [&](PUIDATA p) {
                      EXPECT_EQ(BoxTexts(), expected);
                      wRefresh = p->wRefreshBits;
                      HWND page = m_page;
                      bBindEnabled = IsWindowEnabled(GetDlgItem(page, 10219)) ||
                                     IsWindowEnabled(GetDlgItem(page, 10220));
                  }),
              IDOK);
    EXPECT_NE(wRefresh & REFRESH_BASICPAGE, 0);
    EXPECT_NE(out.ex.wPaperFlags & PAPERF_STAPLE, 0);
    EXPECT_EQ(out.ex.sOutputTray, 306);
    EXPECT_EQ(out.ex.sStaplePos, 3);
    // The script had chosen 10220, the other edge, before the staple position. Left binding and
    // the vertical duplex that goes with it on this page show that stapling overrode that choice.
    EXPECT_EQ(out.ex.sBindEdge, BIND_LEFT);
    EXPECT_EQ(out.dm.dmDuplex, DMDUP_VERTICAL);
    EXPECT_FALSE(bBindEnabled);
}

TEST_F(LayoutPageTest, BookletFromTheDuplexDialog)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    ui::Script s;
    // Duplex on, the dialog: booklet on (collation is switched on and told), OK.
    s.Page(u"2").Click(10216).Click(10217).Click(15314).Answer(IDOK).Ok();
    DRIVERDEVMODE out{};
    bool bMergeShown = true;
    std::vector<std::u16string> expected;
    ASSERT_EQ(Sheet(
                  [&](PUIDATA p) {
                      // Collation is cleared so that switching booklet on has to set it and say
                      // so; with it already on, the expected message would have no cause.
                      p->pDevmode->ex.dwJobFlags &= ~(DWORD)JOB_COLLATE;
                      expected = {UiString(p, 9056)};
                  },
                  s, &out,
                  [&](PUIDATA) {
                      EXPECT_EQ(BoxTexts(), expected);
                      HWND page = m_page;
                      bMergeShown = IsDlgButtonChecked(page, 10211) == BST_CHECKED;
                  }),
              IDOK);
    EXPECT_FALSE(bMergeShown) << "booklet printing shows page merge clear";
    EXPECT_NE(out.ex.wLayout & LAYOUT_MERGE, 0);
    EXPECT_EQ(out.ex.sMergeKind, MERGE_KIND_BOOKLET);
    EXPECT_EQ(out.ex.wMergeArrange, 4);
    EXPECT_NE(out.ex.dwJobFlags & JOB_COLLATE, 0);
    EXPECT_EQ(out.ex.wFontFlags & FONTF_BOOKLETOFF, 0);
    // The validation keeps booklet printing (it sets its own font and binding rules).
    DRIVERDEVMODE checked{};
    // Validation may alter fonts and binding for a booklet, so the result goes to a second device
    // mode and only the booklet settings are compared, instead of using ExpectValid.
    ASSERT_TRUE(ZVCheckDevmode(m_hPrinter, &out.dm, &checked));
    EXPECT_TRUE(IsBooklet(&checked));
    EXPECT_EQ(checked.ex.wMergeArrange, 4);
    EXPECT_NE(checked.ex.wLayout & LAYOUT_DUPLEX, 0);
}

TEST_F(LayoutPageTest, BookletMarginsQuestionAndDialogCancel)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    // Yes with OK clears the margin of 50 and sets the booklet. No keeps the margin and drops the
    // booklet even though the dialog ends with OK. Yes followed by Cancel discards both changes.
    const struct
    {
        int answer;
        bool ok;
        SHORT margin;
        bool booklet;
    } cases[] = {{IDYES, true, 0, true}, {IDNO, true, 50, false}, {IDYES, false, 50, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        ui::Script s;
        s.Page(u"2").Click(10216).Click(10217).Click(15314).Answer(c.answer);
        if (c.ok)
            s.Ok();
        else
            s.Cancel();
        DRIVERDEVMODE out{};
        std::vector<std::u16string> expected;
        ASSERT_EQ(Sheet(
                      [&](PUIDATA p) {
                          p->pDevmode->ex.sBindMargin1 = 50;
                          // Collation is already on, so the margin question is the only box
                          // expected.
                          p->pDevmode->ex.dwJobFlags |= JOB_COLLATE;
                          expected = {UiString(p, 9043)};
                      },
                      s, &out, [&](PUIDATA) { EXPECT_EQ(BoxTexts(), expected); }),
                  IDOK);
        EXPECT_EQ(out.ex.sBindMargin1, c.margin);
        EXPECT_EQ(IsBooklet(&out), c.booklet);
        // Duplex was switched on by the page, not by the dialog, so it survives Cancel too.
        EXPECT_NE(out.ex.wLayout & LAYOUT_DUPLEX, 0);
        // The fixture is not renewed between rounds; without this the next round's list would
        // still hold this round's box.
        ui::ClearLogs();
    }
}

TEST_F(LayoutPageTest, PageMergeDialogKindsAndOrders)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    // 15102 selects four pages and 15101 two; 15109 picks an order and 15111 the frame. Going back
    // to two pages sets the order by orientation, 4 for portrait and 6 for landscape, although
    // prepare stored 4. The last case cancels and must return exactly what prepare stored.
    const struct
    {
        SHORT orientation;
        std::vector<int> clicks;
        bool ok;
        SHORT kind;
        WORD sequence;
        bool frame;
    } cases[] = {
        {DMORIENT_PORTRAIT, {15102, 15109}, true, MERGE_KIND_FOUR, 2, false},
        {DMORIENT_PORTRAIT, {15102, 15101, 15111}, true, MERGE_KIND_TWO, 4, true},
        {DMORIENT_LANDSCAPE, {15102, 15101}, true, MERGE_KIND_TWO, 6, false},
        {DMORIENT_PORTRAIT, {15102, 15111}, false, MERGE_KIND_TWO, 4, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clicks.size());
        ui::Script s;
        s.Page(u"2").Click(10211).Click(10212);
        for (int id : c.clicks)
            s.Click(id);
        if (c.ok)
            s.Ok();
        else
            s.Cancel();
        DRIVERDEVMODE out{};
        ASSERT_EQ(Sheet(
                      [&](PUIDATA p) {
                          p->pDevmode->dm.dmOrientation = c.orientation;
                          p->pDevmode->ex.sMergeKind = MERGE_KIND_TWO;
                          p->pDevmode->ex.wMergeArrange = 4;
                          p->pDevmode->ex.wLayout &= (WORD)~LAYOUT_FRAME;
                      },
                      s, &out),
                  IDOK);
        // Merge was switched on at the page before the dialog opened, so it holds for the
        // cancelled case as well.
        EXPECT_NE(out.ex.wLayout & LAYOUT_MERGE, 0);
        EXPECT_EQ(out.ex.sMergeKind, c.kind);
        EXPECT_EQ(out.ex.wMergeArrange, c.sequence);
        EXPECT_EQ((out.ex.wLayout & LAYOUT_FRAME) != 0, c.frame);
        ExpectValid(out);
    }
}

TEST_F(LayoutPageTest, WatermarkSwitchedOnThroughTheModule)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    ui::Script s;
    s.Page(u"2").Click(10213);
    DRIVERDEVMODE out{};
    // A non-null start value, never dereferenced, so that the null check below proves that inspect
    // ran and saw the pointer cleared.
    PBYTE pBlock = reinterpret_cast<PBYTE>(1);
    // The block names a watermark of the printer's tag data; switching the
    // mark on loads that record into the block.
    auto prepare = [&](PUIDATA p) {
        BYTE rec[756] = {0};
        strcpy((char *)rec + WMB_IMAGEFILE, "draft.bmp");
        LONG l = p->pfnSubInsert(p->hTag, rec, "Draft", sizeof rec, TAGCAT_WATERMARK);
        ASSERT_GT(l, 0);
        WORD wId = (WORD)l;
        // Only the two bytes of the id are put into the block. The file name checked later can
        // therefore only have come from the inserted record.
        memcpy(p->pDevmode->ex.abWatermark, &wId, sizeof(wId));
    };
    ASSERT_EQ(Sheet(prepare, s, &out, [&](PUIDATA p) { pBlock = p->pWatermark; }), IDOK);
    EXPECT_STREQ((const char *)out.ex.abWatermark + WMB_IMAGEFILE, "draft.bmp")
        << "the record was loaded";
    EXPECT_EQ(pBlock, nullptr) << "the copy handed to the module is freed";
    EXPECT_NE(out.ex.wLayout & LAYOUT_WATERMARK, 0);
    ExpectValid(out);
}

TEST_F(LayoutPageTest, CancelledSheetLeavesTheCallersDeviceModeAlone)
{
    ASSERT_TRUE(InstallModel(UI_OFFICE));
    ui::Script s;
    s.Page(u"2").Click(10201).Click(10216).Cancel();
    DRIVERDEVMODE out{};
    // The fill pattern makes a write to any part of the caller's structure show up in the
    // comparison, which zeros could hide.
    memset(&out, 0x5A, sizeof(out));
    DRIVERDEVMODE before = out;
    EXPECT_EQ(Sheet(nullptr, s, &out, nullptr, false), IDCANCEL);
    EXPECT_EQ(memcmp(&out, &before, sizeof(out)), 0);
}

} // namespace
