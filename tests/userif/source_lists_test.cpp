// The equipment dialog's option paper source unit list and output unit list:
// their contents per model and installed units, each list behaviour's rebuild
// of the working property record, and the record's array limits.
#include "rules_fixture.h"
#include "packed_values.h"

namespace {

const char *const kModels[] = {UI_DESK, UI_OFFICE, UI_DESK_J, UI_OFFICE6600};

struct UnitRow
{
    unsigned id;
    std::vector<unsigned> rows; // source or tray ids of its 16-byte rows
};

// Appends unit rows (and the 16-byte rows they point to) to a model record
// and stores their count and offset at the given head fields.
void AppendUnits(std::vector<BYTE> *pRec, size_t offCount, size_t offTable,
                 const std::vector<UnitRow> &units)
{
    std::vector<size_t> offRows;
    for (const UnitRow &u : units) {
        offRows.push_back(pRec->size());
        for (unsigned id : u.rows) {
            size_t at = pRec->size();
            pRec->resize(at + 16, 0);
            PutU16(pRec, at, id);
        }
    }
    size_t offGroups = pRec->size();
    for (size_t i = 0; i < units.size(); i++) {
        size_t at = pRec->size();
        PutU16(pRec, at, units[i].id);
        PutU16(pRec, at + 2, 0);
        PutU16(pRec, at + 4, (unsigned)units[i].rows.size());
        PutU16(pRec, at + 6, (unsigned)offRows[i]);
        for (size_t k = 0; k < units[i].rows.size(); k++)
            PutU16(pRec, at + 8 + 2 * k, units[i].rows[k]);
    }
    PutU16(pRec, offCount, (unsigned)units.size());
    PutU16(pRec, offTable, (unsigned)offGroups);
}

class UnitListTest : public RulesTest
{
  protected:
    // Office 5500C (units 516 {259}, 517 {260, 262}, 518 {264}; 516 installed)
    // with the paper source list behaviour given.
    void OpenOffice(unsigned uKind)
    {
        ASSERT_NE(Open(UI_OFFICE), nullptr);
        std::vector<BYTE> rec = ModelBytes();
        PutU16(&rec, MI_SOURCELIST_KIND, uKind);
        UseModel(rec);
        ASSERT_NE(MakeDialog(), nullptr);
        ASSERT_EQ(ZVMakeOptionSourceList(m_hDlg, m_pData), 1);
    }
    HWND List(int iId = IDC_OPTSOURCE_LIST) { return GetDlgItem(m_hDlg, iId); }
    // A click on a multiple-selection item: it toggles, takes the focus and
    // the list's change handler runs.
    void Click(int i, int iId = IDC_OPTSOURCE_LIST)
    {
        HWND h = List(iId);
        BOOL bOn = SendMessageW(h, LB_GETSEL, (WPARAM)i, 0) > 0;
        SendMessageW(h, LB_SETSEL, (WPARAM)!bOn, (LPARAM)i);
        SendMessageW(h, LB_SETCARETINDEX, (WPARAM)i, 0);
        if (iId == IDC_OPTSOURCE_LIST)
            ZVOnOptionSourceListChange(m_hDlg, m_pData);
        else
            ZVOnOptionOutputTrayListChange(m_hDlg, m_pData);
    }
    std::vector<int> Selected(int iId = IDC_OPTSOURCE_LIST)
    {
        int ai[32];
        LRESULT n = SendMessageW(List(iId), LB_GETSELITEMS, 32, (LPARAM)ai);
        return std::vector<int>(ai, ai + (n < 0 ? 0 : n));
    }
    std::vector<unsigned> Units()
    {
        const DEVICEPROPERTY *p = m_pData->pDevProp;
        return PackedWords(p->awOptIds, p->wOptCount);
    }
    std::vector<unsigned> Sources()
    {
        const DEVICEPROPERTY *p = m_pData->pDevProp;
        return PackedWords(p->awOptSrc, p->wOptSrcCount);
    }
    // Source ids of the tray-to-form rows in use.
    std::vector<unsigned> TrayRows()
    {
        const DEVICEPROPERTY *p = m_pData->pDevProp;
        std::vector<unsigned> v;
        for (WORD i = 0; i < p->wValidRows; i++) {
            TRAYFORM t;
            std::memcpy(&t, &p->aTray[i], sizeof t);
            v.push_back(t.wSource);
        }
        return v;
    }
};

using V = std::vector<unsigned>;
using S = std::vector<int>;

} // namespace

TEST_F(UnitListTest, SourceListPerModelAndInstalledUnits)
{
    for (const char *pszModel : kModels) {
        SCOPED_TRACE(pszModel);
        ASSERT_NE(Open(pszModel), nullptr);
        ASSERT_NE(MakeDialog(), nullptr);
        std::vector<BYTE> rec = ModelBytes();
        // The models' own records: a list of their units where they have
        // units, nothing on the model without any.
        PCMODELINFO pmiOwn = m_pData->pModelInfo;
        bool bUnits = MIWord(pmiOwn, MI_OPTGROUP_COUNT) != 0;
        EXPECT_EQ(ZVMakeOptionSourceList(m_hDlg, m_pData), bUnits ? 1 : 0);
        EXPECT_EQ(SendMessageW(List(), LB_GETCOUNT, 0, 0),
                  bUnits ? MIWord(pmiOwn, MI_OPTGROUP_COUNT) + 1 : 0);
        for (unsigned uKind : {1u, 2u, 3u}) {
            PutU16(&rec, MI_SOURCELIST_KIND, uKind);
            UseModel(rec);
            ASSERT_EQ(ZVMakeOptionSourceList(m_hDlg, m_pData), 1);
            PCMODELINFO pmi = m_pData->pModelInfo;
            WORD cRows = MIWord(pmi, MI_OPTGROUP_COUNT);
            ASSERT_EQ(SendMessageW(List(), LB_GETCOUNT, 0, 0), cRows + 1);
            WCHAR sz[64] = {0};
            SendMessageW(List(), LB_GETTEXT, 0, (LPARAM)sz);
            EXPECT_EQ(std::u16string(sz), u"No source unit");
            EXPECT_EQ(SendMessageW(List(), LB_GETITEMDATA, 0, 0), 0);
            // One item per model unit row, carrying its id; the installed
            // units selected (kinds 1 and 3) or the first of them (kind 2).
            S expected;
            PCMODELINFO pRow = MITable(pmi, MI_OPTGROUP_OFF);
            const DEVICEPROPERTY *pdp = m_pData->pDevProp;
            for (WORD i = 0; i < cRows; i++) {
                WORD wUnit = MIWord(pRow, 0);
                EXPECT_EQ(SendMessageW(List(), LB_GETITEMDATA, i + 1, 0), wUnit);
                for (WORD k = 0; k < pdp->wOptCount; k++)
                    if (pdp->awOptIds[k] == wUnit && (uKind != 2 || k == 0))
                        expected.push_back(i + 1);
                pRow += ((size_t)MIWord(pRow, 4) + 4) * 2;
            }
            if (expected.empty())
                expected.push_back(0);
            EXPECT_EQ(Selected(), expected) << "kind " << uKind;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(UnitListTest, StackedUnitsInstallInListOrder)
{
    OpenOffice(1);
    EXPECT_EQ(Selected(), S({1}));
    // A second unit on the first: its sources and rows follow the standard
    // rows (the first standard group's entries less one).
    m_pData->wChangeFlags = 0;
    Click(2);
    EXPECT_EQ(m_pData->wChangeFlags & UICHG_EQUIPMENT, UICHG_EQUIPMENT);
    EXPECT_EQ(Units(), V({516, 517}));
    EXPECT_EQ(Sources(), V({259, 260, 262}));
    EXPECT_EQ(TrayRows(), V({257, 258, 261, 259, 260, 262}));
    TRAYFORM t;
    std::memcpy(&t, &m_pData->pDevProp->aTray[4], sizeof t);
    EXPECT_EQ(t.wPaper, 9);
    EXPECT_EQ(std::u16string(t.szForm), u"No paper");
    EXPECT_EQ(Selected(), S({1, 2}));
    // The third unit without the second (a gap) is refused; the units above
    // the gap stay installed.
    Click(2);
    Click(3);
    EXPECT_EQ(Units(), V({516}));
    EXPECT_EQ(Sources(), V({259}));
    EXPECT_EQ(Selected(), S({1}));
    // Removing every unit keeps only the standard sources' rows.
    Click(1);
    EXPECT_EQ(Units(), V());
    EXPECT_EQ(Sources(), V());
    EXPECT_EQ(TrayRows(), V({257, 258, 261}));
    EXPECT_EQ(Selected(), S({0}));
    // The second unit alone is not installed either.
    Click(2);
    EXPECT_EQ(Units(), V());
    EXPECT_EQ(Selected(), S({0}));
    // Item 0 with units installed removes them all.
    Click(1);
    EXPECT_EQ(Units(), V({516}));
    Click(0);
    EXPECT_EQ(Units(), V());
    EXPECT_EQ(TrayRows(), V({257, 258, 261}));
    EXPECT_EQ(Selected(), S({0}));
}

TEST_F(UnitListTest, OneUnitIsReplacedOrRemoved)
{
    OpenOffice(2);
    // Every change marks the equipment changed: the printer page rebuilds its
    // tray rows from that mark.
    m_pData->wChangeFlags = 0;
    Click(2);
    EXPECT_EQ(m_pData->wChangeFlags & UICHG_EQUIPMENT, UICHG_EQUIPMENT);
    EXPECT_EQ(Units(), V({517}));
    EXPECT_EQ(Sources(), V({260, 262}));
    EXPECT_EQ(TrayRows(), V({257, 258, 261, 260, 262}));
    EXPECT_EQ(Selected(), S({2}));
    // Clicking the installed unit again removes it.
    Click(2);
    EXPECT_EQ(Units(), V());
    EXPECT_EQ(Sources(), V());
    EXPECT_EQ(TrayRows(), V({257, 258, 261}));
    EXPECT_EQ(Selected(), S({0}));
    Click(3);
    EXPECT_EQ(Units(), V({518}));
    EXPECT_EQ(Selected(), S({3}));
    Click(1);
    EXPECT_EQ(Units(), V({516}));
    EXPECT_EQ(Sources(), V({259}));
    EXPECT_EQ(Selected(), S({1}));
}

TEST_F(UnitListTest, FreeUnitsWith517And518Exclusive)
{
    OpenOffice(3);
    m_pData->wChangeFlags = 0;
    Click(3);
    EXPECT_EQ(m_pData->wChangeFlags & UICHG_EQUIPMENT, UICHG_EQUIPMENT);
    EXPECT_EQ(Units(), V({516, 518}));
    EXPECT_EQ(Sources(), V({259, 264}));
    // 517 while 518 is installed: 518 goes.
    Click(2);
    EXPECT_EQ(Units(), V({516, 517}));
    EXPECT_EQ(Sources(), V({259, 260, 262}));
    EXPECT_EQ(Selected(), S({1, 2}));
    // And the other way round.
    Click(3);
    EXPECT_EQ(Units(), V({516, 518}));
    EXPECT_EQ(Selected(), S({1, 3}));
    Click(1);
    EXPECT_EQ(Units(), V({518}));
    EXPECT_EQ(TrayRows(), V({257, 258, 261, 264}));
    Click(0);
    EXPECT_EQ(Units(), V());
    EXPECT_EQ(Selected(), S({0}));
}

// A model with more units and sources than the record holds: at most three
// units, six sources and ten tray-to-form rows are written, the surplus items
// are deselected and the fields behind the arrays stay as they were.
TEST_F(UnitListTest, RebuildStaysInsideTheRecordsArrays)
{
    ASSERT_NE(Open(UI_OFFICE), nullptr);
    std::vector<BYTE> rec = ModelBytes();
    PutU16(&rec, MI_SOURCELIST_KIND, 3);
    AppendUnits(&rec, MI_OPTGROUP_COUNT, MI_OPTGROUP_OFF,
                {{601, {701, 702, 703}}, {602, {704, 705, 706}}, {603, {707}}, {604, {708}}});
    UseModel(rec);
    ASSERT_NE(MakeDialog(), nullptr);
    ASSERT_EQ(ZVMakeOptionSourceList(m_hDlg, m_pData), 1);
    DEVICEPROPERTY before = *m_pData->pDevProp;
    for (int i = 1; i <= 4; i++)
        SendMessageW(List(), LB_SETSEL, TRUE, i);
    SendMessageW(List(), LB_SETSEL, FALSE, 0);
    ZVOnOptionSourceListChange(m_hDlg, m_pData);
    EXPECT_EQ(Units(), V({601, 602, 603}));
    EXPECT_EQ(Sources(), V({701, 702, 703, 704, 705, 706}));
    EXPECT_EQ(Val(m_pData->pDevProp->wValidRows), 9);
    EXPECT_EQ(Selected(), S({1, 2, 3}));
    const DEVICEPROPERTY *p = m_pData->pDevProp;
    EXPECT_EQ(Val(p->wTrayCount), Val(before.wTrayCount));
    EXPECT_EQ(std::memcmp(p->awTrays, before.awTrays, sizeof p->awTrays), 0);
    EXPECT_EQ(Val(p->dwUnitFlags), Val(before.dwUnitFlags));
}

namespace {

class OutputListTest : public UnitListTest
{
  protected:
    // Office 5500C (output unit 371 installed) with output units 371 {308},
    // 372 (multibin) and 380 {309, 310}.
    void OpenOutputs()
    {
        ASSERT_NE(Open(UI_OFFICE), nullptr);
        std::vector<BYTE> rec = ModelBytes();
        PutU16(&rec, MI_OUTPUTLIST_KIND, 1);
        AppendUnits(&rec, MI_DEST2_COUNT, MI_DEST2_OFF,
                    {{371, {308}}, {372, {302, 303, 304, 305}}, {380, {309, 310}}});
        UseModel(rec);
        m_pData->pDevProp->wUnitCount = 1;
        m_pData->pDevProp->awUnits[0] = 371;
        ASSERT_NE(MakeDialog(), nullptr);
        ASSERT_EQ(ZVMakeOptionOutputTrayList(m_hDlg, m_pData), 1);
    }
    V Trays()
    {
        const DEVICEPROPERTY *p = m_pData->pDevProp;
        return PackedWords(p->awTrays, p->wTrayCount);
    }
    V OutUnits()
    {
        const DEVICEPROPERTY *p = m_pData->pDevProp;
        return PackedWords(p->awUnits, p->wUnitCount);
    }
};

} // namespace

TEST_F(OutputListTest, ListShowsTheModelsUnitsAndTheInstalledOnes)
{
    OpenOutputs();
    HWND h = List(IDC_OPTOUTPUT_LIST);
    ASSERT_EQ(SendMessageW(h, LB_GETCOUNT, 0, 0), 4);
    WCHAR sz[64] = {0};
    SendMessageW(h, LB_GETTEXT, 0, (LPARAM)sz);
    EXPECT_EQ(std::u16string(sz), u"No output unit");
    EXPECT_EQ(SendMessageW(h, LB_GETITEMDATA, 3, 0), 380);
    EXPECT_EQ(Selected(IDC_OPTOUTPUT_LIST), S({1}));
    EXPECT_TRUE(IsWindowVisible(h));
    // A model without output units hides the list and its label.
    std::vector<BYTE> rec = ModelBytes();
    PutU16(&rec, MI_OUTPUTLIST_KIND, 1);
    PutU16(&rec, MI_DEST2_COUNT, 0);
    UseModel(rec);
    EXPECT_EQ(ZVMakeOptionOutputTrayList(m_hDlg, m_pData), 1);
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_hDlg, IDC_OPTOUTPUT_LABEL)));
    // Without the list behaviour nothing is filled.
    PutU16(&rec, MI_OUTPUTLIST_KIND, 0);
    UseModel(rec);
    EXPECT_EQ(ZVMakeOptionOutputTrayList(m_hDlg, m_pData), 0);
}

TEST_F(OutputListTest, OneUnitAtATimeExceptUnit371)
{
    OpenOutputs();
    Click(3, IDC_OPTOUTPUT_LIST);
    EXPECT_EQ(OutUnits(), V({371, 380}));
    EXPECT_EQ(Trays(), V({308, 309, 310}));
    EXPECT_EQ(Selected(IDC_OPTOUTPUT_LIST), S({1, 3}));
    // The multibin unit replaces 380 and adds the tray of its mode.
    m_pData->pDevProp->wMultibin = 3;
    Click(2, IDC_OPTOUTPUT_LIST);
    EXPECT_EQ(OutUnits(), V({371, 372}));
    EXPECT_EQ(Trays(), V({308, 304}));
    EXPECT_EQ(Selected(IDC_OPTOUTPUT_LIST), S({1, 2}));
    // A mode out of range gives tray 302 and mode 1 (a mode change reruns it).
    m_pData->pDevProp->wMultibin = 9;
    ZVOnOptionOutputTrayListChange(m_hDlg, m_pData);
    EXPECT_EQ(Trays(), V({308, 302}));
    EXPECT_EQ(Val(m_pData->pDevProp->wMultibin), 1);
    // Item 0 removes every unit.
    Click(0, IDC_OPTOUTPUT_LIST);
    EXPECT_EQ(OutUnits(), V());
    EXPECT_EQ(Trays(), V());
    EXPECT_EQ(Selected(IDC_OPTOUTPUT_LIST), S({0}));
}

TEST_F(OutputListTest, DocumentTrayFollowsTheInstalledTrays)
{
    OpenOutputs();
    Click(3, IDC_OPTOUTPUT_LIST);
    m_pData->pDevmode->ex.sOutputTray = 309;
    m_pData->pDevProp->wMultibin = 3;
    Click(2, IDC_OPTOUTPUT_LIST);
    EXPECT_EQ(m_pData->pDevmode->ex.sOutputTray, TRAY_STANDARD);
    m_pData->pDevmode->ex.sOutputTray = 304;
    Click(3, IDC_OPTOUTPUT_LIST);
    EXPECT_EQ(m_pData->pDevmode->ex.sOutputTray, TRAY_STANDARD);
    m_pData->pDevmode->ex.sOutputTray = 310;
    ZVOnOptionOutputTrayListChange(m_hDlg, m_pData);
    EXPECT_EQ(m_pData->pDevmode->ex.sOutputTray, 310);
}

// The equipment dialog's working copy is the one the lists change.
TEST_F(UnitListTest, ListsChangeTheDialogsWorkingCopy)
{
    OpenOffice(1);
    DEVICEPROPERTY work = *m_pData->pDevProp;
    DEVICEPROPERTY committed = *m_pData->pDevProp;
    m_pData->pBidiProperty = &work;
    Click(2);
    m_pData->pBidiProperty = NULL;
    EXPECT_EQ(Val(work.wOptCount), 2);
    EXPECT_EQ(std::memcmp(m_pData->pDevProp, &committed, sizeof committed), 0);
}

// The shipped records as they stand: each model's own list kind, its units
// named, and a rebuild that keeps the rows of the standard sources (the
// sources before the special-media feeder, which takes no row).
TEST_F(UnitListTest, ShippedModelsKeepTheirStandardRowsAcrossARebuild)
{
    const struct
    {
        const char *model;
        std::vector<unsigned> rowsBefore, rowsOff, rowsOn;
    } cases[] = {
        {UI_OFFICE, {257, 258, 261, 259}, {257, 258, 261}, {257, 258, 261, 259}},
        {UI_OFFICE6600, {257, 258, 261, 259}, {257, 258, 261}, {257, 258, 261, 259}},
        {UI_DESK, {257}, {257}, {257, 259}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        ASSERT_NE(Open(c.model), nullptr);
        ASSERT_NE(MakeDialog(), nullptr);
        ASSERT_EQ(ZVMakeOptionSourceList(m_hDlg, m_pData), 1);
        for (int i = 0; i < (int)SendMessageW(List(), LB_GETCOUNT, 0, 0); i++) {
            WCHAR sz[80] = {0};
            EXPECT_GT(SendMessageW(List(), LB_GETTEXT, (WPARAM)i, (LPARAM)sz), 0) << i;
        }
        EXPECT_EQ(TrayRows(), c.rowsBefore);
        if (!Units().empty())
            Click(1); // the lower cassette off
        EXPECT_EQ(TrayRows(), c.rowsOff);
        Click(1); // and on
        EXPECT_EQ(Units(), std::vector<unsigned>{516});
        EXPECT_EQ(TrayRows(), c.rowsOn);
        TRAYFORM t;
        std::memcpy(&t, &m_pData->pDevProp->aTray[c.rowsOn.size() - 1], sizeof t);
        EXPECT_EQ(t.wPaper, 9);
        EXPECT_NE(t.szForm[0], 0); // string 7 of the UI module
        TearDown();
        SetUp();
    }
}
