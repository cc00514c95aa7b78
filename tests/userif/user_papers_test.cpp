// Named user papers: the unit rules, the model's limits at and one unit past
// each edge, and the form base rebuilt after every change of the tag data.
#include <cstring>
#include <string>

#include "user_papers.h"
#include "userif.h"
#include "userif_fixture.h"
#include "zvplat/machine.h"

namespace {

class UserPaperTest : public UiDlgTest
{
  protected:
    bool Open() { return OpenRecord(UI_OFFICE, UIMODE_DEVMODE); }
    // The form base entry of a form id, or NULL.
    static const FORMBASEENTRY *Entry(const FORMBASE *pfb, WORD wFormId)
    {
        for (WORD i = 0; pfb && i < pfb->cEntries; i++)
            if (pfb->aEntry[i].wFormId == wFormId)
                return &pfb->aEntry[i];
        return NULL;
    }
    static std::string Name(const FORMBASEENTRY *pe)
    {
        return pe ? zvplat::Utf16ToUtf8(pe->szName) : "<none>";
    }
    static USERPAPER Paper(SHORT sW, SHORT sL, LONG lUnit, SHORT sId = 0)
    {
        USERPAPER r;
        memset(&r, 0, sizeof r);
        r.sId = sId;
        r.sWidth = sW;
        r.sLength = sL;
        r.lUnit = lUnit;
        return r;
    }
    // Replaces the record's form base with pNew (when given).
    void Take(PFORMBASE pNew)
    {
        ASSERT_NE(pNew, nullptr);
        ZVMemFree(m_p->pFormBase);
        m_p->pFormBase = pNew;
    }
};

} // namespace

TEST(UserPaperUnits, ConversionsAndOneUnitCorrection)
{
    struct Case
    {
        WORD v;
        BOOL bToInch;
        int iExpected;
    } cases[] = {{2100, TRUE, 827}, {827, FALSE, 2101}, {2970, TRUE, 1169},
                 {1, TRUE, 0},      {2, TRUE, 1},       {850, FALSE, 2159}};
    for (const Case &c : cases)
        EXPECT_EQ(Convertmminch(c.v, c.bToInch), c.iExpected) << c.v;
    // 2100 mm/10 to inches and back lands one unit above the maximum 2100.
    EXPECT_EQ(CheckPermit(Convertmminch((WORD)Convertmminch(2100, TRUE), FALSE), 900, 2100), 2100);
    EXPECT_EQ(CheckPermit(899, 900, 2100), 900);
    EXPECT_EQ(CheckPermit(898, 900, 2100), 898);
    EXPECT_EQ(CheckPermit(2102, 900, 2100), 2102);
    EXPECT_EQ(CheckPermit(1500, 900, 2100), 1500);
}

// Every edge of the model's limits in both units: on the limit is inside,
// one unit past it is outside.
TEST_F(UserPaperTest, LimitsAtAndOneUnitPastEachEdge)
{
    ASSERT_TRUE(Open());
    PCMODELINFO pmi = m_p->pModelInfo;
    PAPERLIMITS mm = ZVModelPaperLimits(pmi, TRUE), in = ZVModelPaperLimits(pmi, FALSE);
    EXPECT_EQ(mm.lMinW, 900);
    EXPECT_EQ(mm.lMinL, 1480);
    EXPECT_EQ(mm.lMaxW, 2970);
    EXPECT_EQ(mm.lMaxL, 4320);
    EXPECT_EQ(in.lMinW, 354);
    EXPECT_EQ(in.lMinL, 583);
    EXPECT_EQ(in.lMaxW, 1169);
    EXPECT_EQ(in.lMaxL, 1701);
    for (LONG lUnit : {1L, 0L}) {
        const PAPERLIMITS &l = lUnit ? mm : in;
        SHORT w = (SHORT)((l.lMinW + l.lMaxW) / 2), len = (SHORT)((l.lMinL + l.lMaxL) / 2);
        struct Case
        {
            SHORT sW, sL;
            BOOL bInside;
        } cases[] = {
            {(SHORT)l.lMinW, len, TRUE}, {(SHORT)(l.lMinW - 1), len, FALSE},
            {(SHORT)l.lMaxW, len, TRUE}, {(SHORT)(l.lMaxW + 1), len, FALSE},
            {w, (SHORT)l.lMinL, TRUE},   {w, (SHORT)(l.lMinL - 1), FALSE},
            {w, (SHORT)l.lMaxL, TRUE},   {w, (SHORT)(l.lMaxL + 1), FALSE},
        };
        for (const Case &c : cases) {
            USERPAPER r = Paper(c.sW, c.sL, lUnit);
            EXPECT_EQ(_ChackPaperSize(pmi, &r), c.bInside)
                << "unit " << lUnit << " " << c.sW << " x " << c.sL;
        }
    }
}

// Papers of the tag data become entries before the user-size entry, in
// 0.1 mm, flagged by unit and by the limits.
TEST_F(UserPaperTest, FormBaseTakesTheTagDataPapers)
{
    ASSERT_TRUE(Open());
    WORD cBefore = m_p->pFormBase->cEntries;
    FORMBASEENTRY last = m_p->pFormBase->aEntry[cBefore - 1];
    EXPECT_EQ(ZVChangeFormBase(m_p->hResource, m_hPrinter, m_p->pModelInfo, NULL, m_p->dwLangFlag),
              nullptr); // none yet

    USERPAPER metric = Paper(2000, 3000, 1), inch = Paper(850, 1100, 0),
              wide = Paper(2971, 3000, 1);
    Take(ZVAddFormBase(m_p, &metric, "Metric"));
    Take(ZVAddFormBase(m_p, &inch, "Inch"));
    Take(ZVAddFormBase(m_p, &wide, "Too Wide"));
    const FORMBASE *pfb = m_p->pFormBase;
    ASSERT_EQ(pfb->cEntries, cBefore + 3);
    EXPECT_EQ(memcmp(&pfb->aEntry[pfb->cEntries - 1], &last, sizeof last), 0);
    const FORMBASEENTRY *pm = &pfb->aEntry[cBefore - 1];
    const FORMBASEENTRY *pi = &pfb->aEntry[cBefore];
    const FORMBASEENTRY *pw = &pfb->aEntry[cBefore + 1];
    EXPECT_GE(pm->wFormId, USERPAPER_FIRST);
    EXPECT_EQ(pm->wPaperId, pm->wFormId);
    EXPECT_GT(pi->wFormId, pm->wFormId);
    EXPECT_EQ(Name(pm), "Metric");
    EXPECT_EQ(pm->lWidth, 2000);
    EXPECT_EQ(pm->wFlags, FBF_INSIDE | FBF_USER_MM);
    EXPECT_EQ(Name(pi), "Inch");
    EXPECT_EQ(pi->lWidth, 2159); // 8.5 inch
    EXPECT_EQ(pi->lLength, 2794);
    EXPECT_EQ(pi->wFlags, FBF_INSIDE | FBF_USER_INCH);
    EXPECT_EQ(pw->wFlags, FBF_OUTSIDE | FBF_USER_MM);
    // Margins: 100 dots at 600 dpi each side.
    EXPECT_EQ(pm->lLeft, 42);
    EXPECT_EQ(pm->lTop, 42);
    EXPECT_EQ(pm->lRight, 2000 - 42);
    EXPECT_EQ(pm->lBottom, 3000 - 42);

    // Changing and deleting name the paper by its form id.
    USERPAPER changed = Paper(2100, 2970, 1, (SHORT)pm->wFormId);
    WORD wMetric = pm->wFormId;
    Take(ZVChangeFormBaseData(m_p, &changed));
    EXPECT_EQ(Entry(m_p->pFormBase, wMetric)->lWidth, 2100);
    USERPAPER gone = Paper(0, 0, 1, (SHORT)wMetric);
    Take(ZVDelFormBase(m_p, &gone, "Metric"));
    EXPECT_EQ(Entry(m_p->pFormBase, wMetric), nullptr);
    EXPECT_EQ(m_p->pFormBase->cEntries, cBefore + 2);
    // The last one deleted: the model's form base again.
    WORD awLeft[2] = {m_p->pFormBase->aEntry[cBefore - 1].wFormId,
                      m_p->pFormBase->aEntry[cBefore].wFormId};
    for (WORD wId : awLeft) {
        USERPAPER r = Paper(0, 0, 1, (SHORT)wId);
        Take(ZVDelFormBase(m_p, &r, ""));
    }
    EXPECT_EQ(m_p->pFormBase->cEntries, cBefore);
}

// A tag operation that fails changes nothing and answers no form base.
TEST_F(UserPaperTest, FailedTagOperationsChangeNothing)
{
    ASSERT_TRUE(Open());
    USERPAPER r = Paper(2000, 3000, 1);
    zvplat::InjectFailure("ZVTAGSubInsert", 0);
    EXPECT_EQ(ZVAddFormBase(m_p, &r, "Metric"), nullptr);
    EXPECT_EQ(ZVAddFormBase(m_p, &r, ""), nullptr);
    EXPECT_EQ(ZVAddFormBase(m_p, &r, NULL), nullptr);
    USERPAPER missing = Paper(0, 0, 1, 1050);
    EXPECT_EQ(ZVDelFormBase(m_p, &missing, "x"), nullptr);
    EXPECT_EQ(ZVChangeFormBaseData(m_p, &missing), nullptr);
    USERPAPER model = Paper(0, 0, 1, 9); // a model paper is no user paper
    EXPECT_EQ(ZVDelFormBase(m_p, &model, "A4"), nullptr);
    EXPECT_EQ(ZVChangeFormBase(m_p->hResource, m_hPrinter, m_p->pModelInfo, NULL, m_p->dwLangFlag),
              nullptr);
}

// The output paper's form base size goes to the second user size.
TEST_F(UserPaperTest, SecondUserSizeFollowsTheOutputPaper)
{
    ASSERT_TRUE(Open());
    USERPAPER inch = Paper(850, 1100, 0);
    Take(ZVAddFormBase(m_p, &inch, "Inch"));
    WORD wId = m_p->pFormBase->aEntry[m_p->pFormBase->cEntries - 2].wFormId;
    DRIVERDEVMODE dm = *m_p->pDevmode;
    dm.ex.sOutputPaper = (SHORT)wId;
    ASSERT_TRUE(ZVSetwFreeSizePhy(&dm, m_p->pFormBase));
    EXPECT_EQ(dm.ex.sUserUnit2, 0);
    EXPECT_EQ(dm.ex.wUserWidth2, 850);
    EXPECT_EQ(dm.ex.wUserLength2, 1100);
    dm.ex.sOutputPaper = 9; // A4, a metric model form
    ASSERT_TRUE(ZVSetwFreeSizePhy(&dm, m_p->pFormBase));
    dm.ex.sOutputPaper = 1999;
    EXPECT_FALSE(ZVSetwFreeSizePhy(&dm, m_p->pFormBase));
}
