// Figures, paths and rectangle fills: the commands and their numbers in the
// plain, packed and recording forms, the painting passes and the path clip.
#include <gtest/gtest.h>

#include "pagegen/pagegen_support.h"
#include "tools/voltra/voltra_reader.h"

namespace {

typedef std::vector<BYTE> Bytes;

#define PEN  JNL_PTS_SOLIDPEN
#define FILL JNL_PTS_RECTANGLES

class DrawTest : public PagegenTest
{
  protected:
    void Begin(WORD wModel = PG_MODEL_PLAIN, WORD wFormMode = 0)
    {
        m_ctx.js.wModelId = wModel;
        SetWord(JS_FORMMODE, wFormMode);
        ASSERT_TRUE(Start());
        ASSERT_TRUE(StartPage());
        ASSERT_TRUE(Record(ResetClipRecord()));
        Take();
    }
    // The commands of the stream since the last call, as "terminator:params" words.
    std::string Commands()
    {
        zvvoltra::Result r = zvvoltra::Read(m_cap.out, false);
        m_all += m_cap.out;
        m_cap.out.clear();
        std::string s;
        for (const zvvoltra::Item &it : r.items) {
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
    std::string m_all; // the stream read so far
    // Only the figure and path commands.
    std::string Figures()
    {
        std::string all = Commands(), s;
        size_t i = 0;
        while (i < all.size()) {
            size_t j = all.find(' ', i);
            std::string w = all.substr(i, j == std::string::npos ? std::string::npos : j - i);
            std::string t =
                w.substr(w[0] == '#' ? 1 : 0, w.find(':') == std::string::npos
                                                  ? std::string::npos
                                                  : w.find(':') - (w[0] == '#' ? 1 : 0));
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

TEST_F(DrawTest, FiguresCarryTheirNumbersWithTheEdgeAdjustment)
{
    struct Case
    {
        const char *name;
        WORD model;
        Bytes record;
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
        {"Bezier", PG_MODEL_PLAIN, PointsRecord(PEN, 1, {10, 10, 20, 0, 30, 0, 40, 10}),
         "bG:1,0,1,10,10,3,3,10,-10,10,0,10,10"},
        {"unknown kind draws nothing", PG_MODEL_PLAIN, PointsRecord(FILL, 9, {1, 2, 3, 4}), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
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
    EXPECT_TRUE(Record(
        PointsRecord(JNL_PTS_STARTFIGURE | JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED | JNL_FLAG_LONG, 1,
                     {-70000, 10, 20, 0, 30, 0, 40, 10})));
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_ALTERNATE | JNL_END_FILL)));
    EXPECT_EQ(Figures(),
              "#bgpG:0 #mvpG:0,-70000,10 #bzpG:1,3,70020,-10,10,0,10,10 #clpG #enpG #bgpG:1 "
              "#mvpG:0,0,0 #rrpG:0,0,0,3999,5999,0,0 #clpG #enpG #capG:1,2 #drpG:0,2");
    EXPECT_TRUE(Record(BitBltRecord(0x0000, 10, 20, 110, 70)));
    EXPECT_EQ(Figures(), "#bgpG:3 #rrpG:0,10,20,109,69,0,0 #enpG #drpG:3,1");
    EndPage();
    zvvoltra::Result r = zvvoltra::Read(m_all + m_cap.out, true);
    EXPECT_TRUE(r.ok) << r.error;
}

TEST_F(DrawTest, RecordingModeWritesPlainAbsolutePoints)
{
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
    EXPECT_TRUE(Record(SolidBrushRecord(0x0000FF)));
    EXPECT_TRUE(Record(PointsRecord(FILL, 80, {})));
    EXPECT_TRUE(Record(PointsRecord(FILL, 4, {0, 50, 10, 20})));
    std::string s = Commands();
    EXPECT_NE(s.find("ccE:1,1,76 dmG:0"), std::string::npos) << s;
    EXPECT_NE(s.find("lG:10,50,9,0"), std::string::npos) << s;
    // Inside the run a figure without pen or brush is still drawn.
    EXPECT_TRUE(Record(PointsRecord(0, 6, {0, 0, 5, 5})));
    EXPECT_EQ(Figures(), "rG:0,0,4,4,0");
    EXPECT_TRUE(Record(PointsRecord(0, 81, {})));
    int flushes = m_cap.flushes;
    EXPECT_TRUE(Record(PointsRecord(0, 6, {0, 0, 5, 5})));
    EXPECT_EQ(m_cap.flushes, flushes + 1);
    EXPECT_EQ(Figures(), "");
}

TEST_F(DrawTest, PathsGatherSegmentsAndPaintAtTheOutermostEnd)
{
    Begin();
    EXPECT_TRUE(Record(BeginPathRecord()));
    EXPECT_TRUE(Record(BeginPathRecord()));
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_STARTFIGURE, 18, {100, 100, 200, 100})));
    // A batch that goes on with the figure holds new points only.
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED, 18, {200, 200, 100, 200})));
    EXPECT_TRUE(Record(PointsRecord(JNL_PTS_STARTFIGURE, 1, {0, 0, 10, 0, 20, 10, 20, 20})));
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_ALTERNATE | JNL_END_FILL)));
    EXPECT_EQ(Figures(), "bgpG:0 mvpG:0,100,100 lnpG:1,1,100,0 lnpG:1,2,0,100,-100,0 clpG "
                         "mvpG:0,0,0 bzpG:1,3,10,0,10,10,0,10");
    EXPECT_TRUE(Record(EndPathRecord(JNL_END_WINDING | JNL_END_FILL | JNL_END_STROKE)));
    EXPECT_EQ(Figures(), "enpG drpG:0,3");
}

TEST_F(DrawTest, PathSegmentsOfEveryKind)
{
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
        {"spans add nothing, not even the close",
         PointsRecord(JNL_PTS_ENDFIGURE | JNL_PTS_CLOSED, 4, {0, 50, 10, 20}), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DefaultSettings(&m_ctx);
        Begin();
        EXPECT_TRUE(Record(BeginPathRecord()));
        Take();
        EXPECT_TRUE(Record(c.record));
        EXPECT_EQ(Figures(), c.expected);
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
    EXPECT_EQ(
        Figures(),
        "enpG bgpG:1 mvpG:0,300,1000 rrpG:0,300,1000,4599,2999,0,0 clpG enpG capG:1,2 drpG:0,2");
    // The next drawing sends the clip again.
    EXPECT_TRUE(Record(PointsRecord(FILL, 6, {400, 1100, 500, 1200})));
    std::string s = Commands();
    EXPECT_EQ(s.substr(0, 24), "cmE:1 caE:300,1000,4600,") << s;
}

TEST_F(DrawTest, RectangleFillsOfBlockTransfers)
{
    Begin();
    EXPECT_TRUE(Record(ClipRecord(0, 0, 4000, 6000)));
    Take();
    struct Case
    {
        const char *name;
        WORD rop4;
        std::string expected;
    } cases[] = {
        {"blackness", 0x0000, "wfE:1,0 spE:0,0,100 ccE:1,0,255 dmG:1 rG:10,20,109,69,0"},
        {"whiteness", 0xFFFF, "wfE:1,255 ccE:1,0,0 rG:10,20,109,69,0"},
        {"source without an image draws nothing", 0xCCCC, "wfE:1,204"},
        {"the special operation", 0xEAEA, "spE:1,0,100 wfE:1,238 rG:10,20,109,69,0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Record(BitBltRecord(c.rop4, 10, 20, 110, 70)));
        EXPECT_EQ(Commands(), c.expected);
    }
    EXPECT_TRUE(Record(HatchBrushRecord(2, 0x000000, 0xFFFFFF)));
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
    EXPECT_EQ(Figures(), "bgpG:3 rrpG:0,10,20,109,69,0,0 enpG drpG:3,1");
}

} // namespace
