// Preview geometry as pure functions: page and printable rectangles, the
// page space, the grid, default rectangles, sizes and offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <memory>

#include "wm_dialog.h"

namespace {

// Checks the arithmetic that carries a mark between the page, the stored record and the preview's
// pixels. Paper sizes are in tenths of a millimetre, stored rectangles in ten-thousandths of the
// printable area, and sizes and offsets in percent. Most tests pass plain values; the
// PreviewGeometry tests share a WMPREVIEW whose centre, mark size, position and offsets the
// functions read and change. Division is by integers, so the expected values often depend on the
// order of operations.
const WMPAPER kA4 = {2100, 2970, {10, 10, 10, 10}};

TEST(WatermarkGeometry, A4InASquareControl)
{
    RECT client = {0, 0, 200, 200};
    // A border of 4 pixels on each side leaves 192 of the 200.
    RECT page = CalculatePageRectangle(&client, 2100, 2970);
    EXPECT_EQ(page.bottom - page.top, 192);
    // c = 1414; width = 1000 * 192 / 1414
    EXPECT_EQ(page.right - page.left, 1000 * 192 / 1414);
    // The width is 192000 / 1414 = 135, so the page starts at (200 - 135) / 2 = 32.
    EXPECT_EQ(page.left, (200 - (page.right - page.left)) / 2);
    EXPECT_EQ(page.top, 4);
    // Landscape in the same control: the width is the one that fits.
    RECT land = CalculatePageRectangle(&client, 2970, 2100);
    EXPECT_EQ(land.right - land.left, 192);
    EXPECT_EQ(land.bottom - land.top, 707 * 192 / 1000);
}

TEST(WatermarkGeometry, PrintableRectangleIntegerOrder)
{
    RECT page = {10, 4, 145, 196};
    RECT pr = CalculatePageMarginRectangle(&page, &kA4);
    // The margin is first turned into ten-thousandths, then into pixels, cutting each time: 100000
    // / 2100 = 47, then 47 * 135 / 10000 = 0, so the left edge stays at 10.
    EXPECT_EQ(pr.left, 10 * 10000 / 2100 * 135 / 10000 + 10);
    EXPECT_EQ(pr.top, 10 * 10000 / 2970 * 192 / 10000 + 4);
    EXPECT_EQ(pr.right, 145 - 10 * 10000 / 2100 * 135 / 10000);
    // Paper without a size would be a division by zero; the page rectangle comes back instead.
    WMPAPER none = {0, 0, {0, 0, 0, 0}};
    RECT same = CalculatePageMarginRectangle(&page, &none);
    EXPECT_EQ(same.left, page.left);
    EXPECT_EQ(same.bottom, page.bottom);
}

TEST(WatermarkGeometry, GridAndPositions)
{
    RECT pr = {10, 20, 110, 220};
    POINT g[5];
    CreateGrid(&pr, g);
    const POINT want[5] = {{10, 20}, {110, 20}, {60, 120}, {10, 220}, {110, 220}};
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(g[k].x, want[k].x) << k;
        EXPECT_EQ(g[k].y, want[k].y) << k;
    }
    // The grid runs row by row with the centre third, while positions start with the centre, so
    // position 0 is grid point 2. The two conversions must stay inverses of each other.
    const int toGrid[5] = {2, 0, 1, 3, 4};
    for (int p = 0; p < 5; p++) {
        EXPECT_EQ(WMPositionToGrid(p), toGrid[p]);
        EXPECT_EQ(WMGridToPosition(toGrid[p]), p);
    }
}

TEST(WatermarkGeometry, DefaultRectangleKeepsProportionsAndSize50)
{
    RECT r = GenerateDefaultBoundingRect(300, 150, &kA4);
    EXPECT_EQ(r.right - r.left, 5000);
    // Each axis is measured against its own side of the page, so on upright paper the height comes
    // out below half of 5000 as well.
    EXPECT_LT(r.bottom - r.top, 5000);
    EXPECT_EQ((r.left + r.right) / 2, 5000);
    EXPECT_NEAR((r.top + r.bottom) / 2.0, 5000, 1);
    // The size is the larger span in percent: 5000 of 10000 is 50.
    EXPECT_DOUBLE_EQ(InitializeWMSizeBitmap(&r), 50);
    RECT tall = GenerateDefaultBoundingRect(100, 1000, &kA4);
    EXPECT_EQ(tall.bottom - tall.top, 5000);
    RECT none = GenerateDefaultBoundingRect(0, 10, &kA4);
    EXPECT_TRUE(none.left == 0 && none.right == 0 && none.top == 0 && none.bottom == 0);
}

TEST(WatermarkGeometry, StoredRectangleAndPixelsRoundTrip)
{
    RECT pr = {12, 10, 212, 290};
    RECT stored = {2500, 3000, 7500, 7000};
    POINT c = InitializeWMrect(&stored, &pr);
    EXPECT_EQ(c.x, 12 + 100);
    EXPECT_EQ(c.y, 10 + 140);
    // These pixels divide evenly, such as 2500 * 200 / 10000 = 50 and 3000 * 280 / 10000 = 84, so
    // the way back can be compared exactly.
    RECT px = {12 + 50, 10 + 84, 12 + 150, 10 + 196};
    RECT back = BoundingWMRect(&px, &pr);
    EXPECT_EQ(back.left, 2500);
    EXPECT_EQ(back.top, 3000);
    EXPECT_EQ(back.right, 7500);
    EXPECT_EQ(back.bottom, 7000);
}

TEST(WatermarkGeometry, BitmapBoxAndSizeFromTheRectangle)
{
    RECT pr = {0, 0, 200, 280};
    // Size 50 allows a box of 100 by 140 pixels. The 300x150 picture is bound by the width; the
    // 100x400 one below by the height, giving 35 by 140.
    SIZE s = MakeWMBmpRect(300, 150, 50, &pr);
    EXPECT_EQ(s.cx, 100);
    EXPECT_EQ(s.cy, 50);
    SIZE t = MakeWMBmpRect(100, 400, 50, &pr);
    EXPECT_EQ(t.cy, 140);
    EXPECT_EQ(t.cx, 35);
    RECT stored = {2500, 4000, 7500, 6000};
    // The rectangle's 5000 units of width decide the result, not the 33 passed in.
    EXPECT_EQ(TranslateWMSize(&stored, &pr, 33), 50);
}

TEST(WatermarkGeometry, OffsetPixelsRoundAwayFromZero)
{
    struct
    {
        LONG span;
        int v;
        LONG px;
    } cases[] = {{200, 10, 20},   {151, 10, 15}, {157, 10, 16}, {-157, 10, -16},
                 {157, -10, -16}, {3, 10, 0},    {199, 50, 99}, {203, 50, 101}};
    // The sign does not affect the rounding: 15.7 gives 16 and -15.7 gives -16. The exact halves
    // in the table are cut, 99.5 to 99 and 101.5 to 101.
    for (auto &c : cases)
        EXPECT_EQ(WMOffsetPixels(c.span, c.v), c.px) << c.span << " " << c.v;
}

TEST(WatermarkGeometry, OffsetRangesByPosition)
{
    // Each row is the lowest and highest horizontal offset, then the vertical pair. A mark in a
    // corner can only move inwards, so the top left takes 0 to 50 both ways and the bottom right
    // -50 to 0.
    const int want[5][4] = {
        {-50, 50, -50, 50}, {0, 50, 0, 50}, {-50, 0, 0, 50}, {0, 50, -50, 0}, {-50, 0, -50, 0}};
    for (int p = 0; p < 5; p++) {
        int a, b, c, d;
        WMOffsetRange(p, &a, &b, &c, &d);
        EXPECT_EQ(a, want[p][0]);
        EXPECT_EQ(b, want[p][1]);
        EXPECT_EQ(c, want[p][2]);
        EXPECT_EQ(d, want[p][3]);
    }
}

TEST(WatermarkGeometry, RotatedRectangleCorners)
{
    POINT apt[4];
    MakeWMRect(apt, 100, 50, {200, 200}, 0);
    EXPECT_EQ(apt[0].x, 150);
    EXPECT_EQ(apt[0].y, 175);
    EXPECT_EQ(apt[2].x, 250);
    EXPECT_EQ(apt[2].y, 225);
    // A quarter turn carries the first corner from (-50, -25) to (25, -50); with y pointing down
    // that is clockwise.
    MakeWMRect(apt, 100, 50, {0, 0}, M_PI / 2);
    EXPECT_EQ(apt[0].x, 25);
    EXPECT_EQ(apt[0].y, -50);
}

// A text box fitted into a stored rectangle: the turned box's bounding box
// fills the rectangle on one side and stays inside on the other.
TEST(WatermarkGeometry, TextBoxFittedIntoARectangle)
{
    // The scale is the smaller of the two ratios of rectangle to turned box. At 90 degrees the
    // 100x20 text is 20 wide and 100 high, so 30 / 100 = 0.3 binds and the unturned box is 30 by
    // 6.
    struct Case
    {
        double cx, cy, deg;
        LONG w, h;
        SIZE want;
    } cases[] = {
        {100, 20, 0, 300, 30, {150, 30}},  // the height binds
        {100, 20, 0, 120, 300, {120, 24}}, // the width binds
        {100, 20, 90, 300, 30, {30, 6}},   // turned upright: the height takes the text's width
        {100, 20, 0, 0, 30, {0, 0}},       // no rectangle
        {0, 20, 0, 300, 30, {0, 0}},       // no text
    };
    for (const Case &c : cases) {
        SIZE sz = WMFitTextBox(c.cx, c.cy, c.deg * M_PI / 180, c.w, c.h);
        EXPECT_EQ(sz.cx, c.want.cx) << c.deg << " " << c.w;
        EXPECT_EQ(sz.cy, c.want.cy) << c.deg << " " << c.w;
    }
    // At -30 degrees the turned box touches the rectangle and does not leave it.
    double a = -30 * M_PI / 180;
    SIZE sz = WMFitTextBox(300, 40, a, 400, 400);
    double w = sz.cx * cos(a) + sz.cy * sin(-a), h = sz.cx * sin(-a) + sz.cy * cos(a);
    EXPECT_LE(w, 400);
    EXPECT_LE(h, 400);
    // The box is cut to whole pixels, so the turned box may fall slightly short of 400.
    EXPECT_GT(std::max(w, h), 397);
}

TEST(WatermarkGeometry, SizeAfterATurn)
{
    // The size is scaled by the second argument over the third, 50 * 100 / 80, and held between 1
    // and 100.
    EXPECT_DOUBLE_EQ(WMSizeAfterTurn(50, 100, 80), 62.5);
    EXPECT_DOUBLE_EQ(WMSizeAfterTurn(50, 80, 100), 40);
    EXPECT_DOUBLE_EQ(WMSizeAfterTurn(90, 100, 50), 100); // no more than fits
    EXPECT_DOUBLE_EQ(WMSizeAfterTurn(2, 10, 100), 1);
    EXPECT_DOUBLE_EQ(WMSizeAfterTurn(50, 0, 80), 50); // nothing measured: unchanged
    EXPECT_DOUBLE_EQ(WMSizeAfterTurn(50, 100, 0), 50);
}

// A bitmap mark in a preview: placing, snapping and moving it.
class PreviewGeometry : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_p = std::make_unique<WMPREVIEW>();
        // Offsets and position must start at zero, because SnapToGrid leaves a mark with an offset
        // where it is.
        memset(m_p.get(), 0, sizeof(WMPREVIEW));
        m_p->dwBitmap = 1;
        m_p->rcPrint = {10, 10, 210, 290};
        // The grid is derived from rcPrint, so that has to be set first.
        CreateGrid(&m_p->rcPrint, m_p->aptGrid);
        m_p->szMark = {40, 20};
    }
    std::unique_ptr<WMPREVIEW> m_p;
};

TEST_F(PreviewGeometry, TopLeftWithoutOffsetsTouchesTheCorner)
{
    m_p->iPosition = 1;
    // Snapping moves the centre, not the size: a 40x20 mark in the corner at (10, 10) has its
    // centre at (30, 20).
    SnapToGrid(m_p.get());
    RECT r = WMMarkPixels(m_p.get());
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    m_p->iPosition = 4;
    SnapToGrid(m_p.get());
    r = WMMarkPixels(m_p.get());
    EXPECT_EQ(r.right, 210);
    EXPECT_EQ(r.bottom, 290);
    // With an offset the mark is not snapped.
    m_p->iPosition = 1;
    m_p->iOffsetX = 5;
    POINT before = m_p->ptCentre;
    SnapToGrid(m_p.get());
    EXPECT_EQ(m_p->ptCentre.x, before.x);
}

TEST_F(PreviewGeometry, OffsetMovesStopAtThePrintableEdge)
{
    m_p->ptCentre = {110, 150};
    // The arguments are old and new offset for each axis, and only the difference moves the mark:
    // 10 % of 200 is 20 to the right, 10 % of 280 is 28 up.
    TranslateRectangle(m_p.get(), 0, 10, 0, -10);
    EXPECT_EQ(m_p->ptCentre.x, 130);
    EXPECT_EQ(m_p->ptCentre.y, 122);
    TranslateRectangle(m_p.get(), 10, 50, -10, -50);
    TranslateRectangle(m_p.get(), 50, 100, -50, -100); // beyond any slider, as a check
    // The second move already brings the centre to the edge, 130 + 80 = 210 and 122 - 112 = 10.
    // The third must not carry it further.
    EXPECT_EQ(m_p->ptCentre.x, 210);
    EXPECT_EQ(m_p->ptCentre.y, 10);
}

TEST_F(PreviewGeometry, StoredRectangleSurvivesAPlaceAndBack)
{
    RECT stored = {2500, 4000, 7500, 6000};
    WMPlaceMark(m_p.get(), &stored);
    RECT px = WMMarkPixels(m_p.get());
    RECT back = BoundingWMRect(&px, &m_p->rcPrint);
    // One pixel of the 200 across is 50 stored units, so the tolerance allows for a single pixel
    // of rounding.
    EXPECT_NEAR(back.left, 2500, 50);
    EXPECT_NEAR(back.top, 4000, 50);
    EXPECT_NEAR(back.right, 7500, 50);
    EXPECT_NEAR(back.bottom, 6000, 50);
}

} // namespace
