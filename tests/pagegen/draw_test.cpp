// Figures, paths and rectangle fills: the commands and their numbers in the
// plain, packed and recording forms, the painting passes and the path clip.
#include <gtest/gtest.h>

#include "jnl_reader.h"
#include "pagegen_support.h"
#include "voltra_reader.h"

namespace {

typedef std::vector<BYTE> Bytes;

// Each flag asks for one kind of paint. A record can carry both, as PEN | FILL, or neither.
#define PEN  JNL_PTS_SOLIDPEN
#define FILL JNL_PTS_RECTANGLES

// The tests feed records in and read back what they wrote to m_cap.out. Take() gives the raw text,
// Commands() the parsed commands and Figures() a filtered list of them. Each of these uses up the
// output it returns, so an expectation covers only what came after the last read.
class DrawTest : public PagegenTest
{
  protected:
    // Sets only the model and the form mode, so a test that starts several documents calls
    // DefaultSettings() before each Begin(). A failed ASSERT in here leaves this function alone,
    // and the test body still goes on.
    void Begin(WORD wModel = PG_MODEL_PLAIN, WORD wFormMode = 0)
    {
        m_ctx.js.wModelId = wModel;
        SetWord(JS_FORMMODE, wFormMode);
        ASSERT_TRUE(Start());
        ASSERT_TRUE(StartPage());
        ASSERT_TRUE(Record(ResetClipRecord()));
        // Drops what the start of the document, the page and the clip reset wrote, so that the
        // first expectation of a test sees only its own records.
        Take();
    }
    // The commands of the stream since the last call, as "terminator:params" words.
    std::string Commands()
    {
        // The text is a fragment of the stream, so the second argument is false and r.ok is not
        // looked at. Tests that check the gathered stream pass true and look at r.ok.
        zvvoltra::Result r = zvvoltra::Read(m_cap.out, false);
        m_all += m_cap.out;
        m_cap.out.clear();
        std::string s;
        for (const zvvoltra::Item &it : r.items) {
            // Other items are left out, so an empty result means that no command was written, not
            // that no byte was. Where nothing at all may go out, the tests compare Take() with an
            // empty string.
            if (it.kind != zvvoltra::Kind::Command && it.kind != zvvoltra::Kind::Packed)
                continue;
            if (!s.empty())
                s += " ";
            s += it.kind == zvvoltra::Kind::Packed ? "#" : "";
            std::string p;
            for (const std::string &v : it.params)
                p += (p.empty() ? "" : ",") + v;
            s += it.terminator + (p.empty() ? "" : ":" + p);
        }
        return s;
    }
    // Grows only through Commands(), and so through Figures(). What Take() removes never gets
    // here.
    std::string m_all; // the stream read so far
    // Only the figure and path commands.
    std::string Figures()
    {
        // This uses up the settings commands along with the figures, so a test that needs both has
        // to call Commands() and search its text.
        std::string all = Commands(), s;
        size_t i = 0;
        while (i < all.size()) {
            size_t j = all.find(' ', i);
            std::string w = all.substr(i, j == std::string::npos ? std::string::npos : j - i);
            // Cuts the bare terminator out of the word. In "#lG:100" the colon is at 3 and the
            // text starts at 1, so two characters are taken; a word without a colon is taken to
            // its end.
            std::string t =
                w.substr(w[0] == '#' ? 1 : 0, w.find(':') == std::string::npos
                                                  ? std::string::npos
                                                  : w.find(':') - (w[0] == '#' ? 1 : 0));
            // Figure and path commands end in G, which already drops ccE, caE, cmE and the like.
            // The six names listed end in G too but only set drawing state. The clip command capG
            // passes, and several tests rely on seeing it.
            if (zvvoltra::KnownTerminator(t) && t.back() == 'G' && t != "dmG" && t != "irG" &&
                t != "lwG" && t != "lpG" && t != "dlG" && t != "mlG")
                s += (s.empty() ? "" : " ") + w;
            if (j == std::string::npos)
                break;
            i = j + 1;
        }
        return s;
    }
};

// The plain model takes one off the right and bottom edges, so 10,20,110,70 goes out as
// 10,20,109,69. PG_MODEL_EDGE keeps 110,70. A rectangle one dot large keeps its edges in the plain
// model as well.
TEST_F(DrawTest, FiguresCarryTheirNumbersWithTheEdgeAdjustment)
{
    // Round figures turn their box into a centre and radii: 10,20,30,60 gives centre 20,40 and
    // radii 10,20. The two points of an arc or a pie become offsets from the centre: with centre
    // 50,25 the point 100,25 is 50,0 and the point 50,0 is 0,-25.
    struct Case
    {
        const char *name;
        WORD model;
        // A span record of kind 4 has y as its second number and then pairs of x. For y 50 the
        // pair 10,20 becomes a line from 10,50 with length 20 - 10 - 1 = 9, since the right end is
        // not part of the span.
        Bytes record;
        // After the first point the numbers are differences, also across polygons of one list:
        // from 5,9 to 20,20 is 15,11. A last point equal to the first is dropped, so four points
        // count as three. A corner of 40 by 30 would give radii 20 and 15, but the rectangle is 20
        // high, which limits the radius to 10.
        std::string expected;
    } cases[] = {
        {"filled rectangle", PG_MODEL_PLAIN, PointsRecord(FILL, 6, {10, 20, 110, 70}),
         "rG:10,20,109,69,0"},
        {"rectangle one dot large", PG_MODEL_PLAIN, PointsRecord(FILL, 6, {10, 20, 11, 21}),
         "rG:10,20,11,21,0"},
        {"rectangle without adjustment", PG_MODEL_EDGE, PointsRecord(FILL, 6, {10, 20, 110, 70}),
         "rG:10,20,110,70,0"},
        {"two rectangles", PG_MODEL_PLAIN, PointsRecord(FILL, 6, {0, 0, 5, 5, 7, 7, 9, 12}),
         "rG:0,0,4,4,0 rG:7,7,8,11,0"},
        {"polyline, relative points", PG_MODEL_PLAIN,
         PointsRecord(PEN, 18, {100, 200, 150, 180, 150, 300}), "lG:100,200,50,-20,0,120"},
        {"polygon repeating its first point", PG_MODEL_PLAIN,
         PointsRecord(FILL, 22, {0, 0, 10, 0, 5, 9, 0, 0}), "pG:1,3,0,0,10,0,-5,9"},
        {"rectangular polygon", PG_MODEL_PLAIN,
         PointsRecord(FILL, 22, {10, 40, 10, 20, 30, 20, 30, 40}), "pG:1,4,10,39,0,-19,19,0,0,19"},
        {"ellipse", PG_MODEL_PLAIN, PointsRecord(FILL, 7, {10, 20, 30, 60}), "eG:20,40,10,20,0"},
        {"arc", PG_MODEL_PLAIN, PointsRecord(PEN, 3, {0, 0, 100, 50, 100, 25, 50, 0}),
         "eavG:50,25,50,25,50,0,0,-25,0"},
        {"pie", PG_MODEL_PLAIN, PointsRecord(FILL, 39, {0, 0, 100, 50, 100, 25, 50, 0}),
         "efvG:50,25,50,25,50,0,0,-25,0,1"},
        {"rounded rectangle, radius at most half the smaller side", PG_MODEL_PLAIN,
         PointsRecord(FILL, 72, {0, 0, 100, 20, 40, 30, 0, 0}), "rG:0,0,99,19,10"},
        {"horizontal spans", PG_MODEL_PLAIN, PointsRecord(PEN, 4, {0, 50, 10, 20, 40, 45}),
         "lG:10,50,9,0 lG:40,50,4,0"},
        {"Bezier, the short form with its point count", PG_MODEL_PLAIN,
         PointsRecord(PEN, 1, {10, 10, 20, 0, 30, 0, 40, 10}),
         "bG:1,0,1,4,10,10,3,3,10,-10,10,0,10,10"},
        {"Bezier, the long form without it", PG_MODEL_PLAIN,
         PointsRecord(PEN | JNL_FLAG_LONG, 1, {10, 10, 20, 0, 30, 0, 40, 10}),
         "bG:1,0,1,10,10,3,3,10,-10,10,0,10,10"},
        {"several polygons, one list", PG_MODEL_PLAIN,
         PolygonsRecord(FILL, 16406, {3, 3}, {0, 0, 10, 0, 5, 9, 20, 20, 30, 20, 25, 29}),
         "pG:2,3,3,0,0,10,0,-5,9,15,11,10,0,-5,9"},
        {"unknown kind draws nothing", PG_MODEL_PLAIN, PointsRecord(FILL, 9, {1, 2, 3, 4}), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a document of its own with fresh settings, so a model or a setting sent by
        // one case cannot change what the next one writes.
        DefaultSettings(&m_ctx);
        Begin(c.model);
        EXPECT_TRUE(Record(c.record));
        EXPECT_EQ(Figures(), c.expected);
        ASSERT_TRUE(EndDoc());
    }
}

TEST_F(DrawTest, PackedFormCarriesTheSameNumbers)
{
    Begin(PG_MODEL_PACKED);
    EXPECT_TRUE(Record(PointsRecord(PEN, 18, {100, 200, 150, 180})));
    EXPECT_TRUE(Record(PointsRecord(FILL, 6, {10, 20, 110, 70})));
    EXPECT_TRUE(Record(PointsRecord(FILL, 7, {10, 20, 30, 60})));
    EXPECT_EQ(Figures(), "#lG:100,200,50,-20 #rG:10,20,109,69,0 eG:20,40,10,20,0")
        << "ellipses are always plain";
    EXPECT_TRUE(Record(ClipRecord(0, 0, 4000, 6000)));
    EXPECT_TRUE(Record(BeginPathRecord()));
    // The x of -70000 does not fit in 16 bits, hence the long flag. The move is absolute and the
    // curve relative to it: 20 - (-70000) = 70020 and 0 - 10 = -10, then 10,0 and 10,10.
    EXPECT_TRUE(Record(
        PointsRecord(JNL_PTS_STARTFIGURE | JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED | JNL_FLAG_LONG, 1,
                     {-70000, 10, 20, 0, 30, 0, 40, 10})));
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_ALTERNATE | JNL_END_FILL)));
    // The end of the path closes path 0, makes path 1 out of the clip rectangle (4000,6000 less
    // one each), selects it with capG and only then paints path 0.
    EXPECT_EQ(Figures(),
              "#bgpG:0 #mvpG:0,-70000,10 #bzpG:1,3,70020,-10,10,0,10,10 #clpG #enpG #bgpG:1 "
              "#mvpG:0,0,0 #rrpG:0,0,0,3999,5999,0,0 #clpG #enpG #capG:1,2 #drpG:0,2");
    // The clip is now a path, so the block fill goes out as a path too. It takes number 3, beside
    // 0 for the drawn path and 1 for the clip.
    EXPECT_TRUE(Record(BitBltRecord(0x0000, 10, 20, 110, 70)));
    EXPECT_EQ(Figures(), "#bgpG:3 #rrpG:0,10,20,109,69,0,0 #enpG #drpG:3,1");
    EndPage();
    // Figures() moved the earlier text to m_all and the rest is still in m_cap.out. Joined in this
    // order they are the unbroken stream since Begin(), which has to read without an error.
    zvvoltra::Result r = zvvoltra::Read(m_all + m_cap.out, true);
    EXPECT_TRUE(r.ok) << r.error;
}

TEST_F(DrawTest, RecordingModeWritesPlainAbsolutePoints)
{
    // The form mode outweighs the model: although the model is the packed one, the commands come
    // out plain. The points are absolute, so the span from 10 to 20 ends at x 19 instead of having
    // length 9, and bzpG starts with 0 where the relative form has 1.
    Begin(PG_MODEL_PACKED, DSPL_FORM_RECORD);
    EXPECT_TRUE(Record(PointsRecord(PEN, 18, {100, 200, 150, 180})));
    EXPECT_TRUE(Record(PointsRecord(PEN, 4, {0, 50, 10, 20})));
    EXPECT_TRUE(Record(BeginPathRecord()));
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_STARTFIGURE, 1, {10, 10, 20, 0, 30, 0, 40, 10})));
    EXPECT_EQ(Figures(),
              "lG:100,200,150,180 lG:10,50,19,50 bgpG:0 mvpG:0,10,10 bzpG:0,3,20,0,30,0,40,10");
}

TEST_F(DrawTest, PaintingChoosesModeAndPasses)
{
    Begin();
    // Neither pen nor brush: only a flush.
    int flushes = m_cap.flushes;
    EXPECT_TRUE(Record(PointsRecord(0, 18, {0, 0, 5, 5})));
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(m_cap.flushes, flushes + 1);

    // A hatch fill under the default mix: the background colour, then the hatch over it.
    EXPECT_TRUE(Record(HatchBrushRecord(0, 0x000000, 0xFFFFFF)));
    // Two passes draw the same rectangle. The first lays down white with raster code 240 (0xF0),
    // which replaces the page. The second draws the black hatch with 160 (0xA0), which combines
    // pattern and page by AND, so the background stays between the hatch lines.
    EXPECT_TRUE(Record(PointsRecord(FILL, 6, {10, 20, 110, 70})));
    std::string s = Commands();
    EXPECT_NE(s.find("spE:0,0,100 ccE:1,0,255 dmG:1 irG:0 wfE:1,240 wfE:2,240 rG:10,20,109,69,0"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("spE:0,1,0 ccE:1,0,0 wfE:1,160 wfE:2,160 rG:10,20,109,69,0"),
              std::string::npos)
        << s;

    // A dashed pen under the default mix: first solid in the second colour word.
    EXPECT_TRUE(Record(PenRecord(1, 1, 0x000000)));
    // The line is drawn twice: once with the solid pattern lpG:0,0, then again after dlG has
    // defined the dashes and lpG:1,1 has selected them.
    EXPECT_TRUE(Record(PointsRecord(PEN, 18, {0, 0, 5, 5})));
    s = Commands();
    EXPECT_NE(s.find("lpG:0,0 spE:1,0,100 dmG:0 wfE:1,240 wfE:2,240 lG:0,0,5,5 dlG:1,12,4 lpG:1,1 "
                     "lG:0,0,5,5"),
              std::string::npos)
        << s;

    // The mix that leaves the page alone draws nothing.
    EXPECT_TRUE(Record(MixRecord(0x0B0B)));
    EXPECT_TRUE(Record(PointsRecord(FILL, 6, {0, 0, 5, 5})));
    EXPECT_EQ(Figures(), "");
}

TEST_F(DrawTest, BrushRunsDrawSpansAsLines)
{
    Begin();
    // Colours have red in the low byte. Pure red becomes the grey 76, about 0.299 x 255, which is
    // the number looked for below.
    EXPECT_TRUE(Record(SolidBrushRecord(0x0000FF)));
    // Kind 80 opens a brush run and kind 81 further down closes it. Neither brings any points.
    EXPECT_TRUE(Record(PointsRecord(FILL, 80, {})));
    EXPECT_TRUE(Record(PointsRecord(FILL, 4, {0, 50, 10, 20})));
    std::string s = Commands();
    // The brush colour is set up for lines here: the second number of ccE is 1 and dmG is 0, where
    // a filled figure has ccE:1,0 and dmG:1.
    EXPECT_NE(s.find("ccE:1,1,76 dmG:0"), std::string::npos) << s;
    EXPECT_NE(s.find("lG:10,50,9,0"), std::string::npos) << s;
    // Inside the run a figure without pen or brush is still drawn.
    EXPECT_TRUE(Record(PointsRecord(0, 6, {0, 0, 5, 5})));
    EXPECT_EQ(Figures(), "rG:0,0,4,4,0");
    EXPECT_TRUE(Record(PointsRecord(0, 81, {})));
    // Taken after the run was closed, so that only the flush of the next record is counted. That
    // record is the same one that drew a rectangle inside the run.
    int flushes = m_cap.flushes;
    EXPECT_TRUE(Record(PointsRecord(0, 6, {0, 0, 5, 5})));
    EXPECT_EQ(m_cap.flushes, flushes + 1);
    EXPECT_EQ(Figures(), "");
}

TEST_F(DrawTest, PathsGatherSegmentsAndPaintAtTheOutermostEnd)
{
    Begin();
    EXPECT_TRUE(Record(BeginPathRecord()));
    // The second begin only adds a level: the expected text holds a single bgpG:0.
    EXPECT_TRUE(Record(BeginPathRecord()));
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_STARTFIGURE, 18, {100, 100, 200, 100})));
    // A batch that goes on with the figure holds new points only.
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED, 18, {200, 200, 100, 200})));
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_STARTFIGURE, 1, {0, 0, 10, 0, 20, 10, 20, 20})));
    // Ends the inner level, so it writes nothing and its fill flag has no effect. The path stays
    // open for the outer end.
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_ALTERNATE | JNL_END_FILL)));
    EXPECT_EQ(Figures(), "bgpG:0 mvpG:0,100,100 lnpG:1,1,100,0 lnpG:1,2,0,100,-100,0 clpG "
                         "mvpG:0,0,0 bzpG:1,3,10,0,10,10,0,10");
    // This record alone decides the painting. Winding with fill gives drpG:0,3, where an alternate
    // fill elsewhere in these tests gives drpG:0,2; the stroke flag adds no figure command.
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_WINDING | JNL_END_FILL | JNL_END_STROKE)));
    EXPECT_EQ(Figures(), "enpG drpG:0,3");
}

TEST_F(DrawTest, PathSegmentsOfEveryKind)
{
    // Inside a path each figure first moves to its starting point: an ellipse to its leftmost
    // point, 10,40, an arc to its start, 100,25. The corner radii stay at 20,15 here, while the
    // plain rectangle of the same record is cut to 10. A polygon with no points, as in the counts
    // 3, 0, 3, is skipped without a move or a close.
    struct Case
    {
        const char *name;
        Bytes record;
        std::string expected;
    } cases[] = {
        {"rectangles", PointsRecord(0, 6, {10, 20, 110, 70}),
         "mvpG:0,10,20 rrpG:0,10,20,109,69,0,0"},
        {"rectangle figure of four points",
         PointsRecord(JNL_PTS_STARTFIGURE, 18, {10, 20, 110, 20, 110, 70, 10, 70}),
         "mvpG:0,10,20 mvpG:0,10,20 lnpG:1,4,0,0,99,0,0,49,-99,0"},
        {"ellipse", PointsRecord(0, 7, {10, 20, 30, 60}),
         "mvpG:0,10,40 eavpG:0,20,40,10,20,10,0,10,0,0"},
        {"arc", PointsRecord(0, 3, {0, 0, 100, 50, 100, 25, 50, 0}),
         "mvpG:0,100,25 eavpG:0,50,25,50,25,50,0,0,-25,0"},
        {"chord", PointsRecord(0, 23, {0, 0, 100, 50, 100, 25, 50, 0}),
         "mvpG:0,100,25 efvpG:0,50,25,50,25,50,0,0,-25,0,0"},
        {"rounded rectangle", PointsRecord(0, 72, {0, 0, 100, 20, 40, 30, 0, 0}),
         "mvpG:0,0,0 rrpG:0,0,0,99,19,20,15"},
        {"close only", PointsRecord(JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED, 0, {}), "clpG"},
        {"several polygons, each a closed figure",
         PolygonsRecord(JNL_PTS_STARTFIGURE | JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED, 16404, {3, 0, 3},
                        {0, 0, 10, 0, 5, 9, 20, 20, 30, 20, 25, 29}),
         "mvpG:0,0,0 lnpG:1,2,10,0,-5,9 clpG mvpG:0,20,20 lnpG:1,2,10,0,-5,9 clpG"},
        {"a region adds nothing, not even the close",
         RegionRecord(JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED, {{0, 4, {0, 9}}}), ""},
        {"spans add nothing, not even the close",
         PointsRecord(JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED, 4, {0, 50, 10, 20}), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DefaultSettings(&m_ctx);
        Begin();
        EXPECT_TRUE(Record(BeginPathRecord()));
        // Removes the begin of the path, so that the expected text is the segment alone.
        Take();
        EXPECT_TRUE(Record(c.record));
        EXPECT_EQ(Figures(), c.expected);
        // The path is still open at this point, and the document must end without failing all the
        // same.
        ASSERT_TRUE(EndDoc());
    }
}

TEST_F(DrawTest, APathWithoutPaintBecomesTheClip)
{
    Begin();
    EXPECT_TRUE(Record(BeginPathRecord()));
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_STARTFIGURE | JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED, 18,
                                    {0, 0, 50, 0, 50, 50})));
    Take();
    // Neither fill nor stroke is asked for, so the path is only ended. It stays defined as path 0,
    // and the clip record below selects it by that number.
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_WINDING)));
    EXPECT_EQ(Commands(), "enpG");
    EXPECT_TRUE(Record(ClipPathRecord()));
    EXPECT_EQ(Commands(), "capG:0,1");
}

TEST_F(DrawTest, APathPaintedUnderARectangleClipTurnsTheRectangleIntoAClipPath)
{
    Begin();
    EXPECT_TRUE(Record(ClipRecord(300, 1000, 4600, 3000)));
    EXPECT_TRUE(Record(BeginPathRecord()));
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_STARTFIGURE, 18, {400, 1100, 500, 1200})));
    Take();
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_ALTERNATE | JNL_END_FILL)));
    // The page's path has to end before the clip path can begin, and the clip must be selected
    // before path 0 is painted. The rectangle loses one at the right and bottom: 4600,3000 becomes
    // 4599,2999.
    EXPECT_EQ(
        Figures(),
        "enpG bgpG:1 mvpG:0,300,1000 rrpG:0,300,1000,4599,2999,0,0 clpG enpG capG:1,2 drpG:0,2");
    // The next drawing sends the clip again.
    EXPECT_TRUE(Record(PointsRecord(FILL, 6, {400, 1100, 500, 1200})));
    std::string s = Commands();
    // Only the head is compared: clip mode 1 and the rectangle. The area command carries 4600 as
    // given, without the adjustment seen in the path form.
    EXPECT_EQ(s.substr(0, 24), "cmE:1 caE:300,1000,4600,") << s;
}

// Path 0 holds the latest painted path, not the clip path of long ago: a
// reset after it clips to nothing, and the next fill is not cut to that path.
TEST_F(DrawTest, AResetAfterPaintedPathsClipsToNothing)
{
    Begin();
    EXPECT_TRUE(Record(BeginPathRecord()));
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_STARTFIGURE | JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED, 18,
                                    {200, 4000, 1000, 4000, 1000, 4800})));
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_ALTERNATE)));
    EXPECT_TRUE(Record(ClipPathRecord()));
    // Gives up the first path as the clip. From here path 0 is free to be defined anew by the
    // painted path below.
    EXPECT_TRUE(Record(ResetClipRecord()));
    EXPECT_TRUE(Record(ClipRecord(200, 200, 2000, 2000)));
    EXPECT_TRUE(Record(BeginPathRecord()));
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_STARTFIGURE | JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED, 18,
                                    {200, 200, 1800, 200, 1000, 1800})));
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_ALTERNATE | JNL_END_FILL)));
    // Drops everything up to here, so that the reset alone has to produce capG:0,0.
    Take();
    EXPECT_TRUE(Record(ResetClipRecord()));
    EXPECT_EQ(Commands(), "capG:0,0");
    EXPECT_TRUE(Record(PointsRecord(FILL, 6, {200, 2400, 2000, 3000})));
    std::string s = Commands();
    EXPECT_EQ(s.find("capG"), std::string::npos) << s;
    // Repeating the reset shows that the state is remembered: nothing is sent a second time.
    EXPECT_TRUE(Record(ResetClipRecord()));
    EXPECT_EQ(Commands(), "") << "the clip to nothing is in force";
}

TEST_F(DrawTest, ARectangleClipOfAnEarlierPageIsNotTurnedIntoAClipPath)
{
    Begin();
    EXPECT_TRUE(Record(ClipRecord(0, 0, 100, 100)));
    // The fill makes the rectangle go out to the page, so there is a clip from page one that could
    // wrongly be picked up later.
    EXPECT_TRUE(Record(PointsRecord(FILL, 6, {0, 0, 50, 50})));
    EXPECT_TRUE(Record(ResetClipRecord()));
    ASSERT_TRUE(EndPage());
    ASSERT_TRUE(StartPage());
    EXPECT_TRUE(Record(ResetClipRecord()));
    EXPECT_TRUE(Record(BeginPathRecord()));
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_STARTFIGURE | JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED, 18,
                                    {1000, 1000, 2000, 1000, 1500, 2000})));
    Take();
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_ALTERNATE | JNL_END_FILL)));
    // Under a rectangle clip, bgpG:1 with its rectangle and capG:1,2 would stand between these two
    // commands.
    EXPECT_EQ(Figures(), "enpG drpG:0,2") << "the page starts without a clip rectangle";
}

// A page starts without a clip: its first figure is not cut to the path that
// was the clip on the page before.
TEST_F(DrawTest, AClipPathOfAnEarlierPageIsNotSentAgain)
{
    Begin();
    EXPECT_TRUE(Record(BeginPathRecord()));
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_STARTFIGURE | JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED, 18,
                                    {0, 0, 500, 0, 500, 500})));
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_ALTERNATE)));
    EXPECT_TRUE(Record(ClipPathRecord()));
    // Drawing under the path clip puts that clip in force on the first page, which is the state
    // the second page must not take over.
    EXPECT_TRUE(Record(PointsRecord(FILL, 6, {0, 0, 50, 50})));
    ASSERT_TRUE(EndPage());
    ASSERT_TRUE(StartPage());
    Take();
    EXPECT_TRUE(Record(PointsRecord(FILL, 6, {1000, 1000, 2000, 2000})));
    std::string s = Commands();
    // The first figure of the page selects clip mode 2 with capG:0,0, the clip to nothing, instead
    // of path 0 with a fill rule.
    EXPECT_EQ(s.substr(0, 14), "cmE:2 capG:0,0") << s;
}

TEST_F(DrawTest, RectangleFillsOfBlockTransfers)
{
    Begin();
    EXPECT_TRUE(Record(ClipRecord(0, 0, 4000, 6000)));
    Take();
    // All cases run in one document and each expects only the settings that changed since the one
    // before. Whiteness shows no dmG:1 because blackness has sent it. Adding or moving a case
    // therefore changes the expected text of those after it.
    struct Case
    {
        const char *name;
        // Both bytes hold the same operation, and the number after wfE:1 is that byte: 0x55 is 85,
        // 0xCC is 204. The exception is 0xEA, which is sent as 238 with a pattern of its own.
        WORD rop4;
        std::string expected;
    } cases[] = {
        {"blackness", 0x0000, "wfE:1,0 spE:0,0,100 ccE:1,0,255 dmG:1 rG:10,20,109,69,0"},
        {"whiteness", 0xFFFF, "wfE:1,255 ccE:1,0,0 rG:10,20,109,69,0"},
        {"inversion of the destination", 0x5555, "wfE:1,85 rG:10,20,109,69,0"},
        {"the destination kept draws nothing", 0xAAAA, "wfE:1,170"},
        {"source without an image draws nothing", 0xCCCC, "wfE:1,204"},
        {"the special operation", 0xEAEA, "spE:1,0,100 wfE:1,238 rG:10,20,109,69,0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Record(BitBltRecord(c.rop4, 10, 20, 110, 70)));
        EXPECT_EQ(Commands(), c.expected);
    }
    EXPECT_TRUE(Record(HatchBrushRecord(2, 0x000000, 0xFFFFFF)));
    // A block fill with a hatch brush takes the same two passes as a filled figure, 240 and then
    // 160, but sets only wfE:1. The last number of spE:0,1,2 is the hatch style of the brush.
    EXPECT_TRUE(Record(BitBltRecord(0xF0F0, 10, 20, 110, 70)));
    std::string s = Commands();
    EXPECT_NE(
        s.find("wfE:1,240 spE:0,0,100 ccE:1,0,255 rG:10,20,109,69,0 spE:0,1,2 ccE:1,0,0 wfE:1,160 "
               "rG:10,20,109,69,0"),
        std::string::npos)
        << s;
}

TEST_F(DrawTest, ABlockFillUnderAPathClipIsAPathOfItsOwn)
{
    Begin();
    EXPECT_TRUE(Record(BeginPathRecord()));
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_STARTFIGURE, 18, {0, 0, 50, 0, 50, 50})));
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_ALTERNATE)));
    EXPECT_TRUE(Record(ClipPathRecord()));
    Take();
    EXPECT_TRUE(Record(BitBltRecord(0x0000, 10, 20, 110, 70)));
    // Under a rectangle clip the same record gives a plain rG. Under a path clip it is begun,
    // ended and painted as path 3, and no capG is needed because the clip is already selected.
    EXPECT_EQ(Figures(), "bgpG:3 rrpG:0,10,20,109,69,0,0 enpG drpG:3,1");
}

// ---- Regions, several polygons and the lines of brush runs ------------------------------

TEST_F(DrawTest, RecordsOfOwnLayoutAreFramedWhole)
{
    // A row is a count, top, bottom, the edges and the count again, two bytes each. The first row
    // starts at byte 8, after the header, so its top is at 10 and its closing count at 18; the
    // copies below change exactly these bytes. The value 0x70 is 112, beyond the bottom at 104.
    Bytes region = RegionRecord(FILL, {{100, 104, {10, 20}}, {104, 105, {}}});
    Bytes oddEdges = region, otherCount = region, upsideDown = region, longForm = region;
    oddEdges[8] = 1;       // a row of one edge
    otherCount[18] = 3;    // the count after the edges differs
    upsideDown[10] = 0x70; // top below the bottom
    longForm[1] |= JNL_FLAG_LONG;
    Bytes polygons = PolygonsRecord(FILL, 16404, {3, 1}, {0, 0, 10, 0, 5, 9, 7, 7});
    // The counts -1 and 5 add up to the four points that are there, so a check of the sum alone
    // would let this record through.
    Bytes negative = PolygonsRecord(FILL, 16404, {-1, 5}, {0, 0, 10, 0, 5, 9, 7, 7});
    Bytes pointShort = PolygonsRecord(FILL, 16406, {3, 2}, {0, 0, 10, 0, 5, 9, 7, 7});
    struct Case
    {
        const char *name;
        Bytes record;
        // The whole length in bytes, or 0 for a record that is refused. For two polygons it is 8
        // for the header, two counts of 4 and four points of 4.
        DWORD size;
    } cases[] = {
        {"region of two rows", region, 8 + 12 + 8},
        {"region row of an odd edge count", oddEdges, 0},
        {"region row whose counts differ", otherCount, 0},
        {"region row upside down", upsideDown, 0},
        {"region in the long form", longForm, 0},
        {"region without rows", RegionRecord(FILL, {}), 8},
        {"two polygons", polygons, 8 + 8 + 16},
        {"a negative point count", negative, 0},
        {"fewer points than counted", pointShort, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZVJnlRecordSize(c.record.data(), (DWORD)c.record.size()), c.size);
        // Cuts a good record at every length below its own. Each cut has to give 0, so that a
        // partial record is never taken for a whole one.
        for (DWORD cut = 0; c.size != 0 && cut < c.size; cut++)
            ASSERT_EQ(ZVJnlRecordSize(c.record.data(), cut), 0u) << "cut at " << cut;
    }
    // The slot takes only what frames whole, and writes nothing for the rest.
    Begin();
    EXPECT_FALSE(Record(otherCount));
    EXPECT_FALSE(Record(pointShort));
    EXPECT_EQ(Take(), "");
    EXPECT_TRUE(Record(region));
    EXPECT_NE(Figures(), "");
}

TEST_F(DrawTest, AFilledRegionIsTracedIntoOutlines)
{
    Begin();
    EXPECT_TRUE(Record(ClipRecord(0, 0, 4000, 6000)));
    Take();
    // One row from y 100 to 104 with the pair (10, 20), edge adjustment 1.
    EXPECT_TRUE(Record(RegionRecord(FILL, {{100, 104, {10, 20}}})));
    std::string s = Commands();
    // The clip rectangle became the clip path before (see below).
    EXPECT_NE(s.find("cmE:2 capG:1,2 bgpG:0 mvpG:0,19,100 lnpG:1,4,-9,0,0,3,9,0,0,-1 clpG enpG "
                     "drpG:0,2"),
              std::string::npos)
        << s;
    EXPECT_EQ(s.find("caE"), std::string::npos) << "the clip is not brought up to date: " << s;
    // The outlines left the clip mode at the path: the next figure sends the rectangle again.
    EXPECT_TRUE(Record(PointsRecord(FILL, 6, {10, 20, 110, 70})));
    s = Commands();
    EXPECT_EQ(s.substr(0, 24), "cmE:1 caE:0,0,4000,6000 ") << s;
}

// Under a rectangle clip a region is painted as any path is: the rectangle
// becomes the clip path first, so that neither the region nor a block fill
// after it, which finds the path clip mode, is clipped by a clip path of
// before.
TEST_F(DrawTest, ARegionUnderARectangleClipIsClippedByThatRectangle)
{
    Begin();
    EXPECT_TRUE(Record(BeginPathRecord()));
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_STARTFIGURE, 18, {0, 0, 50, 0, 50, 50})));
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_ALTERNATE)));
    EXPECT_TRUE(Record(ClipPathRecord()));
    // The rectangle replaces the path as the clip, but the old clip path is still defined. The
    // region must not end up cut by it.
    EXPECT_TRUE(Record(ClipRecord(100, 200, 300, 400)));
    Take();
    EXPECT_TRUE(Record(RegionRecord(FILL, {{100, 104, {10, 20}}})));
    std::string s = Commands();
    size_t clip = s.find("bgpG:1 mvpG:0,100,200"), region = s.find("bgpG:0 ");
    ASSERT_NE(clip, std::string::npos) << s;
    // The clip path is built before the region's path is begun, since one path has to be finished
    // before another can start.
    EXPECT_LT(clip, region) << s;
    EXPECT_NE(s.find("cmE:2 capG:1,2"), std::string::npos) << s;
    EXPECT_TRUE(Record(BitBltRecord(0x0000, 10, 20, 110, 70)));
    EXPECT_EQ(Figures(), "bgpG:3 rrpG:0,10,20,109,69,0,0 enpG drpG:3,1");
}

TEST_F(DrawTest, RegionRunsAndTheirVertices)
{
    struct Case
    {
        const char *name;
        WORD model;
        WORD formMode;
        // Each row is a top, a bottom that is not included, and pairs of x. Row 5 to 5 has no
        // height and leaves no trace. The runs of all first pairs come out before those of the
        // second pairs, so x 20 to 24 in row 1 precedes x 10 to 14 in row 0.
        std::vector<RegionRow> rows;
        // The first case walks from 19,0 to 10,0 and 10,1, steps out to 8,2, goes down to 8,3,
        // across to 21,3, up to 21,2, which appears twice, and back to 19,1. The one dot row is
        // traced from y 50 to 51 so that the outline has some height.
        std::string expected;
    } cases[] = {
        {"rows that touch and overlap make one run with its vertices",
         PG_MODEL_PLAIN,
         0,
         {{0, 2, {10, 20}}, {2, 4, {8, 22}}},
         "bgpG:0 mvpG:0,19,0 lnpG:1,8,-9,0,0,1,-2,1,0,1,13,0,0,-1,0,0,-2,-1 clpG enpG drpG:0,2"},
        {"one dot row counts as two",
         PG_MODEL_PLAIN,
         0,
         {{50, 51, {5, 9}}},
         "bgpG:0 mvpG:0,8,50 lnpG:1,3,-3,0,0,1,3,0 clpG enpG drpG:0,2"},
        {"two dot rows without the edge adjustment",
         PG_MODEL_EDGE,
         0,
         {{50, 52, {5, 9}}},
         "bgpG:0 mvpG:0,9,50 lnpG:1,3,-4,0,0,2,4,0 clpG enpG drpG:0,1"},
        {"pairs that do not overlap and pairs of a second index make runs of their own",
         PG_MODEL_PLAIN,
         0,
         {{0, 1, {0, 4, 10, 14}}, {1, 2, {20, 24}}, {5, 5, {0, 1}}},
         "bgpG:0 mvpG:0,3,0 lnpG:1,3,-3,0,0,1,3,0 clpG mvpG:0,23,1 lnpG:1,3,-3,0,0,1,3,0 clpG "
         "mvpG:0,13,0 lnpG:1,3,-3,0,0,1,3,0 clpG enpG drpG:0,2"},
        {"recording mode, absolute points",
         PG_MODEL_PLAIN,
         DSPL_FORM_RECORD,
         {{100, 104, {10, 20}}},
         "bgpG:0 mvpG:0,19,100 lnpG:0,4,10,100,10,103,19,103,19,102 clpG enpG drpG:0,2"},
        {"packed mode",
         PG_MODEL_PACKED,
         0,
         {{100, 104, {10, 20}}},
         "#bgpG:0 #mvpG:0,19,100 #lnpG:1,4,-9,0,0,3,9,0,0,-1 #clpG #enpG #drpG:0,2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DefaultSettings(&m_ctx);
        Begin(c.model, c.formMode);
        EXPECT_TRUE(Record(RegionRecord(FILL, c.rows)));
        EXPECT_EQ(Figures(), c.expected);
        ASSERT_TRUE(EndDoc());
        zvvoltra::Result r = zvvoltra::Read(m_all + m_cap.out, true);
        EXPECT_TRUE(r.ok) << r.error;
        // Without this the next case would read this document's stream again in front of its own.
        m_all.clear();
    }
}

TEST_F(DrawTest, RegionsDrawnWithAPen)
{
    Begin();
    // A solid pen fills the outlines as a brush of its colour; the brush goes back after.
    EXPECT_TRUE(Record(PenRecord(0, 1, 0x0000FF)));
    EXPECT_TRUE(Record(SolidBrushRecord(0x00FF00)));
    EXPECT_TRUE(Record(RegionRecord(PEN, {{10, 12, {5, 9}}})));
    std::string s = Commands();
    // The pen's red, grey 76, is sent as a fill colour. After the painting the brush's green comes
    // back as 150, about 0.587 x 255, and no line width is sent because no line is drawn.
    EXPECT_NE(s.find("ccE:1,0,76 dmG:1"), std::string::npos) << s;
    EXPECT_NE(s.find("drpG:0,2 ccE:1,0,150"), std::string::npos) << s;
    EXPECT_EQ(s.find("lwG"), std::string::npos) << s;

    // A dashed pen draws every dot row's pairs as segments, in its two passes.
    EXPECT_TRUE(Record(PenRecord(1, 1, 0x000000)));
    // The region covers dot rows 10 and 11, each with two pairs. That makes four lines, and the
    // second pass repeats them in the same order.
    EXPECT_TRUE(Record(RegionRecord(PEN, {{10, 12, {5, 9, 20, 30}}})));
    EXPECT_EQ(Figures(), "lG:5,10,3,0 lG:20,10,9,0 lG:5,11,3,0 lG:20,11,9,0 "
                         "lG:5,10,3,0 lG:20,10,9,0 lG:5,11,3,0 lG:20,11,9,0");
}

TEST_F(DrawTest, PolygonsTakeTheFillRuleOfTheirKind)
{
    Begin();
    std::vector<SHORT> xy = {0, 0, 10, 0, 5, 9, 20, 20, 30, 20, 25, 29};
    // Both records use the same points, so the change from irG:1 to irG:0 comes from the kind
    // alone: 16404 against 16406.
    EXPECT_TRUE(Record(PolygonsRecord(FILL, 16404, {3, 3}, xy)));
    std::string s = Commands();
    EXPECT_NE(s.find("irG:1"), std::string::npos) << s;
    EXPECT_NE(s.find("pG:2,3,3,"), std::string::npos) << s;
    EXPECT_TRUE(Record(PolygonsRecord(FILL, 16406, {3, 3}, xy)));
    s = Commands();
    EXPECT_NE(s.find("irG:0"), std::string::npos) << s;
}

TEST_F(DrawTest, BrushLinesWithoutAPenOrOverAStyledOne)
{
    // The fill flag without the pen flag: the lines are drawn with the brush alone.
    for (WORD kind : {4, 80, 81}) {
        SCOPED_TRACE(kind);
        DefaultSettings(&m_ctx);
        Begin();
        EXPECT_TRUE(Record(SolidBrushRecord(0x0000FF)));
        // Only kind 4 carries a span. Kinds 80 and 81 have no points, so for them just the line
        // colour of the brush is checked.
        EXPECT_TRUE(Record(PointsRecord(
            FILL, kind, kind == 4 ? std::vector<LONG>{0, 50, 10, 20} : std::vector<LONG>{})));
        std::string s = Commands();
        EXPECT_NE(s.find("ccE:1,1,76 dmG:0"), std::string::npos) << s;
        if (kind == 4) {
            EXPECT_NE(s.find("lG:10,50,9,0"), std::string::npos) << s;
        }
        ASSERT_TRUE(EndDoc());
    }
    // Over a dashed record pen the solid brush line decides the raster operation.
    DefaultSettings(&m_ctx);
    Begin();
    EXPECT_TRUE(Record(PenRecord(1, 1, 0x000000)));
    EXPECT_TRUE(Record(SolidBrushRecord(0x000000)));
    // The low byte 0x0D is the GDI mix R2_COPYPEN, the high byte 0x0B is R2_NOP for the
    // background. The line has to go out once with code 240, as a solid brush does, not by the
    // rules of the dashed pen.
    EXPECT_TRUE(Record(MixRecord(0x0B0D)));
    EXPECT_TRUE(Record(PointsRecord(PEN | FILL, 4, {0, 50, 10, 20})));
    std::string s = Commands();
    EXPECT_NE(s.find("wfE:1,240 wfE:2,240 lG:10,50,9,0"), std::string::npos) << s;
}

} // namespace
