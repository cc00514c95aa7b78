// Commands sent only on change: clip, cached writers, position, origin, and
// the grey and mix conversions.
#include <gtest/gtest.h>

#include "pagegen_support.h"

namespace {

// Each test gets its own fixture object and so its own context; no cached value passes from one
// test to the next.
class StateTest : public ::testing::Test
{
  protected:
    BareContext b;
    BOOL Clip(const std::vector<BYTE> &rec)
    {
        return DsplSetClip(&b.ctx, rec.data(), (DWORD)rec.size());
    }
};

TEST_F(StateTest, ClipIsSentOnlyOnChange)
{
    b.state.adwPathValues[1] = 2; // the last clip path was filled alternate
    // Each row starts from the clip the row before it left. The cmE command appears only when the
    // clip mode changes between rectangle (1) and path (2), so the second rectangle sends just its
    // caE.
    struct Step
    {
        const char *name;
        std::vector<BYTE> record;
        const char *expected;
    } steps[] = {
        {"rectangle", ClipRecord(10, 20, 300, 400), "|1cmE|10;20;300;400caE"},
        {"same rectangle", ClipRecord(10, 20, 300, 400), ""},
        {"other rectangle", ClipRecord(0, 0, 5, 5), "|0;0;5;5caE"},
        {"clip path", ClipPathRecord(), "|2cmE|0;2capG"},
        {"same clip path", ClipPathRecord(), ""},
        // A reset clips to nothing, never to the path of the last figure.
        {"reset after the clip path", ResetClipRecord(), "|0;0capG"},
        {"second reset", ResetClipRecord(), ""},
        {"rectangle again", ClipRecord(0, 0, 5, 5), "|1cmE|0;0;5;5caE"},
        {"reset after a rectangle", ResetClipRecord(), "|2cmE|0;0capG"},
        {"clip path after a reset", ClipPathRecord(), "|0;2capG"},
        {"reset after it", ResetClipRecord(), "|0;0capG"},
        {"long rectangle", ClipRecord(-40000, 0, 70000, 50), "|1cmE|-40000;0;70000;50caE"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // Stops at the first refusal, because the later rows would be compared against the wrong
        // state.
        ASSERT_TRUE(Clip(s.record));
        EXPECT_EQ(b.Take(), s.expected);
    }
}

TEST_F(StateTest, ClipUpdateBeforeDrawingSkipsAPathClipAlreadyInForce)
{
    ASSERT_TRUE(Clip(ClipRecord(0, 0, 9, 9)));
    ASSERT_TRUE(DsplStoreBlock(&b.state, DSPL_BLOCK_CLIP, ClipPathRecord().data(), 4, FALSE));
    // Together with the stored path clip this sets up by hand the state in which the update before
    // drawing has nothing to send: clip mode 2, and neither mark of a path clip set.
    b.state.dwStateFlags &= ~(DWORD)DSPL_SF_PATHCLIP;
    b.state.dwClipMode = 2;
    b.Take();
    DsplSendClip(&b.ctx, TRUE);
    EXPECT_EQ(b.Take(), "") << "clip mode 2 already set and no clip taken from a path";
    DsplSendClip(&b.ctx, FALSE);
    EXPECT_EQ(b.Take(), "|0;0capG") << "slot 17 sends it all the same";
    // Cleared again so that dwClipFromPath alone is the reason for the next command.
    b.state.dwStateFlags &= ~(DWORD)DSPL_SF_PATHCLIP;
    b.state.dwClipFromPath = 1;
    DsplSendClip(&b.ctx, TRUE);
    EXPECT_EQ(b.Take(), "|0;0capG");
    // Sending uses up the mark; left set, it would cause the same command before the next figure.
    EXPECT_EQ(b.state.dwClipFromPath, 0u);
}

TEST_F(StateTest, CachedWritersSendOnlyChanges)
{
    // The rows share one state, so each builds on the values cached by those before it. The
    // lambdas capture nothing, which lets them convert to the plain function pointer.
    struct Step
    {
        const char *name;
        void (*write)(PDSPLCONTEXT);
        const char *expected;
    } steps[] = {
        {"draw mode", [](PDSPLCONTEXT pc) { VtDrawMode(pc, 1); }, "|1dmG"},
        {"draw mode again", [](PDSPLCONTEXT pc) { VtDrawMode(pc, 1); }, ""},
        {"draw mode 0", [](PDSPLCONTEXT pc) { VtDrawMode(pc, 0); }, "|0dmG"},
        {"rotation",
         [](PDSPLCONTEXT pc) {
             VtImageRotation(pc, 1);
             VtImageRotation(pc, 1);
         },
         "|1irG"},
        {"write functions per kind",
         [](PDSPLCONTEXT pc) {
             VtWriteFunction(pc, 1, 252);
             VtWriteFunction(pc, 2, 252);
             VtWriteFunction(pc, 1, 252);
         },
         "|1;252wfE|2;252wfE"},
        {"grey per kind",
         [](PDSPLCONTEXT pc) {
             VtGrey(pc, 0, 76);
             VtGrey(pc, 1, 76);
             VtGrey(pc, 0, 76);
         },
         "|1;0;76ccE|1;1;76ccE"},
        {"pattern select",
         [](PDSPLCONTEXT pc) {
             VtPatternSelect(pc, 0, 0, 100);
             VtPatternSelect(pc, 0, 0, 100);
             VtPatternSelect(pc, 0, 1, 100);
             VtPatternSelect(pc, 0, 1, 7);
             VtPatternSelect(pc, 1, 1, 7);
         },
         "|0;0;100spE|0;1;100spE|0;1;7spE|1;1;7spE"},
        {"glyph compression",
         [](PDSPLCONTEXT pc) {
             VtGlyphCompression(pc, 3);
             VtGlyphCompression(pc, 3);
         },
         "|3bcI"},
        {"forgotten caches send again",
         [](PDSPLCONTEXT pc) {
             DsplForgetCaches(pc->pState);
             VtDrawMode(pc, 0);
             VtImageRotation(pc, 1);
             VtWriteFunction(pc, 2, 252);
             VtGlyphCompression(pc, 3);
             VtGrey(pc, 0, 76);
         },
         "|0dmG|1irG|2;252wfE|3bcI"},
    };
    // Marks these entries as holding no value, so the first grey and pattern writes count as
    // changes. DsplForgetCaches() does not clear the greys: the last row writes grey 76 again and
    // expects no ccE.
    b.state.adwGrey[0] = b.state.adwGrey[1] = DSPL_CACHE_NONE;
    b.state.adwPatternSel[0][0] = b.state.adwPatternSel[1][0] = DSPL_CACHE_NONE;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.write(&b.ctx);
        EXPECT_EQ(b.Take(), s.expected);
    }
}

TEST_F(StateTest, RelativeMovesTurnWithTheEscapement)
{
    struct Case
    {
        // In tenths of a degree. Moves turn by whole quarters: 451 to 1350 count as 90 degrees,
        // where (10, 3) becomes 3 across and -10 down. Above 3150 the move is unturned again, and
        // so it is for the negative angle.
        LONG angle;
        const char *expected;
    } cases[] = {
        {0, "|10H|3V"},     {450, "|10H|3V"},    {451, "|3H|-10V"},   {900, "|3H|-10V"},
        {1350, "|3H|-10V"}, {1351, "|-10H|-3V"}, {2250, "|-10H|-3V"}, {2251, "|-3H|10V"},
        {3150, "|-3H|10V"}, {3151, "|10H|3V"},   {-900, "|10H|3V"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        VtRelativeMove(&b.ctx, 10, 3, c.angle);
        EXPECT_EQ(b.Take(), c.expected);
    }
    VtRelativeMove(&b.ctx, 10, 0, 900);
    EXPECT_EQ(b.Take(), "|-10V") << "no H for a zero component";
    VtRelativeMove(&b.ctx, 0, 0, 0);
    EXPECT_EQ(b.Take(), "");
}

TEST_F(StateTest, AbsolutePosition)
{
    // TRUE sends both coordinates, with a space before the Y value. With FALSE an unchanged Y is
    // left out, but a changed Y brings X along even when X is the same.
    VtAbsolutePosition(&b.ctx, 100, 200, TRUE);
    EXPECT_EQ(b.Take(), "|100X| 200Y");
    VtAbsolutePosition(&b.ctx, 150, 200, FALSE);
    EXPECT_EQ(b.Take(), "|150X");
    VtAbsolutePosition(&b.ctx, 150, 250, FALSE);
    EXPECT_EQ(b.Take(), "|150X|250Y");
    EXPECT_EQ(b.state.lPosX, 150);
    EXPECT_EQ(b.state.lPosY, 250);
}

TEST_F(StateTest, OriginResetsAndMovesByThePageOffset)
{
    b.state.alPageOffset[0] = 100;
    b.state.alPageOffset[1] = 50;
    // Gives the clip block something to lose, so the null check after the move means something.
    ASSERT_TRUE(Clip(ClipRecord(0, 0, 9, 9)));
    b.Take();
    ASSERT_TRUE(DsplSetOrigin(&b.ctx, 20, -70));
    // 100 + 20 = 120, and 50 - 70 = -20, which wraps to 4294967296 - 20 = 4294967276.
    EXPECT_EQ(b.Take(), "|120;4294967276loE") << "the parameters are unsigned 32-bit";
    EXPECT_EQ(b.state.apBlocks[DSPL_BLOCK_CLIP], nullptr);
    ASSERT_NE(b.state.apBlocks[DSPL_BLOCK_PEN], nullptr);
    // In recording mode the call still succeeds but writes no origin.
    b.SetWord(JS_FORMMODE, DSPL_FORM_RECORD);
    ASSERT_TRUE(DsplSetOrigin(&b.ctx, 1, 1));
    EXPECT_EQ(b.Take(), "");
    EXPECT_FALSE(DsplSetOrigin(NULL, 1, 1));
}

// A mix outside 1 to 16, such as 0x0011, gives 240, the same as 13. The high byte counts when it
// is 0x0B: with a low byte of 0, 0x0B or 0x0D the result is 160, while 0x0B10 still gives the 255
// of mix 16.
TEST(Conversions, Rop2ToRop3)
{
    struct Case
    {
        WORD mix;
        DWORD rop;
    } cases[] = {
        {1, 0},        {2, 5},        {3, 10},       {4, 15},       {5, 80},       {6, 85},
        {7, 90},       {8, 95},       {9, 160},      {10, 165},     {11, 240},     {12, 175},
        {13, 240},     {14, 245},     {15, 250},     {16, 255},     {0x0B0D, 160}, {0x0D0D, 240},
        {0x0B0B, 160}, {0x0B00, 160}, {0x0011, 240}, {0x0B10, 255}, {0xF0F0, 240},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mix);
        EXPECT_EQ(DsplRop2ToRop3(c.mix), c.rop);
    }
}

// The values fit weights of 30, 59 and 11 percent, rounded down after adding: 255 * 59 / 100 =
// 150.45 gives 150. Rounding each part first would make white 76 + 150 + 28 = 254, not 255. Red is
// the lowest byte of the colour.
TEST(Conversions, GreyLevels)
{
    EXPECT_EQ(DsplGreyOfColor(0x0000FF), 76u);
    EXPECT_EQ(DsplGreyOfColor(0x00FF00), 150u);
    EXPECT_EQ(DsplGreyOfColor(0xFF0000), 28u);
    EXPECT_EQ(DsplGreyOfColor(0xFFFFFF), 255u);
    EXPECT_EQ(DsplGreyOfColor(0xFF000000), 0u) << "the top byte is not a colour";
    // The record holds red, green and blue in the three bytes after its type, so the greys must
    // match those of the colour values above.
    const BYTE red[4] = {JNL_SETTEXTCOLOR, 255, 0, 0};
    const BYTE blue[4] = {JNL_SETTEXTCOLOR, 0, 0, 255};
    EXPECT_EQ(DsplGreyOfTextColor(red), 76u);
    EXPECT_EQ(DsplGreyOfTextColor(blue), 28u);
}

} // namespace
