// The document parser: a good document's commands, and the malformed-input
// table with the line of the first error.
#include <gtest/gtest.h>

#include <string>

#include "zvplat/docplayer.h"

TEST(DocParse, AGoodDocument)
{
    zvplat::DocParseResult r =
        zvplat::ParseDocument("# comment\n"
                              "document My doc  \n"
                              "page 100 200\n"
                              "  pen #FF0000 4 style=dash join=miter # trailing comment\n"
                              "  brush hatch 3 blue\n"
                              "  path\n"
                              "    moveto 1.5 2\n"
                              "    bezierto 1 1 2 2 3 3\n"
                              "    close\n"
                              "  clip\n"
                              "end-page\n"
                              "end-document\n");
    ASSERT_TRUE(r.ok) << r.line << ": " << r.message;
    ASSERT_EQ(r.commands.size(), 11u);
    EXPECT_EQ(r.commands[0].text, "My doc");
    EXPECT_EQ(r.commands[2].pen.color, 0xFF0000u);
    EXPECT_EQ(r.commands[2].pen.fl, (ULONG)(LA_GEOMETRIC | LA_STYLED));
    EXPECT_EQ(r.commands[2].pen.join, (ULONG)JOIN_MITER);
    EXPECT_EQ(r.commands[3].colors[1], 0xFFFFFFu); // default hatch background
    EXPECT_EQ(r.commands[5].fix[0], 24);           // 1.5 in 28.4
    EXPECT_EQ(r.commands[8].op, zvplat::DocOp::ClipPath);
    EXPECT_EQ(r.commands[8].line, 10);
}

TEST(DocParse, MalformedInputTable)
{
    const std::string head = "document d\npage\n"; // lines 1 and 2
    struct Case
    {
        const char *name;
        std::string text;
        int line;
        const char *message; // the start of the message
    } cases[] = {
        {"unknown command", head + "circle 1 2 3\n", 3, "unknown command"},
        {"text is not offered yet", head + "text 1 2 hello\n", 3, "unknown command"},
        {"missing arguments", head + "line 1 2 3\n", 3, "missing arguments"},
        {"extra arguments", head + "rect 1 2 3 4 5\n", 3, "too many arguments"},
        {"non-numeric", head + "line 1 2 x 4\n", 3, "coordinate: not a number"},
        {"hex is not a number", head + "line 0x10 2 3 4\n", 3, "coordinate: not a number"},
        {"fraction in a pixel value", head + "rect 1.5 2 3 4\n", 3,
         "coordinate: not a whole number"},
        {"out of range", head + "line 1 2 3 99999999999\n", 3, "coordinate out of range"},
        {"page outside a document", "page\n", 1, "page outside a document"},
        {"drawing outside a page", "document d\nline 1 2 3 4\n", 2, "line outside a page"},
        {"end-page without page", "document d\nend-page\n", 2, "end-page outside a page"},
        {"nested document", "document a\ndocument b\n", 2, "document inside a document"},
        {"page left open", head + "end-document\n", 3, "end-document with a page"},
        {"document left open at the end", "\ndocument d\n", 2, "document not ended"},
        {"path left open", head + "path\nmoveto 1 1\n", 3, "path not ended"},
        {"lineto before moveto", head + "path\nlineto 1 1\n", 4, "lineto without a moveto"},
        {"drawing inside a path", head + "path\nrect 1 2 3 4\n", 4, "rect inside a path"},
        {"beziers in threes", head + "path\nmoveto 0 0\nbezierto 1 1 2 2\n", 5,
         "wrong number of coordinates"},
        {"odd coordinate count", head + "polygon 1 2 3 4 5 6 7\n", 3,
         "wrong number of coordinates"},
        {"polygon of two points", head + "polygon 1 2 3 4\n", 3, "wrong number of coordinates"},
        {"hatch out of range", head + "brush hatch 6 red\n", 3, "hatch style out of range"},
        {"bad colour", head + "brush solid #12345G\n", 3, "not a colour"},
        {"a word after # is not a comment", head + "brush solid #red\n", 3, "not a colour"},
        {"short pattern", head + "brush pattern AA55 black white\n", 3,
         "pattern must be 16 hex digits"},
        {"unknown pen option", head + "pen red 2 width=3\n", 3, "unknown pen option"},
        {"alternate on a wide pen", head + "pen red 2 style=alternate\n", 3,
         "style=alternate needs"},
        {"too many style entries", head + "pen red 0 style=1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\n", 3,
         "too many style entries"},
        {"huge point count",
         head + "polyline" +
             [] {
                 std::string s;
                 for (int i = 0; i < 100001; i++)
                     s += " 1 1";
                 return s;
             }() +
             "\n",
         3, "too many points"},
        {"huge clip count",
         head + "clip rects" +
             [] {
                 std::string s;
                 for (int i = 0; i < 10001; i++)
                     s += " 0 0 1 1";
                 return s;
             }() +
             "\n",
         3, "too many clip rectangles"},
        {"line too long", head + "line 1 2 3 4" + std::string(5u << 20, ' ') + "\n", 3,
         "line too long"},
        {"clip without a kind", head + "clip ellipse 1 2\n", 3, "unknown clip kind"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvplat::DocParseResult r = zvplat::ParseDocument(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message;
        EXPECT_TRUE(r.commands.empty());
    }
}

TEST(DocParse, BinaryNoiseNeverCrashes)
{
    std::string noise;
    unsigned v = 12345;
    for (int i = 0; i < 20000; i++) {
        v = v * 1103515245u + 12345u;
        noise += (char)(v >> 16);
    }
    zvplat::DocParseResult r = zvplat::ParseDocument(noise);
    EXPECT_FALSE(r.ok);
    EXPECT_GT(r.line, 0);
}
