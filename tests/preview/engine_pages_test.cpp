// The engine draws a document into bitmaps of its own, one a page, with no
// driver loaded.
#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "zvplat/docbitmap.h"

namespace {

class EnginePages : public ZvPlatformTest
{};

TEST_F(EnginePages, EachPageIsDrawnIntoAWhiteBitmapOfItsOwn)
{
    zvplat::DocParseResult doc = zvplat::ParseDocument("document Pages\n"
                                                       "page\n"
                                                       "  pen none\n"
                                                       "  brush solid #FF0000\n"
                                                       "  rect 10 10 20 20\n"
                                                       "end-page\n"
                                                       "page\n"
                                                       "  pen #0000FF 0\n"
                                                       "  line 0 30 40 30\n"
                                                       "end-page\n"
                                                       "end-document\n");
    ASSERT_TRUE(doc.ok) << doc.message;
    std::vector<zvplat::DocBitmapPage> pages;
    std::string error;
    ASSERT_TRUE(zvplat::RenderDocumentPages(doc.commands, 40, 50, &pages, &error)) << error;
    ASSERT_EQ(pages.size(), 2u);
    auto at = [&](size_t page, int x, int y) {
        return pages[page].pixels[size_t(y) * 40 + size_t(x)];
    };
    EXPECT_EQ(at(0, 10, 10), 0xFF0000u);
    EXPECT_EQ(at(0, 19, 19), 0xFF0000u);
    EXPECT_EQ(at(0, 20, 20), 0xFFFFFFu);
    EXPECT_EQ(at(0, 5, 30), 0xFFFFFFu);
    // The second page starts white again: the first page's fill is gone.
    EXPECT_EQ(at(1, 15, 15), 0xFFFFFFu);
    EXPECT_EQ(at(1, 5, 30), 0x0000FFu);

    // No bitmap of no size.
    EXPECT_FALSE(zvplat::RenderDocumentPages(doc.commands, 0, 50, &pages, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
