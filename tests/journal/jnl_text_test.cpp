// Text output of the journal module: glyph bitmaps sent once and referenced
// by cache number, the glyph bank's queues and eviction, the scope of the
// cache, device-font text records and the text colour. Glyphs come from
// DejaVu Sans (Debian package fonts-dejavu-core) realised by the engine.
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
#include "zvplat/engine_objects.h"
#include "zvplat/engine_text.h"

namespace {

// One framed record, with its type in byte 0. Offsets count from the start of the record. The
// readers don't check bounds, so a caller must know from the type, form and parts that the value
// is there.
struct Record
{
    std::vector<BYTE> b;
    BYTE Type() const { return b[0]; }
    LONG S16(size_t off) const
    {
        // Copying through a SHORT avoids an unaligned read and makes the widening to LONG keep the
        // sign, which negative follows and positions need.
        SHORT s;
        memcpy(&s, &b[off], 2);
        return s;
    }
    LONG S32(size_t off) const
    {
        LONG l;
        memcpy(&l, &b[off], 4);
        return l;
    }
    // Glyph records: follow, position and (when sent) the cache number.
    bool Long() const { return Type() == JNL_GLYPHBMP_L; }
    // A positive follow is the number of bytes behind the record head, 8 bytes long in the short
    // form and 16 in the long one. A negative follow is a reference: minus the cache number.
    LONG Follow() const { return Long() ? S32(4) : S16(2); }
    LONG X() const { return Long() ? S32(8) : S16(4); }
    LONG Y() const { return Long() ? S32(12) : S16(6); }
    // For a glyph that was sent, the number is the first word behind the head, at 8 or 16. The
    // WORD cast undoes S16's sign extension. A reference has only its follow to negate.
    LONG Cache() const { return Follow() > 0 ? (LONG)(WORD)S16(Long() ? 16 : 8) : -Follow(); }
};

// Drives the journal module's entry points directly, without an engine session. Text hands strings
// to JnlTextOut, the module writes through the test PDEV into m_bytes, and Records and OfType cut
// those bytes back into records for the checks. StartDoc has to come before text or cache calls.
class TextRecords : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_pdev = JnlTestPDev(m_memory, DRVMODE_JOURNAL, &m_bytes);
        m_pdev->dwDeviceResX = m_pdev->dwDeviceResY = 300;
        m_pdev->dwFlags = PDEVF_GLYPHCACHE;
        // The eviction tests are built on this number: they fill the cache with exactly 2000
        // glyphs and expect the next one to evict.
        m_pdev->lGlyphCacheCapacity = 2000;
        m_so.dhpdev = (DHPDEV)m_pdev;
        m_pco = zvplat::CreateTrivialClipObj(RECTL{0, 0, 5000, 5000});
        m_black = zvplat::CreateSolidBrushObj(0, nullptr);
    }
    void TearDown() override
    {
        // Strings go before the fonts they were created from, so no string outlives its font.
        for (STROBJ *p : m_strs)
            zvplat::DeleteEngineStr(p);
        for (FONTOBJ *p : m_fonts)
            zvplat::DeleteEngineFont(p);
        zvplat::DeleteEngineClip(m_pco);
        zvplat::DeleteEngineBrush(m_black);
        // Tests that loop over documents have already ended their last one, so this can be a
        // second JnlEndDoc in a row. It needs m_pdev, whose memory lives until the fixture is
        // destroyed.
        JnlEndDoc(&m_so, 0);
    }
    FONTOBJ *Sans(LONG lEm = 40)
    {
        zvplat::FontRealization r;
        r.lEmPixels = lEm;
        FONTOBJ *pfo = zvplat::CreateTrueTypeFontObj("DejaVu Sans", "Book", r);
        // ASSERT_NE can't be used in a function that returns a value, so a missing font is
        // reported here and the test runs on.
        EXPECT_NE(pfo, nullptr) << "DejaVu Sans (fonts-dejavu-core) must be installed";
        m_fonts.push_back(pfo);
        return pfo;
    }
    // The fixture keeps the string in m_strs and deletes it in TearDown; callers must not delete
    // it.
    STROBJ *Str(FONTOBJ *pfo, const std::u16string &s, POINTL ptl = {100, 200}, ULONG cBatch = 0)
    {
        STROBJ *p = zvplat::CreateStrObj(pfo, s, ptl, cBatch);
        EXPECT_NE(p, nullptr);
        m_strs.push_back(p);
        return p;
    }
    // Takes the opaque rectangle before the extra ones, the reverse of JnlTextOut's order. Without
    // a brush the text is black, and the opaque rectangle is painted black in either case.
    BOOL Text(STROBJ *pstro, FONTOBJ *pfo, RECTL *prclOpaque = nullptr, RECTL *prclExtra = nullptr,
              BRUSHOBJ *pbo = nullptr)
    {
        return JnlTextOut(&m_so, pstro, pfo, m_pco, prclExtra, prclOpaque, pbo ? pbo : m_black,
                          m_black, nullptr, 0x0D0D);
    }
    // A failed ASSERT_TRUE in these three helpers leaves only the helper; the calling test is
    // marked failed but continues.
    void StartDoc() { ASSERT_TRUE(JnlStartDoc(&m_so, nullptr, 1)); }
    void StartPage() { ASSERT_TRUE(JnlStartPage(&m_so)); }
    void EndPage() { ASSERT_TRUE(JnlSendPage(&m_so)); }
    // Every record written so far, each framed by the reader.
    std::vector<Record> Records()
    {
        std::vector<Record> out;
        size_t pos = 0;
        while (pos < m_bytes.size()) {
            DWORD cb = ZVJnlRecordSize(m_bytes.data() + pos, (DWORD)(m_bytes.size() - pos));
            EXPECT_NE(cb, 0u) << "unframed record at " << pos << " type " << (int)m_bytes[pos];
            // A size of 0 would never advance pos, so the loop has to stop at the first record it
            // can't frame.
            if (cb == 0)
                break;
            out.push_back(
                Record{std::vector<BYTE>(m_bytes.begin() + pos, m_bytes.begin() + pos + cb)});
            pos += cb;
        }
        return out;
    }
    // Selects by one or two types, usually the short and long form of the same record; t2 = 0
    // means no second type. Each call frames the whole of m_bytes again and returns copies, so
    // earlier results stay valid when more is written.
    std::vector<Record> OfType(BYTE t1, BYTE t2 = 0)
    {
        std::vector<Record> out;
        for (Record &r : Records())
            if (r.Type() == t1 || (t2 && r.Type() == t2))
                out.push_back(r);
        return out;
    }

    // Backs m_pdev, so it must not be resized or reassigned while a test runs.
    std::vector<BYTE> m_memory;
    PDEV *m_pdev = nullptr;
    SURFOBJ m_so = {};
    CLIPOBJ *m_pco = nullptr;
    BRUSHOBJ *m_black = nullptr;
    // Clearing this between cases drops only the bytes already written. The module's own state,
    // such as cached glyphs, stays as it was.
    std::vector<BYTE> m_bytes;
    std::vector<FONTOBJ *> m_fonts;
    std::vector<STROBJ *> m_strs;
};

} // namespace

// In "abab" the first a and b are sent and numbered 1 and 2 in order of first use; the second pair
// comes out as the references -1 and -2.
TEST_F(TextRecords, AGlyphIsSentOnceThenReferencedByItsNumber)
{
    StartDoc();
    StartPage();
    FONTOBJ *pfo = Sans();
    STROBJ *pstro = Str(pfo, u"abab");
    ASSERT_TRUE(Text(pstro, pfo));
    EndPage();
    std::vector<Record> g = OfType(JNL_GLYPHBMP, JNL_GLYPHBMP_L);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_GT(g[0].Follow(), 0);
    EXPECT_EQ(g[0].Cache(), 1);
    EXPECT_GT(g[1].Follow(), 0);
    EXPECT_EQ(g[1].Cache(), 2);
    EXPECT_EQ(g[2].Follow(), -1);
    EXPECT_EQ(g[2].b.size(), 8u); // a reference carries nothing behind its head
    EXPECT_EQ(g[3].Follow(), -2);
    // Each record's position is the glyph's position plus its bitmap origin.
    GLYPHDATA *pgd = nullptr;
    // The third glyph is an a again, so its bitmap data serves both for the position of g[2] and
    // for the bits sent with g[0].
    HGLYPH hg = pstro->pgp[2].hg;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, (PVOID *)&pgd), 1u);
    EXPECT_EQ(g[2].X(), pstro->pgp[2].ptl.x + pgd->gdf.pgb->ptlOrigin.x);
    EXPECT_EQ(g[2].Y(), pstro->pgp[2].ptl.y + pgd->gdf.pgb->ptlOrigin.y);
    // The bitmap follows the glyph head, padded to a multiple of 4.
    LONG cx = pgd->gdf.pgb->sizlBitmap.cx, cy = pgd->gdf.pgb->sizlBitmap.cy;
    // One bit per pixel, each row rounded up to whole bytes. A glyph of 20 by 29 pixels takes 3 *
    // 29 = 87 bytes, padded to 88, which gives a follow of 96 with the 8-byte glyph head.
    DWORD cb = (DWORD)((cx + 7) / 8 * cy);
    EXPECT_EQ(g[0].Follow(), (LONG)(8 + ((cb + 3) & ~3u)));
    // The bits start at 16: 8 bytes of record head, then 8 bytes of glyph head.
    EXPECT_EQ(memcmp(&g[0].b[16], pgd->gdf.pgb->aj, cb), 0);
}

TEST_F(TextRecords, GlyphScopeIsTheDocumentUnlessPagesAreReordered)
{
    // A job that reorders its pages (reverse order, booklet) sets the per-page
    // scope: every page must carry its own glyphs.
    for (bool bPerPage : {false, true}) {
        SCOPED_TRACE(bPerPage ? "per page" : "per document");
        m_bytes.clear();
        // The flag is set and not cleared again, so the per-document pass has to run first.
        if (bPerPage)
            m_pdev->dwDriverMode |= DRVMODE_PERPAGEGLYPHS;
        StartDoc();
        FONTOBJ *pfo = Sans();
        for (int page = 0; page < 2; page++) {
            StartPage();
            ASSERT_TRUE(Text(Str(pfo, u"aa"), pfo));
            EndPage();
        }
        std::vector<Record> g = OfType(JNL_GLYPHBMP, JNL_GLYPHBMP_L);
        ASSERT_EQ(g.size(), 4u);
        EXPECT_EQ(g[0].Cache(), 1);
        EXPECT_EQ(g[1].Follow(), -1);
        EXPECT_EQ(g[2].Follow() > 0, bPerPage); // page 2's first glyph
        // Number 1 in both scopes: a reference in the document scope, and a glyph sent again under
        // a restarted numbering in the page scope.
        EXPECT_EQ(g[2].Cache(), 1);
        EXPECT_EQ(g[3].Follow(), -1);
        // Closes this pass's document, so that the next pass opens its own and counts from 1
        // again.
        JnlEndDoc(&m_so, 0);
    }
}

// The five handles have 0x00, 0x01, 0x02, 0x03 and 0xFF in bits 8 to 15. The expected counts fit 0
// and 1 going to A, 2 to B, and 3 and 0xFF to C. The bits above 15, as in 0x10200, don't affect
// the choice.
TEST_F(TextRecords, BitsEightToFifteenOfTheHandleChooseTheQueue)
{
    StartDoc();
    JNLPDEV *pJnl = ZVJnlPDev(m_pdev);
    FONTOBJ fo = {};
    fo.iUniq = 7;
    for (HGLYPH hg : {0x0000u, 0x01FFu, 0x10200u, 0x0300u, 0xFF00u})
        CacheGlyph(m_pdev, hg, &fo);
    EXPECT_EQ(pJnl->qA.cNodes, 2u);
    EXPECT_EQ(pJnl->qB.cNodes, 1u);
    EXPECT_EQ(pJnl->qC.cNodes, 2u);
    // The expected total is 2001 nodes, one more than the capacity of 2000; each of the five
    // cached glyphs has taken one from the free queue.
    EXPECT_EQ(pJnl->qFree.cNodes, 2001u - 5u);
    // The same handle from another font is another glyph.
    FONTOBJ other = {};
    other.iUniq = 8;
    // 0x0300 was the fourth handle cached, hence number 4. SearchGlyph gives 0 for a glyph that
    // isn't cached, which is why numbers start at 1.
    EXPECT_EQ(SearchGlyph(m_pdev, 0x0300, &fo), 4);
    EXPECT_EQ(SearchGlyph(m_pdev, 0x0300, &other), 0);
}

// Fills the cache to exactly 2000, then caches new glyphs and checks whose number each one takes
// over. With three large queues the victim comes from C, B and A in turn; a queue of 256 or fewer
// is passed over. In the second case A and B hold 1 to 456, so C's oldest glyph is 457 and every
// eviction falls on C.
TEST_F(TextRecords, AFullCacheEvictsTheLeastRecentlyUsedInTurnCBA)
{
    struct Case
    {
        const char *name;
        DWORD cA, cB, cC;          // glyphs first cached in each queue (2000 in all)
        std::vector<WORD> evicted; // numbers handed out to the next new glyphs
    };
    const Case cases[] = {
        // A holds 1..700, B 701..1400, C 1401..2000: C, B, A, then C again.
        {"three full queues", 700, 700, 600, {1401, 701, 1, 1402}},
        // A and B hold 256 or fewer and are skipped.
        {"only C above 256", 256, 200, 1544, {457, 458, 459}},
    };
    FONTOBJ fo = {};
    fo.iUniq = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartDoc();
        JNLPDEV *pJnl = ZVJnlPDev(m_pdev);
        // Runs on across the three fill loops, because numbers are handed out in order of caching
        // and not per queue.
        WORD wExpect = 1;
        auto cache = [&](HGLYPH hg) { return CacheGlyph(m_pdev, hg, &fo); };
        // The index sits above bit 15, so each handle is a different glyph while bits 8 to 15 keep
        // it in the intended queue.
        for (DWORD i = 0; i < c.cA; i++)
            ASSERT_EQ(cache((i << 16) | 0x0000), wExpect++);
        for (DWORD i = 0; i < c.cB; i++)
            ASSERT_EQ(cache((i << 16) | 0x0200), wExpect++);
        for (DWORD i = 0; i < c.cC; i++)
            ASSERT_EQ(cache((i << 16) | 0x0300), wExpect++);
        EXPECT_EQ(pJnl->cCachedGlyphs, 2000u);
        // Indexes from 5000 up lie beyond those of the fill loops, so these glyphs can't be found
        // in the cache. They all belong to C, even when the number they take over comes from B or
        // A.
        for (size_t k = 0; k < c.evicted.size(); k++)
            EXPECT_EQ(cache(((DWORD)(5000 + k) << 16) | 0x0300), c.evicted[k]) << k;
        // An eviction reuses a number, so the count stays at 2000.
        EXPECT_EQ(pJnl->cCachedGlyphs, 2000u);
        JnlEndDoc(&m_so, 0);
    }
}

// All 2000 glyphs go into queue C, so the order of eviction depends on recency alone and not on
// the turn between queues.
TEST_F(TextRecords, AGlyphFoundInTheCacheIsEvictedAfterLessRecentOnes)
{
    StartDoc();
    FONTOBJ fo = {};
    fo.iUniq = 3;
    for (DWORD i = 0; i < 2000; i++)
        ASSERT_EQ(CacheGlyph(m_pdev, (i << 16) | 0x0300, &fo), (WORD)(i + 1));
    // The search itself counts as a use and moves glyph 1 behind the others, so the next two
    // evictions take 2 and 3.
    EXPECT_EQ(SearchGlyph(m_pdev, 0x0300, &fo), 1); // glyph 1 used again
    EXPECT_EQ(CacheGlyph(m_pdev, 0xFFFF0300, &fo), 2);
    EXPECT_EQ(CacheGlyph(m_pdev, 0xFFFE0300, &fo), 3);
    EXPECT_EQ(SearchGlyph(m_pdev, 0x0300, &fo), 1);
    // Handle 0x10300 is index 1 of the fill loop, the glyph that had number 2.
    EXPECT_EQ(SearchGlyph(m_pdev, 0x10300, &fo), 0); // glyph 2 was evicted
}

TEST_F(TextRecords, NoGlyphNumberAbove2000IsHandedOut)
{
    StartDoc();
    FONTOBJ fo = {};
    fo.iUniq = 1;
    WORD wMax = 0;
    // 6000 different handles spread evenly over bytes 0 to 3, three times the capacity, so
    // evictions go on long after the cache is full. The check is for exactly 2000: a smaller
    // maximum would mean that part of the cache is never used.
    for (DWORD i = 0; i < 6000; i++)
        wMax = std::max(wMax, CacheGlyph(m_pdev, (i << 16) | (0x0100 * (i % 4)), &fo));
    EXPECT_EQ(wMax, 2000);
}

TEST_F(TextRecords, FixedPitchBatchesPlaceGlyphKAtTheFirstPlusKIncrements)
{
    StartDoc();
    StartPage();
    FONTOBJ *pfo = Sans();
    STROBJ *base = Str(pfo, u"x");
    // The one-letter string serves only to get the font's handle for x.
    HGLYPH hg = base->pgp[0].hg;
    std::vector<HGLYPH> hgs(12, hg);
    std::vector<POINTL> pos(12, POINTL{-999, -999}); // only the first is read
    pos[0] = POINTL{100, 200};
    // An increment of 20 and batches of five split the twelve glyphs into 5, 5 and 2. The glyph
    // index must run on across batches: glyph 5, the first of the second batch, belongs at 100 +
    // 20 * 5 = 200. A filler position that was read would show up as about -999.
    STROBJ *pstro = zvplat::CreateStrObjAt(pfo, u"xxxxxxxxxxxx", hgs, pos, 20, 5);
    ASSERT_NE(pstro, nullptr);
    m_strs.push_back(pstro);
    ASSERT_TRUE(Text(pstro, pfo));
    GLYPHDATA *pgd = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, (PVOID *)&pgd), 1u);
    POINTL org = pgd->gdf.pgb->ptlOrigin;
    std::vector<Record> g = OfType(JNL_GLYPHBMP, JNL_GLYPHBMP_L);
    ASSERT_EQ(g.size(), 12u);
    for (LONG k = 0; k < 12; k++) {
        EXPECT_EQ(g[k].X(), 100 + 20 * k + org.x) << k;
        EXPECT_EQ(g[k].Y(), 200 + org.y) << k;
    }
}

TEST_F(TextRecords, TheTextColourPrecedesTheGlyphsOnChangeOnly)
{
    StartDoc();
    StartPage();
    FONTOBJ *pfo = Sans();
    BRUSHOBJ *blue = zvplat::CreateSolidBrushObj(0x0000FF, nullptr);
    // Colour mode is switched on only for this test; the fixture's PDEV starts with journal mode
    // alone.
    m_pdev->dwDriverMode |= DRVMODE_COLOR;
    ASSERT_TRUE(Text(Str(pfo, u"a a"), pfo, nullptr, nullptr, blue));
    std::vector<Record> all = Records();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0].Type(), JNL_STARTPAGE); // a trivial clip on a fresh page writes nothing
    ASSERT_EQ(all[1].Type(), JNL_SETTEXTCOLOR);
    // The engine's colour has blue in its low byte; the record gives red first.
    EXPECT_EQ(all[1].b[1], 0x00);
    EXPECT_EQ(all[1].b[3], 0xFF);
    EXPECT_EQ(all[2].Type(), JNL_GLYPHBMP);
    EXPECT_EQ(OfType(JNL_GLYPHBMP, JNL_GLYPHBMP_L).size(), 3u); // the space is a blank pixel
    // One colour record for three glyphs: the colour is written when it changes, not for each
    // glyph.
    EXPECT_EQ(OfType(JNL_SETTEXTCOLOR).size(), 1u);
    zvplat::DeleteEngineBrush(blue);
}

TEST_F(TextRecords, BlackTextKeepsWhiteAndBlackensEveryOtherColour)
{
    StartDoc();
    StartPage();
    // Set directly in the module's state, after the document and page have started and before any
    // text is drawn.
    ZVJnlPDev(m_pdev)->dwFlags |= JNLF_BLACKTEXT;
    FONTOBJ *pfo = Sans();
    BRUSHOBJ *white = zvplat::CreateSolidBrushObj(0xFFFFFF, nullptr);
    BRUSHOBJ *grey = zvplat::CreateSolidBrushObj(0x808080, nullptr);
    ASSERT_TRUE(Text(Str(pfo, u"a"), pfo, nullptr, nullptr, white));
    ASSERT_TRUE(Text(Str(pfo, u"a"), pfo, nullptr, nullptr, grey));
    std::vector<Record> c = OfType(JNL_SETTEXTCOLOR);
    // White passes unchanged and grey 0x808080 becomes black. The colour therefore changes between
    // the two calls, and each one writes a record.
    ASSERT_EQ(c.size(), 2u);
    // Skips the type byte and compares the three colour bytes.
    EXPECT_EQ(std::vector<BYTE>(c[0].b.begin() + 1, c[0].b.end()),
              (std::vector<BYTE>{255, 255, 255}));
    EXPECT_EQ(std::vector<BYTE>(c[1].b.begin() + 1, c[1].b.end()), (std::vector<BYTE>{0, 0, 0}));
    zvplat::DeleteEngineBrush(white);
    zvplat::DeleteEngineBrush(grey);
}

TEST_F(TextRecords, OpaqueAndExtraRectanglesFrameTheGlyphs)
{
    StartDoc();
    StartPage();
    FONTOBJ *pfo = Sans();
    RECTL opaque = {90, 150, 300, 210};
    // The list ends with an all-zero rectangle, which is not drawn.
    RECTL extra[3] = {{100, 205, 200, 207}, {100, 180, 200, 182}, {0, 0, 0, 0}};
    ASSERT_TRUE(Text(Str(pfo, u"a"), pfo, &opaque, extra));
    std::vector<BYTE> types;
    for (Record &r : Records())
        types.push_back(r.Type());
    // Page start, the opaque rectangle's points, the glyph, the extra
    // rectangles' points (brush, mix and colour as the page starts them).
    std::vector<BYTE> want = {JNL_STARTPAGE, JNL_POINTS, JNL_GLYPHBMP, JNL_POINTS};
    EXPECT_EQ(types, want);
    std::vector<Record> p = OfType(JNL_POINTS);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].S32(4), 2); // one rectangle, two corners
    // Two rectangles of two corners each; the terminator adds no points.
    EXPECT_EQ(p[1].S32(4), 4);
    // The points start at offset 8, and the first is the left top corner of the first extra
    // rectangle.
    EXPECT_EQ(p[1].S16(8), 100);
    EXPECT_EQ(p[1].S16(10), 205);
}

// ---- Device-font text -------------------------------------------------------------

class DeviceText : public TextRecords
{
  protected:
    // Adds one device font to the base fixture's PDEV. Its metrics use 1000 units per em, so at 50
    // pixels a 600-unit character is 30 wide, and ascender plus descender give a height of 50.
    void SetUp() override
    {
        TextRecords::SetUp();
        memset(&m_ifi, 0, sizeof(m_ifi));
        m_ifi.cjThis = sizeof(m_ifi);
        const char16_t name[] = u"ZV Courier";
        // sizeof includes the terminating zero: 11 characters, 22 bytes.
        memcpy(m_ifi.wszFamilyName, name, sizeof(name));
        m_ifi.jWinPitchAndFamily = IFI_FIXED_PITCH;
        m_ifi.fwdUnitsPerEm = 1000;
        m_ifi.fwdMaxCharInc = 600;
        m_ifi.fwdAveCharWidth = 600;
        m_ifi.fwdWinAscender = 800;
        m_ifi.fwdWinDescender = 200;
        m_ifi.ulAspectX = m_ifi.ulAspectY = 300;
        memset(m_entries, 0, sizeof(m_entries));
        // The entry is looked up by lNumber, the number Courier gives its font object, while
        // wFontId is the value the text record carries.
        m_entries[0].lNumber = 1;
        m_entries[0].wFontId = 7;
        m_pdev->dwDriverMode |= DRVMODE_DEVICEFONTS;
        m_pdev->cDevFonts = 1;
        // The PDEV only points at the fixture's array, so a test can change an entry after SetUp
        // and the module sees it.
        m_pdev->pDevFonts = m_entries;
    }
    FONTOBJ *Courier(LONG lEm = 50)
    {
        zvplat::FontRealization r;
        r.lEmPixels = lEm;
        FONTOBJ *pfo = zvplat::CreateDeviceFontObj(nullptr, nullptr, 1, &m_ifi, r);
        m_fonts.push_back(pfo);
        return pfo;
    }
    // The handles count up from 0x41 while the text is all A, so a check for 0x42 proves that the
    // record takes its characters from the glyph handles. An empty list gives a string without
    // glyphs.
    STROBJ *At(FONTOBJ *pfo, const std::vector<POINTL> &pos)
    {
        std::vector<HGLYPH> hg;
        for (size_t i = 0; i < pos.size(); i++)
            hg.push_back(0x41 + (HGLYPH)i);
        STROBJ *p = zvplat::CreateStrObjAt(pfo, std::u16string(pos.size(), u'A'), hg, pos, 0, 0);
        m_strs.push_back(p);
        return p;
    }
    IFIMETRICS m_ifi;
    DEVFONTENTRY m_entries[1];
};

TEST_F(DeviceText, TheRecordFormFollowsEveryValueItCarries)
{
    struct Case
    {
        const char *name;
        POINTL second; // the second glyph's position
        bool bOpaqueFar;
        BYTE type;
    };
    // One value out of range is enough for the long form, wherever it stands in the record. -32768
    // would fit a SHORT and still gets the long form, so the short form's range starts above it.
    const Case cases[] = {
        {"all short", {130, 200}, false, JNL_TEXTOUT},
        {"a position beyond 16 bits", {40000, 200}, false, JNL_TEXTOUT_L},
        {"a position of -32768", {130, -32768}, false, JNL_TEXTOUT_L},
        {"an opaque rectangle beyond 16 bits", {130, 200}, true, JNL_TEXTOUT_L},
    };
    StartDoc();
    StartPage();
    FONTOBJ *pfo = Courier();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_bytes.clear();
        STROBJ *pstro = At(pfo, {{100, 200}, c.second});
        pstro->rclBkGround = RECTL{100, 160, 160, 210}; // small in every case
        // 33000 is above 32767, the largest value a signed 16-bit field holds.
        RECTL opaque = {100, 160, c.bOpaqueFar ? 33000 : 160, 210};
        ASSERT_TRUE(Text(pstro, pfo, &opaque));
        std::vector<Record> t = OfType(JNL_TEXTOUT, JNL_TEXTOUT_L);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].Type(), c.type);
        bool bLong = c.type == JNL_TEXTOUT_L;
        EXPECT_EQ(t[0].b[1], JNL_TEXT_ATTRIBUTES | JNL_TEXT_OPAQUE | JNL_TEXT_CHARACTERS);
        EXPECT_EQ(t[0].S16(2), 7); // the entry's font id
        // Character width and em height: 600 and 1000 units at 50 pixels per 1000.
        EXPECT_EQ(bLong ? t[0].S32(20) : t[0].S16(12), 30);
        EXPECT_EQ(bLong ? t[0].S32(24) : t[0].S16(14), 50);
        // Attribute part (no extra rectangles), opaque part, character part.
        size_t off = bLong ? 28 : 16;
        EXPECT_EQ(t[0].S32(off), 8);
        // Steps over the attribute part (a 4-byte count and the 8 bytes it counts), the opaque
        // rectangle's four values of 2 or 4 bytes, and 4 more bytes. In the short form that is 16
        // + 12 + 8 + 4 = 40, in the long form 28 + 12 + 16 + 4 = 60.
        off += 12 + (bLong ? 16 : 8) + 4;
        // The character count is stored negated, here for two characters.
        EXPECT_EQ(t[0].S32(off), -2);
        // Past the count and one point, to the first character entry. An entry is 4 bytes with the
        // character in its first word, then the position as two shorts or two longs.
        off += 4 + (bLong ? 8 : 4);
        EXPECT_EQ(t[0].S16(off), 0x41);
        off += 4;
        EXPECT_EQ(bLong ? t[0].S32(off) : t[0].S16(off), 100);
        off += bLong ? 8 : 4;
        EXPECT_EQ(t[0].S16(off), 0x42);
        off += 4;
        EXPECT_EQ(bLong ? t[0].S32(off) : t[0].S16(off), c.second.x);
        EXPECT_EQ(bLong ? t[0].S32(off + 4) : t[0].S16(off + 2), c.second.y);
    }
}

TEST_F(DeviceText, TheEndPageTextFlagFollowsARecordWritten)
{
    struct Case
    {
        const char *name;
        size_t cGlyphs;
        BYTE flag;
    };
    // The empty page comes first, so the flag of 1 on the second page can only stem from that
    // page's own text.
    const Case cases[] = {{"an empty string", 0, 0}, {"two characters", 2, 1}};
    StartDoc();
    FONTOBJ *pfo = Courier();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_bytes.clear();
        StartPage();
        std::vector<POINTL> pos;
        for (size_t i = 0; i < c.cGlyphs; i++)
            pos.push_back(POINTL{100 + 30 * (LONG)i, 200});
        // A device-font string without glyphs returns FALSE, unlike an empty bitmap-font string,
        // which succeeds.
        EXPECT_EQ(Text(At(pfo, pos), pfo), c.cGlyphs ? TRUE : FALSE);
        EndPage();
        std::vector<Record> e = OfType(JNL_ENDPAGE);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].b[1], c.flag);
        EXPECT_EQ(OfType(JNL_TEXTOUT, JNL_TEXTOUT_L).size(), c.cGlyphs ? 1u : 0u);
    }
}

TEST_F(DeviceText, UnknownFontNumbersAndMissingMetricsAreRefused)
{
    StartDoc();
    StartPage();
    zvplat::FontRealization r;
    r.lEmPixels = 50;
    // Number 2 has no entry, as the table holds only number 1. The second font has a valid number
    // but no metrics.
    FONTOBJ *unknown = zvplat::CreateDeviceFontObj(nullptr, nullptr, 2, &m_ifi, r);
    FONTOBJ *bare = zvplat::CreateDeviceFontObj(nullptr, nullptr, 1, nullptr, r);
    m_fonts.push_back(unknown);
    m_fonts.push_back(bare);
    for (FONTOBJ *pfo : {unknown, bare}) {
        m_bytes.clear();
        // Cleared for each font, so the error checked below was set by this call and is not left
        // over from an earlier one.
        SetLastError(0);
        EXPECT_FALSE(Text(At(pfo, {{100, 200}}), pfo));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
        // The refusal must come before any output, or the page would hold part of a record.
        EXPECT_TRUE(m_bytes.empty());
    }
}

TEST(TextSubstitution, TheTransformMustKeepItsAspectWithinHalfAPercent)
{
    struct Case
    {
        FLOATOBJ eM11, eM22;
        BOOL bAllowed;
    };
    // The cases lie on both sides of the limit: 0.4 percent passes and 0.6 percent fails,
    // whichever axis is larger. Equal scaling by 2 passes because only the ratio counts, and a
    // zero scale is refused.
    const Case cases[] = {{1.0f, 1.004f, TRUE},
                          {1.0f, 1.006f, FALSE},
                          {1.006f, 1.0f, FALSE},
                          {0.0f, 1.0f, FALSE},
                          {2.0f, 2.0f, TRUE}};
    for (const Case &c : cases) {
        XFORMOBJ *pxo = zvplat::CreateXformObj(FLOATOBJ_XFORM{c.eM11, 0, 0, c.eM22, 0, 0});
        EXPECT_EQ(_CheckSubstStr(pxo), c.bAllowed) << c.eM11 << " " << c.eM22;
        zvplat::DeleteEngineXform(pxo);
    }
}

TEST(TextOrientation, TheEscapementOfTheBaselineInTenthsOfADegree)
{
    struct Case
    {
        FLOATOBJ m11, m12;
        LONG lTenths;
    };
    // The baseline (1, 0) goes to (m11, m12) on the device, y down.
    const Case cases[] = {{1, 0, 0},     {-1, 0, 1800}, {0, -1, 900},
                          {0, 1, 2700},  {1, -1, 450},  {-1, -1, 1350},
                          {-1, 1, 2250}, {1, 1, 3150},  {0.866f, -0.5f, 300}};
    for (const Case &c : cases) {
        // A rotation, with the second row at right angles to the first. Vectors such as (1, -1)
        // are longer than 1, so the result must not depend on the length.
        XFORMOBJ *pxo = zvplat::CreateXformObj(FLOATOBJ_XFORM{c.m11, c.m12, -c.m12, c.m11, 0, 0});
        LONG l = ZVGetOrientation(pxo);
        // One tenth of tolerance covers the rounding of 0.866 and of the conversion to whole
        // tenths.
        EXPECT_NEAR(l, c.lTenths, 1) << c.m11 << " " << c.m12;
        zvplat::DeleteEngineXform(pxo);
    }
}

// ---- Unusual glyphs -------------------------------------------------------------

TEST_F(TextRecords, TheShortFormHoldsOnlyGlyphsWhosePaddedSizeFitsSixteenBits)
{
    struct Case
    {
        LONG cy; // rows of 3 bytes (24 pixels wide)
        BYTE type;
        LONG lFollow;
    };
    // The follow counts the glyph head as well as the padded bits. 8 + 32756 = 32764 fits a SHORT,
    // but 8 + 32760 = 32768 would turn into -32768 and read as a reference. The long form's glyph
    // head is 16 bytes.
    const Case cases[] = {
        {10918, JNL_GLYPHBMP, 8 + 32756},    // 32754 bytes, padded 32756
        {10919, JNL_GLYPHBMP_L, 16 + 32760}, // 32757 bytes: padded, the short follow would wrap
        {10920, JNL_GLYPHBMP_L, 16 + 32760}, // 32760 bytes
    };
    StartDoc();
    StartPage();
    zvplat::FontRealization r;
    r.lEmPixels = 40;
    FONTOBJ *pfo = zvplat::CreateBitmapFontObj(r);
    ASSERT_NE(pfo, nullptr);
    m_fonts.push_back(pfo);
    HGLYPH hg = 0x0300;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cy);
        m_bytes.clear();
        std::vector<BYTE> bits((size_t)3 * c.cy, 0xA5);
        // A new handle for each case, or the later bitmaps could be taken for the cached first
        // one. The top row lands at 20000 - cy, about 9080, so the positions fit 16 bits and only
        // the size can force the long form.
        ASSERT_TRUE(zvplat::SetFontGlyph(pfo, ++hg, POINTL{0, -c.cy}, SIZEL{24, c.cy}, bits, 16));
        STROBJ *pstro = zvplat::CreateStrObjAt(pfo, u"x", {hg}, {POINTL{50, 20000}}, 0, 0);
        m_strs.push_back(pstro);
        ASSERT_TRUE(Text(pstro, pfo));
        std::vector<Record> g = OfType(JNL_GLYPHBMP, JNL_GLYPHBMP_L);
        ASSERT_EQ(g.size(), 1u);
        EXPECT_EQ(g[0].Type(), c.type);
        EXPECT_EQ(g[0].Follow(), c.lFollow);
        EXPECT_EQ(g[0].Y(), 20000 - c.cy);
    }
}

TEST_F(TextRecords, AGlyphWithoutPixelsSendsNothing)
{
    StartDoc();
    StartPage();
    zvplat::FontRealization r;
    r.lEmPixels = 40;
    FONTOBJ *pfo = zvplat::CreateBitmapFontObj(r);
    m_fonts.push_back(pfo);
    // A bitmap of 0 by 0 pixels. The call succeeds and writes only the second glyph's record, at x
    // = 20.
    ASSERT_TRUE(zvplat::SetFontGlyph(pfo, 1, POINTL{0, 0}, SIZEL{0, 0}, {}, 160));
    ASSERT_TRUE(
        zvplat::SetFontGlyph(pfo, 2, POINTL{0, -8}, SIZEL{8, 8}, std::vector<BYTE>(8, 0xFF), 160));
    STROBJ *pstro =
        zvplat::CreateStrObjAt(pfo, u"ab", {1, 2}, {POINTL{10, 10}, POINTL{20, 10}}, 0, 0);
    m_strs.push_back(pstro);
    ASSERT_TRUE(Text(pstro, pfo));
    std::vector<Record> g = OfType(JNL_GLYPHBMP, JNL_GLYPHBMP_L);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].X(), 20);
    // A glyph the font cannot give fails the call.
    STROBJ *missing = zvplat::CreateStrObjAt(pfo, u"c", {3}, {POINTL{30, 10}}, 0, 0);
    m_strs.push_back(missing);
    EXPECT_FALSE(Text(missing, pfo));
}

TEST_F(DeviceText, AttributesEscapementBaselineAndFixedPitchPlacement)
{
    StartDoc();
    StartPage();
    m_entries[0].lTwin = 1; // the vertical entry of the font
    zvplat::FontRealization r;
    r.lEmPixels = 50;
    r.lEscapement = 900;
    r.bSimBold = true;
    FONTOBJ *pfo = zvplat::CreateDeviceFontObj(nullptr, nullptr, 1, &m_ifi, r);
    m_fonts.push_back(pfo);
    // A fixed-pitch vertical string: only the first position is the glyph's own.
    STROBJ *pstro = zvplat::CreateStrObjAt(pfo, u"AAA", {0x8260, 0x8261, 0x8262},
                                           {{100, 200}, {-1, -1}, {-1, -1}}, 30, 0, true);
    m_strs.push_back(pstro);
    ASSERT_TRUE(Text(pstro, pfo));
    std::vector<Record> t = OfType(JNL_TEXTOUT);
    ASSERT_EQ(t.size(), 1u);
    const Record &rec = t[0];
    EXPECT_EQ(rec.S16(12), 30); // 600 units of 1000 at 50 pixels, turned: still 30 long
    EXPECT_EQ(rec.S16(14), 50);
    // The attribute byte is the first one behind the 4-byte count at 16; the escapement follows at
    // 24.
    EXPECT_EQ(rec.b[20], JNL_TEXTATTR_BOLD | JNL_TEXTATTR_VERTICAL);
    EXPECT_EQ(rec.S16(24), 900);
    EXPECT_EQ(rec.S32(28), -3);
    // Vertical device font: the ascender times the increment, turned with the font.
    EXPECT_EQ(rec.S16(32), 0);
    // 800 of 1000 units times the increment of 30 gives 24; with the em height of 50 it would be
    // 40.
    EXPECT_EQ(rec.S16(34), -24);
    for (int k = 0; k < 3; k++) {
        // Character entries start at 36, behind the count at 28 and the baseline point at 32, and
        // take 8 bytes each in the short form.
        size_t off = 36 + 8 * k;
        // The WORD cast is needed because 0x8260 has its top bit set and S16 returns it as a
        // negative number.
        EXPECT_EQ((WORD)rec.S16(off), 0x8260 + k) << k; // the glyph handle's low word
        EXPECT_EQ(rec.S16(off + 4), 100) << k;
        // The increment of 30 runs down the page: 200, 230 and 260, with x staying at 100.
        EXPECT_EQ(rec.S16(off + 6), 200 + 30 * k) << k;
    }
    // A glyph string with no glyphs draws nothing and succeeds.
    zvplat::FontRealization rs;
    rs.lEmPixels = 40;
    FONTOBJ *bmp = zvplat::CreateBitmapFontObj(rs);
    m_fonts.push_back(bmp);
    STROBJ *empty = zvplat::CreateStrObjAt(bmp, u"", {}, {}, 0, 0);
    m_strs.push_back(empty);
    EXPECT_TRUE(Text(empty, bmp));
}

TEST_F(TextRecords, ADocumentContinuedAfterAResetStartsANewGlyphBank)
{
    StartDoc();
    FONTOBJ *pfo = Sans();
    StartPage();
    ASSERT_TRUE(Text(Str(pfo, u"a"), pfo));
    EndPage();
    // Comes without a JnlEndDoc before it, so StartDoc itself has to drop the old glyph bank. A
    // reference to a glyph from before the reset would show as a follow of -1.
    StartDoc(); // the replacement device's StartDoc (record 18)
    StartPage();
    ASSERT_TRUE(Text(Str(pfo, u"a"), pfo));
    EndPage();
    std::vector<Record> g = OfType(JNL_GLYPHBMP, JNL_GLYPHBMP_L);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_GT(g[1].Follow(), 0); // sent again, not referenced across the reset
    EXPECT_EQ(g[1].Cache(), 1);
}
