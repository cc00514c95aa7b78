// Selecting pens and brushes: line attributes, dash, alternate and user line
// patterns, hatch downloads and their cache, pattern-brush squares.
#include <gtest/gtest.h>

#include "pagegen_support.h"

namespace {

typedef std::vector<BYTE> Bytes;

#define BLACK 0x000000u
#define WHITE 0xFFFFFFu

// A command goes out only when its value differs from what is in force, so an expected string
// holds just the change since the calls before it, and calls within a test cannot be reordered
// freely. Pens and brushes keep separate fill states: the first number of spE and the second of
// ccE are 1 for pens and 0 for brushes, so 1;1;76ccE sets a pen's grey and 1;0;76ccE a brush's.
class PenBrushTest : public PagegenTest
{
  protected:
    // Writes the resolution before Start, then drops what the document and page start print, so
    // that the first Take of a test holds only its own commands.
    void Begin(WORD wRes = 600)
    {
        SetWord(JS_RESX, wRes);
        SetWord(JS_RESY, wRes);
        ASSERT_TRUE(Start());
        ASSERT_TRUE(StartPage());
        Take();
    }
    std::string Pen(const Bytes &pen)
    {
        DsplSelectPen(&m_ctx, pen.data(), (DWORD)pen.size());
        return Take();
    }
    std::string Brush(const Bytes &brush)
    {
        DsplSelectBrush(&m_ctx, brush.data(), (DWORD)brush.size(), 0, 0);
        return Take();
    }
};

// The cases run on one page, each judged against the one before. The round geometric pen expects
// nothing because the cosmetic pen before it already left 3;1;1 in force. The last case changes
// only the colour: the low byte of a pen colour is red, and 255 * 0.299 gives 76.
TEST_F(PenBrushTest, LineAttributesFollowTheJoinCapByteOfGeometricPensOnly)
{
    Begin();
    struct Case
    {
        const char *name;
        Bytes pen;
        std::string expected;
    } cases[] = {
        {"cosmetic width 0 counts as 1", PenRecord(0, 0, BLACK), "|1;1;1lwG|0;0lpG|1;0;100spE"},
        {"cosmetic pen ignores the join-cap byte",
         PenRecord(0, 3, BLACK, JNL_PEN_CAP_FLAT | JNL_PEN_JOIN_MITER), "|3;1;1lwG"},
        {"geometric round", PenRecord(JNL_PEN_GEOMETRIC, 3, BLACK), ""},
        {"geometric square cap, bevel join, miter limit",
         PenRecord(JNL_PEN_GEOMETRIC, 3, BLACK, JNL_PEN_CAP_SQUARE | JNL_PEN_JOIN_BEVEL, 4),
         "|3;2;2lwG|1;4mlG"},
        {"geometric flat cap, miter join",
         PenRecord(JNL_PEN_GEOMETRIC, 3, BLACK, JNL_PEN_CAP_FLAT | JNL_PEN_JOIN_MITER, 4),
         "|3;0;3lwG|1;4mlG"},
        {"only the miter limit changes",
         PenRecord(JNL_PEN_GEOMETRIC, 3, BLACK, JNL_PEN_CAP_FLAT | JNL_PEN_JOIN_MITER, 9),
         "|3;0;3lwG|1;9mlG"},
        {"grey of the pen colour",
         PenRecord(JNL_PEN_GEOMETRIC, 3, 0x0000FF, JNL_PEN_CAP_FLAT | JNL_PEN_JOIN_MITER, 9),
         "|1;1;76ccE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pen(c.pen), c.expected);
    }
    EXPECT_EQ(DsplSelectPen(&m_ctx, PenRecord(5, 1, BLACK).data(), JNL_SETPEN_SIZE), FALSE)
        << "the null pen";
    EXPECT_EQ(Take(), "");
}

// Dash lengths grow with the pen width: 12;4 at width 1 becomes 24;8 at width 2. A definition
// outlives the selection of another pen, so going to solid and back sends only lpG.
TEST_F(PenBrushTest, DashPatternsAreAskedForOncePerWidthAndResolution)
{
    Begin();
    EXPECT_EQ(Pen(PenRecord(1, 1, BLACK)), "| 1;12;4dlG|1;1;1lwG|1;1lpG|1;0;100spE");
    EXPECT_EQ(Pen(PenRecord(0, 1, BLACK)), "|0;0lpG");
    EXPECT_EQ(Pen(PenRecord(1, 1, BLACK)), "|1;1lpG") << "same width and resolution: nothing asked";
    EXPECT_EQ(Pen(PenRecord(1, 2, BLACK)), "| 1;24;8dlG|2;1;1lwG") << "another width";
    EXPECT_EQ(Pen(PenRecord(3, 2, BLACK)), "| 3;24;8;4;8dlG|1;3lpG");
}

// Without the pattern generator no dash or hatch is defined and the caches
// keep what they held; a hatch that cannot be made fills solid in its colour
// rather than with the pattern an earlier brush left selected.
TEST_F(PenBrushTest, AMissingPatternGeneratorDefinesNothingAndKeepsTheCache)
{
    Begin();
    std::string first = Brush(HatchBrushRecord(0, BLACK, WHITE));
    ASSERT_NE(first.find("|0;1;0spE"), std::string::npos) << Visible(first);
    // Dropping PtnGenModule takes effect in the open document, so the generator is looked up when
    // a pattern is asked for and not once at the start.
    WriteDataFile({{"SplResourceModule", "zvpgtst.rsc"},
                   {"ZjlGenModule", "zvzjlgen.so"},
                   {"CompressModule", "zvcompum.so"}});
    EXPECT_EQ(Pen(PenRecord(2, 1, BLACK)), "|1;1;1lwG|1;2lpG|1;0;100spE");
    EXPECT_EQ(Brush(HatchBrushRecord(1, 0x808080, WHITE)), "|0;0;100spE|1;0;128ccE")
        << "a hatch that cannot be made fills solid in its grey";
    EXPECT_EQ(Brush(HatchBrushRecord(0, BLACK, WHITE)), "|0;1;0spE|1;0;0ccE")
        << "the hatch made before is still held";
    WriteDataFile({{"SplResourceModule", "zvpgtst.rsc"},
                   {"ZjlGenModule", "zvzjlgen.so"},
                   {"CompressModule", "zvcompum.so"},
                   {"PtnGenModule", "zvptngen.so"}});
    // Width 1 and line pattern 2 are in force since the failed attempt, so only the definition is
    // sent. Had the failure been cached as a success, this string would be empty.
    EXPECT_EQ(Pen(PenRecord(2, 1, BLACK)), "| 2;2;2dlG") << "the failure left the entry unchanged";
}

// Both styles define the same number, so the cache has to compare the lengths too: lpG goes out
// once, but each change of lengths sends a new dlG, as does the return to the alternate pen at the
// end.
TEST_F(PenBrushTest, AlternateAndUserStylesShareLinePatternFive)
{
    Begin();
    // The journal's alternate pen keeps its styled bits (0x0F).
    Bytes alternate = PenRecord(JNL_PEN_ALTERNATE | JNL_PEN_STYLED, 1, BLACK);
    Bytes user = PenRecord(JNL_PEN_STYLED, 1, BLACK, 0, 0, {3, 1});
    EXPECT_EQ(Pen(alternate), "| 5;1;1dlG|1;1;1lwG|1;5lpG|1;0;100spE");
    EXPECT_EQ(Pen(alternate), "");
    EXPECT_EQ(Pen(user), "| 5;24;8dlG") << "600 / 72 = 8";
    EXPECT_EQ(Pen(user), "");
    // A pattern that starts with a gap gets a first dash of length 0, and 24;8 follows it.
    EXPECT_EQ(Pen(PenRecord(JNL_PEN_STYLED | JNL_PEN_STARTGAP, 1, BLACK, 0, 0, {3, 1})),
              "| 5;0;24;8dlG");
    EXPECT_EQ(Pen(PenRecord(JNL_PEN_STYLED | JNL_PEN_GEOMETRIC, 1, BLACK, 0, 0, {3, 1})),
              "| 5;3;1dlG")
        << "a geometric pen's entries are dots already";
    EXPECT_EQ(Pen(alternate), "| 5;1;1dlG");
}

TEST_F(PenBrushTest, HatchesAreDownloadedAgainWhenTheirColoursChange)
{
    Begin();
    std::string first = Brush(HatchBrushRecord(0, BLACK, WHITE));
    EXPECT_EQ(first.substr(0, 15), "|32;0;16;16sp{E") << first;
    // The data is 16 * 16 / 8 = 32 bytes, each shown by Take as four characters, \xHH, so the
    // selection begins at 15 + 4 * 32 = 143.
    EXPECT_EQ(first.substr(15 + 4 * 32), "|0;1;0spE") << first;
    EXPECT_EQ(Brush(HatchBrushRecord(0, BLACK, WHITE)), "");
    EXPECT_EQ(Brush(HatchBrushRecord(0, BLACK, 0x808080)).substr(0, 15), "|32;0;16;16sp{E");
    std::string other = Brush(HatchBrushRecord(4, 0x0000FF, 0x808080));
    EXPECT_EQ(other.substr(0, 15), "|32;4;16;16sp{E");
    EXPECT_NE(other.find("|0;1;4spE|1;0;76ccE"), std::string::npos) << other;
}

// The side of the square follows the tile and the resolution: 8 x 8 fills 16 x 16 dots (32 bytes)
// at 300 dpi and 32 x 32 (128 bytes) at 600, while 4 x 2 is repeated downwards to 4 x 4. A 1 bit
// prints black, so the table {BLACK, WHITE} turns 0x0F into 0xF0 and {WHITE, BLACK} keeps it.
TEST_F(PenBrushTest, PatternBrushesBecomeSquares)
{
    struct Case
    {
        const char *name;
        WORD res;
        Bytes brush;
        std::string head;
        size_t bytes;
        BYTE firstByte;
    } cases[] = {
        {"8 x 8 at 300 dpi", 300, PatternBrushRecord(8, 8, 4, {BLACK, WHITE}, Bytes(32, 0x0F)),
         "|32;104;16;16sp{E", 32, 0xF0},
        {"8 x 8 at 600 dpi", 600, PatternBrushRecord(8, 8, 4, {WHITE, BLACK}, Bytes(32, 0x0F)),
         "|128;104;32;32sp{E", 128, 0x0F},
        {"4 x 2 tiled", 600, PatternBrushRecord(4, 2, 4, {WHITE, BLACK}, Bytes(8, 0xA0)),
         "|4;104;4;4sp{E", 4, 0xA0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DefaultSettings(&m_ctx);
        Begin(c.res);
        DsplSelectBrush(&m_ctx, c.brush.data(), (DWORD)c.brush.size(), 0, 0);
        // The raw capture is read here because the \xHH form of Take would shift the byte offsets.
        // The first 'E' ends the sp{E command; the data after it may hold the same byte value.
        std::string raw = m_cap.out;
        m_cap.out.clear();
        std::string head = Visible(raw).substr(0, c.head.size());
        ASSERT_EQ(head, c.head);
        size_t at = raw.find('E') + 1;
        ASSERT_GE(raw.size(), at + c.bytes);
        EXPECT_EQ((BYTE)raw[at], c.firstByte);
        EXPECT_EQ(Visible(raw.substr(at + c.bytes)), "|0;1;104spE");
        ASSERT_TRUE(EndDoc());
    }
}

// The printer's patterns are one-bit: a pattern picture of another depth is
// dithered, its dots printed in black as densely as the picture is dark.
TEST_F(PenBrushTest, PatternPicturesOfEveryDepthAreDitheredToOneBit)
{
    auto picture = [](WORD wFormat, LONG cbRow, const std::vector<DWORD> &table, BYTE bFill) {
        // Builds a one-bit record and patches the low byte of its format word at byte 16. One fill
        // byte gives every pixel the same value: 0x22 makes each 4-bit pixel index 2, which is
        // grey 0x40 = 64.
        Bytes v = PatternBrushRecord(8, 8, cbRow, table, Bytes(size_t(cbRow) * 8, bFill));
        v[16] = (BYTE)wFormat;
        return v;
    };
    struct Case
    {
        const char *name;
        Bytes brush;
        int grey;
    } cases[] = {
        {"8 bits, black entry", picture(2, 8, {BLACK, WHITE}, 0), 0},
        {"8 bits, white entry", picture(2, 8, {BLACK, WHITE}, 1), 255},
        {"8 bits, grey entry", picture(2, 8, {0x808080, WHITE}, 0), 128},
        {"4 bits", picture(1, 4, {BLACK, WHITE, 0x404040}, 0x22), 64},
        {"8-bit grey", picture(3, 8, {}, 0xC0), 192},
        {"24 bits", picture(5, 24, {}, 0x80), 128},
        {"16 bits 5-5-5", picture(4, 16, {}, 0x00), 0},
        {"32 bits", picture(7, 32, {}, 0x40), 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DefaultSettings(&m_ctx);
        Begin(600);
        DsplSelectBrush(&m_ctx, c.brush.data(), (DWORD)c.brush.size(), 0, 0);
        std::string raw = m_cap.out;
        m_cap.out.clear();
        ASSERT_EQ(Visible(raw).substr(0, 18), "|128;104;32;32sp{E");
        size_t at = raw.find('E') + 1;
        ASSERT_GE(raw.size(), at + 128);
        int dots = 0;
        for (size_t i = 0; i < 128; i++)
            dots += __builtin_popcount((BYTE)raw[at + i]);
        // The square is the 8 x 8 tile sixteen times: 64 dots a tile.
        int expected = (255 - c.grey) * 64 / 255;
        // Grey 128 gives 127 * 64 / 255 = 31 dots of 64, black gives 64 and white 0.
        EXPECT_NEAR(dots / 16, expected, 2);
        // The dots are black: the grey stays 0, as the page started.
        EXPECT_EQ(Visible(raw.substr(at + 128)), "|0;1;104spE");
        ASSERT_TRUE(EndDoc());
    }
}

// A pattern that cannot be downloaded must not fill with the pattern that an
// earlier brush left under the same number: it fills solid in its grey.
TEST_F(PenBrushTest, APatternThatCannotBeDownloadedFillsSolidInItsGrey)
{
    Begin();
    Bytes shortRows = PatternBrushRecord(8, 8, 4, {BLACK, WHITE}, Bytes(16, 0));
    Bytes encoded = PatternBrushRecord(8, 8, 4, {0x808080, WHITE}, Bytes(32, 0));
    encoded[18] = 5; // data the download does not take
    struct Case
    {
        const char *name;
        Bytes brush;
        std::string expected;
    } cases[] = {
        {"rows outside the data", shortRows, "|0;0;100spE"},
        {"compressed pattern data", encoded, "|0;0;100spE|1;0;128ccE"},
    };
    Bytes good = PatternBrushRecord(8, 8, 4, {BLACK, WHITE}, Bytes(32, 0x0F));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string before = Brush(good);
        ASSERT_NE(before.find("|0;1;104spE"), std::string::npos) << Visible(before);
        EXPECT_EQ(Brush(c.brush), c.expected);
        // The failure must also drop what was held under number 104, or this pattern, equal to the
        // one in force before, would count as present and no data would be sent.
        EXPECT_EQ(Brush(PatternBrushRecord(8, 8, 4, {BLACK, WHITE}, Bytes(32, 0x0F))).substr(0, 18),
                  "|128;104;32;32sp{E")
            << "a good pattern afterwards is downloaded and selected again";
        Brush(SolidBrushRecord(BLACK));
    }
}

} // namespace
