// The models' device fonts in the built resource module: every font of every
// font list has metrics the text slots can read and a character table that
// holds its whole range, and the generator prints through them.
#include <gtest/gtest.h>

#include <filesystem>

#include "devfont.h"
#include "le.h"
#include "pagegen_support.h"
#include "resource_types.h"
#include "settings.h"
#include "zvres_data.h"
#include "win/resources.h"
#include "zvplat/machine.h"
#include "zvplat/spooler.h"

namespace {

// Returns a copy of the resource's bytes, or an empty vector when the module has no such resource.
// Callers check the size before they read, so a missing resource shows up as a failed size check.
std::vector<BYTE> Resource(HANDLE h, WORD wId, WORD wType)
{
    HMODULE hMod = (HMODULE)h;
    HRSRC hrsrc = FindResourceW(hMod, MAKEINTRESOURCEW(wId), MAKEINTRESOURCEW(wType));
    if (hrsrc == NULL)
        return {};
    const BYTE *pb = (const BYTE *)LockResource(LoadResource(hMod, hrsrc));
    return std::vector<BYTE>(pb, pb + SizeofResource(hMod, hrsrc));
}

class ModelFonts : public PagegenTest
{
  protected:
    // Links the built resource module into the driver folder and points the data file at it, which
    // must happen before ZVLoadResDLL looks the module up. The test module that the base fixture
    // loaded stays open in m_hResource.
    void SetUp() override
    {
        PagegenTest::SetUp();
        std::string folder = zvplat::HostPath(ZV_DRIVER_FOLDER);
        std::filesystem::create_symlink(std::string(ZV_DRIVER_DIR) + "/zvres.rsc",
                                        folder + "/zvres.rsc");
        WriteDataFile({{"SplResourceModule", "zvres.rsc"}});
        m_hModels = ZVLoadResDLL(m_dataFile.c_str());
        ASSERT_NE(m_hModels, nullptr);
    }
    // Runs even when SetUp stopped at its assertion, hence the check for NULL.
    void TearDown() override
    {
        if (m_hModels != NULL)
            ZVFreeResDLL(m_hModels);
        PagegenTest::TearDown();
    }
    HANDLE m_hModels = NULL;
};

// Follows the offsets from font list to metrics to character table. Each size is asserted before
// the bytes behind it are read, so a truncated resource fails the test instead of causing a read
// past the end.
TEST_F(ModelFonts, EveryListedFontHasMetricsAndAWholeCharacterTable)
{
    size_t cFonts = 0;
    for (WORD wList : {FONTLIST_STANDARD, FONTLIST_OFFICE, FONTLIST_JAPANESE, FONTLIST_CARD_A,
                       FONTLIST_CARD_B}) {
        std::vector<BYTE> list = Resource(m_hModels, wList, RES_FONTLIST);
        ASSERT_GE(list.size(), 2u) << wList;
        // A list is a 16-bit row count followed by rows of FONTLIST_ROW bytes, with the font's id
        // in the first two bytes of a row.
        WORD cRows = LeGet16(list.data());
        ASSERT_GE(list.size(), 2u + cRows * FONTLIST_ROW) << wList;
        for (WORD i = 0; i < cRows; i++) {
            WORD wFont = LeGet16(list.data() + 2 + i * FONTLIST_ROW);
            SCOPED_TRACE(wFont);
            cFonts++;
            std::vector<BYTE> m = Resource(m_hModels, wFont, RES_FONTMETRICS);
            ASSERT_GE(m.size(), (size_t)PFM_WIDTHS);
            BYTE bFirst = m[PFM_FIRSTCHAR], bLast = m[PFM_LASTCHAR];
            // The width table has one entry more than the font has characters, and is absent
            // without PFM_HASWIDTHS. For a range of 32 to 126 that is 96 entries or 192 bytes, and
            // the extension starts right after them.
            size_t ext =
                PFM_WIDTHS + ((m[PFM_FLAGS] & PFM_HASWIDTHS) ? (bLast - bFirst + 2) * 2 : 0);
            ASSERT_GE(m.size(), ext + PFM_EXT_SIZE);
            // These offsets, like the string offset below, count from the start of the resource
            // and not from the extension.
            DWORD first = LeGet32(m.data() + ext + PFM_EXT_FIRST);
            DWORD second = LeGet32(m.data() + ext + PFM_EXT_SECOND);
            ASSERT_GE(m.size(), first + PFM_FIRST_MASTER + 2u);
            ASSERT_GE(m.size(), second + PFM_SECOND_SIZE);
            EXPECT_GT(LeGet16(m.data() + first + PFM_FIRST_MASTER), 0);
            DWORD str = LeGet32(m.data() + second + PFM_SECOND_STRING);
            ASSERT_GE(m.size(), str + PFM_STRING_BYTES);
            std::string select((const char *)m.data() + str + PFM_STRING_BYTES,
                               LeGet16(m.data() + str + PFM_STRING_LENGTH));
            EXPECT_EQ(select.substr(0, PFM_SELECT_ROTATED), "\x1D"
                                                            "1;2ssF");
            // A selection string may hold neither an escape nor a form feed byte.
            EXPECT_EQ(select.find_first_of("\x1B\x0C"), std::string::npos);

            WORD wTable = LeGet16(m.data() + second + PFM_SECOND_CHARTAB);
            std::vector<BYTE> t = Resource(m_hModels, wTable, RES_CHARTABLE);
            ASSERT_GE(t.size(), (size_t)CHARTAB_HEAD) << wTable;
            WORD wKind = LeGet16(t.data());
            // The table's own range may be wider than the font's but must cover it, so that a
            // printable code has an entry.
            EXPECT_LE(t[2], bFirst);
            EXPECT_GE(t[3], bLast);
            size_t n = t[3] - t[2] + 1;
            if (wKind == CHARTAB_STRINGS) {
                ASSERT_GE(t.size(), CHARTAB_HEAD + 2 * n);
                for (size_t k = 0; k < n; k++) {
                    WORD off = LeGet16(t.data() + CHARTAB_HEAD + 2 * k);
                    // An entry ends where the next one starts, and the last one ends with the
                    // table. This needs offsets that rise from entry to entry.
                    WORD end =
                        k + 1 < n ? LeGet16(t.data() + CHARTAB_HEAD + 2 * (k + 1)) : (WORD)t.size();
                    EXPECT_LT(off, end) << k; // no code prints nothing
                    EXPECT_LE(end, t.size());
                }
            } else {
                ASSERT_TRUE(wKind == CHARTAB_BYTE || wKind == CHARTAB_PAIR) << wKind;
                // For these two kinds the kind's value is also the number of bytes per code, so
                // the table's size must match exactly.
                EXPECT_EQ(t.size(), CHARTAB_HEAD + wKind * n);
            }
        }
    }
    // Counts list rows, so a font in two lists counts twice. It also keeps the test from passing
    // on empty lists.
    EXPECT_EQ(cFonts, 10u);
}

// Text in the models' own fonts: a character table of each kind, and the
// Japanese model's double-byte font with its Shift-JIS codes converted.
TEST_F(ModelFonts, TheGeneratorPrintsThroughTheModelTables)
{
    // The codes show the conversion: 0x93 and 0x85 are the opening quote and the ellipsis of
    // Windows code page 1252, printed as a plain quote and three dots. The Shift-JIS pair 0x88
    // 0x9F becomes 0x30 0x21 in JIS, which is "0!" as text.
    struct Case
    {
        const char *what;
        WORD font;
        std::vector<BYTE> code; // lead, trail
        std::string bytes;
    } cases[] = {
        {"one byte a code", 1, {0x93, 0}, "\""},
        {"a string a code", 3, {0x85, 0}, "..."},
        {"two bytes a code", 22, {'A', 0}, "A "},
        {"double-byte", 11, {0x88, 0x9F}, "0!"},
        {"single-byte in a double-byte font", 12, {'k', 0}, "k"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new context for each case, so no font selection or position carries over from the case
        // before. It needs no started document, just the state fields set here.
        BareContext bare;
        DsplForgetFonts(&bare.state);
        bare.state.hResource = m_hModels;
        bare.state.adwFirstNumbers[DSPL_FIRST_FONT] = 1;
        // Builds the record by hand: a 16-byte head with the font at offset 2 and the position at
        // 12 and 14, then 12 bytes of attributes, then the character block.
        std::vector<BYTE> rec(16, 0);
        rec[0] = JNL_TEXTOUT;
        rec[1] = JNL_TEXT_ATTRIBUTES | JNL_TEXT_CHARACTERS;
        LePut16(rec.data() + 2, c.font);
        LePut16(rec.data() + 12, 40);
        LePut16(rec.data() + 14, 40);
        BYTE attr[12] = {8};
        rec.insert(rec.end(), attr, attr + sizeof attr);
        // The code sits at offset 8 of the block. The 5 and 7 at offsets 12 and 14 come back as
        // the X and Y moves in the expected tail.
        BYTE chars[16] = {0xFF,      0xFF,      0xFF, 0xFF, 0, 0, 0, 0,
                          c.code[0], c.code[1], 0,    0,    5, 0, 7, 0};
        rec.insert(rec.end(), chars, chars + sizeof chars);
        ASSERT_TRUE(DsplTextOut(&bare.ctx, rec.data(), (DWORD)rec.size()));
        std::string out = bare.Take();
        // After the selection the single-byte companion is current: a
        // double-byte code takes its own part first.
        std::string tail = "|5X| 7Y" + std::string(c.code[1] ? "|1;1mcF" : "") + Visible(c.bytes);
        // Keeps the subtraction on the next line from going below zero. The font selection comes
        // before the tail and isn't compared.
        ASSERT_GE(out.size(), tail.size()) << out;
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
    }
}

} // namespace
