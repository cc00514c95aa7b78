// The duplex and booklet dialog on a document record: what it shows when it
// opens, booklet printing switched on and off against the values it opened
// with, its questions, and the Defaults button.
#include <cstring>
#include <string>
#include <vector>

#include "settings.h"
#include "dlg_layout.h"
#include "userif_fixture.h"
#include "zvplat/ui.h"
#include "zvplat/ui_script.h"

namespace ui = zvplat::ui;

namespace {

// Each test shapes the portrait document record that SetUp opened, queues its user input, lets Run
// block until the dialog closes, and then reads the result from m_p->pDevmode. Input has to be
// queued first, since the test body gets no turn while the dialog is open.
class DuplexDlgTest : public UiDlgTest
{
  protected:
    void SetUp() override
    {
        UiDlgTest::SetUp();
        // A failed assertion here keeps the test body from running, so the tests use m_p without
        // checking it.
        ASSERT_TRUE(OpenRecord(UI_OFFICE, UIMODE_DOCUMENT));
        DRIVERDEVMODE &dm = *m_p->pDevmode;
        dm.dm.dmOrientation = DMORIENT_PORTRAIT;
        dm.ex.wLayout |= LAYOUT_DUPLEX;
        dm.ex.dwJobFlags |= JOB_COLLATE;
        dm.ex.dwJobFlags &= ~(DWORD)JOB_BACKFIRST;
        dm.ex.sBindMargin1 = dm.ex.sBindMargin2 = 0;
    }
    INT_PTR Run(ui::Script &s)
    {
        s.Start();
        INT_PTR r = RunDialog(1203, fnDuplexDlg);
        // Failures of the script's steps are added only after the dialog has closed, and without
        // ending the test, so the caller still gets the dialog's result to compare.
        for (const std::string &f : s.Failures())
            ADD_FAILURE() << f;
        return r;
    }
    // A booklet needs the page merge bit as well as the kind. The kind alone, with LAYOUT_MERGE
    // clear, counts as no page merge.
    void Booklet()
    {
        m_p->pDevmode->ex.wLayout |= LAYOUT_MERGE;
        m_p->pDevmode->ex.sMergeKind = MERGE_KIND_BOOKLET;
        m_p->pDevmode->ex.wMergeArrange = 4;
    }
    std::u16string Text(UINT id) { return UiString(m_p, id); }
};

TEST_F(DuplexDlgTest, OpeningDirectionOutsideTheOrientationIsShownAsItsFirst)
{
    Booklet();
    // Order 3 is not among the portrait directions, so the dialog shows button 15316 instead, and
    // OK replaces the 3 with 0.
    m_p->pDevmode->ex.wMergeOrder = 3;
    bool bDir0 = false, bHidden = false, bMarginOff = false;
    ui::Script s;
    s.Start();
    ui::Push(ui::RunAction("look", [&](HWND dlg) {
        bDir0 = IsDlgButtonChecked(dlg, 15316) == BST_CHECKED;
        bHidden =
            !IsWindowVisible(GetDlgItem(dlg, 15318)) && !IsWindowVisible(GetDlgItem(dlg, 15319));
        bMarginOff =
            !IsWindowEnabled(GetDlgItem(dlg, 15303)) && !IsWindowEnabled(GetDlgItem(dlg, 15312));
    }));
    // OK is queued after the look action, which therefore still finds the dialog open.
    ui::Script ok;
    ok.Ok();
    EXPECT_EQ(Run(ok), 1);
    EXPECT_TRUE(bDir0);
    EXPECT_TRUE(bHidden);
    EXPECT_TRUE(bMarginOff) << "booklet printing disables margins and start side";
    EXPECT_EQ(m_p->pDevmode->ex.wMergeOrder, 0);
    EXPECT_EQ(m_p->pDevmode->ex.sBindEdge, BIND_RIGHT);
}

TEST_F(DuplexDlgTest, BookletOnAndOffAgainstTheValuesAtOpening)
{
    const struct
    {
        const char *name;
        bool bookletAtOpen, twoUpAtOpen;
        int clicks;
        std::vector<int> answers; // per question, in order
        bool merge;
        SHORT kind;
        std::vector<UINT> shown;
    } cases[] = {
        // Off when it was on at opening: page merge off, and OK stores kind 1.
        {"off", true, false, 1, {}, false, MERGE_KIND_TWO, {}},
        // On over two pages per sheet asks; off again leaves page merge off.
        {"over two-up", false, true, 2, {IDYES}, false, MERGE_KIND_TWO, {9055}},
        {"over two-up, no", false, true, 1, {IDNO}, true, MERGE_KIND_TWO, {9055}},
        {"on", false, false, 1, {}, true, MERGE_KIND_BOOKLET, {}},
    };
    // The cases share one record, so each pass first puts merge bit, kind and arrangement back;
    // otherwise the result of one case would be the opening state of the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // BoxTexts is compared as a whole list, so a question left from the case before would
        // count as a wrong one here.
        ui::ClearLogs();
        DRIVEREXTRA &ex = m_p->pDevmode->ex;
        ex.wLayout &= (WORD)~LAYOUT_MERGE;
        ex.sMergeKind = MERGE_KIND_TWO;
        ex.wMergeArrange = 4;
        if (c.bookletAtOpen)
            Booklet();
        if (c.twoUpAtOpen)
            ex.wLayout |= LAYOUT_MERGE;
        ui::Script s;
        size_t a = 0;
        for (int i = 0; i < c.clicks; i++) {
            s.Click(15314);
            // An answer has to follow the click that raises its question, and only the first click
            // raises one. In "over two-up" click 1 asks 9055 and gets IDYES, then click 2 switches
            // the booklet off without asking.
            if (i == 0 && a < c.answers.size())
                s.Answer(c.answers[a++]);
        }
        s.Ok();
        EXPECT_EQ(Run(s), 1);
        EXPECT_EQ((ex.wLayout & LAYOUT_MERGE) != 0, c.merge);
        EXPECT_EQ(ex.sMergeKind, c.kind);
        EXPECT_EQ(ex.wMergeArrange, 4);
        std::vector<std::u16string> expected;
        for (UINT id : c.shown)
            expected.push_back(Text(id));
        EXPECT_EQ(BoxTexts(), expected);
    }
}

TEST_F(DuplexDlgTest, BookletOverStaplingAsksAndSwitchesStaplingOff)
{
    for (int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer);
        ui::ClearLogs();
        DRIVEREXTRA &ex = m_p->pDevmode->ex;
        // The IDYES pass leaves booklet printing on and stapling off, so both are set back before
        // the IDNO pass.
        ex.wLayout &= (WORD)~LAYOUT_MERGE;
        ex.wPaperFlags |= PAPERF_STAPLE;
        ex.sMergeKind = MERGE_KIND_TWO;
        ui::Script s;
        s.Click(15314).Answer(answer).Ok();
        EXPECT_EQ(Run(s), 1);
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(9051)});
        // Stapling and booklet exclude each other: Yes gives up stapling for the booklet, No keeps
        // stapling and leaves the booklet off.
        EXPECT_EQ((ex.wPaperFlags & PAPERF_STAPLE) != 0, answer == IDNO);
        EXPECT_EQ(IsBooklet(m_p->pDevmode), answer == IDYES);
    }
}

TEST_F(DuplexDlgTest, DefaultsRestoreTheModelsMarginsInWholeMillimetres)
{
    DRIVERDEVMODE def;
    ASSERT_TRUE(ZVGetDefDevmode(m_p->hResource, MIWord(m_p->pModelInfo, MI_MODELID), &def));
    DRIVEREXTRA &ex = m_p->pDevmode->ex;
    ex.sBindMargin1 = 70;
    ex.sBindMargin2 = 30;
    ex.dwJobFlags |= JOB_BACKFIRST;
    ex.sBookletSheets = 7;
    ui::Script s;
    s.Click(10004).Ok();
    EXPECT_EQ(Run(s), 1);
    // Margins are in tenths of a millimetre and the integer division drops the remainder: a
    // default of 75 would be stored as 70.
    EXPECT_EQ(ex.sBindMargin1, def.ex.sBindMargin1 / 10 * 10);
    EXPECT_EQ(ex.sBindMargin2, def.ex.sBindMargin2 / 10 * 10);
    EXPECT_EQ(ex.dwJobFlags & JOB_BACKFIRST, def.ex.dwJobFlags & JOB_BACKFIRST);
    // A model default below one sheet is raised to 1.
    EXPECT_EQ(ex.sBookletSheets, def.ex.sBookletSheets < 1 ? 1 : def.ex.sBookletSheets);
    EXPECT_EQ(ex.wMergeOrder, def.dm.dmOrientation == DMORIENT_PORTRAIT ? 1 : 3);
}

TEST_F(DuplexDlgTest, CancelEndsWithTwoAndStoresNothing)
{
    DRIVERDEVMODE before = *m_p->pDevmode;
    ui::Script s;
    s.Cancel();
    EXPECT_EQ(Run(s), 2);
    // The comparison covers the whole device mode, so a change to a field the dialog does not even
    // show would fail too.
    EXPECT_EQ(memcmp(m_p->pDevmode, &before, sizeof(before)), 0);
}

} // namespace
