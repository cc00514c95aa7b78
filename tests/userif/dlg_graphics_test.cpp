// The graphics dialog driven directly as the basic page opens it: the
// resolution trackbar and the 1200 dpi box of a model with the special
// resolution set, the halftone radios and sliders, the switches, the print
// path rule, the default button, and Cancel putting the graphics block back.
#include <cstring>
#include <vector>

#include "resource_types.h"
#include "settings.h"
#include "docpages.h"
#include "userif_fixture.h"
#include "win/comctl.h"
#include "win/loader.h"
#include "zvplat/ui.h"

namespace ui = zvplat::ui;

namespace {

class GraphicsDlgTest : public UiDlgTest
{
  protected:
    void SetUp() override
    {
        UiDlgTest::SetUp();
        ASSERT_TRUE(OpenRecord(UI_OFFICE, UIMODE_DOCUMENT));
    }
    void TearDown() override
    {
        if (m_p && m_pmiOwn)
            m_p->pModelInfo = m_pmiOwn;
        UiDlgTest::TearDown();
    }
    // The model as one with the special resolution set: base 1200 dpi, the
    // resolutions 300, 600 and 1200, graphics level 6.
    void MakeSpecial()
    {
        HRSRC h = FindResourceW((HMODULE)m_p->hResource, MAKEINTRESOURCEW(m_p->wModelId),
                                MAKEINTRESOURCEW(RES_MODELINFO));
        ASSERT_NE(h, nullptr);
        DWORD cb = SizeofResource((HMODULE)m_p->hResource, h);
        m_special.assign(m_p->pModelInfo, m_p->pModelInfo + cb);
        size_t off = m_special.size();
        for (SHORT s : {2, 1, 0}) {
            m_special.push_back((BYTE)s);
            m_special.push_back(0);
        }
        auto put16 = [&](size_t at, WORD w) { memcpy(&m_special[at], &w, 2); };
        put16(MI_RES_COUNT, 3);
        put16(MI_RES_OFF, (WORD)off);
        put16(MI_BASERES_X, 1200);
        put16(MI_BASERES_Y, 1200);
        put16(MI_GRAPHICS_CTRLS, 6);
        m_special[MI_CAPS80] |= MI80_SPECIALRES;
        m_pmiOwn = m_p->pModelInfo;
        m_p->pModelInfo = m_special.data();
    }
    INT_PTR Run() { return OpenGraphicsDlg(NULL, m_p); }
    static LRESULT Pos(HWND dlg, int id) { return SendDlgItemMessageW(dlg, id, TBM_GETPOS, 0, 0); }
    static LRESULT Max(HWND dlg, int id)
    {
        return SendDlgItemMessageW(dlg, id, TBM_GETRANGEMAX, 0, 0);
    }
    DRIVEREXTRA &X() { return m_p->pDevmode->ex; }

    PMODELINFO m_pmiOwn = NULL;
    std::vector<BYTE> m_special;
};

} // namespace

// An ordinary model: no resolution controls, no sliders, no halftone mode
// 3; the switches toggle their bits and OK keeps them.
TEST_F(GraphicsDlgTest, OrdinaryModelSwitches)
{
    X().sColorPrintPath = 2;
    X().wGraphicsFlags = 0x0002 | 0x0020;
    ui::Push(ui::RunAction("look", [](HWND dlg) {
        for (int id : {15024, 15022, 15023, 15025, 15003})
            EXPECT_EQ(GetDlgItem(dlg, id), nullptr) << id;
        EXPECT_FALSE(Shown(dlg, 15026));
        EXPECT_FALSE(Shown(dlg, 15004));
        EXPECT_FALSE(Shown(dlg, 15009));
        EXPECT_TRUE(Checked(dlg, 15002));
        EXPECT_TRUE(Checked(dlg, 15027));
        EXPECT_TRUE(Enabled(dlg, 15027));
    }));
    ui::Push(ui::ClickAction(15015));
    ui::Push(ui::ClickAction(15016));
    ui::Push(ui::ClickAction(15027));
    ui::Push(ui::ClickAction(15001));
    ui::Push(ui::ClickAction(IDOK));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(X().wGraphicsFlags, 0x0010 | 0x0008 | 0x0020 | 0x0040);
    EXPECT_EQ(m_p->pGraphicsBackup, nullptr);
}

// Cancel after every kind of change puts the 88 bytes back exactly.
TEST_F(GraphicsDlgTest, CancelPutsTheGraphicsBlockBack)
{
    MakeSpecial();
    X().sColorPrintPath = 2;
    X().sResCopyX = X().sResCopyY = 600;
    X().wHalftone = 2;
    X().wDensity = 3;
    X().wGraphicsFlags = 0x0002;
    DRIVERDEVMODE before = *m_p->pDevmode;
    for (auto a : {MoveTrackbar(15004, 4), MoveTrackbar(15009, 5), ui::ClickAction(15015),
                   ui::ClickAction(15026), ui::ClickAction(15001), ui::ClickAction(IDCANCEL)})
        ui::Push(a);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(memcmp(m_p->pDevmode, &before, sizeof before), 0);
    EXPECT_EQ(m_p->pGraphicsBackup, nullptr);
}

// The resolution controls: the trackbar follows the list, the 1200 dpi box
// switches to 1200 with halftone value 1 and back to the resolution listed
// before it with value 2; at 1200 the first slider has two positions and
// mode 3 and Veq are disabled.
TEST_F(GraphicsDlgTest, ResolutionTrackbarAndThe1200Box)
{
    MakeSpecial();
    X().sColorPrintPath = 2;
    X().sResCopyX = X().sResCopyY = 600;
    X().sResX = X().sResY = 300; // out of step: the chosen resolution wins
    X().wHalftone = 3;
    X().wDensity = 2;
    X().wGraphicsFlags = 0;
    PUIDATA p = m_p;
    ui::Push(ui::RunAction("600", [p](HWND dlg) {
        EXPECT_EQ(Pos(dlg, 15024), 1);
        EXPECT_TRUE(Enabled(dlg, 15024));
        EXPECT_EQ(p->pDevmode->ex.sResX, 600);
        EXPECT_EQ(p->pDevmode->dm.dmPrintQuality, 600);
        EXPECT_EQ(Max(dlg, 15004), 4);
        EXPECT_EQ(Pos(dlg, 15004), 2); // 5 - 3
        EXPECT_EQ(Pos(dlg, 15009), 2);
        EXPECT_TRUE(Checked(dlg, 15003));
        EXPECT_TRUE(Enabled(dlg, 15004));
    }));
    ui::Push(MoveTrackbar(15024, 2));
    ui::Push(ui::RunAction("300", [p](HWND) {
        const DRIVERDEVMODE &dm = *p->pDevmode;
        for (SHORT s :
             {dm.ex.sResCopyX, dm.ex.sResCopyY, dm.ex.sResX, dm.ex.sResY, dm.dm.dmPrintQuality})
            EXPECT_EQ(s, 300);
    }));
    ui::Push(MoveTrackbar(15024, 1));
    ui::Push(ui::ClickAction(15026));
    ui::Push(ui::RunAction("1200", [p](HWND dlg) {
        EXPECT_EQ(p->pDevmode->ex.sResCopyX, 1200);
        EXPECT_EQ(p->pDevmode->ex.wHalftone, 1);
        EXPECT_TRUE(Checked(dlg, 15026));
        EXPECT_FALSE(Enabled(dlg, 15024));
        EXPECT_FALSE(Enabled(dlg, 15003));
        EXPECT_FALSE(Enabled(dlg, 15016));
        EXPECT_TRUE(Checked(dlg, 15002)); // bit 0x0020 forced on
        EXPECT_EQ(Max(dlg, 15004), 2);
        EXPECT_EQ(Pos(dlg, 15004), 2); // 3 - 1
    }));
    ui::Push(MoveTrackbar(15004, 1));
    ui::Push(ui::RunAction("slider at 1200", [p](HWND) {
        EXPECT_EQ(p->pDevmode->ex.wHalftone, 2); // 3 - 1
    }));
    ui::Push(ui::ClickAction(15026));
    ui::Push(ui::RunAction("back", [p](HWND dlg) {
        EXPECT_EQ(p->pDevmode->ex.sResCopyX, 600);
        EXPECT_EQ(p->pDevmode->ex.wHalftone, 2);
        EXPECT_FALSE(Checked(dlg, 15026));
        EXPECT_TRUE(Enabled(dlg, 15003));
        EXPECT_EQ(Pos(dlg, 15004), 3); // 5 - 2
    }));
    ui::Push(MoveTrackbar(15004, 4));
    ui::Push(MoveTrackbar(15009, 5));
    ui::Push(ui::ClickAction(IDOK));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(X().wHalftone, 1);
    EXPECT_EQ(X().wDensity, 5);
    EXPECT_EQ(X().sResCopyX, 600);
    EXPECT_EQ(X().wGraphicsFlags & 0x0060, 0x0020);
}

// Unless the colour print path is 2 only the resolution controls, toner
// save and Veq stay usable; the sliders follow halftone bit 0x0040.
TEST_F(GraphicsDlgTest, PrintPathRuleAndSliderEnabling)
{
    MakeSpecial();
    X().sResCopyX = X().sResCopyY = 600;
    struct Case
    {
        SHORT sPath;
        WORD wFlags;
        bool bHalftone, bSliders;
    } cases[] = {{2, 0x0020, true, true}, {2, 0x0060, true, false}, {0, 0x0020, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sPath * 1000 + c.wFlags);
        X().sColorPrintPath = c.sPath;
        X().wGraphicsFlags = c.wFlags;
        ui::Push(ui::RunAction("look", [c](HWND dlg) {
            for (int id : {15000, 15001, 15002, 15003, 15027})
                EXPECT_EQ(Enabled(dlg, id), c.bHalftone) << id;
            EXPECT_EQ(Enabled(dlg, 15004), c.bSliders);
            EXPECT_EQ(Enabled(dlg, 15009), c.bSliders);
            for (int id : {15024, 15026, 15015, 15016})
                EXPECT_TRUE(Enabled(dlg, id)) << id;
        }));
        ui::Push(ui::ClickAction(IDCANCEL));
        EXPECT_EQ(Run(), 0);
    }
}

// Default: the model's graphics switches, halftone value 2, density 3.
TEST_F(GraphicsDlgTest, DefaultButton)
{
    DRIVERDEVMODE def{};
    ASSERT_TRUE(ZVGetDefDevmode(m_p->hResource, m_p->wModelId, &def));
    X().sColorPrintPath = 2;
    X().wGraphicsFlags = 0x0058;
    X().wHalftone = 4;
    X().wDensity = 1;
    ui::Push(ui::ClickAction(10004));
    ui::Push(ui::ClickAction(IDOK));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(X().wGraphicsFlags, def.ex.wGraphicsFlags);
    EXPECT_EQ(X().wHalftone, 2);
    EXPECT_EQ(X().wDensity, 3);
}

// A long paper not fed from its own source prints at 300 dpi only: a move
// to another resolution is told and turned back to 300.
TEST_F(GraphicsDlgTest, LongPaperKeeps300Dpi)
{
    MakeSpecial();
    m_p->pModelInfo[MI_CAPS78] |= 0x10; // long paper
    X().sColorPrintPath = 2;
    X().sResCopyX = X().sResCopyY = 300;
    X().sResX = X().sResY = 300;
    m_p->pDevmode->dm.dmPaperSize = 256;
    X().sUserUnit = 1;
    X().wUserLength = 60000;
    for (SHORT sSource : {(SHORT)257, (SHORT)261}) {
        SCOPED_TRACE(sSource);
        m_p->pDevmode->dm.dmDefaultSource = sSource;
        X().sResCopyX = X().sResCopyY = X().sResX = X().sResY = 300;
        ui::ClearLogs();
        ui::Push(MoveTrackbar(15024, 1));
        if (sSource != 261)
            ui::Push(ui::AnswerAction(IDOK));
        ui::Push(ui::ClickAction(IDOK));
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(X().sResCopyX, sSource == 261 ? 600 : 300);
        EXPECT_EQ(X().sResX, X().sResCopyX);
        EXPECT_EQ(m_p->pDevmode->dm.dmPrintQuality, X().sResCopyX);
        std::vector<ui::MessageBoxCall> boxes = ui::MessageBoxes();
        ASSERT_EQ(boxes.size(), sSource == 261 ? 0u : 1u);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text,
                      u"A long paper is fed from the multi-purpose tray at 300 dpi only.");
        }
    }
}
