// The generator's own documents, drawing every kind of figure directly and
// in paths, fills, hatches, clips and images in each output form, preview
// strictly: no command the preview does not know, and the drawing where the
// records put it.
#include <gtest/gtest.h>

#include "pagegen_support.h"
#include "preview.h"

namespace {

typedef std::vector<BYTE> Bytes;

// A block transfer of a whole image (short form) to the destination d.
Bytes ImageBlt(WORD wRop4, const LONG d[4], WORD format, WORD encoding, LONG cx, LONG cy,
               LONG cbRow, const std::vector<DWORD> &table, const Bytes &data)
{
    return ImageBltRecord(wRop4, JNLRECTL{d[0], d[1], d[2], d[3]}, JNLRECTL{0, 0, cx, cy},
                          ImagePart{format, encoding, cx, cy, cbRow, table, data});
}

class GeneratorPreviewTest : public PagegenTest
{};

TEST_F(GeneratorPreviewTest, EveryCommandTheGeneratorWritesPreviewsStrictly)
{
    const DWORD BLACK = 0x000000, WHITE = 0xFFFFFF;
    struct Form
    {
        const char *name;
        WORD model;
    } forms[] = {{"plain", PG_MODEL_PLAIN}, {"packed", PG_MODEL_PACKED}, {"edge", PG_MODEL_EDGE}};
    for (const Form &f : forms) {
        SCOPED_TRACE(f.name);
        m_cap.out.clear();
        DefaultSettings(&m_ctx);
        m_ctx.js.wModelId = f.model;
        ASSERT_TRUE(Start());
        ASSERT_TRUE(StartPage());
        ASSERT_TRUE(Record(ClipRecord(0, 0, 4000, 6000)));
        // A black pen: the foreground grey it leaves is the one the one-bit
        // image below prints with.
        ASSERT_TRUE(Record(PenRecord(0x01, 3, BLACK)));
        ASSERT_TRUE(RecordEveryFigure());
        // A black rectangle fill at (1000, 1000)-(1100, 1100).
        ASSERT_TRUE(Record(SolidBrushRecord(BLACK)));
        ASSERT_TRUE(Record(BitBltRecord(0xF0F0, 1000, 1000, 1100, 1100)));
        // A one-bit image: 8 x 2 dots, the left half black (index 0), drawn 10 times
        // as large.
        const LONG d1[4] = {2000, 1000, 2080, 1020};
        ASSERT_TRUE(Record(
            ImageBlt(0xCCCC, d1, 0, 0, 8, 2, 4, {BLACK, WHITE}, {0x0F, 0, 0, 0, 0x0F, 0, 0, 0})));
        // Grey images: a level of 0x40, plain and stretched (methods 10 and 11).
        const LONG d2[4] = {3000, 1000, 3064, 1016}, d3[4] = {3000, 2000, 3640, 2160};
        Bytes grey(64 * 16, 0x40);
        ASSERT_TRUE(Record(ImageBlt(0xCCCC, d2, 3, 0, 64, 16, 64, {}, grey)));
        ASSERT_TRUE(Record(ImageBlt(0xCCCC, d3, 3, 0, 64, 16, 64, {}, grey)));
        ASSERT_TRUE(Record(ResetClipRecord()));
        ASSERT_TRUE(EndPage());
        ASSERT_TRUE(EndDoc());

        zvpreview::Options options;
        options.dpi = 600;
        options.strict = true;
        options.pageOffset600[0] = options.pageOffset600[1] = 0; // dots as the records give them
        zvpreview::Result r = zvpreview::Render(reinterpret_cast<const uint8_t *>(m_cap.out.data()),
                                                m_cap.out.size(), options);
        ASSERT_TRUE(r.ok) << r.error << " at " << r.errorOffset;
        for (const std::string &note : r.notes)
            ADD_FAILURE() << note;
        ASSERT_EQ(r.pages.size(), 1u);
        const zvpreview::Page &p = r.pages[0];
        // A4 at 600 dpi.
        EXPECT_EQ(p.width, 4961);
        EXPECT_EQ(p.height, 7016);
        EXPECT_EQ(p.At(1050, 1050), 0); // the fill
        EXPECT_EQ(p.At(1099, 1099), 0); // its last dot
        // And no more: without the edge adjustment the right edge is the last dot.
        EXPECT_EQ(p.At(f.model == PG_MODEL_EDGE ? 1101 : 1100, 1050), 255);
        EXPECT_EQ(p.At(2010, 1005), 0);   // the image's black half
        EXPECT_EQ(p.At(2070, 1015), 255); // its white half
        EXPECT_EQ(p.At(3030, 1008), 0x40);
        EXPECT_NEAR(p.At(3300, 2080), 0x40, 8); // method 11 is lossy
        // The figures were drawn: the grey of the path fill is on the page.
        size_t grey80 = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 200; x++)
                grey80 += p.At(x, y) == 0x80;
        EXPECT_GT(grey80, 100u);
    }
}

} // namespace
