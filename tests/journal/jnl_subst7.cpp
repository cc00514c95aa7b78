// TrueType substitution in the user-mode journal build, which takes the
// device fonts' metrics from the copies the graphics DLL keeps with the
// entries: the substitute's choice by family name and by the substitution
// table, and the codes of the substituted characters.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devfont.h"
#include "jnl_module.h"
#include "jnl_reader.h"
#include "jnl_test_pdev.h"
#include "jnlpdev.h"
#include "outputops.h"
#include "ttsubst.h"
#include "zvplat/engine_objects.h"
#include "zvplat/engine_text.h"
#include "zvplat/machine.h"

namespace {

void SetName(WCHAR *pwsz, const std::u16string &s)
{
    memset(pwsz, 0, 64);
    memcpy(pwsz, s.data(), s.size() * sizeof(WCHAR));
}

class Substitution : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_pdev = JnlTestPDev(m_memory, DRVMODE_JOURNAL | DRVMODE_DEVICEFONTS, &m_bytes);
        m_pdev->dwDeviceResX = m_pdev->dwDeviceResY = 300;
        m_pdev->dwFlags = PDEVF_TTSUBST;
        m_so.dhpdev = (DHPDEV)m_pdev;
        memset(&m_ifi, 0, sizeof(m_ifi));
        m_ifi.cjThis = sizeof(m_ifi);
        m_ifi.jWinPitchAndFamily = ZVIFI_VARIABLE_PITCH;
        m_ifi.fsSimulations = ZVIFI_SIM_BOLD | ZVIFI_SIM_ITALIC;
        m_ifi.fwdUnitsPerEm = 1000;
        m_ifi.fwdMaxCharInc = 1000;
        m_ifi.fwdAveCharWidth = 500;
        m_ifi.fwdWinAscender = 800;
        m_ifi.fwdWinDescender = 200;
        memset(m_entries, 0, sizeof(m_entries));
        m_entries[0].wFontId = 11;
        m_entries[0].pIfi = &m_ifi;
        m_pdev->cDevFonts = 1;
        m_pdev->pDevFonts = m_entries;
        m_pco = zvplat::CreateTrivialClipObj(RECTL{0, 0, 5000, 5000});
        m_black = zvplat::CreateSolidBrushObj(0, nullptr);
        zvplat::FontRealization r;
        r.lEmPixels = 40;
        m_pfo = zvplat::CreateTrueTypeFontObj("DejaVu Sans", "Book", r);
        ASSERT_NE(m_pfo, nullptr) << "DejaVu Sans (fonts-dejavu-core) must be installed";
        ASSERT_TRUE(JnlStartDoc(&m_so, nullptr, 1));
        ASSERT_TRUE(JnlStartPage(&m_so));
        m_bytes.clear();
    }
    void TearDown() override
    {
        JnlEndDoc(&m_so, 0);
        zvplat::DeleteEngineFont(m_pfo);
        zvplat::DeleteEngineClip(m_pco);
        zvplat::DeleteEngineBrush(m_black);
    }
    // The types of the records one string produces.
    std::vector<BYTE> Play(const std::u16string &s)
    {
        m_bytes.clear();
        STROBJ *pstro = zvplat::CreateStrObj(m_pfo, s, POINTL{100, 200});
        EXPECT_TRUE(JnlTextOut(&m_so, pstro, m_pfo, m_pco, nullptr, nullptr, m_black, nullptr,
                               nullptr, 0x0D0D));
        zvplat::DeleteEngineStr(pstro);
        std::vector<BYTE> types;
        for (size_t pos = 0; pos < m_bytes.size();) {
            DWORD cb = ZVJnlRecordSize(m_bytes.data() + pos, (DWORD)(m_bytes.size() - pos));
            EXPECT_NE(cb, 0u);
            if (cb == 0)
                break;
            types.push_back(m_bytes[pos]);
            m_record.assign(m_bytes.begin() + pos, m_bytes.begin() + pos + cb);
            pos += cb;
        }
        return types;
    }
    // The codes of the last JNL_TEXTOUT (short form, no extra rectangles or opaque part).
    std::vector<WORD> Codes()
    {
        std::vector<WORD> out;
        LONG c;
        memcpy(&c, &m_record[16 + 12], 4);
        for (LONG i = 0; i < -c; i++) {
            WORD w;
            memcpy(&w, &m_record[16 + 12 + 4 + 4 + 8 * i], 2);
            out.push_back(w);
        }
        return out;
    }

    std::vector<BYTE> m_memory, m_bytes, m_record;
    PDEV *m_pdev = nullptr;
    SURFOBJ m_so = {};
    CLIPOBJ *m_pco = nullptr;
    BRUSHOBJ *m_black = nullptr;
    FONTOBJ *m_pfo = nullptr;
    ZVIFIMETRICS m_ifi;
    DEVFONTENTRY m_entries[1];
};

} // namespace

TEST_F(Substitution, ADeviceFontOfTheSameFamilyTakesTheStringAsCodes)
{
    SetName(m_ifi.wszFamilyName, u"DejaVu Sans");
    EXPECT_EQ(Play(u"A\u20AC\u0100\uF041"), std::vector<BYTE>{JNL_TEXTOUT});
    EXPECT_EQ(ZVJnlPDev(m_pdev)->dwSubstFont, 1u);
    // In Windows-1252, a character outside it as '.', a symbol-area character by its low byte.
    EXPECT_EQ(Codes(), (std::vector<WORD>{0x41, 0x80, 0x2E, 0x41}));
    WORD wFont;
    memcpy(&wFont, &m_record[2], 2);
    EXPECT_EQ(wFont, 11);
    // The face's own transform gives the printer the size asked for, 40.
    SHORT sEm;
    memcpy(&sEm, &m_record[14], 2);
    EXPECT_EQ(sEm, 40);
}

TEST_F(Substitution, TheTableNamesADeviceFontOfAnotherFamily)
{
    SetName(m_ifi.wszFamilyName, u"ZV Roman");
    std::vector<BYTE> table(2 + sizeof(TTSUBSTROW), 0);
    auto *pTable = reinterpret_cast<TTSUBSTTABLE *>(table.data());
    pTable->cRows = 1;
    SetName(pTable->aRows[0].szTrueType, u"DejaVu Sans");
    SetName(pTable->aRows[0].szDevice, u"ZV Roman");
    // Without the row the string goes out as glyphs.
    EXPECT_EQ(Play(u"A")[0], JNL_GLYPHBMP);
    m_pdev->pSubstTable = pTable;
    EXPECT_EQ(Play(u"A"), std::vector<BYTE>{JNL_TEXTOUT});
    // Another character set never substitutes.
    m_ifi.jWinCharSet = SHIFTJIS_CHARSET;
    EXPECT_EQ(Play(u"A")[0], JNL_GLYPHBMP);
    m_pdev->pSubstTable = nullptr;
}

TEST_F(Substitution, ADoubleByteSubstituteWritesCodePageCodesCentredOnTheirCells)
{
    UINT cpWas = zvplat::SystemCodePage();
    zvplat::SetSystemCodePage(932);
    SetName(m_ifi.wszFamilyName, u"ZV Mincho");
    m_ifi.jWinCharSet = SHIFTJIS_CHARSET;
    IFIMETRICS tt;
    memcpy(&tt, &m_ifi, sizeof(tt)); // a TrueType face of the same family and set
    zvplat::FontRealization r;
    r.lEmPixels = 40; // 1000 units: a character width of 40 pixels
    FONTOBJ *pfo = zvplat::CreateBitmapFontObj(r, &tt);
    ASSERT_NE(pfo, nullptr);
    ASSERT_TRUE(zvplat::SetFontGlyph(pfo, 5, POINTL{2, -30}, SIZEL{36, 34},
                                     std::vector<BYTE>(5 * 34, 0xFF), 40 * 16));
    ASSERT_TRUE(zvplat::SetFontGlyph(pfo, 6, POINTL{1, -28}, SIZEL{18, 28},
                                     std::vector<BYTE>(3 * 28, 0xFF), 20 * 16));
    STROBJ *pstro =
        zvplat::CreateStrObjAt(pfo, u"\u3042A", {5, 6}, {POINTL{100, 200}, POINTL{140, 200}}, 0, 0);
    m_bytes.clear();
    ASSERT_TRUE(
        JnlTextOut(&m_so, pstro, pfo, m_pco, nullptr, nullptr, m_black, nullptr, nullptr, 0x0D0D));
    zvplat::DeleteEngineStr(pstro);
    zvplat::DeleteEngineFont(pfo);
    zvplat::SetSystemCodePage(cpWas);
    ASSERT_EQ(m_bytes[0], JNL_TEXTOUT);
    m_record = m_bytes;
    // Lead byte first; a single byte leaves the second 0.
    std::vector<WORD> codes = Codes();
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], 0x82 | (0xA0 << 8));
    EXPECT_EQ(codes[1], 0x41);
    // Proportional double-byte text: each glyph centred, by half a cell for a
    // double-byte character and a quarter for a single byte.
    SHORT x0, x1;
    memcpy(&x0, &m_record[16 + 12 + 4 + 4 + 4], 2);
    memcpy(&x1, &m_record[16 + 12 + 4 + 4 + 8 + 4], 2);
    EXPECT_EQ(x0, 100 + 2 + 36 / 2 - 40 / 2);
    EXPECT_EQ(x1, 140 + 1 + 18 / 2 - 40 / 4);
}
