// Paper compatibility checks: each check number against the output-option
// classes on every model's record, the paper chosen by fit to output paper,
// and the staple positions against paper and sheet orientation.
#include "rules_fixture.h"

namespace {

const char *const kModels[] = {UI_DESK, UI_OFFICE, UI_DESK_J, UI_OFFICE6600};

// The papers every case table uses, as form base entries (form id = paper id).
const std::vector<WORD> kPapers = {1,  5,   6,   7,   9,   11,  20,  27,  28,   31,  34,
                                   37, 256, 515, 516, 521, 523, 526, 527, 1000, 1004};

struct CheckCase
{
    WORD wClass;
    int iCheck;
    WORD wPaper;
    SHORT sKind;
    SHORT sType;
    int iExpected;
};

// Cases taken from the rules' tables: the edges of each refused set and a
// neighbour that passes.
const CheckCase kCases[] = {
    // Check 1: option output trays.
    {1, 1, 20, 0, 0, 1},
    {1, 1, 256, 0, 0, 1},
    {1, 1, 521, 0, 0, 1},
    {1, 1, 526, 0, 0, 1},
    {1, 1, 1000, 0, 0, 1},
    {1, 1, 527, 0, 0, 0},
    {1, 1, 6, 0, 0, 0},
    {4, 1, 37, 0, 0, 1},
    {4, 1, 11, 0, 0, 0},
    {2, 1, 6, 0, 0, 1},
    {2, 1, 7, 0, 0, 1},
    {2, 1, 515, 0, 0, 1},
    {2, 1, 31, 0, 0, 0},
    {3, 1, 31, 0, 0, 1},
    {3, 1, 7, 0, 0, 0},
    {3, 1, 515, 0, 0, 0},
    {3, 1, 1004, 0, 0, 1},
    {5, 1, 1, 0, 0, 0},
    {5, 1, 9, 0, 0, 0},
    {5, 1, 527, 0, 0, 0},
    {5, 1, 5, 0, 0, 1},
    {5, 1, 523, 0, 0, 1},
    {0, 1, 256, 0, 0, 0},
    {6, 1, 256, 0, 0, 0},
    // Checks 2, 8 and 11: paper kinds 6 and 7 on the option trays.
    {1, 2, 9, 6, 0, 1},
    {5, 8, 9, 7, 0, 1},
    {3, 11, 9, 6, 0, 1},
    {1, 2, 9, 5, 0, 0},
    {0, 2, 9, 6, 0, 0},
    {6, 8, 9, 7, 0, 0},
    // Checks 3 and 12: paper types 2..4 for classes 2 and 3.
    {2, 3, 9, 0, 2, 1},
    {3, 12, 9, 0, 4, 1},
    {2, 3, 9, 0, 1, 0},
    {2, 3, 9, 0, 5, 0},
    {1, 3, 9, 0, 3, 0},
    {4, 12, 9, 0, 3, 0},
    // Check 4: shift printing of user sizes and paper 525.
    {1, 4, 256, 0, 0, 1},
    {4, 4, 1000, 0, 0, 1},
    {2, 4, 256, 0, 0, 0},
    {1, 4, 527, 0, 0, 0},
    // Check 5: shift printing of kinds 6 and 7.
    {1, 5, 9, 6, 0, 1},
    {4, 5, 9, 7, 0, 1},
    {5, 5, 9, 6, 0, 1},
    {2, 5, 9, 6, 0, 0},
    {3, 5, 9, 7, 0, 0},
    // Check 6 never refuses.
    {1, 6, 256, 6, 4, 0},
    {5, 6, 5, 7, 3, 0},
    // Check 9: duplex printing of paper types other than plain.
    {0, 9, 9, 0, 1, 1},
    {5, 9, 9, 0, 3, 1},
    {0, 9, 9, 0, 0, 0},
    {6, 9, 9, 0, 1, 0},
    // Check 10: the staple unit of class 4.
    {4, 10, 20, 0, 0, 1},
    {4, 10, 31, 0, 0, 1},
    {4, 10, 34, 0, 0, 1},
    {4, 10, 515, 0, 0, 1},
    {4, 10, 516, 0, 0, 1},
    {4, 10, 256, 0, 0, 1},
    {4, 10, 1000, 0, 0, 1},
    {4, 10, 9, 0, 0, 0},
    {4, 10, 521, 0, 0, 0},
    {1, 10, 20, 0, 0, 0},
    // Unknown check numbers allow everything.
    {5, 0, 5, 6, 3, 0},
    {5, 13, 5, 6, 3, 0},
};

} // namespace

TEST_F(RulesTest, WarningCheckTablesOnEveryModel)
{
    for (const char *pszModel : kModels) {
        SCOPED_TRACE(pszModel);
        ASSERT_NE(Open(pszModel), nullptr);
        std::vector<BYTE> rec = ModelBytes();
        ASSERT_GT(rec.size(), (size_t)MI_HEAD_SIZE);
        UseForms(kPapers);
        PDRIVERDEVMODE pdm = m_pData->pDevmode;
        pdm->ex.wLayout &= (WORD)~LAYOUT_FIT;
        for (const CheckCase &c : kCases) {
            SCOPED_TRACE(testing::Message()
                         << "class " << c.wClass << " check " << c.iCheck << " paper " << c.wPaper
                         << " kind " << c.sKind << " type " << c.sType);
            PutU16(&rec, MI_OUTPUT_CLASS, c.wClass);
            UseModel(rec);
            pdm->dm.dmPaperSize = (SHORT)c.wPaper;
            pdm->ex.sPaperKind = c.sKind;
            pdm->ex.sPaperType = c.sType;
            EXPECT_EQ(ZVWarningCheck(m_pData, pdm, c.iCheck), c.iExpected);
        }
        TearDown();
        SetUp();
    }
}

// Check 7 follows the duplex flag of the paper's form base entry, and a paper
// the form base does not hold is never duplex capable.
TEST_F(RulesTest, DuplexPaperSizeFollowsTheModelsFormBase)
{
    for (const char *pszModel : kModels) {
        SCOPED_TRACE(pszModel);
        ASSERT_NE(Open(pszModel), nullptr);
        const FORMBASE *pfb = m_pData->pFormBase;
        ASSERT_GT(pfb->cEntries, 1);
        PDRIVERDEVMODE pdm = m_pData->pDevmode;
        pdm->ex.wLayout &= (WORD)~LAYOUT_FIT;
        int cDuplex = 0;
        for (WORD i = 0; i < pfb->cEntries; i++) {
            pdm->dm.dmPaperSize = (SHORT)pfb->aEntry[i].wFormId;
            BOOL bDuplex = (pfb->aEntry[i].wFlags & FBF_DUPLEX) != 0;
            cDuplex += bDuplex;
            EXPECT_EQ(ZVWarningCheck(m_pData, pdm, 7), bDuplex ? 0 : 1)
                << "form " << pfb->aEntry[i].wFormId;
        }
        // Only models with a duplex unit have duplex-capable papers.
        EXPECT_EQ(cDuplex > 0, (MIByte(m_pData->pModelInfo, MI_CAPS78) & MI78_DUPLEX) != 0);
        // The user-defined size (the last entry) cannot be printed on both sides.
        EXPECT_EQ(pfb->aEntry[pfb->cEntries - 1].wFormId, ZV_PAPER_USER);
        pdm->dm.dmPaperSize = 999;
        EXPECT_EQ(ZVWarningCheck(m_pData, pdm, 7), 1);
        TearDown();
        SetUp();
    }
}

TEST_F(RulesTest, FitToOutputPaperChecksTheOutputPaper)
{
    ASSERT_NE(Open(UI_OFFICE), nullptr);
    std::vector<BYTE> rec = ModelBytes();
    PutU16(&rec, MI_OUTPUT_CLASS, 1);
    UseModel(rec);
    UseForms({9, 256});
    PDRIVERDEVMODE pdm = m_pData->pDevmode;
    pdm->dm.dmPaperSize = 256;
    pdm->ex.sOutputPaper = 9;
    pdm->ex.wLayout |= LAYOUT_FIT;
    EXPECT_EQ(ZVWarningCheck(m_pData, pdm, 1), 0);
    EXPECT_EQ(ZVWarningCheck(m_pData, pdm, 4), 0);
    pdm->ex.wLayout &= (WORD)~LAYOUT_FIT;
    EXPECT_EQ(ZVWarningCheck(m_pData, pdm, 1), 1);
    EXPECT_EQ(ZVWarningCheck(m_pData, pdm, 4), 1);
    // A working copy of the device mode is checked, not the record's own.
    DRIVERDEVMODE copy = *pdm;
    copy.dm.dmPaperSize = 9;
    EXPECT_EQ(ZVWarningCheck(m_pData, &copy, 1), 0);
    EXPECT_EQ(ZVWarningCheck(NULL, pdm, 1), 0);
    EXPECT_EQ(ZVWarningCheck(m_pData, NULL, 1), 0);
}

namespace {

struct StapleCase
{
    SHORT sOrientation;
    bool bMerge;      // page merge on
    SHORT sMergeKind; // 1 two pages
    WORD wPaper;
    SHORT sPos;
    int iExpected;
};

const StapleCase kStaple[] = {
    // Upright sheets: portrait without two-page merge.
    {DMORIENT_PORTRAIT, false, 1, 5, 3, 1},
    {DMORIENT_PORTRAIT, false, 1, 5, 4, 1},
    {DMORIENT_PORTRAIT, false, 1, 5, 1, 0},
    {DMORIENT_PORTRAIT, false, 1, 14, 2, 0},
    {DMORIENT_PORTRAIT, false, 1, 9, 1, 1},
    {DMORIENT_PORTRAIT, false, 1, 9, 3, 0},
    {DMORIENT_PORTRAIT, true, 3, 3, 4, 1}, // four pages: still upright
    // Landscape with two-page merge is upright too.
    {DMORIENT_LANDSCAPE, true, 1, 5, 1, 0},
    {DMORIENT_LANDSCAPE, true, 1, 5, 3, 1},
    {DMORIENT_LANDSCAPE, true, 1, 5, 4, 1},
    {DMORIENT_LANDSCAPE, true, 1, 9, 1, 1},
    // Sheets that are not upright.
    {DMORIENT_LANDSCAPE, false, 1, 8, 1, 1},
    {DMORIENT_LANDSCAPE, false, 1, 8, 3, 0},
    {DMORIENT_LANDSCAPE, false, 1, 9, 3, 1},
    {DMORIENT_LANDSCAPE, false, 1, 9, 4, 1},
    {DMORIENT_LANDSCAPE, false, 1, 9, 1, 0},
    {DMORIENT_PORTRAIT, true, 1, 12, 1, 1},
    {DMORIENT_PORTRAIT, true, 1, 12, 4, 0},
    {DMORIENT_PORTRAIT, true, 1, 1, 3, 1},
    {DMORIENT_LANDSCAPE, true, 2, 1, 4, 1}, // booklet: not two-page merge
    // Position 0 and 2 suit every sheet.
    {DMORIENT_PORTRAIT, false, 1, 9, 0, 0},
    {DMORIENT_LANDSCAPE, false, 1, 3, 2, 0},
};

} // namespace

TEST_F(RulesTest, StaplePositionAgainstPaperAndSheet)
{
    ASSERT_NE(Open(UI_OFFICE), nullptr);
    UseForms({1, 3, 5, 8, 9, 12, 14});
    PDRIVERDEVMODE pdm = m_pData->pDevmode;
    pdm->ex.wLayout &= (WORD)~LAYOUT_FIT;
    for (const StapleCase &c : kStaple) {
        SCOPED_TRACE(testing::Message()
                     << "orientation " << c.sOrientation << " merge " << c.bMerge << "/"
                     << c.sMergeKind << " paper " << c.wPaper << " position " << c.sPos);
        pdm->dm.dmOrientation = c.sOrientation;
        pdm->ex.wLayout = (WORD)((pdm->ex.wLayout & ~LAYOUT_MERGE) | (c.bMerge ? LAYOUT_MERGE : 0));
        pdm->ex.sMergeKind = c.sMergeKind;
        pdm->dm.dmPaperSize = (SHORT)c.wPaper;
        pdm->ex.sStaplePos = c.sPos;
        pdm->ex.wPaperFlags |= PAPERF_STAPLE;
        EXPECT_EQ(ZVStapleWarningCheck(NULL, m_pData, pdm), c.iExpected);
        // Without stapling no position is refused.
        pdm->ex.wPaperFlags &= (WORD)~PAPERF_STAPLE;
        EXPECT_EQ(ZVStapleWarningCheck(NULL, m_pData, pdm), 0);
    }
}
