// Device-font text and glyph bitmaps through the text and glyph slots, with
// records made by hand in the journal's layout and the test fonts of the
// fixture's resource file.
#include <gtest/gtest.h>

#include <set>

#include "glyph_refs.h"
#include "jnl_reader.h"
#include "pagegen_support.h"
#include "voltra_reader.h"

namespace {

typedef std::vector<BYTE> Bytes;

struct Rect
{
    LONG l, t, r, b;
};

struct Char
{
    BYTE lead, trail; // a single-byte code leaves trail 0
    LONG x, y;
};

struct TextSpec
{
    WORD font = PG_FONT_FIXED;
    bool longForm = false;
    LONG width = 30, height = 50;
    BYTE attributes = 0;
    SHORT escapement = 0;
    std::vector<Rect> extra;
    bool opaque = false;
    Rect opaqueRect = {0, 0, 0, 0};
    DWORD opaqueColor = 0;
    LONG baseX = 0, baseY = 0;
    std::vector<Char> chars;
};

void Add(Bytes &v, LONG value, bool longForm)
{
    if (longForm) {
        for (int i = 0; i < 4; i++)
            v.push_back((BYTE)((DWORD)value >> (8 * i)));
    } else {
        v.push_back((BYTE)value);
        v.push_back((BYTE)((WORD)value >> 8));
    }
}

void Add32(Bytes &v, DWORD d)
{
    Add(v, (LONG)d, true);
}

void AddRect(Bytes &v, const Rect &r, bool longForm)
{
    for (LONG c : {r.l, r.t, r.r, r.b})
        Add(v, c, longForm);
}

// A JNL_TEXTOUT record in the journal's layout.
Bytes TextRecord(const TextSpec &s)
{
    bool L = s.longForm;
    Bytes v;
    v.push_back(L ? JNL_TEXTOUT_L : JNL_TEXTOUT);
    v.push_back(JNL_TEXT_ATTRIBUTES | JNL_TEXT_CHARACTERS | (s.opaque ? JNL_TEXT_OPAQUE : 0));
    Add(v, s.font, false);
    AddRect(v, {0, 0, 1000, 100}, L);
    Add(v, s.width, L);
    Add(v, s.height, L);
    Add32(v, 8 + (DWORD)s.extra.size() * (L ? 16 : 8));
    v.push_back(s.attributes);
    v.push_back(0);
    Add(v, 0, false);
    Add(v, s.escapement, false);
    Add(v, (LONG)s.extra.size(), false);
    for (const Rect &r : s.extra)
        AddRect(v, r, L);
    if (s.opaque) {
        AddRect(v, s.opaqueRect, L);
        Add32(v, s.opaqueColor);
    }
    Add32(v, 0u - (DWORD)s.chars.size());
    Add(v, s.baseX, L);
    Add(v, s.baseY, L);
    for (const Char &c : s.chars) {
        v.push_back(c.lead);
        v.push_back(c.trail);
        Add(v, 0, false);
        Add(v, c.x, L);
        Add(v, c.y, L);
    }
    return v;
}

// Single-byte characters at their x on one line.
std::vector<Char> Line(const std::string &text, const std::vector<LONG> &xs, LONG y)
{
    std::vector<Char> v;
    for (size_t i = 0; i < text.size(); i++)
        v.push_back({(BYTE)text[i], 0, xs[i], y});
    return v;
}

// A glyph record with its head and an all-ones bitmap, or (bits NULL) a
// reference with the number as given and the glyph's width.
Bytes GlyphRecord(bool longForm, WORD number, LONG x, LONG y, LONG cx, LONG cy, bool reference)
{
    DWORD cbBits = reference ? 0 : (DWORD)((cx + 7) / 8 * cy);
    DWORD cbHead = longForm ? 16 : 8;
    DWORD follow = (cbHead + cbBits + 3) & ~3u;
    Bytes v;
    v.push_back(longForm ? JNL_GLYPHBMP_L : JNL_GLYPHBMP);
    if (longForm) {
        v.insert(v.end(), 3, 0);
        Add32(v, follow);
    } else {
        v.push_back(0);
        Add(v, (LONG)follow, false);
    }
    Add(v, x, longForm);
    Add(v, y, longForm);
    Add(v, number, false);
    if (longForm) {
        Add(v, 0, false);
        Add32(v, cbBits);
    } else
        Add(v, (LONG)cbBits, false);
    Add(v, cx, longForm);
    Add(v, reference ? 0 : cy, longForm);
    v.insert(v.end(), cbBits, 0xFF);
    v.resize(v.size() + (follow - cbHead - cbBits), 0);
    return v;
}

class TextTest : public PagegenTest
{
  protected:
    void SetUp() override
    {
        PagegenTest::SetUp();
        ASSERT_TRUE(Start());
        ASSERT_TRUE(StartPage());
        Take();
    }
    std::string Text(const TextSpec &s, BOOL fExpect = TRUE)
    {
        EXPECT_EQ(Record(TextRecord(s)), fExpect);
        return Visible(Take());
    }
    static size_t Count(const std::string &s, const std::string &what)
    {
        size_t n = 0;
        for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
            n++;
        return n;
    }
};

TEST(ShiftJis, ConvertsToJisAndMarksWhatItCannot)
{
    struct Case
    {
        BYTE lead, trail, first, second;
    } cases[] = {
        {0x88, 0x9F, 0x30, 0x21}, {0x82, 0xA0, 0x24, 0x22}, {0x81, 0x40, 0x21, 0x21},
        {0xE0, 0x40, 0x5F, 0x21}, {0xFA, 0x40, 0x21, 0x26}, {0xFB, 0x80, 0x21, 0x26},
        {0xFC, 0x4B, 0x21, 0x26}, {0xFC, 0x4C, 0x21, 0x21}, {0xF0, 0x40, 0x21, 0x21},
        {0x88, 0x7F, 0x21, 0x21},
    };
    for (const Case &c : cases) {
        BYTE ab[2];
        DsplShiftJisToJis(c.lead, c.trail, ab);
        EXPECT_EQ(ab[0], c.first) << std::hex << (int)c.lead << " " << (int)c.trail;
        EXPECT_EQ(ab[1], c.second) << std::hex << (int)c.lead << " " << (int)c.trail;
    }
}

// The font is selected in full once, and afterwards only what changed.
TEST_F(TextTest, FontCachesSendOnlyChanges)
{
    TextSpec s;
    s.chars = Line("AB", {100, 130}, 200);
    std::string first = Text(s);
    EXPECT_NE(first.find(FontSelection(PG_FONT_FIXED).substr(1) + "|30wmF|50hmF|0slF|0roF|0;3mcF"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("|0;0coP|100X| 200YAB"), std::string::npos) << first;

    std::string again = Text(s);
    EXPECT_EQ(Count(again, "mcF"), 0u) << again;
    EXPECT_EQ(Count(again, "coP"), 0u) << again;

    s.height = 60;
    std::string taller = Text(s);
    EXPECT_NE(taller.find("|60hmF|0;3mcF"), std::string::npos) << taller;
    EXPECT_EQ(Count(taller, "wmF"), 0u) << taller;
    EXPECT_EQ(Count(taller, "sel"), 0u) << taller;

    // Another font of the same cache is a new font; coming back to the
    // first one selects it in full again.
    TextSpec p = s;
    p.font = PG_FONT_PROP;
    EXPECT_NE(Text(p).find("sel32|30wmF|60hmF|0slF|0roF|0;3mcF"), std::string::npos);
    EXPECT_NE(Text(s).find("sel31|30wmF|60hmF"), std::string::npos);
}

// Fixed pitch at the regular advance: one position and no moves. Proportional:
// each move closes the gap after the previous character's width.
TEST_F(TextTest, PositionsFollowTheAdvances)
{
    TextSpec fixed;
    fixed.chars = Line("ABCD", {100, 130, 160, 190}, 200);
    std::string f = Text(fixed);
    EXPECT_NE(f.find("|100X| 200YABCD"), std::string::npos) << f;

    TextSpec prop;
    prop.font = PG_FONT_PROP;
    prop.height = 100;
    // 'A' advances 72 (722 / 1000 of 100), 'i' 28, 'B' 50.
    prop.chars = Line("AiBB", {10, 82, 120, 170}, 200);
    prop.chars.push_back({'B', 0, 400, 250});
    std::string p = Text(prop);
    EXPECT_NE(p.find("|10X| 200YAi|10HBB|400X|250YB"), std::string::npos) << p;
}

TEST_F(TextTest, CodesGoThroughTheCharacterTables)
{
    struct Case
    {
        const char *what;
        WORD font;
        BYTE code;
        std::string bytes;
    } cases[] = {
        {"no table", PG_FONT_FIXED, 'a', "a"},
        {"outside the range: the default character", PG_FONT_FIXED, 0xC8, "."},
        {"one byte a code", PG_FONT_PROP, 'a', "b"},
        {"a string a code", PG_FONT_STRINGS, '&', "and"},
        {"two bytes a code", PG_FONT_DOUBLE, 'A', "A_"},
        // 255 is a single-byte code: out of range, the default character.
        {"code 255 in a double-byte font", PG_FONT_DOUBLE, 0xFF, "._"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TextSpec s;
        s.font = c.font;
        s.chars = {{c.code, 0, 5, 7}};
        std::string out = Text(s);
        std::string tail = "|5X| 7Y" + c.bytes;
        ASSERT_GE(out.size(), tail.size()) << out;
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
    }
}

// A double-byte font: its double-byte part is printer font 1, its
// single-byte companion (half the width) font 2; each switch is sent once.
TEST_F(TextTest, DoubleByteFontSwitchesBetweenItsParts)
{
    TextSpec s;
    s.font = PG_FONT_DOUBLE;
    s.chars = {{0x88, 0x9F, 100, 200},
               {0x88, 0xA0, 130, 200},
               {'A', 0, 160, 200},
               {'B', 0, 175, 200},
               {0x88, 0x9F, 190, 200}};
    std::string out = Text(s);
    EXPECT_NE(out.find("sel33|30wmF|50hmF|0slF|0roF|0;1mcF|15wmF|0;2mcF"), std::string::npos)
        << out;
    // Text mode 1 after the selection: the double-byte part is taken first.
    EXPECT_NE(out.find("|100X| 200Y|1;1mcF0!0\""), std::string::npos) << out;
    EXPECT_NE(out.find("|1;2mcFA_B_|1;1mcF0!"), std::string::npos) << out;
    EXPECT_EQ(Count(out, "X"), 1u) << out;
}

// An italic vertical font at escapement 0 is turned by 76 degrees with a
// slant of 14, selected by its rotated selection data; its companion is
// upright, with the baseline moved back by the character width.
TEST_F(TextTest, ItalicVerticalFontIsRotated)
{
    TextSpec s;
    s.font = PG_FONT_DOUBLE;
    s.attributes = 0x01 | 0x04;
    s.baseX = 40;
    s.baseY = 8;
    s.chars = {{'A', 0, 100, 200}};
    std::string out = Text(s);
    EXPECT_NE(out.find("|2;2ssFsel33|50wmF|30hmF|14slF|76roF|0;1mcF|1;2ssF|15wmF|50hmF|346slF|0roF|"
                       "0;2mcF"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("|10;8coP"), std::string::npos) << out;
}

TEST_F(TextTest, SimulatedBoldPrintsFourTimes)
{
    TextSpec s;
    s.attributes = 0x02;
    s.chars = Line("A", {100}, 200);
    std::string out = Text(s);
    EXPECT_NE(out.find("|29wmF|49hmF"), std::string::npos) << out;
    EXPECT_NE(out.find("|1mPA|2mP|1;0cP|-1VA|1;0cP|1HA|1;0cP|1H|-1VA|2;0cP"), std::string::npos)
        << out;
    // Turned by the escapement: 90 degrees makes (0, -1) a move of -1 along x.
    s.escapement = 900;
    out = Text(s);
    EXPECT_NE(out.find("|1;0cP|-1HA|1;0cP|-1VA"), std::string::npos) << out;
}

TEST_F(TextTest, BackgroundAndBarsAreFilledRectangles)
{
    TextSpec s;
    s.opaque = true;
    s.opaqueRect = {10, 20, 110, 70};
    s.opaqueColor = 0xFFFFFF;
    s.extra = {{10, 60, 110, 62}, {50, 50, 51, 51}};
    s.chars = Line("A", {10}, 60);
    std::string out = Text(s);
    size_t back = out.find("|1;0;255ccE");
    size_t rect = out.find("|10;20;109;69;0rG");
    size_t text = out.find("|10X| 60YA");
    size_t bar = out.find("|10;60;109;61;0rG|50;50;51;51;0rG");
    ASSERT_NE(back, std::string::npos) << out;
    ASSERT_NE(rect, std::string::npos) << out;
    ASSERT_NE(text, std::string::npos) << out;
    ASSERT_NE(bar, std::string::npos) << out;
    EXPECT_TRUE(back < rect && rect < text && text < bar) << out;
}

TEST_F(TextTest, LongFormTakesLargeCoordinates)
{
    TextSpec s;
    s.longForm = true;
    s.chars = Line("AB", {40000, 40030}, 50000);
    std::string out = Text(s);
    EXPECT_NE(out.find("|40000X| 50000YAB"), std::string::npos) << out;
}

// Unknown fonts and bad character tables stop the text after its background;
// no character is written. An empty string prints nothing but its font.
TEST_F(TextTest, BadFontsAndTablesAreRefused)
{
    for (WORD font : {(WORD)PG_FONT_MISSING, (WORD)PG_FONT_SHORTTAB, (WORD)PG_FONT_NOTAB}) {
        SCOPED_TRACE(font);
        TextSpec s;
        s.font = font;
        s.opaque = true;
        s.opaqueRect = {0, 0, 10, 10};
        s.chars = Line("A", {10}, 60);
        std::string out = Text(s, FALSE);
        EXPECT_NE(out.find("|0;0;9;9;0rG"), std::string::npos) << out;
        EXPECT_EQ(out.find("mcF"), std::string::npos) << out;
        EXPECT_EQ(out.find("Y"), std::string::npos) << out;
    }
    TextSpec empty;
    std::string out = Text(empty);
    EXPECT_EQ(out.find("coP"), std::string::npos) << out;
    EXPECT_EQ(out.find("Y"), std::string::npos) << out;
}

class GlyphTest : public TextTest
{
  protected:
    std::string Glyph(const Bytes &rec, BOOL fExpect = TRUE)
    {
        EXPECT_EQ(Record(rec), fExpect);
        return Visible(Take());
    }
};

// A glyph with cache number 5 is kept as glyph 4 and drawn from there; the
// reference 5 | 0x8000 draws it again without a download.
TEST_F(GlyphTest, DownloadUseAndDelete)
{
    std::string down = Glyph(GlyphRecord(false, 5, 100, 200, 16, 16, false));
    EXPECT_NE(down.find("|100X| 200Y"), std::string::npos) << down;
    size_t db = down.find(";4;16;16;0db{I");
    ASSERT_NE(db, std::string::npos) << down;
    EXPECT_NE(down.find("|4dbI", db), std::string::npos) << down;
    EXPECT_NE(down.find("bcI"), std::string::npos) << down;

    std::string ref = Glyph(GlyphRecord(false, 5 | 0x8000, 120, 200, 16, 0, true));
    EXPECT_EQ(ref, "|4H|4dbI") << ref; // the position after the first glyph is 116

    std::string once = Glyph(GlyphRecord(true, 0, 140, 210, 8, 2, false));
    EXPECT_NE(once.find("|4H|10V"), std::string::npos) << once;
    EXPECT_NE(once.find(";8;2;0bi{I"), std::string::npos) << once;
    EXPECT_EQ(once.find("dbI"), std::string::npos) << once;

    EXPECT_TRUE(DsplDeleteGlyphSlot(m_ctx.pState)(&m_ctx, 1));
    EXPECT_EQ(Visible(Take()), "|0;0;0;0;0db{I");
}

TEST_F(GlyphTest, BadGlyphsAreRefusedOrSkipped)
{
    // No glyph is numbered 0 | 0x8000.
    EXPECT_EQ(Glyph(GlyphRecord(false, 0x8000, 0, 0, 8, 0, true), FALSE), "");
    // A glyph of no bits is not drawn; the number it was to be kept under is emptied.
    EXPECT_EQ(Glyph(GlyphRecord(false, 3, 0, 0, 0, 5, false)), "|0;2;0;0;0db{I");
    EXPECT_EQ(Glyph(GlyphRecord(false, 0, 0, 0, 7, 0, false)), "");
    // A journal reference without its head names nothing the generator knows.
    Bytes bare = {JNL_GLYPHBMP, 0, 0xFB, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(Glyph(bare, FALSE), "");
    EXPECT_FALSE(DsplDeleteGlyphSlot(m_ctx.pState)(&m_ctx, 0));
    EXPECT_EQ(Visible(Take()), "");
}

// The journal's reference (a negative follow and nothing after it) reaches
// the generator as the glyph head of its number | 0x8000 with the width of the
// glyph downloaded under that number, on a later page too.
TEST_F(GlyphTest, JobControlHandsReferencesOverInTheGeneratorsForm)
{
    JobConGlyphs glyphs;
    std::vector<BYTE> out;
    for (bool longForm : {false, true}) {
        SCOPED_TRACE(longForm);
        Bytes down = GlyphRecord(longForm, 7, 100, 200, 12, 3, false);
        ASSERT_EQ(JobConGlyphRecord(&glyphs, down.data(), (DWORD)down.size(), &out),
                  GlyphHandOff::AsIs);
        EXPECT_NE(Glyph(down).find("|6dbI"), std::string::npos);
        ASSERT_TRUE(EndPage());
        ASSERT_TRUE(StartPage());
        Take();

        Bytes ref;
        if (longForm) {
            ref = {JNL_GLYPHBMP_L, 0, 0, 0};
            Add32(ref, (DWORD)-7);
            Add(ref, 300, true);
            Add(ref, 40, true);
        } else {
            ref = {JNL_GLYPHBMP, 0};
            Add(ref, -7, false);
            Add(ref, 300, false);
            Add(ref, 40, false);
        }
        ASSERT_EQ(JobConGlyphRecord(&glyphs, ref.data(), (DWORD)ref.size(), &out),
                  GlyphHandOff::Converted);
        EXPECT_EQ(Glyph(out), "|300X| 40Y|6dbI");
        // The position moved on by the glyph's width.
        Bytes next = GlyphRecord(longForm, 0, 312, 40, 8, 1, false);
        EXPECT_EQ(Glyph(next).find("|312X"), std::string::npos);

        ref[longForm ? 4 : 2] = (BYTE)-9; // number 9 was never sent
        EXPECT_EQ(JobConGlyphRecord(&glyphs, ref.data(), (DWORD)ref.size(), &out),
                  GlyphHandOff::Unknown);
    }
}

// The journal lister gives text and glyph records in full: printable codes as
// text, other codes and the glyph bits in hex.
TEST(TextListing, ListsTextAndGlyphRecordsInFull)
{
    TextSpec s;
    s.font = PG_FONT_DOUBLE;
    s.attributes = 0x05;
    s.escapement = 900;
    s.extra = {{1, 2, 3, 4}};
    s.opaque = true;
    s.opaqueRect = {5, 6, 7, 8};
    s.opaqueColor = 0xFFFFFF;
    s.baseX = -3;
    s.baseY = 4;
    s.chars = {{'A', 0, 10, 20}, {0x88, 0x9F, 40, 20}, {0xC8, 0, 70, 20}, {'\'', 0, 90, 20}};
    Bytes rec = TextRecord(s);
    ASSERT_EQ(ZVJnlRecordSize(rec.data(), (DWORD)rec.size()), rec.size());
    EXPECT_EQ(ZVJnlDescribeRecord(rec.data(), (DWORD)rec.size()),
              "TEXTOUT font=33 flags=07 bk=(0,0,1000,100) width=30 em=50 attr=05 italic vertical "
              "esc=900 bars=(1,2,3,4) opaque=(5,6,7,8) color=FFFFFF base=(-3,4) chars=4 "
              "'A'@(10,20) 889F@(40,20) C8@(70,20) '\\''@(90,20)");

    s.longForm = true;
    s.extra.clear();
    s.opaque = false;
    s.chars = {{'x', 0, 40000, 2}};
    rec = TextRecord(s);
    ASSERT_EQ(ZVJnlRecordSize(rec.data(), (DWORD)rec.size()), rec.size());
    EXPECT_EQ(ZVJnlDescribeRecord(rec.data(), (DWORD)rec.size()),
              "TEXTOUT(long) font=33 flags=05 bk=(0,0,1000,100) width=30 em=50 attr=05 italic "
              "vertical esc=900 base=(-3,4) chars=1 'x'@(40000,2)");

    Bytes glyph = GlyphRecord(false, 5, 1, 2, 12, 2, false);
    glyph[8 + 8 + 1] = 0xF0;
    ASSERT_EQ(ZVJnlRecordSize(glyph.data(), (DWORD)glyph.size()), glyph.size());
    EXPECT_EQ(ZVJnlDescribeRecord(glyph.data(), (DWORD)glyph.size()),
              "GLYPHBMP at=(1,2) number=5 size=12x2 bytes=4 bits=FFF0/FFFF");
}

// What the generator writes for text and glyphs reads strictly, every text
// and glyph command kind among it; a font command outside its forms does not.
TEST_F(GlyphTest, TextAndGlyphCommandsReadStrictly)
{
    m_cap.out.clear();
    TextSpec prop;
    prop.font = PG_FONT_PROP;
    prop.height = 100;
    prop.chars = Line("AiB", {10, 82, 130}, 200);
    prop.extra = {{10, 210, 200, 212}};
    prop.opaque = true;
    prop.opaqueRect = {0, 100, 300, 220};
    prop.opaqueColor = 0xFFFFFF;
    Record(TextRecord(prop));
    TextSpec dbcs;
    dbcs.font = PG_FONT_DOUBLE;
    dbcs.attributes = 0x07;
    dbcs.chars = {{0x88, 0x9F, 100, 300}, {'A', 0, 130, 300}};
    Record(TextRecord(dbcs));
    dbcs.attributes = 0;
    Record(TextRecord(dbcs));
    Record(GlyphRecord(false, 5, 100, 400, 16, 16, false));
    Record(GlyphRecord(false, 5 | 0x8000, 120, 410, 16, 0, true));
    Record(GlyphRecord(true, 0, 140, 420, 3, 2, false));
    DsplDeleteGlyphSlot(m_ctx.pState)(&m_ctx, 5);
    ASSERT_TRUE(EndPage());
    ASSERT_TRUE(EndDoc());
    zvvoltra::Result r = zvvoltra::Read(m_cap.out, true);
    ASSERT_TRUE(r.ok) << r.error << "\n" << zvvoltra::List(r);
    std::set<std::string> seen;
    bool text = false;
    for (const zvvoltra::Item &it : r.items) {
        seen.insert(it.terminator);
        text = text || it.kind == zvvoltra::Kind::Text;
    }
    EXPECT_TRUE(text);
    for (const char *t :
         {"wmF", "hmF", "slF", "roF",  "ssF", "mcF",  "coP", "mP",  "cP",  "X",  "Y",
          "H",   "V",   "rG",  "db{I", "dbI", "bi{I", "bcI", "wfE", "ccE", "spE"})
        EXPECT_EQ(seen.count(t), 1u) << t;
    EXPECT_NE(zvvoltra::List(r).find("TXT  \"Ai\""), std::string::npos) << zvvoltra::List(r);

    std::string bad = m_cap.out;
    size_t at = bad.find("\x1D"
                         "0;1mcF");
    ASSERT_NE(at, std::string::npos);
    bad[at + 1] = '5';
    EXPECT_FALSE(zvvoltra::Read(bad, true).ok);
}

// In recording mode the downloaded fonts are numbered from 16: a double-byte
// font takes 16 and 17, any other 18.
TEST_F(PagegenTest, RecordedJobsNumberTheirFontsFrom16)
{
    SetWord(JS_FORMMODE, DSPL_FORM_RECORD);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(StartPage());
    Take();
    TextSpec s;
    s.chars = Line("A", {1}, 1);
    ASSERT_TRUE(Record(TextRecord(s)));
    EXPECT_NE(Visible(Take()).find("|0;18mcF"), std::string::npos);
    s.font = PG_FONT_DOUBLE;
    ASSERT_TRUE(Record(TextRecord(s)));
    std::string out = Visible(Take());
    EXPECT_NE(out.find("|0;16mcF|15wmF|0;17mcF"), std::string::npos) << out;
}

} // namespace
