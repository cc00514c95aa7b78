// The basic page's paper kind, source and output tray rules: the two rules
// with scripted answers, and the source, kind and tray change handlers on a
// dialog with the page's combo boxes.
#include "rules_fixture.h"

namespace {

// One row of the paper kind table as OpenOffice writes it: four 16-bit words in the order flags,
// code, value, type, so 8 bytes a row. The rules are asked by code, while the device mode holds
// value and type.
struct KindRow
{
    unsigned flags;
    char code;
    int value, type;
};

// Kinds of the tests: 'V' may be fed from any source.
const KindRow kKinds[] = {{0, 'P', 1, 0}, {0, 'Q', 2, 1}, {0, 'R', 3, 2},
                          {0, 'X', 4, 3}, {0, '3', 6, 3}, {PKF_ANYSOURCE, 'V', 7, 4},
                          {0, '9', 5, 0}};

// Tests share one pattern: OpenOffice sets a known device mode on a patched model record, the test
// changes what its case needs, calls one rule or handler, then compares the device mode and the
// messages shown.
class KindRulesTest : public RulesTest
{
  protected:
    // Office 5500C (standard trays 300 and 301, paper kinds offered) with the
    // test kinds, the output class given, and optionally a single standard
    // tray or long papers allowed.
    void OpenOffice(unsigned uClass = 0, bool bOneTray = false, bool bLong = false)
    {
        // The ASSERT macros return without a value, so this helper has to be void.
        ASSERT_NE(Open(UI_OFFICE), nullptr);
        std::vector<BYTE> rec = ModelBytes();
        // The kind rows are appended to the copied record and its count and offset are pointed at
        // them, so nothing already in the record moves. The offset has to be taken before the
        // loop; the seven rows then fill the 56 bytes from there.
        size_t off = rec.size();
        for (const KindRow &k : kKinds) {
            size_t at = rec.size();
            PutU16(&rec, at, k.flags);
            // The code goes through unsigned char so that a negative char could not be
            // sign-extended into the 16-bit word.
            PutU16(&rec, at + 2, (unsigned char)k.code);
            PutU16(&rec, at + 4, (unsigned)k.value);
            PutU16(&rec, at + 6, (unsigned)k.type);
        }
        PutU16(&rec, MI_KINDTBL_COUNT, std::size(kKinds));
        PutU16(&rec, MI_KINDTBL_OFF, (unsigned)off);
        PutU16(&rec, MI_OUTPUT_CLASS, uClass);
        // The single tray replaces the model's own list in the same way: a new entry at the end of
        // the record, with count and offset redirected to it.
        if (bOneTray) {
            size_t at = rec.size();
            PutU16(&rec, at + 4, 1);
            PutU16(&rec, at + 8, TRAY_STANDARD);
            PutU16(&rec, MI_DEST1_COUNT, 1);
            PutU16(&rec, MI_DEST1_OFF, (unsigned)at);
        }
        if (bLong)
            rec[MI_CAPS78] |= 0x10;
        m_rec = rec;
        UseModel(rec);
        ASSERT_NE(MakeDialog(), nullptr);
        PDRIVERDEVMODE pdm = m_pData->pDevmode;
        // These flags would bring other rules into play: fit makes the paper checks look at the
        // output paper, duplex makes a kind change ask first, and stapling or shift makes a tray
        // change show its own messages.
        pdm->ex.wLayout &= (WORD) ~(LAYOUT_FIT | LAYOUT_DUPLEX | LAYOUT_MERGE);
        pdm->ex.wPaperFlags &= (WORD) ~(PAPERF_STAPLE | PAPERF_SHIFT);
        pdm->dm.dmPaperSize = 9;
        // Value 1 with type 0 is the row of kind 'P', so the kind and type fields agree at the
        // start.
        pdm->ex.sPaperKind = 1;
        pdm->ex.sPaperType = 0;
        pdm->ex.sOutputTray = TRAY_STANDARD;
        pdm->dm.dmDefaultSource = 257;
    }
    // The user-defined size, 500 mm long: longer than the model's 432 mm.
    void ChooseLongPaper()
    {
        PDRIVERDEVMODE pdm = m_pData->pDevmode;
        pdm->dm.dmPaperSize = ZV_PAPER_USER;
        // With unit 1 the sizes count tenths of a millimetre: 2100 by 5000 is 210 by 500 mm. The
        // paper only counts as allowed when OpenOffice was called with bLong.
        pdm->ex.sUserUnit = 1;
        pdm->ex.wUserWidth = 2100;
        pdm->ex.wUserLength = 5000;
    }
    // Fills the kind list with the codes of kKinds as item data and selects one. The device mode
    // keeps its old kind, which is the state a change handler meets after the user has picked an
    // entry.
    void SelectKind(char code)
    {
        std::vector<int> codes;
        for (const KindRow &k : kKinds)
            codes.push_back((unsigned char)k.code);
        FillCombo(IDC_BASE_KIND, codes, (unsigned char)code);
    }
    PDRIVERDEVMODE Dm() { return m_pData->pDevmode; }

    std::vector<BYTE> m_rec; // the model record in use
};

} // namespace

TEST_F(KindRulesTest, PaperKindTableFlags)
{
    OpenOffice();
    WORD wFlags = 0xFFFF;
    // The flags start as 0xFFFF, so both the nonzero result for 'V' and the zero for 'P' show that
    // the call stored a value.
    EXPECT_EQ(ZVGetPaperKindTblFlag(m_pData->pModelInfo, 'V', &wFlags), 1);
    EXPECT_EQ(wFlags, PKF_ANYSOURCE);
    EXPECT_EQ(ZVGetPaperKindTblFlag(m_pData->pModelInfo, 'P', &wFlags), 1);
    EXPECT_EQ(wFlags, 0);
    EXPECT_EQ(ZVGetPaperKindTblFlag(m_pData->pModelInfo, 'Z', &wFlags), 0);
    // Without the paper kind bit the table is not read.
    std::vector<BYTE> rec = m_rec;
    // The code 'V' is asked again because it was found above; the cleared bit alone turns the
    // result from 1 to 0.
    rec[MI_CAPS84] &= (BYTE)~MI84_PAGEKINDS;
    UseModel(rec);
    EXPECT_EQ(ZVGetPaperKindTblFlag(m_pData->pModelInfo, 'V', &wFlags), 0);
}

namespace {

// One call of ZVCheck_OutputTray. In the rows, result 2 goes with a source moved to 261 and a
// message, 0 with nothing changed, and 1 with no message; there only 'P' at source 263 shows a new
// kind, value 2.
struct OutputTrayCase
{
    char code;
    SHORT sSource;
    bool bOneTray;
    int iResult;
    SHORT sSourceAfter;
    SHORT sKindAfter; // paper kind value
    int iMessage;     // 0: none
};

// For code '3' the message depends on the standard trays: 9060 with two, 9062 with one. Code '9'
// gives 9062 even with two. 'Z' is in no kind row and changes nothing.
const OutputTrayCase kOutputTray[] = {
    {'3', 257, false, 2, 261, 1, 9060}, {'3', 257, true, 2, 261, 1, 9062},
    {'3', 261, false, 0, 261, 1, 0},    {'V', 257, false, 1, 257, 1, 0},
    {'V', 263, false, 0, 263, 1, 0},    {'Q', 257, false, 1, 257, 1, 0},
    {'Q', 263, false, 0, 263, 1, 0},    {'X', 261, false, 1, 261, 1, 0},
    {'9', 257, false, 2, 261, 1, 9062}, {'9', 261, false, 0, 261, 1, 0},
    {'P', 263, false, 1, 263, 2, 0},    {'P', 257, false, 0, 257, 1, 0},
    {'Z', 257, false, 0, 257, 1, 0},
};

} // namespace

TEST_F(KindRulesTest, OutputTrayRuleMovesSourceOrKind)
{
    for (const OutputTrayCase &c : kOutputTray) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " source " << c.sSource
                                        << (c.bOneTray ? " one tray" : ""));
        // The record is rebuilt for each row, since the number of standard trays is part of it and
        // an earlier row may have moved the source or kind.
        OpenOffice(0, c.bOneTray);
        Dm()->dm.dmDefaultSource = c.sSource;
        EXPECT_EQ(ZVCheck_OutputTray(m_hDlg, m_pData, (WORD)c.code), c.iResult);
        EXPECT_EQ(Dm()->dm.dmDefaultSource, c.sSourceAfter);
        EXPECT_EQ(Dm()->ex.sPaperKind, c.sKindAfter);
        // Value 2 is the row of kind 'Q', whose type is 1; the rule has to move value and type
        // together.
        if (c.sKindAfter == 2) {
            EXPECT_EQ(Dm()->ex.sPaperType, 1);
        }
        std::vector<std::u16string> expected;
        if (c.iMessage)
            expected.push_back(MsgText(c.iMessage));
        EXPECT_EQ(Messages(), expected);
        // TearDown comes before SetUp because the framework has already called SetUp once and
        // calls TearDown once more after the test, so the pairs stay balanced.
        TearDown();
        SetUp();
    }
}

namespace {

// One call of ZVCheck_PaperKindType. Result 0 means nothing had to move, 1 that source or tray
// moved, and 2 that the user answered no and both stayed as they were.
struct KindTypeCase
{
    char code;
    SHORT sSource;
    SHORT sTray;
    bool bOneTray;
    bool bLong;
    int iAnswer; // IDYES, IDNO, or 0 when no question is expected
    int iResult;
    SHORT sSourceAfter;
    SHORT sTrayAfter;
    int iMessage;
};

// Code '3' wants source 261 and, with two standard trays, tray 301: from 257 and 300, yes moves
// both, and at 261 with tray 300 it still asks. With one tray only the source counts, so 261
// passes and 257 asks with 9061. 'V' and 'U' go to 263 without a question, while 'R' on a long
// paper stays at 257.
const KindTypeCase kKindType[] = {
    {'3', 257, 300, false, false, IDYES, 1, 261, 301, 9059},
    {'3', 257, 300, false, false, IDNO, 2, 257, 300, 9059},
    {'3', 261, 300, false, false, IDYES, 1, 261, 301, 9059},
    {'3', 261, 301, false, false, 0, 0, 261, 301, 0},
    {'3', 261, 300, true, false, 0, 0, 261, 300, 0},
    {'3', 257, 300, true, false, IDYES, 1, 261, 300, 9061},
    {'V', 257, 300, false, false, 0, 1, 263, 300, 0},
    {'Q', 263, 300, false, false, 0, 0, 263, 300, 0},
    {'R', 257, 300, false, true, 0, 0, 257, 300, 0},
    {'U', 261, 300, false, false, 0, 1, 263, 300, 0},
    {'9', 257, 300, false, false, IDYES, 1, 261, 300, 9061},
    {'9', 257, 300, false, false, IDNO, 2, 257, 300, 9061},
    {';', 261, 300, false, false, 0, 0, 261, 300, 0},
    {'P', 257, 300, false, false, 0, 0, 257, 300, 0},
};

} // namespace

TEST_F(KindRulesTest, PaperKindTypeRuleAsksAndMoves)
{
    for (const KindTypeCase &c : kKindType) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " source " << c.sSource << " tray "
                                        << c.sTray << (c.bOneTray ? " one tray" : "")
                                        << (c.bLong ? " long" : "") << " answer " << c.iAnswer);
        OpenOffice(0, c.bOneTray, c.bLong);
        if (c.bLong)
            ChooseLongPaper();
        Dm()->dm.dmDefaultSource = c.sSource;
        Dm()->ex.sOutputTray = c.sTray;
        if (c.iAnswer)
            Answer(c.iAnswer);
        EXPECT_EQ(ZVCheck_PaperKindType(m_hDlg, m_pData, (WORD)c.code), c.iResult);
        EXPECT_EQ(Dm()->dm.dmDefaultSource, c.sSourceAfter);
        EXPECT_EQ(Dm()->ex.sOutputTray, c.sTrayAfter);
        std::vector<std::u16string> expected;
        if (c.iMessage)
            expected.push_back(MsgText(c.iMessage));
        EXPECT_EQ(Messages(), expected);
        // Nothing may be left in the queue: an unused answer would mean that the expected question
        // was never asked.
        EXPECT_EQ(zvplat::ui::PendingActions(), 0u);
        TearDown();
        SetUp();
    }
}

// A question whose strings the UI module lacks is not shown and counts as no.
TEST_F(KindRulesTest, MissingMessageStringsCountAsNo)
{
    OpenOffice();
    HMODULE hTest = m_pData->hUIResource;
    m_pData->hUIResource = NULL;
    Dm()->dm.dmDefaultSource = 257;
    // No answer is scripted, as no box should open. The result 2 and the unmoved source match the
    // IDNO row for '9' in kKindType.
    EXPECT_EQ(ZVCheck_PaperKindType(m_hDlg, m_pData, '9'), 2);
    EXPECT_EQ(Dm()->dm.dmDefaultSource, 257);
    EXPECT_EQ(Messages(), std::vector<std::u16string>());
    // The module handle goes back before the fixture's teardown runs.
    m_pData->hUIResource = hTest;
}

TEST_F(KindRulesTest, SourceChangeKeepsLongPaperOnTheMultiPurposeSource)
{
    OpenOffice(0, false, true);
    ChooseLongPaper();
    Dm()->dm.dmDefaultSource = 261;
    Dm()->ex.sResCopyX = Dm()->ex.sResCopyY = 300;
    SelectKind('P');
    FillCombo(IDC_BASE_TRAY, {257, 258, 261, 263}, 257);
    // The long paper holds the source at 261: the choice of 257 is dropped with message 9503, and
    // the rebuild bit makes the list show 261 again.
    EXPECT_EQ(OnTrayComboChange(m_hDlg, m_pData), REBUILD_TRAY);
    EXPECT_EQ(Dm()->dm.dmDefaultSource, 261);
    EXPECT_EQ(Messages(), std::vector<std::u16string>({MsgText(9503)}));
    // At 600 dpi even source 261 is refused.
    Dm()->ex.sResCopyX = Dm()->ex.sResCopyY = 600;
    // The stored source is set to 257 first, so that a refused 261 can be told from an accepted
    // one.
    Dm()->dm.dmDefaultSource = 257;
    FillCombo(IDC_BASE_TRAY, {257, 258, 261, 263}, 261);
    EXPECT_EQ(OnTrayComboChange(m_hDlg, m_pData), REBUILD_TRAY);
    EXPECT_EQ(Dm()->dm.dmDefaultSource, 257);
    // A paper of normal length: the special source turns kind "P" into "Q".
    Messages();
    Dm()->dm.dmPaperSize = 9;
    FillCombo(IDC_BASE_TRAY, {257, 258, 261, 263}, 263);
    // Same outcome as the 'P' at 263 row of kOutputTray. The mask leaves out other rebuild bits,
    // and the comparison also proves that the source list is not rebuilt.
    EXPECT_EQ(OnTrayComboChange(m_hDlg, m_pData) & (REBUILD_KIND | REBUILD_TRAY), REBUILD_KIND);
    EXPECT_EQ(Dm()->dm.dmDefaultSource, 263);
    EXPECT_EQ(Dm()->ex.sPaperKind, 2);
    // Kind "9" needs source 261: the source moves there and its list rebuilds.
    SelectKind('9');
    FillCombo(IDC_BASE_TRAY, {257, 258, 261, 263}, 258);
    // The handler goes by the kind selected in the list: the device mode still holds value 2, yet
    // the source moves to 261 as '9' requires.
    EXPECT_EQ(OnTrayComboChange(m_hDlg, m_pData) & (REBUILD_KIND | REBUILD_TRAY), REBUILD_TRAY);
    EXPECT_EQ(Dm()->dm.dmDefaultSource, 261);
    EXPECT_EQ(Messages(), std::vector<std::u16string>({MsgText(9062)}));
}

TEST_F(KindRulesTest, KindChangeUnderDuplexAsksFirst)
{
    OpenOffice();
    Dm()->ex.wLayout |= LAYOUT_DUPLEX | LAYOUT_MERGE;
    // Merge kind, duplex and font flags start at values that differ from those expected after a
    // yes, so each later check proves a change.
    Dm()->ex.sMergeKind = 2; // booklet
    Dm()->dm.dmDuplex = 2;
    Dm()->ex.wFontFlags = 0;
    // Kind "Q" has paper type 1, which is not printed on both sides.
    SelectKind('Q');
    Answer(IDNO);
    // After a no only the kind list is rebuilt, which takes the selection back to the kind the
    // device mode still holds.
    EXPECT_EQ(OnPaperKindComboChange(m_hDlg, m_pData), REBUILD_KIND);
    EXPECT_EQ(Dm()->ex.sPaperKind, 1);
    EXPECT_EQ(Dm()->ex.sPaperType, 0);
    EXPECT_TRUE(Dm()->ex.wLayout & LAYOUT_DUPLEX);
    EXPECT_EQ(Messages(), std::vector<std::u16string>({MsgText(9038)}));
    // Yes: duplex and the booklet go off, and source 263 follows kind "Q".
    Answer(IDYES);
    // Cleared so that the layout refresh bit checked below can only come from this call.
    m_pData->wRefreshBits = 0;
    // The list was not refilled after the no, so 'Q' is still selected and the same change is
    // tried again.
    WORD wRebuild = OnPaperKindComboChange(m_hDlg, m_pData);
    EXPECT_EQ(wRebuild & (REBUILD_TRAY | REBUILD_DESTTRAY | REBUILD_KIND),
              REBUILD_TRAY | REBUILD_DESTTRAY | REBUILD_KIND);
    EXPECT_EQ(Dm()->ex.sPaperKind, 2);
    EXPECT_EQ(Dm()->ex.sPaperType, 1);
    EXPECT_FALSE(Dm()->ex.wLayout & (LAYOUT_DUPLEX | LAYOUT_MERGE));
    EXPECT_EQ(Dm()->dm.dmDuplex, DMDUP_SIMPLEX);
    EXPECT_EQ(Dm()->ex.sMergeKind, 1);
    EXPECT_EQ(Dm()->ex.wFontFlags & 0x0004, 0x0004);
    EXPECT_EQ(m_pData->wRefreshBits & UIREFRESH_LAYOUT, UIREFRESH_LAYOUT);
    EXPECT_EQ(Dm()->dm.dmDefaultSource, SOURCE_SPECIAL);
    // A refused source question puts the old kind back.
    Messages();
    // Duplex is off by now, so the one scripted answer goes to the source question. Source 257
    // makes '9' ask, since 261 would suit it already.
    Dm()->dm.dmDefaultSource = 257;
    SelectKind('9');
    Answer(IDNO);
    OnPaperKindComboChange(m_hDlg, m_pData);
    EXPECT_EQ(Dm()->ex.sPaperKind, 2);
    EXPECT_EQ(Dm()->ex.sPaperType, 1);
    EXPECT_EQ(Messages(), std::vector<std::u16string>({MsgText(9061)}));
}

namespace {

// One tray choice made in the list, with the tray, paper flags and copies the device mode should
// hold afterwards. The class and the installed unit decide which limits apply.
struct TrayCase
{
    const char *what;
    unsigned uClass;
    SHORT sPaper;
    SHORT sType;
    WORD wPaperFlags; // stapling, shift
    SHORT sCopies;
    WORD wMailboxUnit; // installed output unit
    SHORT sChosen;
    SHORT sTrayAfter;
    WORD wPaperFlagsAfter;
    SHORT sCopiesAfter;
    std::vector<int> messages;
};

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid.
const std::vector<TrayCase> &TrayCases()
{
    static const std::vector<TrayCase> cases = {
        {"stapling needs the staple tray", 0, 9, 0, PAPERF_STAPLE, 1, 371, 300, 300, 0, 1, {9510}},
        {"stapling stays on the staple tray",
         0,
         9,
         0,
         PAPERF_STAPLE,
         1,
         371,
         306,
         306,
         PAPERF_STAPLE,
         1,
         {}},
        {"paper type 2 goes to no option tray", 2, 9, 2, 0, 1, 371, 302, 300, 0, 1, {9033}},
        {"user size refused by the option trays", 1, 256, 0, 0, 1, 371, 302, 304, 0, 1, {9027}},
        {"the shift tray needs no paper check", 1, 256, 0, 0, 1, 371, 307, 307, 0, 1, {}},
        {"staple tray refuses paper 20", 4, 20, 0, 0, 1, 371, 306, 304, 0, 1, {9027}},
        {"five mailboxes", 0, 9, 0, 0, 8, 373, 303, 303, 0, 5, {9042}},
        {"ten mailboxes", 0, 9, 0, 0, 12, 372, 303, 303, 0, 10, {9024}},
        {"copies within the mailboxes", 0, 9, 0, 0, 4, 373, 303, 303, 0, 4, {}},
        {"shift printing goes off", 0, 9, 0, PAPERF_SHIFT, 1, 371, 302, 302, 0, 1, {9029}},
        {"shift printing stays on the shift tray",
         0,
         9,
         0,
         PAPERF_SHIFT,
         1,
         371,
         307,
         307,
         PAPERF_SHIFT,
         1,
         {}},
    };
    return cases;
}

} // namespace

TEST_F(KindRulesTest, OutputTrayChangeTable)
{
    for (const TrayCase &c : TrayCases()) {
        SCOPED_TRACE(c.what);
        OpenOffice(c.uClass);
        std::vector<WORD> papers = {9, 20, 256};
        UseForms(papers);
        PDRIVERDEVMODE pdm = Dm();
        pdm->dm.dmPaperSize = c.sPaper;
        pdm->ex.sPaperType = c.sType;
        pdm->ex.wPaperFlags = c.wPaperFlags;
        pdm->dm.dmCopies = c.sCopies;
        // The old tray is 304, neither a standard tray nor one the rows choose. A result of 304
        // therefore means the choice was taken back, and 300 in the paper type row means a fall
        // back to the standard tray.
        pdm->ex.sOutputTray = 304;
        // The single installed unit sets the copy limit for tray 303: with unit 373, 8 copies
        // become 5, and with unit 372, 12 become 10.
        m_pData->pDevProp->wUnitCount = 1;
        m_pData->pDevProp->awUnits[0] = c.wMailboxUnit;
        FillCombo(IDC_BASE_DESTTRAY, {300, 301, 302, 303, 304, 305, 306, 307}, c.sChosen);
        OnDestTrayChange(m_hDlg, m_pData);
        EXPECT_EQ(pdm->ex.sOutputTray, c.sTrayAfter);
        EXPECT_EQ(pdm->ex.wPaperFlags, c.wPaperFlagsAfter);
        EXPECT_EQ(pdm->dm.dmCopies, c.sCopiesAfter);
        std::vector<std::u16string> expected;
        for (int m : c.messages)
            expected.push_back(MsgText(m));
        EXPECT_EQ(Messages(), expected);
        // The list shows the tray the device mode holds.
        HWND h = GetDlgItem(m_hDlg, IDC_BASE_DESTTRAY);
        LRESULT i = SendMessageW(h, CB_GETCURSEL, 0, 0);
        // With no selection the index is CB_ERR and so is the item data, which equals no tray
        // number, so an empty selection fails here too.
        EXPECT_EQ(SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0), c.sTrayAfter);
        // The copies field is read only where the count was lowered, because the test itself never
        // fills it.
        if (c.sCopiesAfter != c.sCopies) {
            BOOL bOk = FALSE;
            EXPECT_EQ(GetDlgItemInt(m_hDlg, IDC_BASE_COPIES, &bOk, FALSE), (UINT)c.sCopiesAfter);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(KindRulesTest, LongPaperCheckAfterAPaperChange)
{
    OpenOffice(0, false, true);
    SelectKind('Q');
    Dm()->dm.dmDefaultSource = 257;
    // Paper 9 is of normal length, so kind 'Q' pulls the source from 257 to the special one, and
    // both the source and the output tray lists have to be rebuilt.
    EXPECT_EQ(ZVCheckLongPaper(m_hDlg, m_pData), REBUILD_TRAY | REBUILD_DESTTRAY);
    EXPECT_EQ(Dm()->dm.dmDefaultSource, SOURCE_SPECIAL);
    // A long paper keeps its source.
    ChooseLongPaper();
    Dm()->dm.dmDefaultSource = 261;
    // Kind 'Q' is still selected and would want the special source, but the 500 mm paper takes
    // precedence: nothing moves and no list is rebuilt.
    EXPECT_EQ(ZVCheckLongPaper(m_hDlg, m_pData), 0);
    EXPECT_EQ(Dm()->dm.dmDefaultSource, 261);
}
