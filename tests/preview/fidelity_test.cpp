// What is drawn is what is printed: each document of the table is drawn by the
// engine's own drawing into bitmaps at the device resolution (no driver), and
// printed through the whole road; the VOLTRA stream's preview at the same
// resolution must match the engine's pages within the tolerance below. A page
// beyond it writes both pictures and their difference into the test's output
// folder.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "preview.h"
#include "print_run.h"
#include "zvplat/docbitmap.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDpi = 600; // the device resolution of the model printed on

// The tolerance. Both pictures are compared as grey levels averaged over
// cells of 8 x 8 dots (75 cells an inch): the printer's patterns (hatches,
// one-bit pattern brushes that stand for colours) and the engine's solid
// colours then compare by their density, not dot by dot. A cell differs when
// its grey levels are more than kGreyStep apart (an eighth of the range): a
// one-dot edge moves a cell's level by that much at most, and a pattern's
// density stays that close to the colour it stands for. A
// differing cell is displaced by the distance (in cells, up to kSearch) to
// the nearest cell of the other picture that matches it, both ways. The
// generator moves right and bottom edges one dot in and its lines sit on dot
// centres, so an edge moves by a cell at most: a page differs when more than
// kMaxShare of its cells are displaced by more than kMaxShift, or when any
// edge is displaced by more than kMaxEdge (a shape moved, not only an edge
// rounded), whatever the share.
//
// Device-font text is drawn by the printer's own faces, which the preview
// stands in for with TrueType faces of similar metrics, and the engine with
// the document's face: the letters stand on the same baselines over the same
// runs, but their strokes differ within each character, by up to a character
// width. A page with device-font text is held to the share of differing
// cells only, not to the largest displaced edge. Text in TrueType faces
// reaches the printer as the engine's own glyph bitmaps and is held to the
// whole tolerance.
constexpr int kCell = 8;
constexpr int kGreyStep = 32;
constexpr int kMaxShift = 1;
constexpr double kMaxShare = 0.002;
constexpr int kMaxEdge = 2;
constexpr int kSearch = 8;

struct Cells
{
    int cx = 0, cy = 0;
    std::vector<int> v;
    int At(int x, int y) const { return v[size_t(y) * size_t(cx) + size_t(x)]; }
};

Cells Average(int w, int h, const std::function<int(int, int)> &grey)
{
    Cells c;
    c.cx = w / kCell;
    c.cy = h / kCell;
    c.v.assign(size_t(c.cx) * size_t(c.cy), 0);
    for (int y = 0; y < c.cy * kCell; y++)
        for (int x = 0; x < c.cx * kCell; x++)
            c.v[size_t(y / kCell) * size_t(c.cx) + size_t(x / kCell)] += grey(x, y);
    for (int &v : c.v)
        v /= kCell * kCell;
    return c;
}

struct Comparison
{
    size_t unmatched = 0;
    size_t cells = 0;
    int largestShift = 0;
    std::vector<uint8_t> diff; // per cell: 255 same, 128 displaced, 0 unmatched
};

// Unmatched cells: those displaced by more than kMaxShift; the largest edge
// displacement is that of the cells that match within kSearch.
Comparison Compare(const Cells &a, const Cells &b)
{
    Comparison r;
    int cx = std::min(a.cx, b.cx), cy = std::min(a.cy, b.cy);
    r.cells = size_t(cx) * size_t(cy);
    r.diff.assign(r.cells, 255);
    // The distance to the nearest matching cell of q, kSearch + 1 for none.
    auto near = [&](const Cells &p, const Cells &q, int x, int y) {
        for (int d = 0; d <= kSearch; d++)
            for (int dy = -d; dy <= d; dy++)
                for (int dx = -d; dx <= d; dx++) {
                    if (std::max(std::abs(dx), std::abs(dy)) != d)
                        continue;
                    int qx = x + dx, qy = y + dy;
                    if (qx < 0 || qy < 0 || qx >= cx || qy >= cy)
                        continue;
                    if (std::abs(p.At(x, y) - q.At(qx, qy)) <= kGreyStep)
                        return d;
                }
        return kSearch + 1;
    };
    for (int y = 0; y < cy; y++)
        for (int x = 0; x < cx; x++) {
            if (std::abs(a.At(x, y) - b.At(x, y)) <= kGreyStep)
                continue;
            int shift = std::max(near(a, b, x, y), near(b, a, x, y));
            if (shift <= kSearch)
                r.largestShift = std::max(r.largestShift, shift);
            if (shift > kMaxShift) {
                r.unmatched++;
                r.diff[size_t(y) * size_t(cx) + size_t(x)] = 0;
            } else {
                r.diff[size_t(y) * size_t(cx) + size_t(x)] = 128;
            }
        }
    return r;
}

// Runs the print command without a shell; its error output is returned.
int RunPrint(const std::vector<std::string> &args, const fs::path &work, std::string *err)
{
    zvroadtest::RunResult run = zvroadtest::RunPrint(args, work);
    *err = run.err;
    return run.status;
}

struct Document
{
    const char *name;
    const char *text; // nullptr: the sample
    // Pages (from 1) where the printed stream is known to draw otherwise
    // than the document, each with the reason; they are pictured but not
    // held to the tolerance.
    std::vector<std::pair<int, const char *>> known;
    const char *model = "ZV Desk 1200";
    std::vector<int> deviceText = {}; // pages (from 1) with device-font text: the share only
};

const char kLines[] = R"(document Lines
page
  pen black 0
  line 200 200 4000 200
  line 200 300 4000 1300
  pen black 1
  line 200 500 4000 500
  pen black 40 cap=flat
  line 200 1600 4000 1600
  pen black 80 cap=square join=miter
  polyline 400 2000 2000 3000 3600 2000
  pen #808080 120 cap=round join=round
  polyline 400 3400 2000 4400 3600 3400
  pen black 0 style=dash
  line 200 4800 4000 4800
  pen black 0 style=dashdot
  line 200 4900 4000 4900
end-page
end-document
)";

const char kHatches[] = R"(document Hatches
page
  pen none
  brush hatch 0 black
  rect 200 200 1400 1000
  brush hatch 1 black
  rect 1600 200 2800 1000
  brush hatch 2 black
  rect 3000 200 4200 1000
  brush hatch 3 black
  rect 200 1200 1400 2000
  brush hatch 4 black
  rect 1600 1200 2800 2000
  brush hatch 5 black
  rect 3000 1200 4200 2000
  brush hatch 2 #0000FF
  polygon 400 2400 2400 4000 400 4000
end-page
end-document
)";

const char kPatterns[] = R"(document Patterns
page
  pen none
  brush pattern AA55AA55AA55AA55 black white
  rect 200 200 1400 1000
  brush pattern FF00FF00FF00FF00 black white
  rect 1600 200 2800 1000
  brush pattern 8040201008040201 black white
  polygon 400 1400 2000 1400 1200 2600
end-page
end-document
)";

const char kClips[] = R"(document Nested clips
page
  clip rect 400 400 3000 3000
  brush solid #404040
  pen none
  rect 200 200 3400 3400
  clip none
  clip rects 400 3600 1400 4600 1800 3600 2800 4600
  brush solid #808080
  rect 200 3500 3000 4700
  clip none
  path
    moveto 1600 5000
    bezierto 2600 5000 2600 6400 1600 6400
    bezierto 600 6400 600 5000 1600 5000
    close
  clip
  brush solid black
  rect 800 5000 2400 6400
  clip none
end-page
end-document
)";

const char kBeziers[] = R"(document Beziers
page
  pen black 10
  path
    moveto 300 600
    bezierto 1200 100 2200 1400 3200 600
  stroke
  pen black 2
  brush solid #C0C0C0
  path
    moveto 400 2000
    bezierto 1400 1000 2400 3000 3400 2000
    lineto 3400 3000 400 3000
    close
  strokefill
end-page
end-document
)";

// Pattern brushes from pictures of every depth; the printer gets them as
// one-bit patterns that stand for their colours.
const char kImageBrushes[] = R"(document Image brushes
page
  pen none
  brush image stripes.png 1
  rect 200 200 1200 800
  brush image tile.png 4
  rect 1400 200 2400 800
  brush image tile.png 8
  rect 2600 200 3600 800
  brush image tile.png 16
  rect 200 1000 1200 1600
  brush image tile.png 24
  rect 1400 1000 2400 1600
  brush image tile.png 32
  polygon 2600 1600 3100 1000 3600 1600
end-page
end-document
)";

// Raster operations and mixes in grey colours, where the printer's
// operations on grey levels give what the engine's give on colours.
const char kRasterOperations[] = R"(document Raster operations
page
  pen none
  brush solid black
  rect 200 200 2200 3000
  brush solid #808080
  rop 5A
  rect 1000 400 3000 1000
  rop A0
  rect 1000 1200 3000 1800
  rop FA
  rect 1000 2000 3000 2600
  rop F0
  pen black 12
  mix xorpen
  line 200 3600 3000 3600
  mix copypen
end-page
end-document
)";

// The page inverted where a rectangle lies, without a brush.
const char kInversion[] = R"(document Inversion
page
  pen none
  brush solid black
  rect 200 200 1200 1200
  rop 55
  rect 600 600 2000 2000
end-page
end-document
)";

// A clip path, then a rectangle clip under which a path is filled, then no
// clip: the square below the triangle.
const char kClipReset[] = R"(document Clip reset
page
  path
    moveto 200 4000
    lineto 1000 4000 1000 4800
    close
  clip
  pen none
  brush solid #C0C0C0
  rect 200 4000 1000 4800
  clip none
  clip rect 200 200 2000 2000
  brush solid #808080
  polygon 200 200 1800 200 1000 1800
  clip none
  brush solid black
  rect 200 2400 2000 3000
end-page
end-document
)";

// A rectangle clip on the first page; nothing clipped on the second.
const char kText[] = R"(document Text
page
  font DejaVu Serif 60
  pen black 0
  text 300 300 Glyphs sent once and placed by their cache numbers,
  text 300 400 then referenced: every later use of a glyph is a number.
  font DejaVu Sans 90 bold italic
  pen #404040 0
  text 300 600 Bold italic in grey
  font DejaVu Sans 70 angle=30
  pen black 0
  text 600 2000 A line at thirty degrees
  font DejaVu Serif 70 angle=-90
  text 4000 800 Down the right margin
  clip rect 300 2600 1600 2700
  font DejaVu Sans 100
  text 300 2690 Cut at the clip's edges
  clip none
end-page
end-document
)";

const char kDeviceText[] = R"(document Device-font text
page
  font DejaVu Sans Mono 60 device=1
  pen black 0
  text 300 400 Device font 1: the printer draws these letters itself.
  text 300 600 A second line in the same font, at the same size.
end-page
end-document
)";

const char kClipNextPage[] = R"(document Clip on the next page
page
  clip rect 200 200 2000 2000
  pen none
  brush solid #808080
  polygon 200 200 1800 200 1000 1800
  clip none
end-page
page
  pen none
  brush solid black
  polygon 200 3000 2000 3000 1000 4000
end-page
end-document
)";

// Two pattern brushes from pictures, on the colour model.
const char kColourPatterns[] = R"(document Colour pattern brushes
page
  pen none
  brush image stripes.png 1
  rect 200 200 1200 800
  brush image tile.png 8
  rect 1400 200 2400 800
end-page
end-document
)";

class Fidelity : public ::testing::TestWithParam<Document>
{};

TEST_P(Fidelity, ThePreviewMatchesTheEnginesDrawing)
{
    const Document &doc = GetParam();
    std::string tmpl = (fs::temp_directory_path() / "zvpreview-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    fs::path work = tmpl;
    // Pictures of a page beyond the tolerance stay here.
    fs::path out = fs::path(ZV_BINARY_DIR) / "tests" / "preview" / "fidelity" / doc.name;
    std::error_code ec;
    fs::remove_all(out, ec);

    fs::path document;
    std::string text;
    if (doc.text == nullptr) {
        document = fs::path(ZV_SOURCE_DIR) / "examples" / "sample.zvd";
        text = zvroadtest::ReadFile(document);
    } else {
        document = work / (std::string(doc.name) + ".zvd");
        text = doc.text;
        std::ofstream(document) << text;
        // The sample's pattern pictures, named beside the document.
        for (const char *image : {"stripes.png", "tile.png"})
            fs::copy_file(fs::path(ZV_SOURCE_DIR) / "examples" / image, work / image, ec);
    }

    // The engine's drawing, no driver.
    zvplat::DocParseResult parsed = zvplat::ParseDocument(text, document.parent_path().string());
    ASSERT_TRUE(parsed.ok) << parsed.line << ": " << parsed.message;

    // The road: the document printed, the stream previewed at the device resolution.
    std::string err;
    ASSERT_EQ(RunPrint({"-r", (work / "root").string(), "-o", (work / "out.vol").string(), "-m",
                        doc.model, "--resolution", std::to_string(kDpi), document.string()},
                       work, &err),
              0)
        << err;
    std::string stream = zvroadtest::ReadFile(work / "out.vol");
    zvpreview::Options options;
    options.dpi = kDpi;
    options.strict = true;
    zvpreview::Result preview =
        zvpreview::Render(reinterpret_cast<const uint8_t *>(stream.data()), stream.size(), options);
    ASSERT_TRUE(preview.ok) << preview.error << " at " << preview.errorOffset;
    ASSERT_FALSE(preview.pages.empty());

    std::vector<zvplat::DocBitmapPage> drawn;
    // The engine's bitmap is the page from the device origin, which the
    // printer puts at its page offset.
    const int ox = options.pageOffset600[0] * kDpi / 600,
              oy = options.pageOffset600[1] * kDpi / 600;
    ASSERT_TRUE(zvplat::RenderDocumentPages(parsed.commands, preview.pages[0].width - ox,
                                            preview.pages[0].height - oy, &drawn, &err))
        << err;
    ASSERT_EQ(drawn.size(), preview.pages.size());

    for (size_t i = 0; i < drawn.size(); i++) {
        int page = int(i + 1);
        SCOPED_TRACE("page " + std::to_string(page));
        const zvplat::DocBitmapPage &e = drawn[i];
        const zvpreview::Page &p = preview.pages[i];
        auto engineGrey = [&](int x, int y) {
            ULONG c = e.pixels[size_t(y) * size_t(e.cx) + size_t(x)];
            return int((((c >> 16) & 0xFF) * 30 + ((c >> 8) & 0xFF) * 59 + (c & 0xFF) * 11) / 100);
        };
        Cells a = Average(e.cx, e.cy, engineGrey);
        Cells b = Average(p.width - ox, p.height - oy,
                          [&](int x, int y) { return (int)p.At(x + ox, y + oy); });
        Comparison c = Compare(a, b);
        double share = double(c.unmatched) / double(std::max<size_t>(1, c.cells));
        const char *reason = nullptr;
        for (auto &k : doc.known)
            if (k.first == page)
                reason = k.second;
        bool bDeviceText =
            std::find(doc.deviceText.begin(), doc.deviceText.end(), page) != doc.deviceText.end();
        bool within = share <= kMaxShare && (bDeviceText || c.largestShift <= kMaxEdge);
        if (!within || reason) {
            // Both pictures and their difference, as cells.
            fs::create_directories(out, ec);
            std::string base = (out / ("page-" + std::to_string(page))).string();
            std::vector<uint8_t> ea(size_t(a.cx) * size_t(a.cy)), pb(size_t(b.cx) * size_t(b.cy));
            for (size_t k = 0; k < ea.size(); k++)
                ea[k] = (uint8_t)a.v[k];
            for (size_t k = 0; k < pb.size(); k++)
                pb[k] = (uint8_t)b.v[k];
            zvpreview::WritePng(a.cx, a.cy, 1, ea.data(), base + "-engine.png", nullptr);
            zvpreview::WritePng(b.cx, b.cy, 1, pb.data(), base + "-preview.png", nullptr);
            zvpreview::WritePng(std::min(a.cx, b.cx), std::min(a.cy, b.cy), 1, c.diff.data(),
                                base + "-difference.png", nullptr);
        }
        if (reason) {
            printf("%s page %d: %zu of %zu cells differ (known: %s)\n", doc.name, page, c.unmatched,
                   c.cells, reason);
            continue;
        }
        EXPECT_TRUE(within) << c.unmatched << " of " << c.cells
                            << " cells differ beyond the tolerance, edges moved by up to "
                            << c.largestShift << " cells; pictures in " << out;
        printf("%s page %d: %zu of %zu cells differ, edges moved by up to %d cells\n", doc.name,
               page, c.unmatched, c.cells, c.largestShift);
    }
    fs::remove_all(work, ec);
}

// The print command's --preview writes one picture a page beside the stream,
// the preview of that stream.
TEST(PrintPreview, ThePrintCommandWritesThePagesAsPictures)
{
    std::string tmpl = (fs::temp_directory_path() / "zvpreview-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    fs::path work = tmpl;
    std::string err;
    ASSERT_EQ(
        RunPrint({"-r", (work / "root").string(), "-o", (work / "sample.vol").string(), "--preview",
                  (work / "pages").string(), ZV_SOURCE_DIR "/examples/sample.zvd"},
                 work, &err),
        0)
        << err;
    std::string stream = zvroadtest::ReadFile(work / "sample.vol");
    zvpreview::Result preview = zvpreview::Render(reinterpret_cast<const uint8_t *>(stream.data()),
                                                  stream.size(), zvpreview::Options{});
    ASSERT_TRUE(preview.ok) << preview.error;
    ASSERT_EQ(preview.pages.size(), 8u);
    for (size_t i = 0; i < 8; i++) {
        SCOPED_TRACE(i + 1);
        LONG cx = 0, cy = 0;
        std::vector<ULONG> colors;
        fs::path png = work / "pages" / ("sample-" + std::to_string(i + 1) + ".png");
        ASSERT_TRUE(zvplat::ReadPngColors(png.string(), &cx, &cy, &colors, &err)) << err;
        const zvpreview::Page &p = preview.pages[i];
        ASSERT_EQ(cx, p.width);
        ASSERT_EQ(cy, p.height);
        size_t same = 0;
        for (size_t k = 0; k < colors.size(); k++)
            same += (colors[k] & 0xFF) == p.grey[k];
        EXPECT_EQ(same, colors.size());
    }
    EXPECT_FALSE(fs::exists(work / "pages" / "sample-9.png"));
    // A folder that cannot be made fails the command, naming the preview.
    std::ofstream(work / "file") << "x";
    EXPECT_NE(
        RunPrint({"-r", (work / "root").string(), "-o", (work / "sample.vol").string(), "--preview",
                  (work / "file" / "pages").string(), ZV_SOURCE_DIR "/examples/sample.zvd"},
                 work, &err),
        0);
    EXPECT_NE(err.find("preview"), std::string::npos) << err;
    std::error_code ec;
    fs::remove_all(work, ec);
}

std::string Name(const ::testing::TestParamInfo<Document> &info)
{
    std::string s = info.param.name;
    for (char &c : s)
        if (!isalnum((unsigned char)c))
            c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, Fidelity,
    ::testing::Values(
        Document{"sample",
                 nullptr,
                 {{8, "the driver draws barcode text as bars where the engine draws the typed "
                      "glyphs"}},
                 "ZV Desk 1200",
                 {5}},
        // Packed commands, and fills that the engine
        // draws and the driver sends as rectangles.
        Document{"sample on the Office 6600C",
                 nullptr,
                 {{8, "the driver draws barcode text as bars where the engine draws the typed "
                      "glyphs"}},
                 "ZV Office 6600C",
                 {5}},
        Document{"lines", kLines, {}}, Document{"hatches", kHatches, {}},
        Document{"patterns", kPatterns, {}}, Document{"clips", kClips, {}},
        Document{"beziers", kBeziers, {}}, Document{"image brushes", kImageBrushes, {}},
        Document{"raster operations", kRasterOperations, {}}, Document{"inversion", kInversion, {}},
        Document{"colour pattern brushes", kColourPatterns, {}, "ZV Office 6600C"},
        Document{"clip reset", kClipReset, {}}, Document{"clip next page", kClipNextPage, {}},
        // Text in TrueType faces, sent as glyphs.
        Document{"text", kText, {}},
        Document{"device-font text", kDeviceText, {}, "ZV Desk 1200", {1}}),
    Name);

} // namespace
