// Streams written by hand for what the generator's documents do not reach
// yet: glyphs downloaded, drawn and referenced; raster operations; the
// overlay macro run on each page; unknown commands by their offset.
#include <string>

#include <gtest/gtest.h>

#include "preview.h"

namespace {

using namespace std::string_literals;

#define GS "\x1D"

// The job setup of a 600-dpi A4 job, without the job-language bracket (a
// piece of a page for the reader).
const std::string kSetup = GS "1;0mmE" GS "0;0.12muE" GS "A4psE" GS "0poE";

zvpreview::Result Preview(const std::string &s, bool strict = true, int dpi = 600)
{
    zvpreview::Options o;
    o.dpi = dpi;
    o.strict = strict;
    o.pageOffset600[0] = o.pageOffset600[1] = 0; // the device origin at the paper's corner
    return zvpreview::Render(reinterpret_cast<const uint8_t *>(s.data()), s.size(), o);
}

TEST(PreviewStream, GlyphsAreDownloadedDrawnAndReferencedByNumber)
{
    // A 4 x 2 glyph (its left two dots set) downloaded as glyph 4, drawn at
    // (100, 200); the position moves on by its width, so the reference
    // draws it again at (104, 200). Glyph 5 comes compressed (a pair of 0xC0
    // and no further repeats), then a one-shot glyph.
    std::string s = kSetup +
                    GS "1;1;0ccE" GS "3;184wfE" GS "100X" GS " 200Y" GS "0bcI" GS
                       "2;4;4;2;0db{I\xC0\xC0" GS "4dbI" GS "4dbI" GS "3bcI" GS
                       "3;5;4;2;0db{I\xC0\xC0\x00"s +
                    GS "5dbI" GS "0bcI" GS "2;4;2;0bi{I\xC0\xC0\x0C";
    zvpreview::Result r = Preview(s);
    ASSERT_TRUE(r.ok) << r.error << " at " << r.errorOffset;
    ASSERT_EQ(r.pages.size(), 1u);
    const zvpreview::Page &p = r.pages[0];
    for (int x : {100, 101, 104, 105, 108, 109, 112, 113})
        EXPECT_EQ(p.At(x, 201), 0) << x;
    for (int x : {102, 103, 106, 107, 110, 111, 114})
        EXPECT_EQ(p.At(x, 200), 255) << x;
    EXPECT_EQ(p.At(100, 202), 255);

    // A glyph drawn before it is loaded, and one deleted, are faults.
    for (const std::string &bad :
         {GS "100X" GS " 200Y" GS "7dbI\x0C"s,
          GS "0bcI" GS "2;4;4;2;0db{I\xC0\xC0" GS "0;4;0;0;0db{I" GS "4dbI\x0C"s}) {
        zvpreview::Result f = Preview(kSetup + bad);
        EXPECT_FALSE(f.ok);
        EXPECT_NE(f.error.find("before it is loaded"), std::string::npos) << f.error;
    }
}

TEST(PreviewStream, RasterOperationsWorkOnGreyLevels)
{
    // A grey-0x80 square under each operation, over a black left half.
    struct Case
    {
        unsigned rop;
        int overBlack, overWhite;
    } cases[] = {
        {240, 0x80, 0x80}, // the brush
        {160, 0x00, 0x80}, // brush and page
        {250, 0x80, 0xFF}, // brush or page
        {90, 0x80, 0x7F},  // brush xor page
        {85, 0xFF, 0x00},  // the page inverted
        {0, 0x00, 0x00},   {255, 0xFF, 0xFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rop);
        std::string s = kSetup +
                        GS "0;0;100spE" GS "1;0;0ccE" GS "1dmG" GS "0;0;99;199;0rG" GS
                           "1;0;128ccE" GS "1;" +
                        std::to_string(c.rop) + "wfE" GS "0;0;199;199;0rG\x0C";
        zvpreview::Result r = Preview(s);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.pages[0].At(50, 50), c.overBlack);
        EXPECT_EQ(r.pages[0].At(150, 50), c.overWhite);
    }
}

TEST(PreviewStream, TheOverlayMacroRunsOnEachPage)
{
    // Macro 0 fills (0, 0)-(9, 9) black; each page runs it, the second
    // with its origin moved by (100, 0).
    std::string s = kSetup + GS "0bmM" GS "0;0;100spE" GS "1;0;0ccE" GS "1;240wfE" GS "1dmG" GS
                                "0;0;9;9;0rG" GS "emM" GS "0;0smM\x0C" GS "100;0loE" GS "0;0smM" GS
                                "0;0loE\x0C";
    zvpreview::Result r = Preview(s);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(r.pages[0].At(5, 5), 0);
    EXPECT_EQ(r.pages[0].At(105, 5), 255);
    EXPECT_EQ(r.pages[1].At(5, 5), 255);
    EXPECT_EQ(r.pages[1].At(105, 5), 0);
}

TEST(PreviewStream, UnknownCommandsAreReportedByOffsetOrRefused)
{
    std::string head = kSetup + GS "1dmG";
    std::string s = head + GS "7;7zzE" GS "0;0;100spE" GS "1;0;0ccE" GS "0;0;9;9;0rG\x0C";
    zvpreview::Result lenient = Preview(s, false);
    ASSERT_TRUE(lenient.ok) << lenient.error;
    ASSERT_FALSE(lenient.notes.empty());
    char at[16];
    snprintf(at, sizeof at, "%08zx", head.size());
    EXPECT_EQ(lenient.notes[0].rfind(at, 0), 0u) << lenient.notes[0];
    EXPECT_EQ(lenient.pages[0].At(5, 5), 0); // the rest is drawn
    zvpreview::Result strict = Preview(s, true);
    EXPECT_FALSE(strict.ok);
    EXPECT_EQ(strict.errorOffset, head.size());
}

TEST(PreviewStream, TheOriginStartsAtThePageOffsetUntilTheStreamMovesIt)
{
    // A fill of dots 0..9 with the printer's page offset of 100 dots, then
    // with the origin moved to 150 (the generator sends the offset added in).
    std::string s = kSetup + GS "0;0;100spE" GS "1;0;0ccE" GS "1dmG" GS "0;0;9;9;0rG" GS
                                "150;100loE" GS "0;20;9;29;0rG\x0C";
    zvpreview::Options o;
    o.dpi = 600;
    o.strict = true;
    zvpreview::Result r =
        zvpreview::Render(reinterpret_cast<const uint8_t *>(s.data()), s.size(), o);
    ASSERT_TRUE(r.ok) << r.error;
    const zvpreview::Page &p = r.pages[0];
    EXPECT_EQ(p.At(5, 5), 255);
    EXPECT_EQ(p.At(105, 105), 0);
    EXPECT_EQ(p.At(155, 125), 0);
    EXPECT_EQ(p.At(105, 125), 255);
}

TEST(PreviewStream, PaperOrientationAndResolutionSetThePicture)
{
    struct Case
    {
        const char *name;
        std::string setup;
        int dpi, width, height;
    } cases[] = {
        {"A4 portrait at 100 dpi", GS "0;0.12muE" GS "A4psE" GS "0poE", 100, 827, 1169},
        {"A4 landscape", GS "0;0.12muE" GS "A4psE" GS "1poE", 100, 1169, 827},
        {"letter", GS "0;0.12muE" GS "LTpsE" GS "0poE", 100, 850, 1100},
        {"a user size in dots at 300 dpi", GS "0;0.24muE" GS "-1;600;900psE" GS "0poE", 100, 200,
         300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvpreview::Result r = Preview(c.setup + "\x0C", true, c.dpi);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.pages.size(), 1u);
        EXPECT_EQ(r.pages[0].width, c.width);
        EXPECT_EQ(r.pages[0].height, c.height);
    }
}

} // namespace

namespace {

TEST(PreviewStream, PatternsShowTheirShareOfInkBelowTheDeviceResolution)
{
    // An 8 x 8 checker (half ink) and a 16 x 16 pattern with one row of ink
    // (a sixteenth), each filled over 600 x 600 dots of a 600-dpi page and
    // previewed at 100 dpi: a pixel stands for 6 x 6 dots.
    struct Case
    {
        const char *name;
        std::string pattern;
        int grey;
    } cases[] = {
        {"checker", GS "8;9;8;8sp{E\xAA\x55\xAA\x55\xAA\x55\xAA\x55"s, 128},
        {"one row in sixteen", GS "32;9;16;16sp{E\xFF\xFF"s + std::string(30, '\0'), 255 - 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string s =
            kSetup + c.pattern + GS "0;1;9spE" GS "1;0;0ccE" GS "1dmG" GS "0;0;599;599;0rG\x0C";
        zvpreview::Result r = Preview(s, true, 100);
        ASSERT_TRUE(r.ok) << r.error;
        int sum = 0;
        for (int y = 0; y < 96; y++)
            for (int x = 0; x < 96; x++)
                sum += r.pages[0].At(x, y);
        EXPECT_NEAR(sum / (96 * 96), c.grey, 4);
    }
}

} // namespace

namespace {

// Malformed streams (cut short anywhere, or a byte changed anywhere) are
// drawn as far as they go or refused, never read past their end.
TEST(PreviewStream, MalformedStreamsAreDrawnAsFarAsTheyGo)
{
    const std::string good =
        kSetup +
        GS "0;0;100spE" GS "1;0;128ccE" GS "1dmG" GS "10;10;99;99;0rG" GS "32;3;16;16sp{E" +
        std::string(32, '\x81') +
        GS "0;1;3spE" GS "0bgpG" GS "0;100;100mvpG" GS " 1;2;100;0;0;100lnpG" GS
           " 1;3;10;10;20;0;30;30bzpG" GS "clpG" GS "enpG" GS "0;4drpG" GS "0;2capG" GS
           "1;1;0ccE" GS "12;2;3lwG" GS " 5;6;2dlG" GS "1;5lpG" GS " 100;100;50;50lG" GS "100X" GS
           " 200Y" GS "5;8;2;80;20;0;srI" GS "2;2u{I\x0F\xF0" GS "erI" GS "0bcI" GS
           "2;4;4;2;0db{I\xC0\xC0" GS "4dbI" GS "1;1;1;0;10;2;2;20;20;0scrI" GS
           "4;2cu{I\x10\x20\x30\x40" GS "ecrI\x0C";
    ASSERT_TRUE(Preview(good, true, 20).ok);
    for (size_t i = 0; i < good.size(); i++) {
        SCOPED_TRACE(i);
        std::string cut = good.substr(0, i);
        zvpreview::Result r = Preview(cut, false, 20);
        EXPECT_TRUE(r.ok) << r.error;
        for (char c : {'\x1D', '9', ';', '{', '\xF0', '-'}) {
            std::string changed = good;
            changed[i] = c;
            zvpreview::Result lenient = Preview(changed, false, 20);
            EXPECT_TRUE(lenient.ok) << lenient.error;
            Preview(changed, true, 20); // refused or drawn, without a fault of its own
        }
    }
}

} // namespace
