// Barcode fonts through the engine stand-in, zvgraph3 and zvrecord3: a font
// is recognised by its family name, its runs are cut into symbols and plain
// glyphs, a symbol written over several text calls is drawn whole, and the
// symbol's clip, blank rectangle and bar and text glyphs reach the journal.
// The fonts are bitmap fonts whose every glyph carries its own handle in its
// bits, so that the records tell which glyph was drawn where.
#include <cstring>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "barcode.h"
#include "driver_printer.h"
#include "jnl_reader.h"
#include "text_job.h"
#include "journal.h"
#include "pdev.h"
#include "platform_fixture.h"
#include "zvplat/engine_objects.h"
#include "zvplat/engine_session.h"
#include "zvplat/engine_text.h"

namespace {

struct Drawn
{
    HGLYPH hg;
    LONG x, y;
};

struct Call
{
    std::string text; // the typed characters; '?' is a glyph outside every set
    POINTL ptl;       // the first glyph; the others follow at the font's advances
    LONG lGap = 0;    // added once after the first glyph
    bool bNewPage = false;
    std::vector<RECTL> clip = {}; // the application's clip; none: the call's marker
};

struct Result
{
    std::vector<std::vector<Drawn>> calls; // glyphs per text call
    std::vector<RECTL> clips;              // rectangle clips, in order
    std::vector<int> blanksAt;             // the call of each white rectangle
    std::vector<RECTL> blanks;             // the white rectangles, normalised
    std::string listing;
    bool bOk = true;
};

class BarcodeRoad : public ZvPlatformTest
{
  protected:
    static SHORT S16(const BYTE *p)
    {
        SHORT s;
        memcpy(&s, p, 2);
        return s;
    }
    static LONG S32(const BYTE *p)
    {
        LONG l;
        memcpy(&l, p, 4);
        return l;
    }

    FONTOBJ *Font(const char *pszFamily, LONG lEm, LONG lEsc)
    {
        FONTOBJ *pfo = FamilyFontObj(pszFamily, lEm, lEsc);
        EXPECT_NE(pfo, nullptr);
        // A turned font's bitmaps lie turned about the glyph's position: the
        // origin puts the upright bitmap's corner at the position, so that
        // the records stay where the upright glyphs would put them.
        const POINTL o = lEsc == 900    ? POINTL{0, -2}
                         : lEsc == 1800 ? POINTL{-16, -2}
                         : lEsc == 2700 ? POINTL{-16, 0}
                                        : POINTL{0, 0};
        for (HGLYPH hg = 1; hg < 256; hg++) {
            std::vector<BYTE> bits = {(BYTE)(hg & 0xFF), (BYTE)(hg >> 8), 0xFF, 0xFF};
            EXPECT_TRUE(zvplat::SetFontGlyph(pfo, hg, o, SIZEL{16, 2}, bits, 16));
        }
        return pfo;
    }

    Result Play(const char *pszFamily, LONG lEm, const std::vector<Call> &calls, LONG lEsc = 0)
    {
        Result res;
        const std::string printer = "ZV Barcode Road " + std::to_string(++m_cPrinters);
        EXPECT_TRUE(InstallDriverPrinter(printer));
        UINT uType = 0;
        std::vector<size_t> callStart;
        {
            zvplat::EngineSession session;
            EXPECT_TRUE(session.Open(printer));
            EXPECT_TRUE(session.EnableDevice(nullptr));
            const PDEV *pPDev = (const PDEV *)session.PDev();
            m_ulRes = pPDev->dwDeviceResY;
            uType = BarTypeOfName(std::u16string(pszFamily, pszFamily + strlen(pszFamily)).c_str(),
                                  pPDev->aModules[KMSLOT_RESOURCE].hModule);
            TextJob job(session, Font(pszFamily, lEm, lEsc), 20000, u"barcode");
            EXPECT_NE(job.pfnText, nullptr);
            BARFAMILY f = BarFamily(uType ? uType : 304);
            EXPECT_TRUE(session.StartPage());
            for (size_t k = 0; k < calls.size(); k++) {
                const Call &c = calls[k];
                if (c.bNewPage) {
                    EXPECT_TRUE(session.SendPage());
                    EXPECT_TRUE(session.StartPage());
                }
                std::vector<HGLYPH> hg;
                std::vector<POINTL> pos;
                POINTL p = c.ptl;
                for (size_t i = 0; i < c.text.size(); i++) {
                    BYTE ch = (BYTE)c.text[i];
                    hg.push_back(ch == '?' ? (HGLYPH)1 : BarCharGlyph(f, ch));
                    pos.push_back(p);
                    LONG d = (LONG)BarScreenWidth(uType ? uType : 304, ch, (ULONG)lEm);
                    if (i == 0)
                        d += c.lGap;
                    p.x += lEsc == 0 ? d : lEsc == 1800 ? -d : 0;
                    p.y += lEsc == 900 ? -d : lEsc == 2700 ? d : 0;
                }
                STROBJ *pstro = zvplat::CreateStrObjAt(
                    job.pfo, std::u16string(c.text.begin(), c.text.end()), hg, pos, 0, 0);
                EXPECT_NE(pstro, nullptr);
                // The application's clip, a marker between the calls: a
                // rectangle over the page whose left edge counts the calls,
                // or the call's own clip.
                CLIPOBJ *pMark = zvplat::CreateRegionClipObj(
                    c.clip.empty() ? std::vector<RECTL>{RECTL{-1 - (LONG)k, -5, 30000, 30000}}
                                   : c.clip);
                res.bOk = job.Text(pstro, pMark) && res.bOk;
                zvplat::DeleteEngineClip(pMark);
                zvplat::DeleteEngineStr(pstro);
            }
            EXPECT_TRUE(session.SendPage());
            job.End();
        }
        std::string spool = ReadSpool(printer);
        const BYTE *pb = (const BYTE *)spool.data();
        std::map<LONG, HGLYPH> cache;
        bool bWhite = false;
        for (size_t pos = 0; pos < spool.size();) {
            DWORD cb = ZVJnlRecordSize(pb + pos, (DWORD)(spool.size() - pos));
            EXPECT_NE(cb, 0u) << "bad record at " << pos;
            if (cb == 0)
                break;
            const BYTE *r = pb + pos;
            res.listing += ZVJnlDescribeRecord(r, cb) + "\n";
            if (r[0] == JNL_GLYPHBMP || r[0] == JNL_GLYPHBMP_L) {
                bool bLong = r[0] == JNL_GLYPHBMP_L;
                LONG lFollow = bLong ? S32(r + 4) : S16(r + 2);
                LONG x = bLong ? S32(r + 8) : S16(r + 4), y = bLong ? S32(r + 12) : S16(r + 6);
                HGLYPH hg = 0;
                if (lFollow > 0) {
                    const BYTE *pBits = r + (bLong ? 32 : 16);
                    hg = (HGLYPH)(pBits[0] | (pBits[1] << 8));
                    cache[(LONG)(WORD)S16(r + (bLong ? 16 : 8))] = hg;
                } else {
                    hg = cache[-lFollow];
                }
                if (!res.calls.empty())
                    res.calls.back().push_back(Drawn{hg, x, y});
            } else if (r[0] == JNL_SETCLIP && (r[1] & JNL_CLIP_RECT)) {
                RECTL rc = (r[1] & JNL_FLAG_LONG)
                               ? RECTL{S32(r + 4), S32(r + 8), S32(r + 12), S32(r + 16)}
                               : RECTL{S16(r + 4), S16(r + 6), S16(r + 8), S16(r + 10)};
                if (rc.top == -5 && rc.right == 30000) {
                    // The marker of the next call, or the application's clip
                    // put back after a symbol.
                    if (-1 - rc.left == (LONG)res.calls.size())
                        res.calls.emplace_back();
                } else {
                    res.clips.push_back(rc);
                }
            } else if (r[0] == JNL_SETBRUSH) {
                bWhite = cb >= 8 && (S32(r + 4) & 0xFFFFFF) == 0xFFFFFF;
            } else if (r[0] == JNL_POINTS && bWhite) {
                res.blanksAt.push_back((int)res.calls.size() - 1);
                bool bLong = (r[1] & JNL_FLAG_LONG) != 0;
                RECTL rc = bLong ? RECTL{S32(r + 8), S32(r + 12), S32(r + 16), S32(r + 20)}
                                 : RECTL{S16(r + 8), S16(r + 10), S16(r + 12), S16(r + 14)};
                if (rc.left > rc.right)
                    std::swap(rc.left, rc.right);
                if (rc.top > rc.bottom)
                    std::swap(rc.top, rc.bottom);
                res.blanks.push_back(rc);
            }
            pos += cb;
        }
        return res;
    }

    static std::vector<HGLYPH> Handles(const std::vector<Drawn> &v)
    {
        std::vector<HGLYPH> out;
        for (const Drawn &d : v)
            out.push_back(d.hg);
        return out;
    }

    int m_cPrinters = 0;
    ULONG m_ulRes = 0;
};

// Bar glyphs of a CODE39 string: start, the characters, the stop.
std::vector<HGLYPH> Code39Bars(const std::string &s)
{
    std::vector<HGLYPH> v = {BAR_GLYPH_BARS};
    for (char ch : s)
        v.push_back(BAR_GLYPH_BARS + 1 + (HGLYPH)BarCheckValue(BARF_CODE39, (BYTE)ch));
    v.push_back(BAR_GLYPH_BARS);
    return v;
}

} // namespace

TEST_F(BarcodeRoad, TheFamilyNameChoosesTheTypeOrPlainGlyphs)
{
    const LONG lEm = 300;
    // A CODE39 symbol without check or text line: bars only, in one row.
    Result r = Play("ZORVA CODE39", lEm, {{"AB", POINTL{1000, 1000}}});
    ASSERT_TRUE(r.bOk);
    ASSERT_EQ(r.calls.size(), 1u) << r.listing;
    EXPECT_EQ(Handles(r.calls[0]), Code39Bars("AB")) << r.listing;
    // The quiet zone before the first bar, then one unit per bar glyph.
    LONG U = (LONG)BarUlDiv(lEm * 412, 1024), L = (LONG)BarUlDiv(20 * (ULONG)U, 29);
    ASSERT_GE(r.calls[0].size(), 2u);
    EXPECT_EQ(r.calls[0][0].x, 1000 + L);
    EXPECT_EQ(r.calls[0][1].x, 1000 + L + U);
    ASSERT_EQ(r.clips.size(), 1u);
    EXPECT_EQ(r.clips[0].left, 1000);
    EXPECT_EQ(r.clips[0].right, 1000 + L + 4 * U);

    // A family that begins like a barcode font but names no type, and a font
    // too small for its type, are drawn as their glyphs.
    for (const char *psz : {"ZORVA CODE39 X", "ZORVA", "Zorva CODE39"}) {
        Result p = Play(psz, lEm, {{"AB", POINTL{1000, 1000}}});
        ASSERT_EQ(p.calls.size(), 1u) << psz;
        EXPECT_EQ(Handles(p.calls[0]), (std::vector<HGLYPH>{20, 21})) << psz;
        EXPECT_TRUE(p.clips.empty()) << psz;
    }
    Result small = Play("ZORVA CODE39", 100, {{"AB", POINTL{1000, 1000}}});
    ASSERT_EQ(small.calls.size(), 1u);
    EXPECT_EQ(Handles(small.calls[0]), (std::vector<HGLYPH>{20, 21}));
}

TEST_F(BarcodeRoad, PlainGlyphsAroundSymbols)
{
    // JAN-13: three digits (too few), a glyph outside the set, then a symbol.
    Result r = Play("ZORVA JAN13", 600, {{"123?490123456789", POINTL{1000, 2000}}});
    ASSERT_TRUE(r.bOk);
    ASSERT_EQ(r.calls.size(), 1u);
    std::vector<HGLYPH> h = Handles(r.calls[0]);
    ASSERT_GT(h.size(), 4u) << r.listing;
    EXPECT_EQ(std::vector<HGLYPH>(h.begin(), h.begin() + 4), (std::vector<HGLYPH>{4, 5, 6, 1}));
    // Then the bars of 4901234567894 and its text line, with check digit 4.
    BARSYMBOL s;
    ASSERT_TRUE(BarEncode(302, (const BYTE *)"490123456789", 12, &s));
    ASSERT_EQ(h.size(), 4u + s.cBar * 1 + s.cText) << r.listing;
    for (UINT i = 0; i < s.cBar; i++)
        EXPECT_EQ(h[4 + i], BarBarGlyph(BARF_JAN13, s.aBar[i])) << i;
    for (UINT i = 0; i < s.cText; i++)
        EXPECT_EQ(h[4 + s.cBar + i], BarTextGlyph(BARF_JAN13, s.aText[i])) << i;
    EXPECT_EQ(h.back(), BarTextGlyph(BARF_JAN13, ' '));
    EXPECT_EQ(h[h.size() - 2], BarTextGlyph(BARF_JAN13, '4'));

    // NW-7 with a start letter inside the segment: plain glyphs.
    Result n = Play("ZORVA NW7", 400, {{"12A34", POINTL{1000, 2000}}});
    ASSERT_EQ(n.calls.size(), 1u);
    EXPECT_EQ(n.calls[0].size(), 5u) << n.listing;
    EXPECT_TRUE(n.clips.empty());
    // Two symbols on one line apart: two segments, two clips.
    Result t = Play("ZORVA CODE39", 300, {{"AB", POINTL{1000, 1000}, 500}});
    EXPECT_EQ(t.clips.size(), 2u) << t.listing;
}

TEST_F(BarcodeRoad, ASymbolContinuedOverThreeCalls)
{
    const LONG lEm = 300;
    const ULONG w = BarScreenWidth(304, 'A', lEm);
    Result r = Play("ZORVA CODE39", lEm,
                    {{"AB", POINTL{1000, 1000}},
                     {"C", POINTL{1000 + 2 * (LONG)w, 1000}},
                     {"D", POINTL{1000 + 3 * (LONG)w + 1, 1001}}});
    ASSERT_TRUE(r.bOk);
    ASSERT_EQ(r.calls.size(), 3u) << r.listing;
    EXPECT_EQ(Handles(r.calls[0]), Code39Bars("AB"));
    EXPECT_EQ(Handles(r.calls[1]), Code39Bars("ABC"));
    EXPECT_EQ(Handles(r.calls[2]), Code39Bars("ABCD"));
    // The later calls blank the earlier drawing first; the whole symbol
    // starts where the first call put it.
    EXPECT_EQ(r.blanksAt, (std::vector<int>{1, 2})) << r.listing;
    ASSERT_FALSE(r.calls[2].empty());
    EXPECT_EQ(r.calls[2][0].x, r.calls[0][0].x);
    // A call elsewhere on the page is a new symbol.
    Result o = Play("ZORVA CODE39", lEm, {{"AB", POINTL{1000, 1000}}, {"C", POINTL{3000, 1000}}});
    ASSERT_EQ(o.calls.size(), 2u);
    EXPECT_EQ(Handles(o.calls[1]), Code39Bars("C"));
    EXPECT_TRUE(o.blanksAt.empty());
}

TEST_F(BarcodeRoad, ACode128SingleSpaceDrawsNothing)
{
    Result r = Play("ZORVA CODE128", 300, {{" ", POINTL{1000, 1000}}});
    ASSERT_TRUE(r.bOk);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_TRUE(r.calls[0].empty()) << r.listing;
    EXPECT_TRUE(r.clips.empty());
}

TEST_F(BarcodeRoad, LongSymbolsStackBarRowsToTheirHeight)
{
    // CODE39 at an em of 300: U 121, G 277, quiet zone 83. Fourteen bars make
    // the bar height 15 percent of the length with margins, 279: two rows,
    // the second moved up so that the bars end exactly there.
    Result r = Play("ZORVA CODE39", 300, {{"ABCDEFGHIJKL", POINTL{1000, 1000}}});
    ASSERT_TRUE(r.bOk);
    ASSERT_EQ(r.calls.size(), 1u);
    const std::vector<Drawn> &d = r.calls[0];
    ASSERT_EQ(d.size(), 28u) << r.listing;
    for (size_t i = 0; i < 14; i++) {
        EXPECT_EQ(d[i].y, 1000 + (300 - 277) / 3) << i;
        EXPECT_EQ(d[14 + i].y, 1000 + (300 - 277) / 3 + 279 - 277) << i;
        EXPECT_EQ(d[14 + i].x, d[i].x) << i;
    }
    ASSERT_EQ(r.clips.size(), 1u);
    EXPECT_EQ(r.clips[0].bottom, 1000 + 4 * (300 - 277) / 3 + 279);
}

TEST_F(BarcodeRoad, TurnedSymbolsRunAgainstTheirDirection)
{
    // JAN-13 turned half round is the upright symbol turned: the bars run
    // towards -x and hang up from below the first glyph's baseline, guards
    // and data bars alike, and the clip reaches back to the first glyph.
    const LONG lEm = 600;
    Result r = Play("ZORVA JAN13", lEm, {{"490123456789", POINTL{5000, 3000}}}, 1800);
    ASSERT_TRUE(r.bOk);
    ASSERT_EQ(r.calls.size(), 1u);
    BARSYMBOL s;
    ASSERT_TRUE(BarEncode(302, (const BYTE *)"490123456789", 12, &s));
    const std::vector<Drawn> &d = r.calls[0];
    ASSERT_EQ(d.size(), (size_t)s.cBar + s.cText) << r.listing;
    const LONG G = (LONG)BarUlDiv(2286 * lEm, 2591), D = lEm - G;
    EXPECT_EQ(d[1].y, 3000 - D / 3 - 2); // the left guard; its bitmap lies above its position
    EXPECT_EQ(d[2].y, d[1].y);           // a data bar
    for (UINT i = 1; i < s.cBar; i++)
        EXPECT_LT(d[i].x, d[i - 1].x) << i;
    // The text line lies beyond the bars, above them on the page.
    EXPECT_EQ(d[s.cBar + 1].y, 3000 - D / 3 - G - (LONG)BarUlDiv((ULONG)D, 50) - 2);
    // The clip, normalised, spans the symbol's length back from the start.
    ASSERT_EQ(r.clips.size(), 1u);
    EXPECT_EQ(r.clips[0].right, 5000);
    EXPECT_LT(r.clips[0].left, 5000 - 90 * (LONG)BarUlDiv(lEm * 89, 1024) / 7);
    EXPECT_EQ(r.clips[0].top, 3000 - 4 * D / 3 - G);
}

TEST_F(BarcodeRoad, NoSymbolIsContinuedOverAPageOrPastTheRunMemory)
{
    const LONG lEm = 300;
    const LONG w = (LONG)BarScreenWidth(304, 'A', lEm);
    // The next page's first call at the place the last symbol would go on is
    // a symbol of its own.
    Result r = Play("ZORVA CODE39", lEm,
                    {{"AB", POINTL{1000, 1000}}, {"C", POINTL{1000 + 2 * w, 1000}, 0, true}});
    ASSERT_EQ(r.calls.size(), 2u) << r.listing;
    EXPECT_EQ(Handles(r.calls[1]), Code39Bars("C"));
    EXPECT_TRUE(r.blanksAt.empty());

    // A symbol longer than the run memory is drawn as glyphs; a continuation
    // that would outgrow it draws its own glyphs and leaves the rest alone.
    std::string sLong(BAR_MAX_CHARS + 1, 'A');
    Result l = Play("ZORVA CODE39", lEm, {{sLong, POINTL{100, 1000}}});
    ASSERT_EQ(l.calls.size(), 1u);
    EXPECT_EQ(l.calls[0].size(), sLong.size());
    EXPECT_TRUE(l.clips.empty());
    std::string sHalf(100, 'A');
    Result h = Play("ZORVA CODE39", lEm,
                    {{sHalf, POINTL{100, 1000}}, {sHalf, POINTL{100 + 100 * w, 1000}}});
    ASSERT_EQ(h.calls.size(), 2u);
    EXPECT_EQ(h.calls[1].size(), sHalf.size()) << h.listing;
    EXPECT_EQ(h.clips.size(), 1u);
}

TEST_F(BarcodeRoad, AContinuedSymbolIsBlankedInsideItsClipAtEveryEscapement)
{
    // The white rectangle over the earlier drawing lies inside the symbol's
    // clip and spans the bar height, whichever way the symbol runs.
    const LONG lEm = 300, G = (LONG)BarUlDiv(12 * lEm, 13);
    const LONG w = (LONG)BarScreenWidth(304, 'A', lEm);
    for (LONG lEsc : {0, 900, 1800, 2700}) {
        SCOPED_TRACE(lEsc);
        POINTL p0 = {5000, 5000}, p1 = p0;
        p1.x += lEsc == 0 ? 2 * w : lEsc == 1800 ? -2 * w : 0;
        p1.y += lEsc == 900 ? -2 * w : lEsc == 2700 ? 2 * w : 0;
        Result r = Play("ZORVA CODE39", lEm, {{"AB", p0}, {"C", p1}}, lEsc);
        ASSERT_TRUE(r.bOk);
        ASSERT_EQ(r.blanks.size(), 1u) << r.listing;
        ASSERT_EQ(r.clips.size(), 2u);
        const RECTL &b = r.blanks[0], &c = r.clips[1];
        EXPECT_GE(b.left, c.left);
        EXPECT_LE(b.right, c.right);
        EXPECT_GE(b.top, c.top);
        EXPECT_LE(b.bottom, c.bottom);
        bool bAcrossY = lEsc == 0 || lEsc == 1800;
        EXPECT_GE(bAcrossY ? b.bottom - b.top : b.right - b.left, G);
    }
}

// The symbol's clip lies inside the application's: intersected with a
// rectangle clip (empty when they do not meet), left out under a clip path,
// and the application's clip is back for plain glyphs after the symbol and
// when the run ends.
TEST_F(BarcodeRoad, TheSymbolsClipLiesInsideTheApplicationsClip)
{
    const RECTL app = {1000, 0, 1150, 20000};
    auto same = [](const RECTL &a, const RECTL &b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    Result r = Play("ZORVA CODE39", 300, {{"AB?", POINTL{1000, 1000}, 0, false, {app}}});
    ASSERT_TRUE(r.bOk);
    ASSERT_EQ(r.clips.size(), 3u) << r.listing;
    EXPECT_TRUE(same(r.clips[0], app));
    EXPECT_EQ(r.clips[1].left, 1000);
    EXPECT_EQ(r.clips[1].right, 1150);
    EXPECT_EQ(r.clips[1].top, 1000);
    EXPECT_TRUE(same(r.clips[2], app));
    // The glyph outside the set is drawn after the application's clip is back.
    size_t iClip = r.listing.rfind("SETCLIP"), iGlyph = r.listing.rfind("GLYPHBMP");
    ASSERT_NE(iClip, std::string::npos) << r.listing;
    ASSERT_NE(iGlyph, std::string::npos) << r.listing;
    EXPECT_LT(iClip, iGlyph) << r.listing;

    // A symbol wholly outside the application's clip: an empty clip.
    const RECTL far = {5000, 5000, 6000, 6000};
    Result o = Play("ZORVA CODE39", 300, {{"AB", POINTL{1000, 1000}, 0, false, {far}}});
    ASSERT_EQ(o.clips.size(), 3u) << o.listing;
    EXPECT_TRUE(o.clips[1].right <= o.clips[1].left || o.clips[1].bottom <= o.clips[1].top);
    EXPECT_TRUE(same(o.clips[2], far));

    // Under a clip path the symbol records no rectangle clip of its own.
    Result p = Play("ZORVA CODE39", 300,
                    {{"AB",
                      POINTL{1000, 1000},
                      0,
                      false,
                      {RECTL{0, 0, 1100, 3000}, RECTL{1200, 0, 20000, 3000}}}});
    ASSERT_TRUE(p.bOk);
    EXPECT_TRUE(p.clips.empty()) << p.listing;
    EXPECT_NE(p.listing.find("GLYPHBMP"), std::string::npos) << p.listing;
}
