// The shipped model data that the interface pages' rules read: per model the
// output class, the unit list kinds, named sources, units and trays, the two
// paper kind tables and the paper codes, each consistent with the model's
// own defaults.
#include <algorithm>
#include <cstring>
#include <set>

#include "settings_fixture.h"
#include "packed_values.h"

namespace {

// Fields of the interface pages.
constexpr size_t kOutputClass = 124, kSourceListKind = 132, kOutputListKind = 134;
constexpr size_t kStdSourceGroups = 148, kPageKindCount = 172, kPageKindOff = 232;
constexpr BYTE kCaps84PageKinds = 0x08, kCaps84PrinterKinds = 0x40, kCaps80Stapling = 0x01;

struct Entry
{
    int id;
    WORD wName;
};
struct Group
{
    WORD wId, wName;
    std::vector<Entry> entries;
};

// Groups of a head {id, name, n, offset of 16-byte rows} followed by n ids;
// the ids after the head must be the rows' ids.
std::vector<Group> Groups(PCMODELINFO pmi, size_t offTable, WORD cGroups)
{
    std::vector<Group> v;
    PCMODELINFO p = MITable(pmi, offTable);
    for (WORD g = 0; g < cGroups; g++) {
        Group gr{MIWord(p, 0), MIWord(p, 2), {}};
        WORD n = MIWord(p, 4);
        PCMODELINFO pRows = pmi + MIWord(p, 6);
        for (WORD i = 0; i < n; i++) {
            EXPECT_EQ(MIShort(p, 8 + 2 * (size_t)i), MIShort(pRows, (size_t)i * 16))
                << "group " << gr.wId << " entry " << i;
            gr.entries.push_back(
                {MIShort(pRows, (size_t)i * 16), MIWord(pRows, (size_t)i * 16 + 2)});
        }
        v.push_back(gr);
        p += 8 + 2 * (size_t)n;
    }
    return v;
}

std::vector<int> Ids(const std::vector<Entry> &entries)
{
    std::vector<int> v;
    for (const Entry &e : entries)
        v.push_back(e.id);
    return v;
}

std::vector<int> Units(const std::vector<Group> &groups)
{
    std::vector<int> v;
    for (const Group &g : groups)
        v.push_back(g.wId);
    return v;
}

class ModelData : public SettingsTest
{
  protected:
    // A name string in both copies, never empty.
    void ExpectNamed(WORD wId, const char *pszWhat)
    {
        for (BOOL bBase : {TRUE, FALSE}) {
            WCHAR sz[80] = {0};
            EXPECT_GT(ZVLoadString(m_hRes, wId, sz, 80, bBase), 0)
                << pszWhat << " name " << wId << (bBase ? " (base id)" : "");
        }
    }
    // Every unit of the groups named, and every entry of each.
    void ExpectGroupsNamed(const std::vector<Group> &groups, const char *pszGroup,
                           const char *pszEntry)
    {
        for (const Group &g : groups) {
            ExpectNamed(g.wName, pszGroup);
            for (const Entry &e : g.entries)
                ExpectNamed(e.wName, pszEntry);
        }
    }
};

} // namespace

TEST_F(ModelData, EachModelsUnitsTraysAndKindsAsTheRulesReadThem)
{
    const struct Case
    {
        const char *model;
        WORD wClass, wSourceKind, wOutputKind;
        std::vector<int> sources, optionUnits, stdTrays, outputUnits, mailboxUnits;
        size_t cPageKinds;
    } cases[] = {
        {DESK, 0, 2, 0, {257, 263}, {516}, {300, 301}, {}, {}, 0},
        {DESKJ, 0, 0, 0, {257, 261}, {}, {300}, {}, {}, 0},
        {OFFICE,
         2,
         3,
         1,
         {257, 258, 261, 263},
         {516, 517, 518},
         {300, 301},
         {373, 372, 374},
         {373, 372},
         8},
        {"ZV Office 6600C", 0, 1, 0, {257, 258, 261, 263}, {516}, {300, 301}, {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        TearDown();
        SetUp();
        ASSERT_TRUE(Setup(c.model));
        PCMODELINFO pmi = m_pmi;
        EXPECT_EQ(MIWord(pmi, kOutputClass), c.wClass);
        EXPECT_EQ(MIWord(pmi, kSourceListKind), c.wSourceKind);
        EXPECT_EQ(MIWord(pmi, kOutputListKind), c.wOutputKind);

        // Standard sources: one group, every source named.
        ASSERT_EQ(MIWord(pmi, kStdSourceGroups), 1);
        std::vector<Group> std = Groups(pmi, MI_SOURCE_OFF, 1);
        EXPECT_EQ(Ids(std[0].entries), c.sources);
        for (const Entry &e : std[0].entries)
            ExpectNamed(e.wName, "source");

        // Option source units: named, their sources named. With units, the
        // last standard source takes no tray-to-form row, so the rebuild that
        // starts after the first group's entries less one keeps every
        // standard row of the defaults.
        std::vector<Group> opt = Groups(pmi, MI_OPTGROUP_OFF, MIWord(pmi, MI_OPTGROUP_COUNT));
        EXPECT_EQ(Units(opt), c.optionUnits);
        ExpectGroupsNamed(opt, "source unit", "option source");
        if (!opt.empty()) {
            int iLast = std[0].entries.back().id;
            EXPECT_TRUE(iLast == 263 || iLast == 264) << iLast;
            size_t cStdRows = std[0].entries.size() - 1;
            ASSERT_GE(Val(m_prop.wValidRows), cStdRows);
            for (size_t i = 0; i < cStdRows; i++)
                EXPECT_EQ((int)m_prop.aTray[i].wSource, std[0].entries[i].id) << "row " << i;
            std::vector<unsigned> optSrc = PackedWords(m_prop.awOptSrc, m_prop.wOptSrcCount);
            for (size_t i = cStdRows; i < m_prop.wValidRows; i++)
                EXPECT_TRUE(std::count(optSrc.begin(), optSrc.end(), Val(m_prop.aTray[i].wSource)))
                    << "row " << i;
        }

        // Output trays: the standard group named; option output units with
        // real ids, named, their trays named; mailbox units among them.
        std::vector<Group> dest1 = Groups(pmi, MI_DEST1_OFF, MIWord(pmi, MI_DEST1_COUNT));
        ASSERT_EQ(dest1.size(), 1u);
        EXPECT_EQ(Ids(dest1[0].entries), c.stdTrays);
        for (const Entry &e : dest1[0].entries)
            ExpectNamed(e.wName, "tray");
        std::vector<Group> dest2 = Groups(pmi, MI_DEST2_OFF, MIWord(pmi, MI_DEST2_COUNT));
        EXPECT_EQ(Units(dest2), c.outputUnits);
        for (const Group &g : dest2)
            ASSERT_FALSE(g.entries.empty()) << "output unit " << g.wId;
        ExpectGroupsNamed(dest2, "output unit", "option tray");
        std::vector<int> mailboxes;
        for (WORD i = 0; i < MIWord(pmi, MI_MAILBOX_COUNT); i++)
            mailboxes.push_back(MIWord(MITable(pmi, MI_MAILBOX_OFF), (size_t)i * MI_MAILBOX_ROW));
        EXPECT_EQ(mailboxes, c.mailboxUnits);
        // The installed output units are the model's, each with its trays.
        for (WORD u = 0; u < m_prop.wUnitCount; u++)
            EXPECT_TRUE(
                std::count(c.outputUnits.begin(), c.outputUnits.end(), (int)m_prop.awUnits[u]));
        for (WORD t = 0; t < m_prop.wTrayCount; t++) {
            bool bFound = false;
            for (const Group &g : dest2)
                for (const Entry &e : g.entries)
                    bFound = bFound || e.id == (int)m_prop.awTrays[t];
            EXPECT_TRUE(bFound) << m_prop.awTrays[t];
        }

        // Paper kinds: every row of the basic page's list names a kind of
        // the printer's table and a paper type of the model, its code is a
        // string; the defaults select one of its rows.
        std::set<int> kinds, types;
        for (WORD i = 0; i < MIWord(pmi, MI_PKIND_COUNT); i++) {
            PCMODELINFO r = MITable(pmi, MI_PKIND_OFF) + (size_t)i * MI_PKIND_ROW;
            kinds.insert(MIShort(r, 0));
            ExpectNamed(MIWord(r, 2), "paper kind");
            EXPECT_NE(r[4], 0) << "kind " << MIShort(r, 0) << " has no printer text";
            EXPECT_EQ(r[9], 0);
        }
        for (WORD i = 0; i < MIWord(pmi, MI_PTYPE_COUNT); i++)
            types.insert(MIShort(MITable(pmi, MI_PTYPE_OFF), (size_t)i * MI_PTYPE_ROW));
        size_t cPage = MIWord(pmi, kPageKindCount);
        EXPECT_EQ(cPage, c.cPageKinds);
        EXPECT_EQ((MIByte(pmi, MI_CAPS84) & kCaps84PageKinds) != 0, cPage != 0);
        EXPECT_EQ((MIByte(pmi, MI_CAPS84) & kCaps84PrinterKinds) != 0, !kinds.empty());
        bool bDefaultListed = cPage == 0;
        for (size_t i = 0; i < cPage; i++) {
            PCMODELINFO r = MITable(pmi, kPageKindOff) + i * 8;
            WORD wCode = MIWord(r, 2);
            SCOPED_TRACE(testing::Message() << "code " << (char)wCode);
            EXPECT_TRUE(wCode > ' ' && wCode < 0x7F);
            ExpectNamed(wCode, "kind code");
            EXPECT_EQ(MIWord(r, 0) & ~0x0002u, 0u);
            EXPECT_TRUE(kinds.count(MIShort(r, 4)));
            EXPECT_TRUE(types.count(MIShort(r, 6)));
            bDefaultListed = bDefaultListed || (MIShort(r, 4) == m_def.ex.sPaperKind &&
                                                MIShort(r, 6) == m_def.ex.sPaperType);
        }
        EXPECT_TRUE(bDefaultListed);
        // Stapling is offered by the model with a staple tray.
        bool bStapleTray = false;
        for (const Group &g : dest2)
            for (const Entry &e : g.entries)
                bStapleTray = bStapleTray || e.id == 306;
        EXPECT_EQ((MIByte(pmi, MI_CAPS80) & kCaps80Stapling) != 0, bStapleTray);
    }
}

// The paper table's two code texts: the first is the printer's paper code in
// decimal, the code of every model's paper list row; the second the paper
// size code of the page commands, letters of at most five characters.
TEST_F(ModelData, PaperCodesOfTheTableAndTheModels)
{
    for (const char *pszModel : {DESK, DESKJ, OFFICE, "ZV Office 6600C"}) {
        SCOPED_TRACE(pszModel);
        TearDown();
        SetUp();
        ASSERT_TRUE(Setup(pszModel));
        for (WORD i = 0; i < MIWord(m_pmi, MI_PAPER_COUNT); i++) {
            PCMODELINFO r = MITable(m_pmi, MI_PAPER_OFF) + (size_t)i * MI_PAPER_ROW;
            SHORT sPaper = MIShort(r, 0);
            if (sPaper == ZV_PAPER_USER)
                continue;
            SCOPED_TRACE(sPaper);
            LPCSTR pszCode1 = (LPCSTR)ZVGetPaperInfo(m_pTable, sPaper, PI_CODE1, 0);
            LPCSTR pszCode2 = (LPCSTR)ZVGetPaperInfo(m_pTable, sPaper, PI_CODE2, 0);
            ASSERT_NE(pszCode1, nullptr);
            ASSERT_NE(pszCode2, nullptr);
            std::string code1(pszCode1, strnlen(pszCode1, 10));
            std::string code2(pszCode2, strnlen(pszCode2, 10));
            EXPECT_EQ(code1, std::to_string(MIWord(r, 2)));
            ASSERT_FALSE(code2.empty());
            EXPECT_LE(code2.size(), 5u);
            for (char ch : code2)
                EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) << code2;
            EXPECT_TRUE(code2[0] >= 'A' && code2[0] <= 'Z') << code2;
        }
    }
}
