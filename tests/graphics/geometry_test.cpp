// Page geometry, driver mode, merge ratio, paper source and the capability
// records, called directly with a model record of the test's own.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "geometry.h"

namespace {

void PutWord(std::vector<BYTE> &mi, size_t off, WORD w)
{
    memcpy(mi.data() + off, &w, 2);
}

// A 600-dpi model with margins of 100 dots and copies up to 99.
std::vector<BYTE> Model()
{
    std::vector<BYTE> mi(512, 0);
    PutWord(mi, MI_MODELID, 7);
    PutWord(mi, MI_BASERES_X, 600);
    PutWord(mi, MI_BASERES_Y, 600);
    PutWord(mi, MI_MARGIN_X, 100);
    PutWord(mi, MI_MARGIN_Y, 100);
    PutWord(mi, MI_MARGIN_R, 100);
    PutWord(mi, MI_MARGIN_B, 100);
    PutWord(mi, MI_MAXCOPIES, 99);
    PutWord(mi, MI_LIMITS_OFF, 300);
    PutWord(mi, MI_PAPER_OFF, 320);
    return mi;
}

// A FORMBASE of user-size forms 256 (A4 sized) and 1000 (A5 sized), then the user entry.
std::vector<BYTE> Forms()
{
    std::vector<BYTE> fb(FORMBASE_SIZE(3), 0);
    FORMBASE *pfb = (FORMBASE *)fb.data();
    pfb->cEntries = 3;
    FORMBASEENTRY *pe = pfb->aEntry;
    pe[0] = {256, 256, 2100, 2970, 42, 42, 2058, 2928, {}, FBF_USER_MM};
    pe[1] = {1000, 1000, 1480, 2100, 42, 42, 1438, 2058, {}, FBF_USER_MM};
    pe[2] = {256, 256, 0, 0, 0, 0, 0, 0, {}, FBF_USER_MM};
    return fb;
}

struct PageSetup
{
    std::vector<BYTE> model = Model();
    std::vector<BYTE> forms = Forms();
    DEVICEPROPERTY dp = {};
    DRIVERDEVMODE dm = {};
    PDEV pdev = {};

    PageSetup()
    {
        dm.dm.dmOrientation = DMORIENT_PORTRAIT;
        dm.dm.dmPaperSize = 256;
        dm.dm.dmCopies = 1;
        dm.dm.dmScale = 100;
        dm.dm.dmColor = 1;
        dm.ex.sResX = dm.ex.sResY = 600;
        dm.ex.sImageMode = 1;
        dm.ex.sOutputPaper = 1000;
        pdev.dwSignature = PDEV_SIGNATURE;
    }
    int Run()
    {
        return ZVSetPDevice(NULL, &pdev, model.data(), &dp, &dm, (PFORMBASE)forms.data(), NULL);
    }
};

} // namespace

TEST(Geometry, AUserPaperBecomesDotsAtTheDeviceResolution)
{
    PageSetup s;
    ASSERT_EQ(s.Run(), 1);
    EXPECT_EQ(s.pdev.lPageWidth, 4961); // (2100 x 600 + 127) / 254
    EXPECT_EQ(s.pdev.lPageLength, 7016);
    EXPECT_EQ(s.pdev.lMarginX, 100);
    EXPECT_EQ(s.pdev.lPrintableWidth, 4761);
    EXPECT_EQ(s.pdev.lZoomX, 1000);
    EXPECT_EQ(s.pdev.lMaxCopies, 99);
    EXPECT_EQ(s.pdev.dwModelId, 7u);

    // Landscape swaps the dimensions.
    PageSetup l;
    l.dm.dm.dmOrientation = 2;
    ASSERT_EQ(l.Run(), 1);
    EXPECT_EQ(l.pdev.lPageWidth, 7016);
    EXPECT_EQ(l.pdev.lPageLength, 4961);

    // A paper the forms do not hold fails.
    PageSetup missing;
    missing.dm.dm.dmPaperSize = 9;
    EXPECT_EQ(missing.Run(), 0);
}

TEST(Geometry, ZoomByRatioTakesTheSmallerAxis)
{
    PageSetup s;
    s.dm.ex.wLayout = LAYOUT_FIT | LAYOUT_ZOOM;
    s.dm.ex.wZoomX = 100;
    s.dm.ex.wZoomY = 50;
    ASSERT_EQ(s.Run(), 1);
    EXPECT_EQ(s.pdev.lZoomX, 500);
    EXPECT_EQ(s.pdev.lZoomY, 500);
    EXPECT_EQ(s.pdev.dwOutputPaper, 1000u);
}

TEST(Geometry, FitToAnOutputPaperIsOutputTimes1000OverPage)
{
    PageSetup s;
    s.dm.ex.wLayout = LAYOUT_FIT;
    ASSERT_EQ(s.Run(), 1);
    // Widths less 100: 1380 x 1000 / 2000 = 690; lengths: 2000 x 1000 / 2870 = 696.
    EXPECT_EQ(s.pdev.lZoomX, 690);
    EXPECT_EQ(s.pdev.lZoomY, 690);
}

TEST(Geometry, MergeRatioByKind)
{
    struct Case
    {
        LONG kind;
        DWORD orientation;
        LONG expected;
    } cases[] = {
        {1, 1, 68}, // min((7000 - 200) x 50 / 4760 = 71, 4760 x 100 / 7000 = 68)
        {2, 1, 68},
        {3, 1, 47}, // min((4760 - 200) x 50 / 4760 = 47, (7000 - 200) x 50 / 7000 = 48)
        {4, 1, 100},
        {0, 1, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(ZVGetUPRatioLog(4760, 7000, 100, 100, c.orientation, 600, c.kind, FALSE),
                  c.expected);
    }
    // No division by a zero width or length.
    EXPECT_EQ(ZVGetUPRatioLog(0, 0, 100, 100, 1, 600, 1, FALSE), 100);
}

TEST(Geometry, DriverModeFromColourImageAndPrintMode)
{
    struct Case
    {
        SHORT color, image, print;
        DWORD mode;
    } cases[] = {
        {1, 0, 0, 1},       {2, 0, 0, 0x10001}, {2, 2, 1, 0x10003}, {1, 2, 1, 0x20003},
        {2, 2, 0, 0x30003}, {1, 1, 0, 3},       {2, 1, 0, 0x10003},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.color) + "/" + std::to_string(c.image) + "/" +
                     std::to_string(c.print));
        EXPECT_EQ(SetDriverMode(c.color, c.image, c.print), c.mode);
    }
}

TEST(Geometry, ChangeSourceFindsTheTrayHoldingTheForm)
{
    DEVICEPROPERTY dp = {};
    DRIVERDEVMODE dm = {};
    std::vector<BYTE> mi = Model();
    dp.wTrayRows = 4;
    dp.wValidRows = 3;
    dp.aTray[0] = {257, 0, {}};
    dp.aTray[1] = {258, 9, {}};
    dp.aTray[2] = {259, 11, {}};
    dp.aTray[3] = {260, 13, {}}; // dropped by the repair, left behind the valid rows
    struct Case
    {
        SHORT current;
        WORD form;
        SHORT expected;
    } cases[] = {
        {259, 11, 259}, // the current tray holds it
        {257, 11, 259}, // the first tray that holds it
        {257, 5, 258},  // none holds it: the first tray with paper
        {260, 13, 258}, // only a dropped row holds it
        {257, 13, 258},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        dm.dm.dmDefaultSource = c.current;
        EXPECT_EQ(ZVChangeSource(&dp, &dm, c.form, mi.data()), c.expected);
    }
    dp.wValidRows = 0;
    dm.dm.dmDefaultSource = 261;
    EXPECT_EQ(ZVChangeSource(&dp, &dm, 9, mi.data()), 261);
}

TEST(Geometry, LogicalPixelsFollowResolutionZoomAndScale)
{
    struct Case
    {
        DWORD dpi;
        LONG zoom;
        LONG scale;
        ULONG logPixels;
    } cases[] = {
        {600, 1000, 100, 600}, {600, 1000, 50, 300}, {600, 500, 100, 300}, {300, 1000, 100, 300}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logPixels);
        PDEV pdev = {};
        pdev.dwDeviceResX = pdev.dwDeviceResY = c.dpi;
        pdev.lZoomX = pdev.lZoomY = c.zoom;
        pdev.lScale = c.scale;
        pdev.lPageWidth = 4961;
        pdev.lPageLength = 7016;
        pdev.lMarginX = pdev.lMarginY = 100;
        pdev.lPrintableWidth = 4761;
        pdev.lPrintableLength = 6816;
        GDIINFO gi;
        memset(&gi, 0xAB, sizeof(gi));
        ZVSetGDIINFO(&pdev, sizeof(gi), (ULONG *)&gi);
        EXPECT_EQ(gi.ulLogPixelsX, c.logPixels);
        EXPECT_EQ(gi.ulVersion, 0x300u);
        EXPECT_EQ(gi.ulTechnology, 2u);
        EXPECT_EQ(gi.flTextCaps, 0x1BD5u);
        EXPECT_EQ(gi.ulHorzRes, (ULONG)((4961 - 200) * c.zoom / 1000));
        EXPECT_EQ(pdev.lPrintableWidth, (LONG)gi.ulHorzRes);
        EXPECT_EQ(gi.cBitsPixel, 0u); // left to the page module
    }
}

TEST(Geometry, DevInfoAnnouncesNoDeviceFonts)
{
    PDEV pdev = {};
    pdev.dwDeviceResX = 600;
    DEVINFO di;
    ZVSetDevInfo(&pdev, sizeof(di), &di);
    EXPECT_EQ(di.flGraphicsCaps, 0x53Fu);
    EXPECT_EQ(di.cFonts, 0u);
    EXPECT_EQ(di.lfDefaultFont.lfHeight, 80);
    EXPECT_EQ(di.lfAnsiFixFont.lfPitchAndFamily, 0x31);
    pdev.dm.ex.dwJobFlags = JOB_NOJOURNAL;
    ZVSetDevInfo(&pdev, sizeof(di), &di);
    EXPECT_EQ(di.flGraphicsCaps, 0x253Fu);
}

namespace {

// A paper table of one A4 row (paper 9) at the given base resolution.
std::vector<BYTE> A4Table(WORD wBase)
{
    std::vector<BYTE> b(PAPERTABLE_HEAD + sizeof(PAPERINFO), 0);
    PAPERTABLE *pt = (PAPERTABLE *)b.data();
    pt->cRows = 1;
    pt->wBaseRes = wBase;
    PAPERINFO row = {9, 1, 1009, 2100, 2970, 2380, 3408, "A4", "A4"};
    memcpy(&pt->aRows[0], &row, sizeof row);
    return b;
}

} // namespace

// Fit onto a model paper takes its printable size from the paper table; an
// output paper the table lacks fails the geometry instead of a 0 x 0 area.
TEST(Geometry, FitOntoAModelPaperNeedsItInThePaperTable)
{
    struct Case
    {
        const char *what;
        WORD wOutput;
        int expected;
        LONG lOutWidth, lOutLength;
    } cases[] = {
        {"in the table", 9, 1, 4760, 6816},
        {"missing from the table", 11, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PageSetup s;
        FORMBASE *pfb = (FORMBASE *)s.forms.data();
        pfb->aEntry[1] = {c.wOutput, c.wOutput, 2100, 2970, 42, 42, 2058, 2928, {}, FBF_INSIDE};
        s.dm.ex.wLayout = LAYOUT_FIT;
        s.dm.ex.sOutputPaper = (SHORT)c.wOutput;
        std::vector<BYTE> table = A4Table(300);
        EXPECT_EQ(ZVSetPDevice(NULL, &s.pdev, s.model.data(), &s.dp, &s.dm, pfb,
                               (const PAPERTABLE *)table.data()),
                  c.expected);
        if (c.expected) {
            EXPECT_EQ(s.pdev.lOutPrintableWidth, c.lOutWidth); // 2380 dots at 300 dpi, at 600
            EXPECT_EQ(s.pdev.lOutPrintableLength, c.lOutLength);
        }
    }
}

// The entries added for user papers: limits at the model's base resolution
// (the paper table's may differ), and an output size in 0.01 inch rounded to
// 0.1 mm as every user size is.
TEST(Geometry, AddedEntriesUseTheModelsResolutionAndRound)
{
    std::vector<BYTE> mi = Model();
    const WORD awLimits[4] = {2126, 3496, 5102, 8409}; // 90 x 148 to 216 x 356 mm at 600 dpi
    memcpy(mi.data() + 300, awLimits, sizeof awLimits);
    std::vector<BYTE> table = A4Table(300);
    std::vector<BYTE> fb(FORMBASE_SIZE(2), 0);
    FORMBASE *pfb = (FORMBASE *)fb.data();
    pfb->cEntries = 2;
    pfb->aEntry[0] = {9, 9, 2100, 2970, 42, 42, 2058, 2928, {}, FBF_INSIDE};
    pfb->aEntry[1] = {256, 256, 0, 0, 0, 0, 0, 0, {}, FBF_USER_MM};
    DRIVERDEVMODE dm = {};
    dm.dm.dmPaperSize = 256;
    dm.dm.dmPaperWidth = 1000; // 100 x 200 mm: inside the limits
    dm.dm.dmPaperLength = 2000;
    dm.ex.sOutputPaper = 1001;
    dm.ex.sUserUnit2 = 0;
    dm.ex.wUserWidth2 = 827; // 8.27 x 11.69 inch
    dm.ex.wUserLength2 = 1169;
    PFORMBASE pNew = AddedFormBase(pfb, mi.data(), &dm, (const PAPERTABLE *)table.data());
    ASSERT_NE(pNew, nullptr);
    ASSERT_EQ(pNew->cEntries, 4);
    const FORMBASEENTRY &paper = pNew->aEntry[1], &output = pNew->aEntry[2];
    EXPECT_EQ(paper.wFormId, 256);
    EXPECT_EQ(paper.wFlags & (FBF_INSIDE | FBF_OUTSIDE), FBF_INSIDE);
    EXPECT_EQ(paper.lLeft, 84); // margins at the paper table's resolution: 100 dots at 300 dpi
    EXPECT_EQ(output.wFormId, 1001);
    EXPECT_EQ(output.lWidth, 2101); // (827 x 254 + 50) / 100
    EXPECT_EQ(output.lLength, 2969);
    EXPECT_EQ(pNew->aEntry[3].wFormId, 256);
    ZVMemFree(pNew);
}
