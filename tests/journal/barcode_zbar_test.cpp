// Barcode symbols read back by a real barcode reader: a text call in a
// barcode font goes through the engine stand-in, zvgraph3 and zvrecord3; the
// journal's glyph records are painted onto a page bitmap and zbarimg (Debian's
// zbar-tools) decodes it. The test font draws each bar glyph as the module
// pattern its symbology's standard gives, at ten or twelve pixels a module.
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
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

// Left-hand odd-parity digit patterns; the right-hand set is their
// complement, the even-parity set the right-hand set reversed.
const char *const kSetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
// Interleaved 2 of 5 digits, narrow and wide.
const char *const kItf[10] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                              "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

// A glyph's module pattern as pixel columns: '1' black.
std::string Stretch(const std::string &modules, int px)
{
    std::string out;
    for (char c : modules)
        out.append((size_t)px, c);
    return out;
}

std::string JanPattern(const BARENTRY &e)
{
    std::string a = kSetA[e.bValue % 10], c = a;
    for (char &ch : c)
        ch = ch == '1' ? '0' : '1';
    switch (e.bKind) {
    case BARK_SET_A: return a;
    case BARK_SET_B: return std::string(c.rbegin(), c.rend());
    case BARK_SET_C: return c;
    case BARK_GUARD_L:
    case BARK_GUARD_R: return "101";
    case BARK_GUARD_C: return "01010";
    case BARK_GUARD_E: return "010101";
    default: return "";
    }
}

// Interleaved 2 of 5 in pixels: narrow n, wide 2.5 n.
std::string ItfColumns(const BARENTRY &e, int n)
{
    int w = n * 5 / 2;
    auto run = [&](char kind, char color) {
        return std::string((size_t)(kind == 'w' ? w : n), color);
    };
    if (e.bKind == BARK_START)
        return run('n', '1') + run('n', '0') + run('n', '1') + run('n', '0');
    if (e.bKind == BARK_STOP)
        return run('w', '1') + run('n', '0') + run('n', '1');
    const char *a = kItf[e.bValue / 10], *b = kItf[e.bValue % 10];
    std::string out;
    for (int k = 0; k < 5; k++)
        out += run(a[k], '1') + run(b[k], '0');
    return out;
}

// CODE39: five bars (two wide) and four spaces (one wide) per character, the
// bar patterns those of interleaved 2 of 5; the four symbol characters have
// narrow bars and three wide spaces. Each glyph ends in a narrow gap.
std::string Code39Columns(const BARENTRY &e, int n)
{
    int w = n * 5 / 2;
    int v = e.bKind == BARK_VALUE ? e.bValue : -1; // -1: the start and stop character
    std::string bars = "nnnnn", spaces = "nnnn";
    static const char *const kSymbolSpaces[4] = {"wwwn", "wwnw", "wnww", "nwww"};
    if (v >= 39) {
        spaces = kSymbolSpaces[v - 39];
    } else {
        int k = v < 0 ? 0 : v < 10 ? v : (v % 10 + 1) % 10;
        bars = kItf[k];
        int iWide = v < 0 || v >= 30 ? 0 : v < 10 ? 1 : v < 20 ? 2 : 3;
        spaces[(size_t)iWide] = 'w';
    }
    std::string out;
    for (int k = 0; k < 5; k++) {
        out.append((size_t)(bars[(size_t)k] == 'w' ? w : n), '1');
        if (k < 4)
            out.append((size_t)(spaces[(size_t)k] == 'w' ? w : n), '0');
    }
    out.append((size_t)n, '0');
    return out;
}

// NW-7: four bars and three spaces, wide where the pattern has a 1, by
// symbol value (digits, - $ : / . + and A to D). Each glyph ends in a gap.
std::string Nw7Columns(const BARENTRY &e, int n)
{
    static const char *const kNw7[20] = {"0000011", "0000110", "0001001", "1100000", "0010010",
                                         "1000010", "0100001", "0100100", "0110000", "1001000",
                                         "0001100", "0011000", "1000101", "1010001", "1010100",
                                         "0010101", "0011010", "0101001", "0001011", "0001110"};
    int w = n * 5 / 2;
    const char *p = kNw7[e.bValue % 20];
    std::string out;
    for (int k = 0; k < 7; k++)
        out.append((size_t)(p[k] == '1' ? w : n), k % 2 ? '0' : '1');
    out.append((size_t)n, '0');
    return out;
}

// CODE128: the standard's bar and space widths in modules, by symbol value
// (0..102 data and the code switches, 103..105 the starts, 106 the stop).
const char *const kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

std::string Code128Columns(const BARENTRY &e, int n)
{
    std::string out;
    const char *p = kCode128[e.bValue % 107];
    for (int k = 0; p[k]; k++)
        out.append((size_t)((p[k] - '0') * n), k % 2 ? '0' : '1');
    return out;
}

// Where the glyph records of a symbol drew, on the page: the box of the bar
// glyphs, that of the human-readable glyphs, and the symbol's clip.
struct Boxes
{
    RECTL bars = {0, 0, 0, 0}, text = {0, 0, 0, 0}, clip = {0, 0, 0, 0};
    bool bBars = false, bText = false, bClip = false;
};

void Grow(RECTL *pr, bool *pbAny, LONG l, LONG t, LONG r, LONG b)
{
    if (!*pbAny)
        *pr = RECTL{l, t, r, b};
    pr->left = std::min(pr->left, l);
    pr->top = std::min(pr->top, t);
    pr->right = std::max(pr->right, r);
    pr->bottom = std::max(pr->bottom, b);
    *pbAny = true;
}

// An upright glyph bitmap (ink from the origin across and down) turned to
// the escapement, as a rasteriser turns the glyphs of a turned font: its
// origin, size and rows.
void Turn(LONG lEsc, LONG cx, LONG cy, const std::vector<BYTE> &bits, POINTL *po, SIZEL *ps,
          std::vector<BYTE> *pOut)
{
    bool bSwap = lEsc == 900 || lEsc == 2700;
    LONG tx = bSwap ? cy : cx, ty = bSwap ? cx : cy, cbIn = (cx + 7) / 8, cbOut = (tx + 7) / 8;
    *po = lEsc == 900    ? POINTL{0, -cx}
          : lEsc == 1800 ? POINTL{-cx, -cy}
          : lEsc == 2700 ? POINTL{-cy, 0}
                         : POINTL{0, 0};
    *ps = SIZEL{tx, ty};
    pOut->assign((size_t)(cbOut * ty), 0);
    for (LONG j = 0; j < cy; j++)
        for (LONG i = 0; i < cx; i++) {
            if (!(bits[(size_t)(j * cbIn + i / 8)] & (0x80 >> (i % 8))))
                continue;
            LONG X = lEsc == 900 ? j : lEsc == 1800 ? cx - 1 - i : lEsc == 2700 ? cy - 1 - j : i;
            LONG Y = lEsc == 900 ? cx - 1 - i : lEsc == 1800 ? cy - 1 - j : lEsc == 2700 ? i : j;
            (*pOut)[(size_t)(Y * cbOut + X / 8)] |= (BYTE)(0x80 >> (X % 8));
        }
}

// The bar glyph height of a type.
LONG BarHeight(UINT t, LONG E)
{
    ULONG e = (ULONG)E;
    switch (t) {
    case 300:
    case 320: return (LONG)BarUlDiv(1823 * e, 2131);
    case 301:
    case 303: return (LONG)BarUlDiv(1166 * e, 1474);
    case 302:
    case 318:
    case 319:
    case 321: return (LONG)BarUlDiv(2286 * e, 2591);
    default: return (LONG)(BarHasText(t) ? BarUlDiv(2 * e, 3) : BarUlDiv(12 * e, 13));
    }
}

class BarcodeReadBack : public ZvPlatformTest
{
  protected:
    // Draws `text` in the family at em lEm and returns what zbarimg reads.
    // With pBoxes the font is turned to lEsc, its bar glyphs are as tall as
    // the type's bars, its human-readable glyphs small boxes, the page is
    // painted inside the symbol's clip, and the boxes are given back.
    std::string PrintAndRead(const char *pszFamily, UINT uType, LONG lEm, const std::string &text,
                             int iModulePx, LONG lEsc = 0, Boxes *pBoxes = nullptr)
    {
        const std::string printer = "ZV Barcode Read " + std::to_string(++m_cPrinters);
        EXPECT_TRUE(InstallDriverPrinter(printer));
        BARFAMILY f = BarFamily(uType);
        {
            zvplat::EngineSession session;
            EXPECT_TRUE(session.Open(printer));
            EXPECT_TRUE(session.EnableDevice(nullptr));
            FONTOBJ *pfo = FamilyFontObj(pszFamily, lEm, lEsc);
            // The typed glyphs and the text line draw nothing; the bar glyphs
            // draw their patterns over the bar glyph height.
            for (HGLYPH hg = 1; hg < 256; hg++)
                EXPECT_TRUE(zvplat::SetFontGlyph(pfo, hg, POINTL{0, 0}, SIZEL{0, 0}, {}, 16));
            BARSYMBOL s;
            EXPECT_TRUE(BarEncode(uType, (const BYTE *)text.data(), (UINT)text.size(), &s));
            for (UINT i = 0; i < s.cBar; i++) {
                std::string cols = f == BARF_ITF       ? ItfColumns(s.aBar[i], iModulePx)
                                   : f == BARF_CODE39  ? Code39Columns(s.aBar[i], iModulePx)
                                   : f == BARF_NW7     ? Nw7Columns(s.aBar[i], iModulePx)
                                   : f == BARF_CODE128 ? Code128Columns(s.aBar[i], iModulePx)
                                                       : Stretch(JanPattern(s.aBar[i]), iModulePx);
                if (cols.empty())
                    continue;
                LONG cx = (LONG)cols.size(), cy = pBoxes ? BarHeight(uType, lEm) : lEm / 2;
                LONG cb = (cx + 7) / 8;
                std::vector<BYTE> bits((size_t)(cb * cy), 0);
                for (LONG y = 0; y < cy; y++)
                    for (LONG x = 0; x < cx; x++)
                        if (cols[(size_t)x] == '1')
                            bits[(size_t)(y * cb + x / 8)] |= (BYTE)(0x80 >> (x % 8));
                POINTL o;
                SIZEL sz;
                std::vector<BYTE> turned;
                Turn(lEsc, cx, cy, bits, &o, &sz, &turned);
                EXPECT_TRUE(
                    zvplat::SetFontGlyph(pfo, BarBarGlyph(f, s.aBar[i]), o, sz, turned, 16));
            }
            // The human-readable glyphs: boxes four pixels wide, half the
            // room under the bars tall, hanging from their position.
            for (UINT i = 0; pBoxes && i < s.cText; i++) {
                if (s.aText[i] == ' ' || s.aText[i] == '_')
                    continue;
                LONG cy = std::max<LONG>(2, (lEm - BarHeight(uType, lEm)) / 2);
                std::vector<BYTE> bits((size_t)cy, 0xF0);
                POINTL o;
                SIZEL sz;
                std::vector<BYTE> turned;
                Turn(lEsc, 4, cy, bits, &o, &sz, &turned);
                EXPECT_TRUE(
                    zvplat::SetFontGlyph(pfo, BarTextGlyph(f, s.aText[i]), o, sz, turned, 16));
            }
            std::vector<HGLYPH> hg;
            std::vector<POINTL> pos;
            POINTL p = pBoxes ? POINTL{1500, 1500} : POINTL{300, 300};
            for (char ch : text) {
                hg.push_back(BarCharGlyph(f, (BYTE)ch));
                pos.push_back(p);
                LONG d = (LONG)BarScreenWidth(uType, (BYTE)ch, (ULONG)lEm);
                p.x += lEsc == 0 ? d : lEsc == 1800 ? -d : 0;
                p.y += lEsc == 900 ? -d : lEsc == 2700 ? d : 0;
            }
            TextJob job(session, pfo, 20000, u"barcode");
            EXPECT_TRUE(session.StartPage());
            STROBJ *pstro = zvplat::CreateStrObjAt(pfo, std::u16string(text.begin(), text.end()),
                                                   hg, pos, 0, 0);
            EXPECT_TRUE(job.Text(pstro));
            zvplat::DeleteEngineStr(pstro);
            EXPECT_TRUE(session.SendPage());
            job.End();
        }
        // Paint the glyph records.
        const LONG W = 3000, H = pBoxes ? 3000 : 1600;
        RECTL clip = {0, 0, W, H};
        std::vector<BYTE> page((size_t)(W * H), 0);
        std::map<LONG, std::vector<BYTE>> cache; // number -> cx, cy and bits
        std::string spool = ReadSpool(printer);
        const BYTE *pb = (const BYTE *)spool.data();
        auto s16 = [](const BYTE *q) {
            SHORT v;
            memcpy(&v, q, 2);
            return (LONG)v;
        };
        auto s32 = [](const BYTE *q) {
            LONG v;
            memcpy(&v, q, 4);
            return v;
        };
        for (size_t at = 0; at < spool.size();) {
            DWORD cb = ZVJnlRecordSize(pb + at, (DWORD)(spool.size() - at));
            if (cb == 0)
                break;
            const BYTE *q = pb + at;
            if (pBoxes && q[0] == JNL_SETCLIP) {
                clip = RECTL{0, 0, W, H};
                if (q[1] & JNL_CLIP_RECT) {
                    bool bLong = (q[1] & JNL_FLAG_LONG) != 0;
                    clip = bLong ? RECTL{s32(q + 4), s32(q + 8), s32(q + 12), s32(q + 16)}
                                 : RECTL{s16(q + 4), s16(q + 6), s16(q + 8), s16(q + 10)};
                    // The symbol's clip, not the text call's own over the page.
                    if (clip.right - clip.left < W / 2 || clip.bottom - clip.top < H / 2) {
                        pBoxes->clip = clip;
                        pBoxes->bClip = true;
                    }
                }
            }
            if (q[0] == JNL_GLYPHBMP || q[0] == JNL_GLYPHBMP_L) {
                bool bLong = q[0] == JNL_GLYPHBMP_L;
                LONG lFollow = bLong ? s32(q + 4) : s16(q + 2);
                LONG x = bLong ? s32(q + 8) : s16(q + 4), y = bLong ? s32(q + 12) : s16(q + 6);
                std::vector<BYTE> g;
                if (lFollow > 0) {
                    LONG cx = bLong ? s32(q + 24) : s16(q + 12);
                    LONG cy = bLong ? s32(q + 28) : s16(q + 14);
                    const BYTE *bits = q + (bLong ? 32 : 16);
                    g.resize(8);
                    memcpy(&g[0], &cx, 4);
                    memcpy(&g[4], &cy, 4);
                    g.insert(g.end(), bits, bits + (cx + 7) / 8 * cy);
                    cache[(LONG)(WORD)s16(q + (bLong ? 16 : 8))] = g;
                } else {
                    g = cache[-lFollow];
                }
                if (g.size() >= 8) {
                    LONG cx = s32(&g[0]), cy = s32(&g[4]), cbRow = (cx + 7) / 8;
                    if (pBoxes && cx > 0 && cy > 0) {
                        bool bText = std::min(cx, cy) == 4;
                        Grow(bText ? &pBoxes->text : &pBoxes->bars,
                             bText ? &pBoxes->bText : &pBoxes->bBars, x, y, x + cx, y + cy);
                    }
                    for (LONG j = 0; j < cy; j++)
                        for (LONG i = 0; i < cx; i++)
                            if (g[8 + (size_t)(j * cbRow + i / 8)] & (0x80 >> (i % 8)) &&
                                x + i >= clip.left && x + i < clip.right && y + j >= clip.top &&
                                y + j < clip.bottom && x + i >= 0 && x + i < W && y + j >= 0 &&
                                y + j < H)
                                page[(size_t)((y + j) * W + x + i)] = 1;
                }
            }
            at += cb;
        }
        // A name of this process's own: test runs at once share the temporary folder.
        std::string path = ::testing::TempDir() + "barcode_" + std::to_string(getpid()) + "_" +
                           std::to_string(m_cPrinters) + ".pbm";
        {
            std::ofstream out(path, std::ios::binary);
            out << "P4\n" << W << " " << H << "\n";
            for (LONG y = 0; y < H; y++)
                for (LONG x = 0; x < W; x += 8) {
                    BYTE v = 0;
                    for (int k = 0; k < 8 && x + k < W; k++)
                        if (page[(size_t)(y * W + x + k)])
                            v |= (BYTE)(0x80 >> k);
                    out.put((char)v);
                }
        }
        // UPC symbols are reported as themselves, not in their EAN-13 form.
        std::string cmd = "zbarimg -q -Supca.enable -Supce.enable " + path + " 2>/dev/null";
        std::string read;
        if (FILE *pipe = popen(cmd.c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof(buf), pipe))
                read += buf;
            pclose(pipe);
        }
        remove(path.c_str());
        while (!read.empty() && (read.back() == '\n' || read.back() == '\r'))
            read.pop_back();
        return read;
    }
    int m_cPrinters = 0;
};

// A symbol to print and the text zbar reads back from it.
struct ReadCase
{
    const char *family;
    UINT uType;
    LONG lEm;
    int iModulePx;
    const char *text;
    const char *read;
};

// The JAN, UPC and interleaved 2 of 5 symbols both read-back tests print.
// The ems give a character unit of 70 pixels (7 modules of 10) for the JAN
// and UPC types and 96 (8 modules of 12) for interleaved 2 of 5.
const ReadCase kNumericCases[] = {
    {"ZORVA JAN13", 302, 805, 10, "490123456789", "EAN-13:4901234567894"},
    {"ZORVA JAN8", 300, 696, 10, "9638507", "EAN-8:96385074"},
    {"ZORVA UPCA", 318, 805, 10, "03600029145", "UPC-A:036000291452"},
    {"ZORVA UPCE", 319, 805, 10, "123456", "UPC-E:01234565"},
    {"ZORVA ITF C", 311, 431, 12, "1234567", "I2/5:12345670"},
};

// The numeric symbols followed by the test's own.
std::vector<ReadCase> WithNumericCases(std::initializer_list<ReadCase> own)
{
    std::vector<ReadCase> all(std::begin(kNumericCases), std::end(kNumericCases));
    all.insert(all.end(), own);
    return all;
}

bool HaveZbar()
{
    return system("command -v zbarimg >/dev/null 2>&1") == 0;
}

} // namespace

TEST_F(BarcodeReadBack, SymbolsDecodeToThePrintedDigits)
{
    if (!HaveZbar())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    const std::vector<ReadCase> cases = WithNumericCases({
        // CODE39 with its check character: 14.5 modules of 6 pixels a unit.
        {"ZORVA CODE39 C", 306, 216, 6, "CODE39", "CODE-39:CODE39W"},
        {"ZORVA CODE39", 304, 216, 6, "A-$/+%.1", "CODE-39:A-$/+%.1"},
        // NW-7: 11 modules of 6 pixels a unit; the check character before
        // the stop is the one the symbol's sum asks for.
        {"ZORVA NW7", 313, 217, 6, "A40156B", "Codabar:A40156B"},
        {"ZORVA NW7 C", 315, 217, 6, "123:$", "Codabar:A123:$3A"},
        // CODE128 in code set B, switching to set C and back, opening in set
        // C, and a lone pair folded back into set B: 11 modules of 6 pixels.
        {"ZORVA CODE128", 308, 217, 6, "AB12", "CODE-128:AB12"},
        {"ZORVA CODE128", 308, 217, 6, "12AB", "CODE-128:12AB"},
        {"ZORVA CODE128", 308, 217, 6, "AB123456CD", "CODE-128:AB123456CD"},
        {"ZORVA CODE128", 308, 217, 6, "A12b 7", "CODE-128:A12b 7"},
    });
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.family);
        std::string read = PrintAndRead(c.family, c.uType, c.lEm, c.text, c.iModulePx);
        EXPECT_EQ(read, c.read);
    }
}

// Turned symbols read back as the upright ones do, their human-readable line
// beside the bars on the side the upright symbol has it below them, and the
// symbol's clip holding the bars, the line and the quiet zone before the
// first bar.
TEST_F(BarcodeReadBack, TurnedSymbolsDecodeWithTheirLineBesideTheBars)
{
    if (!HaveZbar())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    const std::vector<ReadCase> cases = WithNumericCases({
        // CODE39 with its text line: 14.5 modules of 8 pixels a unit.
        {"ZORVA CODE39 T", 305, 396, 8, "ZV-305", "CODE-39:ZV-305"},
        {"ZORVA CODE39 C", 306, 216, 6, "CODE39", "CODE-39:CODE39W"},
        {"ZORVA NW7", 313, 217, 6, "A40156B", "Codabar:A40156B"},
        {"ZORVA CODE128", 308, 217, 6, "AB123456CD", "CODE-128:AB123456CD"},
    });
    for (LONG lEsc : {0, 900, 1800, 2700}) {
        for (const ReadCase &c : cases) {
            SCOPED_TRACE(std::string(c.family) + " at " + std::to_string(lEsc));
            Boxes b;
            std::string read =
                PrintAndRead(c.family, c.uType, c.lEm, c.text, c.iModulePx, lEsc, &b);
            EXPECT_EQ(read, c.read);
            ASSERT_TRUE(b.bBars);
            ASSERT_TRUE(b.bClip);
            // The clip holds every glyph drawn.
            for (const RECTL *r : {&b.bars, &b.text}) {
                if (r == &b.text && !b.bText)
                    continue;
                EXPECT_LE(b.clip.left, r->left);
                EXPECT_LE(b.clip.top, r->top);
                EXPECT_GE(b.clip.right, r->right);
                EXPECT_GE(b.clip.bottom, r->bottom);
            }
            // The quiet zone before the first bar lies inside the clip: the
            // clip reaches back to the first typed glyph's position.
            const LONG lStart = 1500;
            switch (lEsc) {
            case 0: EXPECT_LE(b.clip.left, lStart); break;
            case 900: EXPECT_GE(b.clip.bottom, lStart); break;
            case 1800: EXPECT_GE(b.clip.right, lStart); break;
            default: EXPECT_LE(b.clip.top, lStart); break;
            }
            if (!b.bText)
                continue;
            // The line lies beside the bars, on the side the glyphs hang to
            // (JAN-8's between the guards, under the shorter data bars).
            bool bApart = b.text.left >= b.bars.right || b.text.right <= b.bars.left ||
                          b.text.top >= b.bars.bottom || b.text.bottom <= b.bars.top;
            EXPECT_TRUE(bApart || c.uType == 300);
            switch (lEsc) {
            case 0: EXPECT_GE(b.text.bottom, b.bars.bottom); break;
            case 900: EXPECT_GE(b.text.right, b.bars.right); break;
            case 1800: EXPECT_LE(b.text.top, b.bars.top); break;
            default: EXPECT_LE(b.text.left, b.bars.left); break;
            }
        }
    }
}
