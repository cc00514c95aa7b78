// Device fonts: the table device setup builds from the model's and the
// installed option font lists, and the advance widths of those fonts.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ddi.h"
#include "device_fonts.h"
#include "driver_printer.h"
#include "graphics.h"
#include "platform_fixture.h"
#include "settings.h"
#include "zvplat/engine_objects.h"
#include "zvplat/engine_session.h"
#include "zvplat/engine_text.h"
#include "zvplat/machine.h"

namespace {

XFORMOBJ *g_pxoFont = nullptr; // what the engine reports as the font's transform

} // namespace

namespace {

#define LIST_CARD_A 2101 // option font cards of the resource module
#define LIST_CARD_B 2102

class DeviceFonts : public ZvPlatformTest
{
  protected:
    void TearDown() override
    {
        SetScale(0);
        m_session.DisableDevice();
        ZvPlatformTest::TearDown();
    }
    // Enables the model's default device under a system code page.
    void Enable(const std::string &model, UINT uCodePage)
    {
        zvplat::SetSystemCodePage(uCodePage);
        ASSERT_TRUE(InstallDriverPrinter("ZV Fonts", model));
        ASSERT_TRUE(m_session.Open("ZV Fonts"));
        ASSERT_TRUE(m_session.EnableDevice(nullptr));
        m_pPDev = (PDEV *)m_session.PDev();
        ASSERT_NE(m_pPDev, nullptr);
    }
    // "font id/metrics id" of every entry, in order.
    std::string Entries() const
    {
        std::string s;
        for (DWORD i = 0; i < m_pPDev->cDevFonts; i++) {
            const DEVFONTENTRY &e = m_pPDev->pDevFonts[i];
            s += (s.empty() ? "" : " ") + std::to_string(e.wFontId) + "/" +
                 std::to_string(e.wMetricsId);
        }
        return s;
    }
    // The font's transform: a uniform scale from notional units to device pixels (0: none).
    static void SetScale(FLOATOBJ e)
    {
        if (g_pxoFont != nullptr)
            zvplat::DeleteEngineXform(g_pxoFont);
        g_pxoFont = nullptr;
        if (e != 0) {
            FLOATOBJ_XFORM m = {e, 0, 0, e, 0, 0};
            g_pxoFont = zvplat::CreateXformObj(m);
        }
    }
    zvplat::EngineSession m_session;
    PDEV *m_pPDev = nullptr;
};

// ---- The table --------------------------------------------------------------

struct TableCase
{
    const char *model;
    UINT uCodePage;
    const char *entries; // font id/metrics id
};

void PrintTo(const TableCase &c, std::ostream *os)
{
    *os << c.model << " under code page " << c.uCodePage;
}

class DeviceFontTable : public DeviceFonts, public ::testing::WithParamInterface<TableCase>
{};

// A font of the printer's own character set gets a twin (metrics id + 2000),
// but only under the printer's code page; under another it is left out.
TEST_P(DeviceFontTable, RowsFollowCodePageAndCharacterSet)
{
    const TableCase &c = GetParam();
    Enable(c.model, c.uCodePage);
    ASSERT_TRUE(m_pPDev->dwDriverMode & DRVMODE_DEVICEFONTS);
    EXPECT_EQ(Entries(), c.entries);
    HANDLE hRes = m_pPDev->aModules[KMSLOT_RESOURCE].hModule;
    for (DWORD i = 0; i < m_pPDev->cDevFonts; i++) {
        const DEVFONTENTRY &e = m_pPDev->pDevFonts[i];
        EXPECT_EQ(e.lNumber, (LONG)i + 1);
        EXPECT_EQ(e.lTwin, e.wMetricsId == e.wFontId + DEVFONT_TWIN_ID ? 1 : 0);
        // The engine scales a device font it has no metrics for in these
        // units, so every device font is described in them.
        const ZVIFIMETRICS *pifi =
            (const ZVIFIMETRICS *)ZVGetResource(hRes, e.wMetricsId, RES_IFIMETRICS);
        ASSERT_NE(pifi, nullptr) << e.wMetricsId;
        EXPECT_EQ(pifi->fwdUnitsPerEm, zvplat::kDeviceFontUnitsPerEm) << e.wMetricsId;
    }
    const DEVFONTTABLE *t = ZVDevFontTable(m_pPDev);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cAll, m_pPDev->cDevFonts);
    EXPECT_EQ(t->cModel, t->cAll); // no option font installed by default
    EXPECT_EQ(t->cOption, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Models, DeviceFontTable,
    ::testing::Values(TableCase{"ZV Desk 1200", 1252, "1/1 2/2 3/3"},
                      TableCase{"ZV Office 5500C", 1252, "1/1 2/2 3/3 4/4 5/5"},
                      TableCase{"ZV Desk 1200J", 932, "11/11 11/2011 12/12 12/2012 1/1 2/2 3/3"},
                      TableCase{"ZV Desk 1200J", 1252, "1/1 2/2 3/3"}));

TEST_F(DeviceFonts, EntryTakesHeightWordAndSelectionFromTheMetrics)
{
    Enable("ZV Desk 1200J", 932);
    ASSERT_GE(m_pPDev->cDevFonts, 2u);
    const DEVFONTENTRY &twin = m_pPDev->pDevFonts[1];
    EXPECT_EQ(twin.lHeight, 6000); // 720 points at 600 dpi, metrics in 72 units
    EXPECT_EQ(twin.wMetricsWord, 28752);
    EXPECT_EQ(std::string((const char *)twin.abSelect, twin.cbSelect), "\x1d"
                                                                       "1;2ssFF28752;Mincho");
}

// Option lists follow the model's; a list missing from the resource module
// fails the table with the entries made so far, and no font at all fails too.
TEST_F(DeviceFonts, OptionListsFollowTheModelFonts)
{
    Enable("ZV Desk 1200", 1252);
    HANDLE hRes = m_pPDev->aModules[KMSLOT_RESOURCE].hModule;
    PMODELINFO pmi = (PMODELINFO)ZVGetResource(hRes, (WORD)m_pPDev->dwModelId, RES_MODELINFO);
    ASSERT_NE(pmi, nullptr);

    m_pPDev->cOptionFonts = 2;
    m_pPDev->adwOptionFontIds[0] = LIST_CARD_B;
    m_pPDev->adwOptionFontIds[1] = LIST_CARD_A;
    EXPECT_EQ(ZVLoadIFIMetrics(m_pPDev, pmi, TRUE), 6u);
    EXPECT_EQ(Entries(), "1/1 2/2 3/3 22/22 23/23 21/21");
    EXPECT_EQ(ZVDevFontTable(m_pPDev)->cModel, 3u);
    EXPECT_EQ(ZVDevFontTable(m_pPDev)->cOption, 3u);

    m_pPDev->adwOptionFontIds[1] = 9999;
    EXPECT_EQ(ZVLoadIFIMetrics(m_pPDev, pmi, TRUE), 0u);
    EXPECT_EQ(m_pPDev->cDevFonts, 5u);

    m_pPDev->cOptionFonts = 0;
    EXPECT_EQ(ZVLoadIFIMetrics(m_pPDev, pmi, FALSE), 0u);
    EXPECT_EQ(m_pPDev->cDevFonts, 0u);
    ZVFreeResource(pmi);
}

// ---- One entry from a metrics resource ------------------------------------

// A metrics resource laid out as the resource module holds them: head, an
// optional width table, the extension block, the two records and the string.
struct Pfm
{
    std::vector<BYTE> b;
    size_t ext = 0, first = 0, second = 0, str = 0;
    void Put16(size_t off, unsigned v) { b[off] = (BYTE)v, b[off + 1] = (BYTE)(v >> 8); }
    void Put32(size_t off, unsigned v) { Put16(off, v & 0xFFFF), Put16(off + 2, v >> 16); }
    Pfm(bool bWidths, const std::string &select)
    {
        b.assign(PFM_WIDTHS, 0);
        Put16(PFM_UNITS, 72);
        b[PFM_FIRSTCHAR] = 32;
        b[PFM_LASTCHAR] = 33;
        if (bWidths) {
            b[PFM_FLAGS] = PFM_HASWIDTHS;
            b.resize(b.size() + 3 * 2, 0x55);
        }
        ext = b.size();
        first = ext + PFM_EXT_SIZE;
        second = first + PFM_FIRST_SIZE;
        str = second + PFM_SECOND_SIZE;
        b.resize(str + PFM_STRING_BYTES, 0);
        Put32(ext + PFM_EXT_FIRST, (unsigned)first);
        Put32(ext + PFM_EXT_SECOND, (unsigned)second);
        Put16(first + PFM_FIRST_HEIGHT, 36);
        Put16(second + PFM_SECOND_WORD, 0x1234);
        Put32(second + PFM_SECOND_STRING, (unsigned)str);
        Put16(str + PFM_STRING_LENGTH, (unsigned)select.size());
        b.insert(b.end(), select.begin(), select.end());
    }
};

TEST(DevFontMetrics, EntryFieldsComeFromTheRecords)
{
    for (bool bWidths : {false, true}) {
        DEVFONTTABLE table = {};
        Pfm pfm(bWidths, "SEL");
        ASSERT_TRUE(ZVPFMtoIFI(&table, 600, 1200, pfm.b.data(), (ULONG)pfm.b.size(), 3)) << bWidths;
        const DEVFONTENTRY &e = table.aEntry[2];
        EXPECT_EQ(e.lHeight, 36 * 1200 / 72);
        EXPECT_EQ(e.wMetricsWord, 0x1234);
        EXPECT_EQ(std::string((const char *)e.abSelect, e.cbSelect), "SEL");
    }
}

TEST(DevFontMetrics, ShortOrOddResourcesAreNeverReadPast)
{
    struct Case
    {
        const char *what;
        int mutate;
        BOOL bOk;
        WORD wWord; // metrics word taken
    } cases[] = {
        {"first record offset 0: nothing taken", 1, TRUE, 0},
        {"second record offset 0: nothing taken", 2, TRUE, 0},
        {"string longer than the resource", 3, FALSE, 0},
        {"second record beyond the end", 4, FALSE, 0},
        {"cut inside the extension block", 5, FALSE, 0},
        {"unit count 0", 6, FALSE, 0},
    };
    for (const Case &c : cases) {
        Pfm pfm(true, "SEL");
        ULONG cb = (ULONG)pfm.b.size();
        switch (c.mutate) {
        case 1: pfm.Put32(pfm.ext + PFM_EXT_FIRST, 0); break;
        case 2: pfm.Put32(pfm.ext + PFM_EXT_SECOND, 0); break;
        case 3: pfm.Put16(pfm.str + PFM_STRING_LENGTH, 4); break;
        case 4: pfm.Put32(pfm.ext + PFM_EXT_SECOND, cb - 4); break;
        case 5: cb = (ULONG)pfm.ext + PFM_EXT_SIZE - 1; break;
        case 6: pfm.Put16(PFM_UNITS, 0); break;
        }
        DEVFONTTABLE table = {};
        EXPECT_EQ(ZVPFMtoIFI(&table, 600, 600, pfm.b.data(), cb, 1), c.bOk) << c.what;
        EXPECT_EQ(table.aEntry[0].wMetricsWord, c.wWord) << c.what;
    }
}

TEST(DevFontMetrics, SelectionIsCutToTheEntryAndEntriesStayInTheTable)
{
    DEVFONTTABLE table = {};
    Pfm pfm(false, std::string(DEVFONT_SELECT_MAX + 10, 'x'));
    ASSERT_TRUE(ZVPFMtoIFI(&table, 600, 600, pfm.b.data(), (ULONG)pfm.b.size(), DEVFONT_MAX));
    EXPECT_EQ(table.aEntry[DEVFONT_MAX - 1].cbSelect, DEVFONT_SELECT_MAX);
    EXPECT_FALSE(ZVPFMtoIFI(&table, 600, 600, pfm.b.data(), (ULONG)pfm.b.size(), 0));
    EXPECT_FALSE(ZVPFMtoIFI(&table, 600, 600, pfm.b.data(), (ULONG)pfm.b.size(), DEVFONT_MAX + 1));
}

// ---- Advance widths -----------------------------------------------------------

struct WidthCase
{
    const char *what;
    ULONG iFace; // Desk 1200J under code page 932: 1 Mincho, 5 Roman, 7 Mono
    FLOATOBJ scale;
    std::vector<HGLYPH> glyphs;
    std::vector<USHORT> widths; // 28.4
};

TEST_F(DeviceFonts, AdvanceWidths)
{
    Enable("ZV Desk 1200J", 932);
    ASSERT_EQ(m_pPDev->cDevFonts, 7u);
    ASSERT_EQ(m_pPDev->dwDeviceResY, 600u); // low clamp 8 dots, high 6000
    const WidthCase cases[] = {
        // Fixed pitch of the printer's set: cell 1000 x 0.051 = 51 dots, made
        // even; half cell 25.5 dots rounded up. Codes above 255 take the cell.
        {"double-byte font", 1, 0.051f, {65, 300, 255, 256}, {26 * 16, 50 * 16, 26 * 16, 50 * 16}},
        // Fixed pitch of another set: every code the half cell (600 / 2 x 0.05).
        {"single-byte fixed", 7, 0.05f, {65, 300}, {15 * 16, 15 * 16}},
        {"single-byte fixed, raised to the lowest size", 7, 0.001f, {65}, {8 * 16}},
        // Variable pitch: em 1000 x 0.05 = 50 dots; 'A' 722, 'i' 278, others
        // outside 32..255 take '.' (452).
        {"variable", 5, 0.05f, {'A', 'i', 10, 300}, {36 * 16, 13 * 16, 22 * 16, 22 * 16}},
        {"variable, raised to the lowest size", 5, 0.001f, {'A'}, {5 * 16}},
        {"variable, lowered to the highest size", 5, 8.0f, {'i'}, {1668 * 16}},
    };
    for (const WidthCase &c : cases) {
        SetScale(c.scale);
        FONTOBJ fo = {};
        fo.iFace = c.iFace;
        fo.flFontType = FO_TYPE_DEVICE;
        zvplat::SetFontObjXform(&fo, g_pxoFont); // the engine's transform of this font
        std::vector<HGLYPH> hg = c.glyphs;
        std::vector<USHORT> w(hg.size(), 0xEEEE);
        for (ULONG iMode : {(ULONG)QAW_GETWIDTHS, (ULONG)QAW_GETEASYWIDTHS}) {
            ASSERT_EQ(DrvQueryAdvanceWidths((DHPDEV)m_pPDev, &fo, iMode, hg.data(), w.data(),
                                            (ULONG)hg.size()),
                      TRUE)
                << c.what;
            EXPECT_EQ(w, c.widths) << c.what;
        }
        zvplat::SetFontObjXform(&fo, nullptr);
    }
}

TEST_F(DeviceFonts, AdvanceWidthFailures)
{
    Enable("ZV Desk 1200J", 932);
    SetScale(0.05f);
    HGLYPH hg[1] = {65};
    USHORT w[1] = {0};
    FONTOBJ fo = {};
    fo.flFontType = FO_TYPE_DEVICE;
    fo.iFace = 1;
    struct Case
    {
        const char *what;
        ULONG iMode;
        ULONG iFace;
        ULONG cGlyphs;
        bool bXform;
        BOOL bResult;
    } cases[] = {
        {"mode 2", 2, 1, 1, true, FALSE},
        {"no glyphs", QAW_GETWIDTHS, 99, 0, true, TRUE},
        {"face 0, widths", QAW_GETWIDTHS, 0, 1, true, FALSE},
        {"face 0, easy widths", QAW_GETEASYWIDTHS, 0, 1, true, (BOOL)-1},
        {"face past the table", QAW_GETWIDTHS, 8, 1, true, FALSE},
        {"no transform from the engine", QAW_GETEASYWIDTHS, 1, 1, false, (BOOL)-1},
    };
    for (const Case &c : cases) {
        SetScale(c.bXform ? 0.05f : 0);
        zvplat::SetFontObjXform(&fo, g_pxoFont);
        fo.iFace = c.iFace;
        SetLastError(0);
        EXPECT_EQ(DrvQueryAdvanceWidths((DHPDEV)m_pPDev, &fo, c.iMode, hg, w, c.cGlyphs), c.bResult)
            << c.what;
        if (c.bResult != TRUE) {
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER) << c.what;
        }
    }
    zvplat::SetFontObjXform(&fo, nullptr);
}

} // namespace
