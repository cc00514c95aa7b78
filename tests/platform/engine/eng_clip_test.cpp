// Clip objects: rectangle enumeration in every direction with buffers of any
// size, and the clip's path.
#include <gtest/gtest.h>

#include <vector>

#include "win/engine.h"
#include "zvplat/engine_objects.h"

namespace {

// Enumerates with a buffer holding cRoom rectangles; also counts the batches.
std::vector<RECTL> Enumerate(CLIPOBJ *pco, ULONG iDirection, size_t cRoom, int *pcBatches = nullptr)
{
    std::vector<BYTE> buf(sizeof(ULONG) + cRoom * sizeof(RECTL));
    std::vector<RECTL> out;
    CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, iDirection, 0);
    BOOL bMore;
    int cBatches = 0;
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
    CLIPOBJ *pco = zvplat::CreateRegionClipObj({br, tl, bl, tr});
    ASSERT_NE(pco, nullptr);
    ASSERT_EQ(pco->iDComplexity, DC_COMPLEX);
    EXPECT_TRUE(Same(pco->rclBounds, RECTL{0, 0, 30, 30}));
    struct Case
    {
        ULONG iDirection;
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
    CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0);
    ULONG buf[4] = {0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD};
    // Too small for one rectangle: nothing past the count is touched.
    EXPECT_FALSE(CLIPOBJ_bEnum(pco, sizeof(ULONG) + sizeof(RECTL) - 1, buf));
    EXPECT_EQ(buf[0], 0u);
    EXPECT_EQ(buf[1], 0xDEADu);
    // A clip the driver built itself has no list.
    CLIPOBJ own = {};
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
    do {
        bMore = PATHOBJ_bEnum(ppo, &pd);
        if (pd.flags & PD_BEGINSUBPATH)
            cFigures++;
        EXPECT_TRUE(!(pd.flags & PD_ENDSUBPATH) || (pd.flags & PD_CLOSEFIGURE));
    } while (bMore);
    EXPECT_EQ(cFigures, 2);
    RECTFX b;
    PATHOBJ_vGetBounds(ppo, &b);
    EXPECT_EQ(b.xLeft, 0);
    EXPECT_EQ(b.xRight, 30 * 16);
    EXPECT_EQ(b.yBottom, 10 * 16);
    EngDeletePath(ppo);
    zvplat::DeleteEngineClip(pco);

    // A triangle clip: its region is rows of rectangles, its path the triangle.
    PATHOBJ *ppoTri = EngCreatePath();
    POINTFIX pts[2] = {{160, 160}, {0, 160}};
    ASSERT_TRUE(PATHOBJ_bMoveTo(ppoTri, POINTFIX{0, 0}));
    ASSERT_TRUE(PATHOBJ_bPolyLineTo(ppoTri, pts, 2));
    ASSERT_TRUE(PATHOBJ_bCloseFigure(ppoTri));
    CLIPOBJ *pcoTri = zvplat::CreatePathClipObj(ppoTri, FP_ALTERNATEMODE, RECTL{0, 0, 100, 100});
    ASSERT_NE(pcoTri, nullptr);
    EXPECT_EQ(pcoTri->iDComplexity, DC_COMPLEX);
    // One rectangle a row; the top row has no pixel centre inside.
    EXPECT_EQ(CLIPOBJ_cEnumStart(pcoTri, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0), 9u);
    PATHOBJ *ppoBack = CLIPOBJ_ppoGetPath(pcoTri);
    PATHOBJ_vEnumStart(ppoBack);
    EXPECT_FALSE(PATHOBJ_bEnum(ppoBack, &pd));
    EXPECT_EQ(pd.count, 3u);
    EXPECT_EQ(pd.flags, (FLONG)(PD_BEGINSUBPATH | PD_RESETSTYLE | PD_ENDSUBPATH | PD_CLOSEFIGURE));
    EngDeletePath(ppoBack);
    EngDeletePath(ppoTri);
    zvplat::DeleteEngineClip(pcoTri);
}
