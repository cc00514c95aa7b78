// The FORMBASE: form ids and placement in each build, the model paper a form
// prints as, the user-size entry and the lookups.
#include <cstring>
#include <string>

#include "settings_fixture.h"
#include "zvplat/machine.h"

static std::string Name(const FORMBASEENTRY &e)
{
    return zvplat::Utf16ToUtf8(e.szName);
}

static const FORMBASEENTRY *ByName(const FORMBASE *pfb, const char *psz)
{
    for (WORD i = 0; i < pfb->cEntries; i++)
        if (Name(pfb->aEntry[i]) == psz)
            return &pfb->aEntry[i];
    return nullptr;
}

TEST_F(SettingsTest, BuiltInFormsKeepTheirPaperNumbersAndModelPapers)
{
    ASSERT_TRUE(Setup(OFFICE));
    struct Case
    {
        const char *name;
        WORD formId, paperId;
        WORD flags;
    } cases[] = {
        {"Letter", 1, 1, FBF_INSIDE | FBF_DUPLEX},       {"A3", 8, 8, FBF_INSIDE | FBF_DUPLEX},
        {"A4", 9, 9, FBF_INSIDE | FBF_DUPLEX},           {"A5", 11, 11, FBF_INSIDE},
        {"Statement", 6, ZV_PAPER_USER, FBF_INSIDE},     // the size of Half Letter, another name
        {"Folio", 14, ZV_PAPER_USER, FBF_INSIDE},        // the size of Government Legal
        {"Letter Extra", 50, ZV_PAPER_USER, FBF_INSIDE}, // after the two reserved forms
        {"A2", 66, ZV_PAPER_USER, FBF_OUTSIDE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FORMBASEENTRY *pe = ByName(m_pfb, c.name);
        ASSERT_NE(pe, nullptr);
        EXPECT_EQ(pe->wFormId, c.formId);
        EXPECT_EQ(pe->wPaperId, c.paperId);
        EXPECT_EQ(pe->wFlags, c.flags);
    }
    EXPECT_EQ(ByName(m_pfb, "Reserved48"), nullptr); // too small for any model
    EXPECT_EQ(ZVGetPrnFormId(m_pfb, 9), 9);
    EXPECT_TRUE(ZVGetFormCapDuplex(m_pfb, 9));
    EXPECT_FALSE(ZVGetFormCapDuplex(m_pfb, 11));
    EXPECT_EQ(ZVGetFormId(m_pfb, u"A4"), 9);
    EXPECT_EQ(ZVGetFormId(m_pfb, u"a4"), 0); // names match exactly
}

TEST_F(SettingsTest, UserSizeEntryComesLast)
{
    ASSERT_TRUE(Setup(DESK));
    const FORMBASEENTRY &e = m_pfb->aEntry[m_pfb->cEntries - 1];
    EXPECT_EQ(e.wFormId, ZV_PAPER_USER);
    EXPECT_EQ(e.wPaperId, ZV_PAPER_USER);
    EXPECT_EQ(e.lWidth, 2100); // paper 9
    EXPECT_EQ(e.lLength, 2970);
    EXPECT_EQ(e.lLeft, 50);
    EXPECT_EQ(e.lBottom, 2920);
    EXPECT_EQ(e.wFlags, FBF_INSIDE | FBF_USER_MM);
    // String 20: the kernel build takes the base id under code page 1252.
    EXPECT_EQ(Name(e), kZvKernel ? "Custom Size" : "User Defined Size");
    for (WORD i = 0; i + 1 < m_pfb->cEntries; i++)
        EXPECT_NE(m_pfb->aEntry[i].wFormId, 0) << "an empty entry at " << i;

    // The user-size entry takes the device mode's size in either unit.
    DRIVERDEVMODE dm = m_def;
    dm.ex.sUserUnit = 0;
    dm.ex.wUserWidth = 827; // 0.01 inch
    dm.ex.wUserLength = 1169;
    ZVCheckUserDefinePaperSize(m_pfb, &dm);
    EXPECT_EQ(e.lWidth, 2101);
    EXPECT_EQ(e.lLength, 2969);
    EXPECT_EQ(e.wFlags, FBF_INSIDE | FBF_USER_INCH);
    dm.dm.dmPaperSize = ZV_PAPER_USER;
    dm.dm.dmPaperWidth = 1000;
    dm.dm.dmPaperLength = 1500;
    ZVCheckUserDefinePaperSize(m_pfb, &dm);
    EXPECT_EQ(e.lWidth, 1000);
    EXPECT_EQ(e.lRight, 950);
    EXPECT_EQ(e.wFlags, FBF_INSIDE | FBF_USER_INCH); // flags unchanged for the caller's size
}

// Sixty forms of a size no model paper has, all usable or the 48th too small.
static std::vector<FormDef> SixtyForms(bool b48Small)
{
    std::vector<FormDef> forms;
    for (int i = 1; i <= 60; i++)
        forms.push_back({"Form " + std::to_string(i), i == 48 && b48Small ? 1000 : 211000,
                         i == 48 && b48Small ? 1000 : 298000});
    return forms;
}

TEST_F(SettingsTest, FormIdsFollowTheBuildsNumbering)
{
    for (bool b48Small : {false, true}) {
        SCOPED_TRACE(b48Small ? "48th form unusable" : "all usable");
        TearDown();
        SetUp();
        WriteForms(SixtyForms(b48Small));
        ASSERT_TRUE(Setup(DESK));
        for (int i = 1; i <= 60; i++) {
            std::string name = "Form " + std::to_string(i);
            const FORMBASEENTRY *pe = ByName(m_pfb, name.c_str());
            if (i == 48 && b48Small) {
                EXPECT_EQ(pe, nullptr);
                continue;
            }
            ASSERT_NE(pe, nullptr) << name;
            int expected = i;
            if (kZvNt4Forms && !b48Small && i >= 48)
                expected = i + 2;
            EXPECT_EQ(pe->wFormId, expected) << name;
        }
    }
}

TEST_F(SettingsTest, DuplicateOfAPlacedModelPaperIsLeftOutInUserBuilds)
{
    WriteForms({{"A4", 210000, 297000},
                {"Letter", 215900, 279400},
                {"A4", 210000, 297000},
                {"Big", 257000, 364000},
                {"Tiny", 50000, 80000}});
    ASSERT_TRUE(Setup(DESK));
    int cA4 = 0;
    for (WORD i = 0; i < m_pfb->cEntries; i++)
        cA4 += Name(m_pfb->aEntry[i]) == "A4";
    // 257 x 364 mm is always offered; a form below the smallest paper is not.
    EXPECT_NE(ByName(m_pfb, "Big"), nullptr);
    EXPECT_EQ(ByName(m_pfb, "Tiny"), nullptr);
#ifdef ZV_KERNEL_MODE
    EXPECT_EQ(cA4, 2);
    // The kernel build places forms in spooler order.
    EXPECT_EQ(m_pfb->aEntry[0].wFormId, 1);
    EXPECT_EQ(m_pfb->aEntry[1].wFormId, 2);
#else
    EXPECT_EQ(cA4, 1);
    // User builds place model papers in the model's order (A4 before Letter).
    EXPECT_EQ(Name(m_pfb->aEntry[0]), "A4");
    EXPECT_EQ(Name(m_pfb->aEntry[1]), "Letter");
#endif
    EXPECT_EQ(m_pfb->aEntry[m_pfb->cEntries - 1].wFormId, ZV_PAPER_USER);
}

TEST_F(SettingsTest, PaperNamedLikeTheIndexCardOnlyMatchesByName)
{
    // A form of Letter size named like paper 527 does not print as Letter;
    // a form of Statement size named Half Letter prints as paper 523.
    WriteForms({{"Index Card", 215900, 279400},
                {"Half Letter", 139700, 215900},
                {"Statement", 139700, 215900}});
    ASSERT_TRUE(Setup(DESK));
    const FORMBASEENTRY *pIndex = ByName(m_pfb, "Index Card");
    ASSERT_NE(pIndex, nullptr);
    EXPECT_EQ(pIndex->wPaperId, ZV_PAPER_USER);
    const FORMBASEENTRY *pHalf = ByName(m_pfb, "Half Letter");
    ASSERT_NE(pHalf, nullptr);
    EXPECT_EQ(pHalf->wPaperId, 523);
    const FORMBASEENTRY *pStatement = ByName(m_pfb, "Statement");
    ASSERT_NE(pStatement, nullptr);
    EXPECT_EQ(pStatement->wPaperId, ZV_PAPER_USER);
}

TEST_F(SettingsTest, ManyUnmatchedFormsStayInsideTheFormBase)
{
    // More forms than places after the model papers, and fewer model papers
    // in the spooler than in the model: every entry is filled and counted.
    std::vector<FormDef> forms;
    for (int i = 0; i < 300; i++)
        forms.push_back({"Other " + std::to_string(i), 220000 + i * 100, 300000});
    WriteForms(forms);
    ASSERT_TRUE(Setup(OFFICE));
    EXPECT_EQ(m_pfb->cEntries, 256); // 255 forms and the user size
    for (WORD i = 0; i + 1 < m_pfb->cEntries; i++)
        EXPECT_NE(m_pfb->aEntry[i].wFormId, 0);
}

TEST_F(SettingsTest, FormBaseFailsWithoutTheSpoolersForms)
{
    ASSERT_TRUE(Setup(DESK));
    // The engine's enumeration answers through the spooler's, so this fails both.
    zvplat::InjectFailure("EnumFormsW", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(ZVGetFormBase(m_hRes, m_hPrinter, m_pmi), nullptr);
    // No paper table: no FORMBASE either.
    EXPECT_EQ(ZVGetFormBase(NULL, m_hPrinter, m_pmi), nullptr);
}

TEST_F(SettingsTest, AddFormsPutsTheModelsOwnPapersIntoTheSpooler)
{
    ASSERT_TRUE(Setup(DESK));
    ZVAddForms(m_hRes, m_hPrinter, m_pmi, m_pTable);
    DWORD cb = 0;
    BYTE ab[512];
    struct Case
    {
        const char16_t *name;
        bool present;
    } cases[] = {
        {u"Half Letter", true}, {u"Index Card", true}, {u"Government Legal", true}, {u"A4", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(zvplat::Utf16ToUtf8(c.name));
#ifdef ZV_KERNEL_MODE
        // The kernel build leaves the spooler's forms alone.
        if (c.name[0] != u'A') {
            EXPECT_FALSE(GetFormW(m_hPrinter, (LPWSTR)c.name, 1, ab, sizeof ab, &cb));
            continue;
        }
#endif
        ASSERT_TRUE(GetFormW(m_hPrinter, (LPWSTR)c.name, 1, ab, sizeof ab, &cb));
    }
#ifndef ZV_KERNEL_MODE
    FORM_INFO_1W fi;
    ASSERT_TRUE(GetFormW(m_hPrinter, (LPWSTR)u"Index Card", 1, ab, sizeof ab, &cb));
    memcpy(&fi, ab, sizeof fi);
    EXPECT_EQ(fi.Size.cx, 127000);
    EXPECT_EQ(fi.Size.cy, 203200);
    // The new forms join the FORMBASE with the papers they print as.
    Reload();
    const FORMBASEENTRY *pe = ByName(m_pfb, "Index Card");
    ASSERT_NE(pe, nullptr);
    EXPECT_EQ(pe->wPaperId, 527);

    // A form of that name with another size is replaced when adding fails.
    DeleteFormW(m_hPrinter, (LPWSTR)u"Index Card");
    FORM_INFO_1W other = {0, (LPWSTR)u"Index Card", {100000, 150000}, {0, 0, 100000, 150000}};
    ASSERT_TRUE(AddFormW(m_hPrinter, 1, (LPBYTE)&other));
    ZVAddForms(m_hRes, m_hPrinter, m_pmi, m_pTable);
    ASSERT_TRUE(GetFormW(m_hPrinter, (LPWSTR)u"Index Card", 1, ab, sizeof ab, &cb));
    memcpy(&fi, ab, sizeof fi);
    EXPECT_EQ(fi.Size.cx, 127000);
#endif
}
