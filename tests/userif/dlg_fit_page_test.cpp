// The fit-to-page dialog as the basic page opens it: the output paper chosen
// with OK, refused combinations restored, a dialog that may not be cancelled
// kept open, and a cancellable one putting the whole device mode back.
#include <cstring>
#include <string>

#include "settings.h"
#include "dlg_layout.h"
#include "frame.h"
#include "userif_fixture.h"
#include "zvplat/ui.h"
#include "zvplat/ui_script.h"

namespace ui = zvplat::ui;

namespace {

class FitPageTest : public UiDlgTest
{
  protected:
    void SetUp() override
    {
        UiDlgTest::SetUp();
        ASSERT_TRUE(OpenRecord(UI_DESK, UIMODE_DOCUMENT));
    }
    std::u16string Text(UINT id) { return UiString(m_p, id); }
    // The combo's index of a form id.
    int IndexOf(WORD wForm)
    {
        int i = 0;
        for (WORD k = 0; k < m_p->pFormBase->cEntries; k++) {
            const FORMBASEENTRY &e = m_p->pFormBase->aEntry[k];
            if (e.wFlags & FBF_OUTSIDE)
                continue;
            if (e.wFormId == wForm)
                return i;
            i++;
        }
        return -1;
    }
};

TEST_F(FitPageTest, AtThePagesStartTheDialogCannotBeCancelled)
{
    DRIVEREXTRA &ex = m_p->pDevmode->ex;
    ex.wLayout |= LAYOUT_ZOOM;
    int iLetter = IndexOf(1);
    ASSERT_GE(iLetter, 0);
    ui::Script s;
    s.Cancel().Answer(IDOK).Select(15602, iLetter).Ok();
    s.Start();
    EXPECT_EQ(AutoFitPage(NULL, m_p, FALSE), 1);
    EXPECT_TRUE(s.Failures().empty());
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(9506)});
    EXPECT_EQ(ex.wLayout & (LAYOUT_FIT | LAYOUT_ZOOM), LAYOUT_FIT);
    EXPECT_EQ(ex.sOutputPaper, 1);
    WORD aw[2] = {0, 0};
    ASSERT_TRUE(ZVGetZoomRatio(m_p->pFormBase, 1, (WORD)m_p->pDevmode->dm.dmPaperSize, aw));
    EXPECT_EQ(ex.wZoomX, aw[0]);
    EXPECT_EQ(ex.wZoomY, aw[1]);
    EXPECT_EQ(m_p->wRefreshBits & (REFRESH_BASICPAGE | REFRESH_LAYOUTPAGE),
              REFRESH_BASICPAGE | REFRESH_LAYOUTPAGE);
}

TEST_F(FitPageTest, CancelPutsTheSavedDeviceModeBack)
{
    ASSERT_TRUE(BackupPrivateData(m_p, NULL, NULL));
    DRIVERDEVMODE saved = *m_p->pSavedDevmode;
    ui::Script s;
    s.Select(15602, IndexOf(1)).Cancel();
    s.Start();
    EXPECT_EQ(AutoFitPage(NULL, m_p, TRUE), 0);
    EXPECT_EQ(memcmp(m_p->pDevmode, &saved, sizeof(saved)), 0);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_NE(m_p->wRefreshBits & REFRESH_BASICPAGE, 0);
    RestorePrivateData(m_p, NULL, NULL, FALSE);
}

TEST_F(FitPageTest, RefusedOutputPapersAreRestored)
{
    // A model whose option output trays take no envelope-sized paper: class 2
    // refuses printer paper 11 on the multibin tray (302) and, with shift
    // printing, on the standard tray.
    const struct
    {
        SHORT tray;
        WORD flags;
        UINT message;
    } cases[] = {{302, 0, 9027}, {300, PAPERF_SHIFT, 9036}, {300, 0, 0}};
    m_p->pModelInfo[124] = 2;
    m_p->pModelInfo[125] = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tray);
        ui::ClearLogs();
        DRIVEREXTRA &ex = m_p->pDevmode->ex;
        ex.sOutputTray = c.tray;
        ex.wPaperFlags = (WORD)((ex.wPaperFlags & ~PAPERF_SHIFT) | c.flags);
        ex.wLayout &= (WORD)~LAYOUT_FIT;
        ex.sOutputPaper = m_p->pDevmode->dm.dmPaperSize;
        SHORT sBefore = ex.sOutputPaper;
        ASSERT_GE(IndexOf(11), 0);
        ui::Script s;
        s.Select(15602, IndexOf(11));
        if (c.message != 0)
            s.Answer(IDOK);
        s.Ok();
        s.Start();
        EXPECT_EQ(AutoFitPage(NULL, m_p, TRUE), 1);
        if (c.message != 0) {
            EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(c.message)});
            EXPECT_EQ(ex.sOutputPaper, sBefore);
        } else {
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_EQ(ex.sOutputPaper, 11);
        }
    }
}

} // namespace
