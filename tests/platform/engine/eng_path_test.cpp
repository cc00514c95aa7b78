// Path objects: the batches drivers read, with subpaths, closes and Béziers.
#include <gtest/gtest.h>

#include <vector>

#include "win/engine.h"

namespace {

struct Batch
{
    FLONG flags;
    std::vector<POINTFIX> pts;
};

std::vector<Batch> Batches(PATHOBJ *ppo)
{
    std::vector<Batch> out;
    PATHOBJ_vEnumStart(ppo);
    PATHDATA pd;
    BOOL bMore;
    do {
        bMore = PATHOBJ_bEnum(ppo, &pd);
        if (pd.count)
            out.push_back(Batch{pd.flags, std::vector<POINTFIX>(pd.pptfx, pd.pptfx + pd.count)});
    } while (bMore && out.size() < 100);
    return out;
}

POINTFIX P(LONG x, LONG y)
{
    return POINTFIX{x * 16, y * 16};
}

} // namespace

TEST(EngPath, SubpathsClosesAndBeziersComeInBatches)
{
    PATHOBJ *ppo = EngCreatePath();
    ASSERT_NE(ppo, nullptr);
    // Figure 1: lines, then a curve, then a line, closed.
    POINTFIX l1[2] = {P(10, 0), P(10, 10)};
    POINTFIX bz[3] = {P(8, 14), P(4, 14), P(0, 10)};
    POINTFIX l2[1] = {P(0, 5)};
    ASSERT_TRUE(PATHOBJ_bMoveTo(ppo, P(0, 0)));
    ASSERT_TRUE(PATHOBJ_bPolyLineTo(ppo, l1, 2));
    ASSERT_TRUE(PATHOBJ_bPolyBezierTo(ppo, bz, 3));
    ASSERT_TRUE(PATHOBJ_bPolyLineTo(ppo, l2, 1));
    ASSERT_TRUE(PATHOBJ_bCloseFigure(ppo));
    // Figure 2: starts with a curve, left open.
    POINTFIX bz2[3] = {P(30, 0), P(40, 0), P(40, 10)};
    ASSERT_TRUE(PATHOBJ_bMoveTo(ppo, P(20, 20)));
    ASSERT_TRUE(PATHOBJ_bPolyBezierTo(ppo, bz2, 3));
    EXPECT_TRUE(ppo->fl & PO_BEZIERS);
    EXPECT_EQ(ppo->cCurves, 5u);

    std::vector<Batch> b = Batches(ppo);
    ASSERT_EQ(b.size(), 4u);
    // start + two lines | a curve | the last line, closed | start + a curve, open
    EXPECT_EQ(b[0].flags, (FLONG)(PD_BEGINSUBPATH | PD_RESETSTYLE));
    EXPECT_EQ(b[0].pts.size(), 3u);
    EXPECT_EQ(b[0].pts[0].x, 0);
    EXPECT_EQ(b[0].pts[2].y, 160);
    EXPECT_EQ(b[1].flags, (FLONG)PD_BEZIERS);
    EXPECT_EQ(b[1].pts.size(), 3u);
    EXPECT_EQ(b[2].flags, (FLONG)(PD_ENDSUBPATH | PD_CLOSEFIGURE));
    EXPECT_EQ(b[2].pts.size(), 1u);
    EXPECT_EQ(b[3].flags, (FLONG)(PD_BEGINSUBPATH | PD_RESETSTYLE | PD_BEZIERS | PD_ENDSUBPATH));
    EXPECT_EQ(b[3].pts.size(), 4u);
    EXPECT_EQ(b[3].pts[0].x, 20 * 16);

    // A second enumeration gives the same batches (drivers read a path twice).
    std::vector<Batch> again = Batches(ppo);
    ASSERT_EQ(again.size(), b.size());

    RECTFX r;
    PATHOBJ_vGetBounds(ppo, &r);
    EXPECT_EQ(r.xLeft, 0);
    EXPECT_EQ(r.yTop, 0);
    EXPECT_EQ(r.xRight, 40 * 16);
    EXPECT_EQ(r.yBottom, 20 * 16);
    EngDeletePath(ppo);
}

TEST(EngPath, EmptyPathAndBadBuildingCalls)
{
    PATHOBJ *ppo = EngCreatePath();
    PATHDATA pd = {0xFF, 7, nullptr};
    PATHOBJ_vEnumStart(ppo);
    EXPECT_FALSE(PATHOBJ_bEnum(ppo, &pd));
    EXPECT_EQ(pd.count, 0u);
    RECTFX r = {1, 1, 1, 1};
    PATHOBJ_vGetBounds(ppo, &r);
    EXPECT_EQ(r.xLeft | r.yTop | r.xRight | r.yBottom, 0);

    POINTFIX two[2] = {P(1, 1), P(2, 2)};
    SetLastError(0);
    EXPECT_FALSE(PATHOBJ_bPolyBezierTo(ppo, two, 2)); // not a multiple of three
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(PATHOBJ_bCloseFigure(ppo)); // nothing to close
    PATHOBJ own = {};
    EXPECT_FALSE(PATHOBJ_bMoveTo(&own, P(0, 0))); // not an engine path
    EngDeletePath(ppo);
}
