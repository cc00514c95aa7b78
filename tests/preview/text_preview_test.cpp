// Device-font text and downloaded glyphs from the generator's own streams,
// previewed strictly: the glyphs where their cache numbers put them, the
// text in the TrueType faces that stand in for the printer's fonts.
#include <gtest/gtest.h>

#include "pagegen_support.h"
#include "preview.h"

namespace {

typedef std::vector<BYTE> Bytes;

void Add(Bytes &v, LONG value, int cb)
{
    for (int i = 0; i < cb; i++)
        v.push_back((BYTE)((DWORD)value >> (8 * i)));
}

struct Char
{
    BYTE lead, trail; // a single-byte code leaves trail 0
    LONG x, y;
};

struct Bar
{
    LONG l, t, r, b;
};

struct TextSpec
{
    WORD font = PG_FONT_PROP;
    LONG width = 30, height = 50;
    BYTE attributes = 0; // 1 italic, 2 bold, 4 vertical
    SHORT escapement = 0;
    std::vector<Bar> bars;
    std::vector<Char> chars;
};

// A text record of the journal, short form, with positioned characters.
Bytes TextRecord(const TextSpec &s)
{
    Bytes v;
    v.push_back(JNL_TEXTOUT);
    v.push_back(JNL_TEXT_ATTRIBUTES | JNL_TEXT_CHARACTERS);
    Add(v, s.font, 2);
    for (LONG c : {0, 0, 4000, 4000})
        Add(v, c, 2);
    Add(v, s.width, 2);
    Add(v, s.height, 2);
    Add(v, 8 + 8 * (LONG)s.bars.size(), 4);
    v.push_back(s.attributes);
    v.push_back(0);
    Add(v, 0, 2);
    Add(v, s.escapement, 2);
    Add(v, (LONG)s.bars.size(), 2);
    for (const Bar &r : s.bars)
        for (LONG c : {r.l, r.t, r.r, r.b})
            Add(v, c, 2);
    Add(v, -(LONG)s.chars.size(), 4);
    Add(v, 0, 2); // baseline offset
    Add(v, 0, 2);
    for (const Char &c : s.chars) {
        v.push_back(c.lead);
        v.push_back(c.trail);
        Add(v, 0, 2);
        Add(v, c.x, 2);
        Add(v, c.y, 2);
    }
    return v;
}

std::vector<Char> Line(const std::string &text, LONG x, LONG step, LONG y)
{
    std::vector<Char> v;
    for (size_t i = 0; i < text.size(); i++)
        v.push_back({(BYTE)text[i], 0, x + step * (LONG)i, y});
    return v;
}

// A glyph record, short form: a download of an all-ink bitmap, or (bits
// false) a reference to one the printer has.
Bytes GlyphRecord(WORD number, LONG x, LONG y, LONG cx, LONG cy, bool bits)
{
    DWORD cbBits = bits ? (DWORD)((cx + 7) / 8 * cy) : 0;
    DWORD follow = (8 + cbBits + 3) & ~3u;
    Bytes v;
    v.push_back(JNL_GLYPHBMP);
    v.push_back(0);
    Add(v, (LONG)follow, 2);
    Add(v, x, 2);
    Add(v, y, 2);
    Add(v, number, 2);
    Add(v, (LONG)cbBits, 2);
    Add(v, cx, 2);
    Add(v, bits ? cy : 0, 2);
    v.insert(v.end(), cbBits, 0xFF);
    v.resize(v.size() + (follow - 8 - cbBits), 0);
    return v;
}

class TextPreviewTest : public PagegenTest
{
  protected:
    void SetUp() override
    {
        PagegenTest::SetUp();
        m_cap.out.clear();
        ASSERT_TRUE(Start());
        ASSERT_TRUE(StartPage());
    }
    // Ends the document and previews it at the device resolution.
    zvpreview::Page Preview()
    {
        EXPECT_TRUE(EndPage());
        EXPECT_TRUE(EndDoc());
        zvpreview::Options options;
        options.dpi = 600;
        options.strict = true;
        options.pageOffset600[0] = options.pageOffset600[1] = 0;
        zvpreview::Result r = zvpreview::Render(reinterpret_cast<const uint8_t *>(m_cap.out.data()),
                                                m_cap.out.size(), options);
        EXPECT_TRUE(r.ok) << r.error << " at " << r.errorOffset;
        for (const std::string &note : r.notes)
            ADD_FAILURE() << note;
        if (r.pages.size() != 1) {
            ADD_FAILURE() << r.pages.size() << " pages";
            return zvpreview::Page{};
        }
        return r.pages[0];
    }
    static size_t Ink(const zvpreview::Page &p, int x0, int y0, int x1, int y1)
    {
        size_t n = 0;
        for (int y = std::max(0, y0); y < std::min(p.height, y1); y++)
            for (int x = std::max(0, x0); x < std::min(p.width, x1); x++)
                n += p.At(x, y) < 128;
        return n;
    }
};

// Glyph 5 is downloaded and drawn, then drawn again by reference; a glyph
// of number 0 is drawn once. Each lands at its record's position.
TEST_F(TextPreviewTest, GlyphsDrawByTheirCacheNumbers)
{
    ASSERT_TRUE(Record(GlyphRecord(5, 100, 400, 16, 16, true)));
    ASSERT_TRUE(Record(GlyphRecord(5 | 0x8000, 120, 410, 16, 0, false)));
    ASSERT_TRUE(Record(GlyphRecord(0, 140, 420, 8, 2, true)));
    ASSERT_TRUE(DsplDeleteGlyphSlot(m_ctx.pState)(&m_ctx, 5));
    zvpreview::Page p = Preview();
    if (p.grey.empty())
        return;
    struct Dot
    {
        int x, y, grey;
    } dots[] = {
        {100, 400, 0},   {115, 415, 0},   {116, 405, 255}, // the download, and no wider
        {120, 410, 0},   {135, 425, 0},   {136, 420, 255}, // the reference, 16 x 16 as well
        {118, 426, 255}, {140, 420, 0},   {147, 421, 0},   // the one-shot glyph
        {148, 420, 255}, {140, 422, 255},
    };
    for (const Dot &d : dots)
        EXPECT_EQ(p.At(d.x, d.y), d.grey) << d.x << "," << d.y;
    EXPECT_EQ(Ink(p, 0, 0, p.width, p.height), 16u * 16 * 2 + 8 * 2);
}

// Text in each kind of font ends up as ink above its baseline, from the
// first character's position on: proportional and fixed pitch, a
// double-byte character and its single-byte companion, italic, simulated
// bold (more ink than the same text without) and an underline bar.
TEST_F(TextPreviewTest, DeviceFontTextIsDrawnWhereItIsPlaced)
{
    struct Case
    {
        const char *name;
        WORD font;
        BYTE attributes;
        std::vector<Char> chars;
    };
    const std::vector<Case> cases = {
        {"proportional", PG_FONT_PROP, 0, Line("AiBB", 100, 36, 200)},
        {"fixed", PG_FONT_FIXED, 0, Line("ABCD", 100, 30, 200)},
        {"double-byte", PG_FONT_DOUBLE, 0, {{0x88, 0x9F, 100, 200}, {'A', 0, 150, 200}}},
        {"italic", PG_FONT_PROP, 1, Line("AiBB", 100, 36, 200)},
        {"bold", PG_FONT_PROP, 2, Line("AiBB", 100, 36, 200)},
    };
    const int rowHeight = 200;
    for (size_t i = 0; i < cases.size(); i++) {
        TextSpec s;
        s.font = cases[i].font;
        s.attributes = cases[i].attributes;
        s.chars = cases[i].chars;
        for (Char &c : s.chars)
            c.y += rowHeight * (LONG)i;
        ASSERT_TRUE(Record(TextRecord(s))) << cases[i].name;
    }
    TextSpec bar;
    bar.chars = Line("AiBB", 100, 36, 200 + rowHeight * (LONG)cases.size());
    bar.bars = {
        {100, 210 + rowHeight * (LONG)cases.size(), 250, 214 + rowHeight * (LONG)cases.size()}};
    ASSERT_TRUE(Record(TextRecord(bar)));
    // A vertical double-byte font, written down the page: a rotated font.
    TextSpec column;
    column.font = PG_FONT_DOUBLE;
    column.attributes = 0x04;
    column.escapement = 2700;
    column.chars = {{0x88, 0x9F, 2000, 200}, {0x88, 0x9F, 2000, 230}, {0x88, 0x9F, 2000, 260}};
    ASSERT_TRUE(Record(TextRecord(column)));
    zvpreview::Page p = Preview();
    if (p.grey.empty())
        return;
    std::vector<size_t> ink;
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(cases[i].name);
        int base = 200 + rowHeight * (int)i;
        // The characters stand on the baseline: ink over it, none well
        // below it or before the first position.
        ink.push_back(Ink(p, 100, base - 60, 260, base + 2));
        EXPECT_GT(ink.back(), 300u);
        EXPECT_EQ(Ink(p, 0, base + 20, 1500, base + 100), 0u);
        EXPECT_EQ(Ink(p, 0, base - 100, 95, base + 100), 0u);
    }
    EXPECT_GT(ink[4], ink[0] + ink[0] / 10) << "bold prints more ink than plain";
    int base = 200 + rowHeight * (int)cases.size();
    EXPECT_EQ(Ink(p, 100, base + 10, 250, base + 14), 150u * 4) << "the underline";
    // The column: ink near its characters' positions, taller than wide.
    EXPECT_GT(Ink(p, 1900, 100, 2150, 400), 300u);
    int top = p.height, bottom = 0, left = p.width, right = 0;
    for (int y = 100; y < 400; y++)
        for (int x = 1900; x < 2150; x++)
            if (p.At(x, y) < 128) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    EXPECT_GT(bottom - top, right - left) << left << "," << top << " " << right << "," << bottom;
}

} // namespace

// Text that the stream does not make printable is refused in strict mode and
// noted (nothing drawn, no crash) otherwise: no font, a font selected before
// it is defined, a font of no size, an odd two-byte run.
TEST(TextPreviewStream, TextWithoutAUsableFontIsRefused)
{
#define GS "\x1D"
    const std::string setup = GS "1;0mmE" GS "0;0.12muE" GS "A4psE" GS "0poE" GS "1;2ssF"
                                 "F1;Roman" GS "0roF" GS "100X" GS " 200Y";
    struct Case
    {
        const char *name;
        std::string body;
        const char *error;
    } cases[] = {
        {"no font", "AB", "text with no font selected"},
        {"not defined", GS "1;7mcFAB", "font 7 selected before it is defined"},
        {"no size", GS "30wmF" GS "0hmF" GS "0;3mcFAB", "text in a font of no size"},
        {"too large", GS "30wmF" GS "900000hmF" GS "0;3mcFAB", "text in a font of no size"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string s = setup + c.body + "\x0C";
        for (bool strict : {true, false}) {
            zvpreview::Options o;
            o.dpi = 100;
            o.strict = strict;
            zvpreview::Result r =
                zvpreview::Render(reinterpret_cast<const uint8_t *>(s.data()), s.size(), o);
            if (strict) {
                EXPECT_FALSE(r.ok);
                EXPECT_EQ(r.error, c.error);
                continue;
            }
            ASSERT_TRUE(r.ok) << r.error;
            ASSERT_FALSE(r.notes.empty());
            EXPECT_NE(r.notes[0].find(c.error), std::string::npos) << r.notes[0];
            ASSERT_EQ(r.pages.size(), 1u);
            for (uint8_t g : r.pages[0].grey)
                ASSERT_EQ(g, 255);
        }
    }
    // Two-byte text of an odd length: its whole characters are drawn and
    // the last byte noted.
    std::string odd = setup + GS "50wmF" GS "50hmF" GS "0;1mcF"
                                 "\x30\x21\x30"
                                 "\x0C";
    zvpreview::Options o;
    o.dpi = 100;
    zvpreview::Result r =
        zvpreview::Render(reinterpret_cast<const uint8_t *>(odd.data()), odd.size(), o);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("odd length"), std::string::npos) << r.notes[0];
#undef GS
}
