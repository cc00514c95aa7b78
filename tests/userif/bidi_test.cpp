// Reading the installed options: the status decoders and fillers on a model
// of the test's own, the device ID's model field, the older monitor's record,
// and the whole reading through the bidirectional library stand-in with its
// messages.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings.h"
#include "packed_values.h"
#include "bidi.h"
#include "zvcmsg.h"
#include "userif_fixture.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/user.h"
#include "zvplat/machine.h"

namespace fs = std::filesystem;

namespace {

// A model record: head fields and sub-tables of words appended behind it.
struct Model
{
    // The head is zeroed, so a field that TestModel leaves out reads as zero, and the first Add
    // lands at offset MI_HEAD_SIZE.
    std::vector<BYTE> b = std::vector<BYTE>(MI_HEAD_SIZE, 0);
    // Stores a word low byte first whatever the host's byte order: 0x0102 becomes 02 01. Both
    // bytes must already lie inside b, since nothing here grows it.
    void U16(size_t off, unsigned v)
    {
        b[off] = (BYTE)v;
        b[off + 1] = (BYTE)(v >> 8);
    }
    // Appends words; returns their offset.
    WORD Add(const std::vector<unsigned> &words)
    {
        // Taken before the resize and counted from the start of the record, head included, which
        // is what the head's offset fields hold. The record has to stay under 64 KB for the offset
        // to fit a WORD.
        WORD at = (WORD)b.size();
        b.resize(b.size() + 2 * words.size());
        for (size_t i = 0; i < words.size(); i++)
            U16(at + 2 * i, words[i]);
        return at;
    }
    // A 16-byte source row per (id, name id).
    WORD Rows(const std::vector<std::pair<unsigned, unsigned>> &rows)
    {
        std::vector<unsigned> w;
        // Eight words make the 16 bytes of a row; the six behind the two ids stay zero.
        for (auto &r : rows)
            w.insert(w.end(), {r.first, r.second, 0, 0, 0, 0, 0, 0});
        return Add(w);
    }
};

// Slots 1 and 2 are standard sources 257 and 258 (names 126, 120); option
// unit 512 brings source 260 (name 132, the third slot), unit 513 source 261
// (name 123, the fourth slot's paper name). Two font slots; fonts 11 and 12
// have printer codes 5 and 7. Output units hold trays 301, 306 and 307.
Model TestModel(unsigned wGeneration, unsigned wListKind, unsigned wUnitA = 512)
{
    Model m;
    memcpy(m.b.data() + MI_NAME, "ZORVA Test 100", 15);
    m.U16(130, wGeneration);
    m.U16(132, wListKind);
    m.b[MI_CAPS78] = MI78_DUPLEX;
    m.b[MI_OPTSLOTS] = 2;
    m.U16(MI_SLOT1_COUNT, 2);
    // Add has finished growing the vector before U16 indexes it, so the nested call is well
    // ordered. A font row is four words, the font id first and the printer's code last.
    m.U16(MI_SLOT1_OFF, m.Add({11, 0, 2001, 5, 12, 0, 2002, 7}));
    m.U16(MI_PAPER_COUNT, 3);
    // The order of these rows matters: a format 1 monitor record names papers by their index here,
    // so 0 is paper 9 and 2 is paper 5.
    m.U16(MI_PAPER_OFF, m.Add({9, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0}));
    WORD offStd = m.Rows({{257, 126}, {258, 120}});
    m.U16(148, 1);
    // The source rows have to be appended first, because this row carries their count and their
    // offset.
    m.U16(MI_SOURCE_OFF, m.Add({0, 0, 2, offStd}));
    WORD offA = m.Rows({{260, 132}});
    WORD offB = m.Rows({{261, 123}});
    m.U16(MI_OPTGROUP_COUNT, 2);
    // Five words per unit: its id, a zero, the number of source rows, their offset and the source
    // id. wUnitA replaces the first id, so a test can tell whether a unit was taken from the
    // model.
    m.U16(MI_OPTGROUP_OFF, m.Add({wUnitA, 0, 1, offA, 260, 513, 0, 1, offB, 261}));
    m.U16(MI_DEST2_COUNT, 1);
    m.U16(MI_DEST2_OFF, m.Add({371, 0, 3, 0, 301, 306, 307}));
    return m;
}

// Papers 9, 1 and 5 with printer codes 1, 2 and 3.
std::vector<BYTE> TestPaperTable()
{
    const struct
    {
        SHORT id;
        const char *code;
    } kRows[] = {{9, "1"}, {1, "2"}, {5, "3"}};
    // The rows follow the head directly, so the buffer is sized by hand and each row is built
    // apart and copied in as bytes.
    std::vector<BYTE> b(PAPERTABLE_HEAD + 3 * sizeof(PAPERINFO));
    PAPERTABLE *pt = (PAPERTABLE *)b.data();
    pt->cRows = 3;
    pt->wBaseRes = 600;
    for (int i = 0; i < 3; i++) {
        PAPERINFO r{};
        r.sPaperId = kRows[i].id;
        // Paper 9 gets name id 1009 and paper 1 gets 1001; the tests load these strings to check
        // the form name stored in a tray row.
        r.wNameId = (WORD)(1000 + kRows[i].id);
        strcpy(r.szCode1, kRows[i].code);
        memcpy(b.data() + PAPERTABLE_HEAD + i * sizeof(PAPERINFO), &r, sizeof r);
    }
    return b;
}

// A status text: 17 characters before the selector, every field zero and
// every source absent until set.
struct Status
{
    std::string s;
    // The text is 17 + 102 characters long. Zero would count as a present source, so the six
    // source fields get FFFF here, and a test makes a source present by overwriting its field.
    explicit Status(unsigned selector) : s(17 + 102, '0')
    {
        Put(0, selector, 1);
        for (int at : {66, 70, 74, 96, 24, 32})
            Put(at, 0xFFFF, 2);
    }
    // Positions count characters after the 17-character prefix, while the width is in bytes, two
    // digits each: Put(8, 0x40, 2) writes "0040" at index 25. The value must fit its width; a
    // longer one would lengthen the text and shift every later field.
    Status &Put(int pos, unsigned v, int bytes)
    {
        char sz[9];
        // Upper case matters: _GetApiInfoData counts a lower-case "f" as 16, not 15.
        snprintf(sz, sizeof sz, "%0*X", 2 * bytes, v);
        s.replace(17 + (size_t)pos, 2 * (size_t)bytes, sz);
        return *this;
    }
};

// A word of a packed record, read where it lies.
WORD W(const void *pw)
{
    WORD v;
    memcpy(&v, pw, sizeof v);
    return v;
}

// Copies a packed word list into a vector, so that a test compares both the count and the order in
// one step.
std::vector<WORD> Ids(const WORD *pw, WORD c)
{
    std::vector<WORD> v;
    for (WORD i = 0; i < c; i++)
        v.push_back(W(pw + i));
    return v;
}

// Gives source and paper of tray row i. The address is computed from byte offsets because the
// record is packed. wTrayRows is not consulted, so a test can also look at a row past that count.
std::pair<WORD, WORD> Row(const DEVICEPROPERTY &dp, int i)
{
    const BYTE *pRow = (const BYTE *)&dp + offsetof(DEVICEPROPERTY, aTray) + i * sizeof dp.aTray[0];
    return {W(pRow + offsetof(TRAYFORM, wSource)), W(pRow + offsetof(TRAYFORM, wPaper))};
}

// Runs the decoders on a real UI record whose model and paper table are swapped for byte vectors
// owned by the fixture. The record's own two pointers are kept aside, to be used by the
// shipped-data test and put back in TearDown.
class BidiTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(InstallModel());
        m_p = FillUiData(m_hPrinter, NULL, UIMODE_DEVICE, NULL);
        ASSERT_NE(m_p, nullptr);
        m_pOwnModel = m_p->pModelInfo;
        m_pOwnPapers = m_p->pPaperTable;
        m_papers = TestPaperTable();
        m_p->pPaperTable = (PAPERTABLE *)m_papers.data();
        UseModel(TestModel(3, 1));
        std::ofstream(m_root + "/dispmsg.user") << 100;
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, and m_p can then still be NULL.
        if (m_p) {
            // The current pointers lead into the fixture's vectors, so the record gets its own
            // back before FreeUiData sees it.
            m_p->pModelInfo = m_pOwnModel;
            m_p->pPaperTable = m_pOwnPapers;
            FreeUiData(m_p);
        }
        // Repeats until no message is left to delete, so a window opened by one test does not
        // reach the next.
        while (DeleteZVCMsg())
            ;
        UiTest::TearDown();
    }

    // Assigning m_model may move its storage, so the record's pointer has to be set again after
    // each change. Flags in the record are left as they are.
    void UseModel(const Model &m)
    {
        m_model = m.b;
        m_p->pModelInfo = m_model.data();
    }

    // Decodes into a copy of the record's device property.
    int Decode(const Status &st, DEVICEPROPERTY *pdp, size_t cch = 0)
    {
        // Starting from a copy keeps the record itself unchanged and lets a test see which fields
        // the decoder left alone. A cch of 0 means the whole text behind the prefix, 102
        // characters for a full Status; another value claims a shorter text.
        memcpy(pdp, m_p->pDevProp, sizeof *pdp);
        return ZVDecodeStatus(m_p, st.s.c_str() + 17, cch ? cch : st.s.size() - 17, pdp);
    }

    // The library in the system folder and the printer's answers.
    void InstallLibrary()
    {
        CHAR sz[MAX_PATH];
        GetSystemDirectoryA(sz, sizeof sz);
        fs::copy_file(std::string(ZV_DRIVER_DIR) + "/DOVER.DLL",
                      zvplat::HostPath(std::string(sz) + "\\DOVER.DLL"),
                      fs::copy_options::overwrite_existing);
    }
    // Writes the file that scripts the printer's side. The status is the full text with its
    // 17-character prefix, unlike what Decode passes on, and fail names the library function that
    // is to fail.
    void Answers(const std::string &deviceId, const std::string &status,
                 const std::string &fail = "")
    {
        fs::create_directories(m_root + "/bidi");
        std::ofstream(m_root + "/bidi/" UI_PRINTER ".txt")
            << "deviceid=" << deviceId << "\nchannels=0x10000003:0,0x10010002:4\nstatus=" << status
            << "\nfail=" << fail << "\n";
    }
    // Sets both conditions for a reading through the library. With DPU_BIDI clear, ZVBIDIModify
    // returns BIDI_DONE and reads nothing.
    void ArmGeneration3()
    {
        m_p->pDevProp->dwUnitFlags |= DPU_BIDI;
        m_p->dwFlags |= UIF_STATUSMON;
    }
    // Counts the lines that contain the text, each line once. A log that does not exist gives 0,
    // so a count of 0 does not prove that the file was written.
    int Count(const std::string &file, const std::string &line)
    {
        std::ifstream in(m_root + "/" + file);
        int n = 0;
        for (std::string l; std::getline(in, l);)
            n += l.find(line) != std::string::npos;
        return n;
    }

    // m_model and m_papers own the bytes that m_p points to while a test runs, so they must
    // outlive its use of them.
    PUIDATA m_p = NULL;
    PMODELINFO m_pOwnModel = NULL;
    PAPERTABLE *m_pOwnPapers = NULL;
    std::vector<BYTE> m_model, m_papers;
};

// The second argument is a width in bytes, so "09C4" with 2 reads four digits. A character outside
// 0-9 and A-F adds 16 at its place: "0g" is 0 * 16 + 16, and "ff" is 16 * 16 + 16 = 272.
TEST_F(BidiTest, ApiInfoDataReadsHexDigitsWithStrangersAsSixteen)
{
    EXPECT_EQ(_GetApiInfoData("1F", 1), 0x1Fu);
    EXPECT_EQ(_GetApiInfoData("09C4", 2), 2500u);
    EXPECT_EQ(_GetApiInfoData("0g", 1), 16u);
    EXPECT_EQ(_GetApiInfoData("ff", 1), 16u * 16 + 16);
}

// The shipped Desk 1200 and paper table: the printer's paper codes are the
// first code texts, and the sources are found by their name strings.
TEST_F(BidiTest, ShippedDataPlacesTheReportedPapers)
{
    // Back to the installed model and table, since this test is about the shipped data; TearDown
    // copes with either state.
    m_p->pModelInfo = m_pOwnModel;
    m_p->pPaperTable = m_pOwnPapers;
    Status st(0x21);
    st.Put(70, 1, 2).Put(80, 1, 1); // slot 2, tray 1: code 1
    st.Put(74, 1, 2).Put(82, 2, 1); // slot 3, the lower cassette: code 2
    DEVICEPROPERTY dp;
    ASSERT_EQ(Decode(st, &dp), 1);
    EXPECT_EQ(Row(dp, 1), std::make_pair((WORD)257, (WORD)9));
    EXPECT_EQ(Row(dp, 2), std::make_pair((WORD)259, (WORD)1));
    EXPECT_EQ(Ids(dp.awOptSrc, dp.wOptSrcCount), (std::vector<WORD>{259}));
    WCHAR szName[32], szLetter[32];
    memcpy(szName, dp.aTray[2].szForm, sizeof szName);
    ZVLoadString(m_p->hResource, 1001, szLetter, 32, m_p->dwLangFlag == 0);
    EXPECT_EQ(std::u16string(szName), std::u16string(szLetter));
}

// Traces one full text. 0x40 at 8 gives 64 * 1024 of memory; font code 5 is font 11 and code 0
// adds none; paper codes 1, 3 and 2 become papers 9, 5 and 1. The third slot's source 260 also
// brings in its option unit 512.
TEST_F(BidiTest, Selector21FillsEveryField)
{
    Status st(0x21);
    st.Put(8, 0x40, 2).Put(86, 5, 1).Put(88, 0, 1);
    st.Put(66, 1, 2).Put(70, 1, 2).Put(74, 1, 2).Put(78, 1, 1).Put(80, 3, 1).Put(82, 2, 1);
    st.Put(84, 1, 1).Put(48, 1, 1).Put(50, 2, 1).Put(52, 2, 1);
    DEVICEPROPERTY dp;
    ASSERT_EQ(Decode(st, &dp), 1);
    EXPECT_EQ(Val(dp.lMemory), 64 * 1024);
    EXPECT_EQ(Ids(dp.awFontIds, dp.wFontCount), (std::vector<WORD>{11}));
    EXPECT_EQ(Val(dp.wTrayRows), 3);
    EXPECT_EQ(Row(dp, 0), std::make_pair((WORD)257, (WORD)9));
    EXPECT_EQ(Row(dp, 1), std::make_pair((WORD)258, (WORD)5));
    EXPECT_EQ(Row(dp, 2), std::make_pair((WORD)260, (WORD)1));
    WCHAR szName[32];
    memcpy(szName, dp.aTray[0].szForm, sizeof szName);
    WCHAR szA4[32];
    ZVLoadString(m_p->hResource, 1009, szA4, 32, m_p->dwLangFlag == 0);
    EXPECT_EQ(std::u16string(szName), std::u16string(szA4));
    EXPECT_EQ(Ids(dp.awOptSrc, dp.wOptSrcCount), (std::vector<WORD>{260}));
    EXPECT_EQ(Ids(dp.awOptIds, dp.wOptCount), (std::vector<WORD>{512}));
    EXPECT_EQ(Ids(dp.awTrays, dp.wTrayCount), (std::vector<WORD>{301, 306}));
    EXPECT_EQ(Ids(dp.awUnits, dp.wUnitCount), (std::vector<WORD>{371, 374}));
    EXPECT_TRUE(dp.dwUnitFlags & DPU_DUPLEX);
    EXPECT_EQ(Val(dp.wMultibin), 4);
}

// In both texts the first source is absent and the second holds paper 9. Selector 0x01 keeps the
// slot's place: row 0 is zeroed and row 1 is filled, though wTrayRows is 1, so that count is not
// the last row's index. Selector 0x41 moves the source up to row 0.
TEST_F(BidiTest, SlotAndPackedRulesPlaceAMissingFirstSourceDifferently)
{
    DEVICEPROPERTY dp;
    Status early(0x01);
    early.Put(92, 0x10, 1).Put(70, 1, 2).Put(80, 1, 1);
    ASSERT_EQ(Decode(early, &dp), 1);
    EXPECT_EQ(Val(dp.lMemory), 16 * 1024);
    EXPECT_EQ(Val(dp.wTrayRows), 1);
    EXPECT_EQ(Row(dp, 0), std::make_pair((WORD)0, (WORD)0));
    EXPECT_EQ(Row(dp, 1), std::make_pair((WORD)258, (WORD)9));

    // The field at 92 changes its meaning with the selector: memory size under 0x01, the hard disk
    // flag here.
    Status packed(0x41);
    packed.Put(70, 1, 2).Put(80, 1, 1).Put(86, 0xFF, 1).Put(88, 7, 1).Put(92, 1, 1);
    ASSERT_EQ(Decode(packed, &dp), 1);
    EXPECT_EQ(Val(dp.wTrayRows), 1);
    EXPECT_EQ(Row(dp, 0), std::make_pair((WORD)258, (WORD)9));
    EXPECT_EQ(Ids(dp.awFontIds, dp.wFontCount), (std::vector<WORD>{12}));
    EXPECT_TRUE(dp.dwUnitFlags & DPU_HARDDISK);
}

// Slot order is kept, so codes 7 and 5 give fonts 12 and 11, and a repeated code is stored once.
// Under 0x21 a code of 0 means no font, under 0x22 it is 0xFF. A code the model lacks, such as 9,
// is still stored, with font id 0.
TEST_F(BidiTest, FontCodesAreTakenOnceAndNoneIsSkipped)
{
    const struct
    {
        unsigned selector, slot1, slot2;
        std::vector<WORD> ids;
    } kCases[] = {
        {0x21, 0, 5, {11}},    {0x21, 5, 5, {11}}, {0x21, 7, 5, {12, 11}},
        {0x22, 0xFF, 5, {11}}, {0x21, 9, 0, {0}},  {0x22, 0xFF, 0xFF, {}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.selector << " " << c.slot1 << " " << c.slot2);
        Status st(c.selector);
        st.Put(86, c.slot1, 1).Put(88, c.slot2, 1);
        DEVICEPROPERTY dp;
        ASSERT_EQ(Decode(st, &dp), 1);
        EXPECT_EQ(Ids(dp.awFontIds, dp.wFontCount), c.ids);
    }
}

// Two sources are present but every paper code is 0. The decoder then leaves the tray rows it was
// given, which the copy made in Decode lets the test compare byte for byte.
TEST_F(BidiTest, AllPaperCodesZeroKeepTheRows)
{
    Status st(0x21);
    st.Put(66, 1, 2).Put(70, 1, 2);
    DEVICEPROPERTY dp;
    ASSERT_EQ(Decode(st, &dp), 1);
    EXPECT_EQ(Val(dp.wTrayRows), Val(m_p->pDevProp->wTrayRows));
    EXPECT_EQ(memcmp(dp.aTray, m_p->pDevProp->aTray, sizeof dp.aTray), 0);
}

// With list kind 2 the slot's value picks the unit: 2500 in slot 3 gives 512 and 500 gives 513,
// while in slot 4 they give 516 and 514. A value of 1 in slots 3 to 5 gives 515. Kind 1 takes the
// id from the model's group row, hence 517, and kind 3 reports none for the same model.
TEST_F(BidiTest, OptionUnitsByListKind)
{
    const struct
    {
        unsigned kind, unitA;
        unsigned slot3, slot4, slot5;
        std::vector<WORD> units;
    } kCases[] = {
        {2, 512, 2500, 0xFFFF, 0xFFFF, {512}},
        {2, 512, 500, 0xFFFF, 0xFFFF, {513}},
        {2, 512, 1, 500, 0xFFFF, {514}},
        {2, 512, 1, 2500, 0xFFFF, {516}},
        {2, 512, 1, 1, 1, {515}},
        {2, 512, 1, 1, 0xFFFF, {}},
        {1, 517, 1, 0xFFFF, 0xFFFF, {517}},
        {3, 517, 1, 0xFFFF, 0xFFFF, {}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << c.kind << " " << c.slot3 << " " << c.slot4 << " " << c.slot5);
        // The list kind and unit id belong to the model, so each case needs a model of its own
        // before decoding.
        UseModel(TestModel(3, c.kind, c.unitA));
        Status st(0x21);
        st.Put(74, c.slot3, 2).Put(96, c.slot4, 2).Put(24, c.slot5, 2);
        DEVICEPROPERTY dp;
        ASSERT_EQ(Decode(st, &dp), 1);
        EXPECT_EQ(Ids(dp.awOptIds, dp.wOptCount), c.units);
    }
}

// Three fields act separately in these cases. The flag adds tray 301 with unit 371; kind 2 adds
// 306 with 374, and kind 4 adds 307 with 375; the type sets wMultibin, as 2 gives 4, 3 gives 2 and
// 9 gives 1. The second row shows a multibin value without any tray.
TEST_F(BidiTest, OutputTraysByTypeAndKind)
{
    const struct
    {
        unsigned flag, type, kind;
        std::vector<WORD> trays, units;
        WORD multibin;
    } kCases[] = {
        {1, 2, 2, {301, 306}, {371, 374}, 4},
        {0, 2, 1, {}, {}, 4},
        {0, 9, 4, {307}, {375}, 1},
        {1, 3, 3, {301}, {371}, 2},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.flag << " " << c.type << " " << c.kind);
        Status st(0x22);
        st.Put(48, c.flag, 1).Put(50, c.type, 1).Put(52, c.kind, 1);
        DEVICEPROPERTY dp;
        ASSERT_EQ(Decode(st, &dp), 1);
        EXPECT_EQ(Ids(dp.awTrays, dp.wTrayCount), c.trays);
        EXPECT_EQ(Ids(dp.awUnits, dp.wUnitCount), c.units);
        EXPECT_EQ(Val(dp.wMultibin), c.multibin);
    }
}

// The needed length depends on the selector. 0x21 takes the full 102 characters, so 101 are
// refused; 0x01 needs 94, which is the end of its two-digit field at 92.
TEST_F(BidiTest, UnknownSelectorsAndShortTextsAreRefused)
{
    DEVICEPROPERTY dp;
    EXPECT_EQ(Decode(Status(0x33), &dp), 0);
    EXPECT_EQ(Decode(Status(0x21), &dp, 101), 0);
    EXPECT_EQ(Decode(Status(0x01), &dp, 94), 1);
    EXPECT_EQ(Decode(Status(0x01), &dp, 93), 0);
}

// The field is compared with the model name "ZORVA Test 100" without its first word. It may be
// shorter than the name but not longer, and it may not be empty. A first MDL field that does not
// match does not end the search.
TEST_F(BidiTest, ModelFieldOfTheDeviceId)
{
    const struct
    {
        const char *id;
        BOOL match;
    } kCases[] = {
        {"MFG:ZORVA;MDL:Test 100;CMD:VOLTRA;", TRUE},
        {"MFG:ZORVA;CMD:VOLTRA;MDL:Test 100", TRUE}, // the last field, without ";"
        {"MDL:Test;", TRUE},                         // a leading part of the name
        {"MDL:Test 1X0;", FALSE},
        {"MDL:Test 1000;", FALSE},
        {"MDL:;", FALSE},
        {"MDL:Other;MDL:Test 100;", TRUE},
        {"MFG:ZORVA;", FALSE},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ZVDeviceIdMatches(m_model.data(), c.id), c.match);
    }
}

// ---- The older monitor's record -------------------------------------------

std::vector<BYTE> Format2Record()
{
    // Behind a 24-byte head this is the status text in binary, so text position p lies at byte 24
    // + p / 2: the selector at 24, the first source (66) at 57, its paper code (78) at 63 and the
    // duplex field (84) at 66.
    std::vector<BYTE> b(76, 0);
    b[0] = 24;
    b[4] = 1;
    b[24] = 0x21;
    b[29] = 0x20; // 32 MB, most significant byte first
    // The same six source fields that Status marks absent: 66, 70, 74, 96, 24 and 32 in the text.
    for (int at : {57, 59, 61, 72, 36, 40})
        b[at] = b[at + 1] = 0xFF;
    b[57] = 1, b[58] = 0; // the first source, in the machine's order
    b[63] = 1;            // its paper: code 1
    b[66] = 1;            // duplex
    b[67] = 0xFF, b[68] = 7;
    return b;
}

TEST_F(BidiTest, MonitorRecordFormats)
{
    DEVICEPROPERTY dp;
    // The decoder fills a record that already holds values, so each format starts from a fresh
    // copy.
    memcpy(&dp, m_p->pDevProp, sizeof dp);
    std::vector<BYTE> f2 = Format2Record();
    ASSERT_EQ(ZVDecodeMonitorRecord(m_p, f2.data(), (DWORD)f2.size(), &dp), 1);
    EXPECT_EQ(Val(dp.lMemory), 32 * 1024);
    EXPECT_EQ(Row(dp, 0), std::make_pair((WORD)257, (WORD)9));
    EXPECT_EQ(Ids(dp.awFontIds, dp.wFontCount), (std::vector<WORD>{12}));
    EXPECT_TRUE(dp.dwUnitFlags & DPU_DUPLEX);

    // Format 1: paper list indexes 0 and 2 (papers 9 and 5), 8 MB, no duplex.
    std::vector<BYTE> f1(56, 0);
    // Byte 20 holds the number of entries and byte 24 their offset. Two entries of four bytes from
    // 48 on end exactly at the record's 56 bytes, and they go to the standard sources 257 and 258
    // in turn.
    f1[0] = 48, f1[4] = 1, f1[20] = 2, f1[24] = 48, f1[36] = 8;
    f1[48] = 0, f1[52] = 2;
    memcpy(&dp, m_p->pDevProp, sizeof dp);
    ASSERT_EQ(ZVDecodeMonitorRecord(m_p, f1.data(), (DWORD)f1.size(), &dp), 1);
    EXPECT_EQ(Val(dp.lMemory), 8 * 1024);
    EXPECT_EQ(Val(dp.wTrayRows), 2);
    EXPECT_EQ(Row(dp, 0), std::make_pair((WORD)257, (WORD)9));
    EXPECT_EQ(Row(dp, 1), std::make_pair((WORD)258, (WORD)5));
    EXPECT_FALSE(dp.dwUnitFlags & DPU_DUPLEX);

    // Unusable: another version, another format, an index past the model's
    // papers, entries that run past the record, a short record.
    std::vector<std::vector<BYTE>> bad(5, f1);
    // Each copy departs from the good record in one respect. Index 3 is one past the model's three
    // papers, and five entries from offset 50 would end at 70, beyond the 56 bytes.
    bad[0][4] = 2;
    bad[1][0] = 40;
    bad[2][52] = 3;
    bad[3][20] = 5, bad[3][24] = 50;
    bad[4].resize(40);
    for (size_t i = 0; i < bad.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ZVDecodeMonitorRecord(m_p, bad[i].data(), (DWORD)bad[i].size(), &dp), 0);
    }
}

// ---- The whole reading -------------------------------------------------------

const char kDeviceId[] = "MFG:ZORVA;MDL:Test 100;";

// The smallest useful answer: 64 MB and the first source with paper code 1. It is returned with
// the prefix, as Answers expects it.
std::string GoodStatus()
{
    Status st(0x21);
    st.Put(8, 0x40, 2).Put(66, 1, 2).Put(78, 1, 1);
    return st.s;
}

// Success has to show in three places: the record in memory, the same ZV_DEVPROP_SIZE bytes in the
// printer data, and a library that was released and unbound again. Message 501 appears once during
// the reading and its window is gone afterwards.
TEST_F(BidiTest, ReadingStoresTheOptionsAndWritesThePrinterData)
{
    InstallLibrary();
    Answers(kDeviceId, GoodStatus());
    ArmGeneration3();
    ASSERT_EQ(ZVBIDIModify(m_p), BIDI_DONE);
    EXPECT_EQ(Val(m_p->pDevProp->lMemory), 64 * 1024);
    std::vector<BYTE> stored = PrinterData(ZV_DEVPROP_VALUE);
    ASSERT_EQ(stored.size(), (size_t)ZV_DEVPROP_SIZE);
    EXPECT_EQ(memcmp(stored.data(), m_p->pDevProp, ZV_DEVPROP_SIZE), 0);
    EXPECT_EQ(m_p->hBidi, (HMODULE)NULL);
    EXPECT_EQ(m_p->pBidiProperty, nullptr);
    EXPECT_EQ(Count("bidi.log", "ZBInitialize"), 1);
    EXPECT_EQ(Count("bidi.log", "ZBRelease"), 1);
    EXPECT_EQ(Count("bidi.log", "ZBCloseChannel"), 1);
    EXPECT_EQ(Count("dispmsg.log", "\t501\t1\t"), 1);
    EXPECT_EQ(Count("dispmsg.log", "\t502\t"), 0);
    EXPECT_EQ(FindWindowA(NULL, ZVCMSG_WINDOW), (HWND)NULL);
}

TEST_F(BidiTest, FailedOrMalformedReadingsStoreNothingAndShow502)
{
    // 60 characters behind the prefix are fewer than selector 0x21 needs, so the text arrives but
    // cannot be decoded.
    Status shortStatus(0x21);
    shortStatus.s.resize(17 + 60);
    const struct
    {
        const char *what;
        std::string deviceId, status, fail;
        bool init;
    } kCases[] = {
        {"status fails", kDeviceId, GoodStatus(), "ZBGetStatus", true},
        {"channel fails", kDeviceId, GoodStatus(), "ZBOpenChannel", true},
        {"another model", "MDL:Other 7;", GoodStatus(), "", true},
        {"unknown selector", kDeviceId, Status(0x33).s, "", true},
        {"short status", kDeviceId, shortStatus.s, "", true},
        {"initialisation fails", kDeviceId, GoodStatus(), "", false},
    };
    InstallLibrary();
    std::vector<BYTE> before(ZV_DEVPROP_SIZE);
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        // Both logs are removed so that the counts below belong to this case alone; removing a
        // file that does not exist is no error.
        fs::remove(m_root + "/bidi.log");
        fs::remove(m_root + "/dispmsg.log");
        Answers(c.deviceId, c.status, c.fail);
        if (!c.init)
            std::ofstream(m_root + "/bidi/init.fail");
        // Needed for the failure to come from the reading itself; without the flags ZVBIDIModify
        // would return before it asked the printer.
        ArmGeneration3();
        memcpy(before.data(), m_p->pDevProp, ZV_DEVPROP_SIZE);
        EXPECT_EQ(ZVBIDIModify(m_p), BIDI_NOTREAD);
        EXPECT_EQ(memcmp(before.data(), m_p->pDevProp, ZV_DEVPROP_SIZE), 0);
        EXPECT_TRUE(PrinterData(ZV_DEVPROP_VALUE).empty());
        EXPECT_EQ(Count("dispmsg.log", "\t502\t0\t"), 1);
        // The module stays bound; every initialisation was released once.
        EXPECT_NE(m_p->hBidi, (HMODULE)NULL);
        // A failed initialisation is logged as well but must not be followed by a release, hence
        // the 0 below for that case.
        EXPECT_EQ(Count("bidi.log", "ZBInitialize"), 1);
        EXPECT_EQ(Count("bidi.log", "ZBRelease"), c.init ? 1 : 0);
        // Removed again so that a case added after this one would not inherit the failure.
        fs::remove(m_root + "/bidi/init.fail");
    }
    // A failed reading leaves the module bound, unlike a successful one, so it takes this explicit
    // call to let it go.
    ZVBIDIRelease(m_p);
    EXPECT_EQ(m_p->hBidi, (HMODULE)NULL);
}

TEST_F(BidiTest, NothingToReadOrNoLibrary)
{
    // Not asked to read from the printer: nothing happens.
    m_p->dwFlags |= UIF_STATUSMON;
    // The monitor flag is on, so this cleared bit alone decides that nothing is read.
    m_p->pDevProp->dwUnitFlags &= ~(DWORD)DPU_BIDI;
    EXPECT_EQ(ZVBIDIModify(m_p), BIDI_DONE);
    // Another generation: nothing to read.
    UseModel(TestModel(0, 1));
    ArmGeneration3();
    EXPECT_EQ(ZVBIDIModify(m_p), BIDI_DONE);
    // No library: 0 and no message.
    UseModel(TestModel(3, 1));
    // The flags set for the previous step still hold, as UseModel changes nothing but the model.
    // This test never calls InstallLibrary, so binding the library is what fails.
    EXPECT_EQ(ZVBIDIModify(m_p), BIDI_FAILED);
    EXPECT_EQ(m_p->hBidi, (HMODULE)NULL);
    // Covers all three calls above: none of them may have shown a message.
    EXPECT_FALSE(fs::exists(m_root + "/dispmsg.log"));
}

// Generation 2 takes its data from a registry value under the current user, so neither the library
// nor ArmGeneration3 is needed. The same call is made before and after the value exists.
TEST_F(BidiTest, OlderMonitorRecordIsReadFromTheUsersRegistry)
{
    UseModel(TestModel(2, 1));
    // Without a record: 502.
    EXPECT_EQ(ZVBIDIModify(m_p), BIDI_NOTREAD);
    EXPECT_EQ(Count("dispmsg.log", "\t502\t0\t"), 1);

    HKEY hKey = NULL;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER,
                              "Software\\ZORVA\\Printers\\" UI_PRINTER "\\PrinterDriverData", 0,
                              NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL),
              ERROR_SUCCESS);
    std::vector<BYTE> rec = Format2Record();
    ASSERT_EQ(RegSetValueExA(hKey, "ZVPrinterInfo", 0, REG_BINARY, rec.data(), (DWORD)rec.size()),
              ERROR_SUCCESS);
    RegCloseKey(hKey);
    ASSERT_EQ(ZVBIDIModify(m_p), BIDI_DONE);
    EXPECT_EQ(Val(m_p->pDevProp->lMemory), 32 * 1024);
    EXPECT_EQ(Row(*m_p->pDevProp, 0), std::make_pair((WORD)257, (WORD)9));
    // The sheet writes the printer data later.
    EXPECT_TRUE(PrinterData(ZV_DEVPROP_VALUE).empty());
    // The log is not cleared in between, so this counts one 501 for the reading that failed and
    // one for the reading that succeeded.
    EXPECT_EQ(Count("dispmsg.log", "\t501\t1\t"), 2);
}

} // namespace
