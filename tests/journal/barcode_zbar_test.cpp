// Barcode symbols read back by a real barcode reader: a text call in a
// barcode font goes through the engine stand-in, zvgraph3 and zvrecord3; the
// journal's glyph records are painted onto a page bitmap and zbarimg (Debian's
// zbar-tools) decodes it. The test font draws each bar glyph as the module
// pattern its symbology's standard gives, at ten or twelve pixels a module.
#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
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

class BarcodeReadBack : public ZvPlatformTest
{
  protected:
    // Draws `text` in the family at em lEm and returns what zbarimg reads.
    std::string PrintAndRead(const char *pszFamily, UINT uType, LONG lEm, const std::string &text,
                             int iModulePx)
    {
        const std::string printer = "ZV Barcode Read " + std::to_string(++m_cPrinters);
        EXPECT_TRUE(InstallDriverPrinter(printer));
        BARFAMILY f = BarFamily(uType);
        {
            zvplat::EngineSession session;
            EXPECT_TRUE(session.Open(printer));
            EXPECT_TRUE(session.EnableDevice(nullptr));
            IFIMETRICS ifi;
            memset(&ifi, 0, sizeof(ifi));
            for (int i = 0; pszFamily[i]; i++)
                ifi.wszFamilyName[i] = (WCHAR)pszFamily[i];
            ifi.fwdUnitsPerEm = 2048;
            zvplat::FontRealization r;
            r.lEmPixels = lEm;
            r.ulDpi = 600;
            FONTOBJ *pfo = zvplat::CreateBitmapFontObj(r, &ifi);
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
                LONG cx = (LONG)cols.size(), cy = lEm / 2, cb = (cx + 7) / 8;
                std::vector<BYTE> bits((size_t)(cb * cy), 0);
                for (LONG y = 0; y < cy; y++)
                    for (LONG x = 0; x < cx; x++)
                        if (cols[(size_t)x] == '1')
                            bits[(size_t)(y * cb + x / 8)] |= (BYTE)(0x80 >> (x % 8));
                EXPECT_TRUE(zvplat::SetFontGlyph(pfo, BarBarGlyph(f, s.aBar[i]), POINTL{0, 0},
                                                 SIZEL{cx, cy}, bits, 16));
            }
            std::vector<HGLYPH> hg;
            std::vector<POINTL> pos;
            POINTL p = {300, 300};
            for (char ch : text) {
                hg.push_back(BarCharGlyph(f, (BYTE)ch));
                pos.push_back(p);
                p.x += (LONG)BarScreenWidth(uType, (BYTE)ch, (ULONG)lEm);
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
        const LONG W = 3000, H = 1600;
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
                    for (LONG j = 0; j < cy; j++)
                        for (LONG i = 0; i < cx; i++)
                            if (g[8 + (size_t)(j * cbRow + i / 8)] & (0x80 >> (i % 8)) &&
                                x + i >= 0 && x + i < W && y + j >= 0 && y + j < H)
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

bool HaveZbar()
{
    return system("command -v zbarimg >/dev/null 2>&1") == 0;
}

} // namespace

TEST_F(BarcodeReadBack, SymbolsDecodeToThePrintedDigits)
{
    if (!HaveZbar())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    struct Case
    {
        const char *family;
        UINT uType;
        LONG lEm;
        int iModulePx;
        const char *text;
        const char *read;
    };
    // The ems give a character unit of 70 pixels (7 modules of 10) for the
    // JAN and UPC types and 96 (8 modules of 12) for interleaved 2 of 5.
    const Case cases[] = {
        {"ZORVA JAN13", 302, 805, 10, "490123456789", "EAN-13:4901234567894"},
        {"ZORVA JAN8", 300, 696, 10, "9638507", "EAN-8:96385074"},
        {"ZORVA UPCA", 318, 805, 10, "03600029145", "UPC-A:036000291452"},
        {"ZORVA UPCE", 319, 805, 10, "123456", "UPC-E:01234565"},
        {"ZORVA ITF C", 311, 431, 12, "1234567", "I2/5:12345670"},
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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        std::string read = PrintAndRead(c.family, c.uType, c.lEm, c.text, c.iModulePx);
        EXPECT_EQ(read, c.read);
    }
}
