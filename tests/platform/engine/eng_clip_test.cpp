// Clip objects: rectangle enumeration in every direction with buffers of any
// size, and the clip's path.
#include <gtest/gtest.h>

#include <vector>

#include "fake_device.h"
#include "win/engine.h"
#include "zvplat/engine_objects.h"

namespace {

// Enumerates with a buffer holding cRoom rectangles; also counts the batches.
std::vector<RECTL> Enumerate(CLIPOBJ *pco, ULONG iDirection, size_t cRoom, int *pcBatches = nullptr)
{
    // The engine writes a ULONG count followed by the rectangles, so room for three takes 4 + 3 *
    // 16 = 52 bytes. The size passed to CLIPOBJ_bEnum is what limits a batch.
    std::vector<BYTE> buf(sizeof(ULONG) + cRoom * sizeof(RECTL));
    std::vector<RECTL> out;
    // Restarts the enumeration, so the same clip can be read again in another direction or with
    // another buffer. The limit of 0 means no limit.
    CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, iDirection, 0);
    BOOL bMore;
    int cBatches = 0;
    // The batch is read before bMore is tested, because the call that returns FALSE still delivers
    // the last rectangles. The cap of 1000 ends the loop if the enumeration never reports its end.
    do {
        bMore = CLIPOBJ_bEnum(pco, (ULONG)buf.size(), reinterpret_cast<ULONG *>(buf.data()));
        auto *per = reinterpret_cast<ENUMRECTS *>(buf.data());
        EXPECT_LE(per->c, cRoom);
        for (ULONG i = 0; i < per->c; i++)
            out.push_back(per->arcl[i]);
        cBatches++;
    } while (bMore && cBatches < 1000);
    if (pcBatches)
        *pcBatches = cBatches;
    return out;
}

bool Same(const RECTL &a, const RECTL &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(EngClip, ComplexityFollowsTheRegion)
{
    struct Case
    {
        const char *name;
        std::vector<RECTL> rects;
        BYTE iDComplexity;
        // The count is taken after the region is put in bands. The overlapping pair gives three:
        // rows 0-5 span x 0-10, rows 5-10 span 0-15 and rows 10-15 span 5-15. Right and bottom
        // edges are exclusive, so rectangles meeting at x = 20 leave no gap and merge.
        size_t cRects;
    } cases[] = {
        {"one rectangle", {{10, 10, 20, 20}}, DC_RECT, 1},
        {"two touching side by side make one", {{10, 10, 20, 20}, {20, 10, 30, 20}}, DC_RECT, 1},
        {"overlapping pair", {{0, 0, 10, 10}, {5, 5, 15, 15}}, DC_COMPLEX, 3},
        {"empty ones dropped", {{5, 5, 5, 9}, {1, 1, 4, 4}}, DC_RECT, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CLIPOBJ *pco = zvplat::CreateRegionClipObj(c.rects);
        ASSERT_NE(pco, nullptr);
        EXPECT_EQ(pco->iDComplexity, c.iDComplexity);
        EXPECT_EQ(CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0), c.cRects);
        EXPECT_NE(pco->iUniq, 0u);
        zvplat::DeleteEngineClip(pco);
    }
    // A region with no area gives no object at all, so callers must take null here as nothing to
    // draw.
    EXPECT_EQ(zvplat::CreateRegionClipObj({{3, 3, 3, 3}}), nullptr);
}

TEST(EngClip, TrivialAndRectangleClipsEnumerateTheirBounds)
{
    CLIPOBJ *pcoTrivial = zvplat::CreateTrivialClipObj(RECTL{0, 0, 100, 50});
    CLIPOBJ *pcoRect = zvplat::CreateRegionClipObj({{10, 20, 30, 40}});
    ASSERT_NE(pcoTrivial, nullptr);
    ASSERT_NE(pcoRect, nullptr);
    EXPECT_EQ(pcoTrivial->iDComplexity, DC_TRIVIAL);
    std::vector<RECTL> t = Enumerate(pcoTrivial, CD_RIGHTDOWN, 1);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_TRUE(Same(t[0], RECTL{0, 0, 100, 50}));
    std::vector<RECTL> r = Enumerate(pcoRect, CD_LEFTUP, 30);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(Same(r[0], RECTL{10, 20, 30, 40}));
    zvplat::DeleteEngineClip(pcoTrivial);
    zvplat::DeleteEngineClip(pcoRect);
}

// Four disjoint rectangles in a 2x2 grid, read back in each direction through
// buffers of one, three and thirty rectangles.
TEST(EngClip, ComplexClipEnumeratesInEveryDirectionWithSmallBuffers)
{
    const RECTL tl = {0, 0, 10, 10}, tr = {20, 0, 30, 10}, bl = {0, 20, 10, 30},
                br = {20, 20, 30, 30};
    // Passed in scrambled order, so the order read back has to come from the requested direction
    // and not from the input.
    CLIPOBJ *pco = zvplat::CreateRegionClipObj({br, tl, bl, tr});
    ASSERT_NE(pco, nullptr);
    ASSERT_EQ(pco->iDComplexity, DC_COMPLEX);
    EXPECT_TRUE(Same(pco->rclBounds, RECTL{0, 0, 30, 30}));
    struct Case
    {
        ULONG iDirection;
        // The horizontal part of the direction orders rectangles within a row and the vertical
        // part orders the rows: CD_LEFTDOWN reads the top row right to left, then the bottom row
        // right to left.
        std::vector<RECTL> order;
    } cases[] = {
        {CD_RIGHTDOWN, {tl, tr, bl, br}},
        {CD_LEFTDOWN, {tr, tl, br, bl}},
        {CD_RIGHTUP, {bl, br, tl, tr}},
        {CD_LEFTUP, {br, bl, tr, tl}},
    };
    for (const Case &c : cases)
        for (size_t cRoom : {1u, 3u, 30u}) {
            SCOPED_TRACE("direction " + std::to_string(c.iDirection) + ", room " +
                         std::to_string(cRoom));
            int cBatches = 0;
            std::vector<RECTL> got = Enumerate(pco, c.iDirection, cRoom, &cBatches);
            ASSERT_EQ(got.size(), 4u);
            for (size_t i = 0; i < 4; i++)
                EXPECT_TRUE(Same(got[i], c.order[i])) << "rectangle " << i;
            // Four divided by the room, rounded up: room 1 gives 4 batches, room 3 gives (4 + 2) /
            // 3 = 2 and room 30 gives 1. An extra empty batch after a full last one would fail
            // this.
            EXPECT_EQ(cBatches, (int)((4 + cRoom - 1) / cRoom));
        }
    // More rectangles than the limit: the count is not given.
    EXPECT_EQ(CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 3), DDI_ERROR);
    zvplat::DeleteEngineClip(pco);
}

TEST(EngClip, BadEnumerationArgumentsFail)
{
    CLIPOBJ *pco = zvplat::CreateRegionClipObj({{0, 0, 10, 10}, {20, 0, 30, 10}});
    ASSERT_NE(pco, nullptr);
    SetLastError(0);
    EXPECT_EQ(CLIPOBJ_cEnumStart(pco, FALSE, 1 /* not rectangles */, CD_ANY, 0), DDI_ERROR);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CALL_NOT_IMPLEMENTED);
    // A valid start, so that the failure below comes from the buffer size and not from the refused
    // start above.
    CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0);
    ULONG buf[4] = {0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD};
    // Too small for one rectangle: nothing past the count is touched.
    EXPECT_FALSE(CLIPOBJ_bEnum(pco, sizeof(ULONG) + sizeof(RECTL) - 1, buf));
    // The count is set to zero, not left alone, so a caller that reads it after the FALSE, as
    // Enumerate does, adds nothing.
    EXPECT_EQ(buf[0], 0u);
    EXPECT_EQ(buf[1], 0xDEADu);
    // A clip the driver built itself has no list.
    CLIPOBJ own = {};
    // Claiming to be complex is not enough to be enumerated; the rectangles have to come from an
    // object the engine made.
    own.iDComplexity = DC_COMPLEX;
    EXPECT_EQ(CLIPOBJ_cEnumStart(&own, FALSE, CT_RECTANGLES, CD_ANY, 0), DDI_ERROR);
    zvplat::DeleteEngineClip(pco);
}

TEST(EngClip, TheClipPathOutlinesTheRegionOrKeepsItsOwnPath)
{
    CLIPOBJ *pco = zvplat::CreateRegionClipObj({{0, 0, 10, 10}, {20, 0, 30, 10}});
    ASSERT_NE(pco, nullptr);
    PATHOBJ *ppo = CLIPOBJ_ppoGetPath(pco);
    ASSERT_NE(ppo, nullptr);
    PATHDATA pd;
    PATHOBJ_vEnumStart(ppo);
    int cFigures = 0;
    BOOL bMore;
    // As with clips, the call that returns FALSE still fills in a record, so the flags are looked
    // at before bMore.
    do {
        bMore = PATHOBJ_bEnum(ppo, &pd);
        if (pd.flags & PD_BEGINSUBPATH)
            cFigures++;
        // Reads as an implication: a record that ends a subpath must also close it. Records in the
        // middle of a figure pass.
        EXPECT_TRUE(!(pd.flags & PD_ENDSUBPATH) || (pd.flags & PD_CLOSEFIGURE));
    } while (bMore);
    EXPECT_EQ(cFigures, 2);
    RECTFX b;
    PATHOBJ_vGetBounds(ppo, &b);
    EXPECT_EQ(b.xLeft, 0);
    // Path coordinates are in sixteenths of a pixel, so the right edge at 30 is 480.
    EXPECT_EQ(b.xRight, 30 * 16);
    EXPECT_EQ(b.yBottom, 10 * 16);
    // The path handed out by CLIPOBJ_ppoGetPath is the caller's to delete, apart from the clip
    // itself.
    EngDeletePath(ppo);
    zvplat::DeleteEngineClip(pco);

    // A triangle clip: its region is rows of rectangles, its path the triangle.
    PATHOBJ *ppoTri = EngCreatePath();
    // With the start at (0,0) these are pixels (10,10) and (0,10), a right triangle under the
    // diagonal.
    POINTFIX pts[2] = {{160, 160}, {0, 160}};
    ASSERT_TRUE(PATHOBJ_bMoveTo(ppoTri, POINTFIX{0, 0}));
    ASSERT_TRUE(PATHOBJ_bPolyLineTo(ppoTri, pts, 2));
    ASSERT_TRUE(PATHOBJ_bCloseFigure(ppoTri));
    CLIPOBJ *pcoTri = zvplat::CreatePathClipObj(ppoTri, FP_ALTERNATEMODE, RECTL{0, 0, 100, 100});
    ASSERT_NE(pcoTri, nullptr);
    // Row y holds pixels 0 to y - 1, because a centre lying on the diagonal is not counted. Row 0
    // is therefore empty, and rows 1 to 9 all differ in width, so no two merge into one rectangle.
    EXPECT_EQ(pcoTri->iDComplexity, DC_COMPLEX);
    // One rectangle a row; the top row has no pixel centre inside.
    EXPECT_EQ(CLIPOBJ_cEnumStart(pcoTri, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0), 9u);
    PATHOBJ *ppoBack = CLIPOBJ_ppoGetPath(pcoTri);
    PATHOBJ_vEnumStart(ppoBack);
    EXPECT_FALSE(PATHOBJ_bEnum(ppoBack, &pd));
    // The start and two line ends. The closing edge is carried by PD_CLOSEFIGURE and adds no
    // point.
    EXPECT_EQ(pd.count, 3u);
    EXPECT_EQ(pd.flags, (FLONG)(PD_BEGINSUBPATH | PD_RESETSTYLE | PD_ENDSUBPATH | PD_CLOSEFIGURE));
    EngDeletePath(ppoBack);
    EngDeletePath(ppoTri);
    zvplat::DeleteEngineClip(pcoTri);
}

namespace {

struct Figure
{
    std::vector<POINTFIX> pts; // moveto, then lines; with bBezier, curves in threes
    bool bBezier = false;
};

// Builds one closed subpath per figure, moved right by dx whole pixels. A figure needs at least
// its start point, and a curved one needs three more for each curve. The caller deletes the path.
PATHOBJ *MakePath(const std::vector<Figure> &figures, LONG dx = 0)
{
    PATHOBJ *ppo = EngCreatePath();
    for (const Figure &f : figures) {
        // Shifts a copy, so the figures in the case table stay in place for later use.
        std::vector<POINTFIX> pts = f.pts;
        for (POINTFIX &p : pts)
            p.x += dx * 16;
        PATHOBJ_bMoveTo(ppo, pts[0]);
        if (f.bBezier)
            PATHOBJ_bPolyBezierTo(ppo, pts.data() + 1, (ULONG)pts.size() - 1);
        else
            PATHOBJ_bPolyLineTo(ppo, pts.data() + 1, (ULONG)pts.size() - 1);
        PATHOBJ_bCloseFigure(ppo);
    }
    return ppo;
}

// The pixels the engine's fill of the path paints on a white bitmap.
std::vector<bool> FilledPixels(PATHOBJ *ppo, FLONG flMode, LONG cx, LONG cy)
{
    // The fill has no clip, so only the bitmap's edges limit it, matching the limit rectangle
    // given to the path clips. The 0x0D0D mix copies the brush, which makes painted pixels exactly
    // 0 on white.
    HSURF h;
    SURFOBJ *pso = nullptr;
    h = MakeBitmap32(cx, cy, 0xFFFFFF, &pso);
    BRUSHOBJ *pbo = zvplat::CreateSolidBrushObj(0x000000, pso);
    EXPECT_TRUE(EngFillPath(pso, ppo, NULL, pbo, NULL, 0x0D0D, flMode));
    std::vector<bool> out(size_t(cx * cy));
    for (LONG y = 0; y < cy; y++)
        for (LONG x = 0; x < cx; x++)
            out[size_t(y * cx + x)] = Pixel32(pso, x, y) == 0;
    zvplat::DeleteEngineBrush(pbo);
    EngDeleteSurface(h);
    return out;
}

// The clip's rectangles cover exactly the filled pixels, in the one form a
// region has: bands top to bottom, maximal runs left to right, and no band
// equal to the one it touches above.
void ExpectRegionOfPixels(CLIPOBJ *pco, const std::vector<bool> &filled, LONG cx, LONG cy)
{
    std::vector<RECTL> rects = Enumerate(pco, CD_RIGHTDOWN, 64);
    // Holds a count, not a flag: a pixel covered by two rectangles reads 2 and is wrong even where
    // the fill painted it.
    std::vector<int> cover(size_t(cx * cy), 0);
    for (const RECTL &r : rects)
        for (LONG y = r.top; y < r.bottom; y++)
            for (LONG x = r.left; x < r.right; x++)
                if (x >= 0 && y >= 0 && x < cx && y < cy)
                    cover[size_t(y * cx + x)]++;
    // Mismatches are added up and checked once, since a check per pixel could report up to 157 *
    // 131 = 20567 failures.
    int cWrong = 0;
    for (size_t i = 0; i < cover.size(); i++)
        cWrong += cover[i] != (filled[i] ? 1 : 0);
    EXPECT_EQ(cWrong, 0);
    for (size_t i = 1; i < rects.size(); i++) {
        const RECTL &a = rects[i - 1], &b = rects[i];
        bool bSameBand = a.top == b.top && a.bottom == b.bottom;
        // Within a band the comparison is strict, because runs that touch, such as 0-10 and 10-20,
        // should have been one run. Between bands touching is allowed.
        EXPECT_TRUE(bSameBand ? a.right < b.left : a.bottom <= b.top) << "rectangle " << i;
    }
    // Bands as (top, bottom, runs): touching bands differ.
    std::vector<std::pair<std::pair<LONG, LONG>, std::vector<std::pair<LONG, LONG>>>> bands;
    // Neighbouring rectangles with the same top and bottom form one band. This relies on the
    // top-down, left-to-right order checked above.
    for (const RECTL &r : rects) {
        if (bands.empty() || bands.back().first != std::make_pair(r.top, r.bottom))
            bands.push_back({{r.top, r.bottom}, {}});
        bands.back().second.push_back({r.left, r.right});
    }
    // Two touching bands with the same runs should have been one taller band, so finding such a
    // pair means the region was not merged vertically.
    for (size_t i = 1; i < bands.size(); i++)
        EXPECT_FALSE(bands[i - 1].first.second == bands[i].first.first &&
                     bands[i - 1].second == bands[i].second)
            << "band " << i;
}

} // namespace

// The engine's own fill serves as the reference, so no pixel list is written out: each path is
// filled, clipped with the same mode and limits, and the two results are compared pixel by pixel.
TEST(EngClip, APathClipHoldsExactlyThePixelsItsFillPaints)
{
    constexpr LONG cx = 157, cy = 131; // not a multiple of eight either way
    // Takes pixels and returns sixteenths: 30.25 becomes 484. The fractions used are quarters and
    // halves, so nothing is lost in the cast.
    auto P = [](double x, double y) { return POINTFIX{(FIX)(x * 16), (FIX)(y * 16)}; };
    // The five edges cross, and the middle is wound twice: alternate mode leaves it empty while
    // winding mode fills it. That is why the same star appears under both modes.
    Figure star = {{P(78, 4), P(120, 126), P(10, 45), P(150, 45), P(30, 126)}};
    // A start point and two curves of three points each, the last one returning to the start.
    Figure circle = {
        {P(78, 10), P(120, 10), P(120, 110), P(78, 110), P(36, 110), P(36, 10), P(78, 10)}, true};
    Figure outer = {{P(5, 5), P(150, 5), P(150, 125), P(5, 125)}};
    // Runs the same way round as the outer frame, so only alternate mode leaves it open.
    Figure hole = {{P(40.5, 30.25), P(100.75, 30.25), P(100.75, 90.5), P(40.5, 90.5)}};
    Figure sliver = {{P(0.5, 60), P(156.5, 61.5), P(156.5, 63), P(0.5, 62)}};
    // Its corners lie outside the 157 by 131 limits, including at negative coordinates, so the
    // region has to be cut to the limit rectangle.
    Figure beyond = {{P(-40, -30), P(200, 20), P(90, 300)}};
    struct Case
    {
        const char *name;
        std::vector<Figure> figures;
        FLONG flMode;
    } cases[] = {
        {"star, alternate", {star}, FP_ALTERNATEMODE},
        {"star, winding", {star}, FP_WINDINGMODE},
        {"circle of curves", {circle}, FP_WINDINGMODE},
        {"frame with a hole", {outer, hole}, FP_ALTERNATEMODE},
        {"sliver across the whole width", {sliver}, FP_ALTERNATEMODE},
        {"triangle beyond the limit", {beyond}, FP_WINDINGMODE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PATHOBJ *ppo = MakePath(c.figures);
        std::vector<bool> filled = FilledPixels(ppo, c.flMode, cx, cy);
        // The second clip of the same path is served from the last one's region.
        for (int pass = 0; pass < 2; pass++) {
            CLIPOBJ *pco = zvplat::CreatePathClipObj(ppo, c.flMode, RECTL{0, 0, cx, cy});
            ASSERT_NE(pco, nullptr);
            ExpectRegionOfPixels(pco, filled, cx, cy);
            zvplat::DeleteEngineClip(pco);
        }
        EngDeletePath(ppo);
        // The same figures a pixel to the right are a clip of their own.
        PATHOBJ *ppoMoved = MakePath(c.figures, 1);
        // Filled anew and not shifted from the first result, because pixels cut off at the right
        // edge and uncovered at the left would not match a plain shift.
        std::vector<bool> moved = FilledPixels(ppoMoved, c.flMode, cx, cy);
        CLIPOBJ *pco = zvplat::CreatePathClipObj(ppoMoved, c.flMode, RECTL{0, 0, cx, cy});
        ASSERT_NE(pco, nullptr);
        ExpectRegionOfPixels(pco, moved, cx, cy);
        zvplat::DeleteEngineClip(pco);
        EngDeletePath(ppoMoved);
    }
}
