// Images of block transfers: the one-bit forms, the grey conversion of each
// format, the compression choice and its fallback, data the recorder already
// compressed, run-length images, and records whose bitmap does not hold
// what they claim.
#include <gtest/gtest.h>

#include "pagegen_support.h"
#include "voltra_reader.h"

namespace {

typedef std::vector<BYTE> Bytes;

// Compression stand-ins put in place of the bound entry.
DWORD WINAPI FailCompress(DWORD, DWORD, DWORD, DWORD, DWORD, const BITMAPINFOHEADER *, DWORD,
                          const BYTE *, BYTE *, DWORD, PVOID)
{
    return 0;
}
// A result above cbOut claims more bytes than the output buffer holds, so it has to count as a
// failure just like the 0 of FailCompress.
DWORD WINAPI OverlongCompress(DWORD, DWORD, DWORD, DWORD, DWORD, const BITMAPINFOHEADER *, DWORD,
                              const BYTE *, BYTE *, DWORD cbOut, PVOID)
{
    return cbOut + 1;
}
BOOL WINAPI FailExpand(const BITMAPINFOHEADER *, const BYTE *, BYTE *)
{
    return FALSE;
}

// Images go in as journal records, and the stream is parsed back into words, so an expected string
// reads as a run of commands. Commands are sent on change here too: what a record prints depends
// on the records before it on the same page.
class RasterTest : public PagegenTest
{
  protected:
    void Begin(WORD wRes = 600)
    {
        m_ctx.js.wModelId = PG_MODEL_PLAIN;
        SetWord(JS_RESX, wRes);
        SetWord(JS_RESY, wRes);
        ASSERT_TRUE(Start());
        ASSERT_TRUE(StartPage());
        ASSERT_TRUE(Record(ResetClipRecord()));
        Take();
    }
    // The commands since the last call as "terminator:params" words; the
    // data blocks are kept in m_blocks. The stream must read strictly.
    std::string Commands()
    {
        // Capture and blocks are both emptied on each call, so m_blocks belongs to the latest call
        // only. Strict reading makes a malformed stream a failure of its own, whatever the test
        // goes on to compare.
        zvvoltra::Result r = zvvoltra::Read(m_cap.out, true);
        EXPECT_TRUE(r.ok) << r.error;
        m_cap.out.clear();
        m_blocks.clear();
        std::string s;
        for (const zvvoltra::Item &it : r.items) {
            if (it.kind != zvvoltra::Kind::Command)
                continue;
            std::string p;
            // An empty last parameter leaves a trailing comma, which is why some expected srI
            // words end in "0,".
            for (const std::string &v : it.params)
                p += (p.empty() ? "" : ",") + v;
            s += (s.empty() ? "" : " ") + it.terminator + (p.empty() ? "" : ":" + p);
            if (it.terminator.find('{') != std::string::npos)
                m_blocks.push_back(Bytes(it.data.begin(), it.data.end()));
        }
        return s;
    }
    // Grey rows come out as they are.
    void NoCompression() { m_ctx.pState->pfnCompressImage = FailCompress; }
    std::vector<Bytes> m_blocks;
};

const DWORD BLACK = 0x000000, WHITE = 0xFFFFFF;

// The source is cut at pixel 3 and moved to the start of a byte. Ten pixels take 2 bytes a row, so
// u{I:4,2 stands for 4 bytes in 2 rows, while srI carries the source size 10 x 2 and the
// destination size 20 x 4. The 6 spare bits stay 0 even in an inverted row: 0100100100 goes out as
// 49 00, not 49 3F.
TEST_F(RasterTest, OneBitImagesAreSentAsBitsWithOneForBlack)
{
    Begin();
    // Two rows of 16 pixels; the source takes 10 of them from pixel 3 on.
    ImagePart p{.cx = 16, .cy = 2, .cbRow = 4, .data = {0xB6, 0xDB, 0, 0, 0x0F, 0xF0, 0, 0}};
    struct Case
    {
        const char *name;
        std::vector<DWORD> table;
        Bytes bits;
    } cases[] = {
        // Pixels 3..12 of 10110110 11011011 are 1011011011; of 00001111 11110000, 0111111110.
        {"white then black keeps the bits", {WHITE, BLACK}, {0xB6, 0xC0, 0x7F, 0x80}},
        {"black then white inverts them", {BLACK, WHITE}, {0x49, 0x00, 0x80, 0x40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        p.table = c.table;
        EXPECT_TRUE(Record(ImageBltRecord(0xCCCC, {100, 200, 120, 204}, {3, 0, 13, 2}, p)));
        std::string s = Commands();
        EXPECT_NE(s.find("X:100 Y:200 srI:5,10,2,20,4,0, u{I:4,2 erI"), std::string::npos) << s;
        EXPECT_EQ(s.find("spE"), std::string::npos) << s;
        ASSERT_EQ(m_blocks.size(), 1u);
        EXPECT_EQ(m_blocks[0], c.bits);
    }
}

// The 1 bits of a black-and-white image print in the foreground grey: a grey
// pen drawn before must not leave its grey for them.
TEST_F(RasterTest, ABlackAndWhiteImageSelectsBlackForItsBits)
{
    Begin();
    ImagePart plain{.cx = 8, .cy = 1, .cbRow = 4, .data = {0xF0, 0, 0, 0}};
    ImagePart recorded = plain;
    recorded.encoding = 5;
    struct Case
    {
        const char *name;
        ImagePart part;
        std::vector<DWORD> table;
    } cases[] = {
        {"white then black", plain, {WHITE, BLACK}},
        {"black then white", plain, {BLACK, WHITE}},
        {"compressed by the recorder, white then black", recorded, {WHITE, BLACK}},
        // The recorder inverted these bits as it compressed them: they pass
        // as they are, and a 1 bit is black here too.
        {"compressed by the recorder, black then white", recorded, {BLACK, WHITE}},
    };
    Bytes pen = PenRecord(0, 1, 0x808080);
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.part.table = c.table;
        // Pens and images share the grey of kind 1, so this pen puts 128 in force before each
        // case. Take throws away the pen's own ccE, which leaves the one found below to the image
        // alone.
        ASSERT_TRUE(DsplSelectPen(&m_ctx, pen.data(), (DWORD)pen.size()));
        Take();
        EXPECT_TRUE(Record(ImageBltRecord(0xCCCC, {0, 0, 8, 1}, {0, 0, 8, 1}, c.part)));
        std::string s = Commands();
        EXPECT_NE(s.find("ccE:1,1,0 srI:5,8,1,8,1,0"), std::string::npos) << s;
        if (c.part.encoding == 5) {
            ASSERT_FALSE(m_blocks.empty());
            EXPECT_EQ(m_blocks.back(), c.part.data) << "the recorder's data as it is";
        }
        EXPECT_TRUE(Record(ImageBltRecord(0xCCCC, {0, 0, 8, 1}, {0, 0, 8, 1}, c.part)));
        s = Commands();
        EXPECT_EQ(s.find("ccE"), std::string::npos) << "black is in force: " << s;
    }
}

// Operation 0x8888 ANDs the image into the page, where white changes nothing, so a table of white
// and one colour can go out as bits in that colour's grey. The second case expects wfE straight
// after Y:0, with no ccE between, because 128 is still in force.
TEST_F(RasterTest, AOneColourImageUnderTheMaskingOperationCarriesItsGrey)
{
    Begin();
    ImagePart p{.cx = 8, .cy = 1, .cbRow = 4, .data = {0xF0, 0, 0, 0}};
    struct Case
    {
        const char *name;
        std::vector<DWORD> table;
        BYTE bits;
        const char *expected;
    } cases[] = {
        {"white first: the 1 bits are the colour",
         {WHITE, 0x808080},
         0xF0,
         "ccE:1,1,128 wfE:3,168 srI"},
        {"white second: inverted", {0x808080, WHITE}, 0x0F, "Y:0 wfE:3,168 srI"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        p.table = c.table;
        EXPECT_TRUE(Record(ImageBltRecord(0x8888, {0, 0, 8, 1}, {0, 0, 8, 1}, p)));
        std::string s = Commands();
        EXPECT_NE(s.find(c.expected), std::string::npos) << s;
        EXPECT_NE(s.find("srI:5,8,1,8,1,0, u{I:1,1 erI"), std::string::npos) << s;
        ASSERT_EQ(m_blocks.size(), 1u);
        EXPECT_EQ(m_blocks[0], Bytes{c.bits});
    }
    // Without the masking operation the same image is a grey image.
    EXPECT_TRUE(Record(ImageBltRecord(0xCCCC, {0, 0, 8, 1}, {0, 0, 8, 1}, p)));
    // The table is still grey and white from the last case. Under 0xCCCC the white has to replace
    // the page as well, so bits in one grey are not enough.
    EXPECT_NE(Commands().find("scrI:1,1,1,0,10,8,1,8,1,0"), std::string::npos);
}

// The source starts at pixel 1 of row 1, so a wrong row or column offset shows in the result. In
// the one-bit case 0x20 is 00100000: pixel 1 is index 0, red, and pixel 2 is index 1, blue. Table
// entries have red in the high byte, the reverse of pen colours, so here 0xFF0000 gives 76 and
// 0x0000FF gives 28.
TEST_F(RasterTest, EveryFormatBecomesGreyRowsFromTheSourceCorner)
{
    Begin();
    NoCompression();
    // Each image: a first row to skip, then the source row of two pixels
    // from pixel 1: red then blue (grey 76 and 28).
    DWORD RED = 0xFF0000, BLUE = 0x0000FF;
    struct Case
    {
        const char *name;
        WORD format;
        std::vector<DWORD> table;
        Bytes rows; // two rows of 4 bytes (8 for 24 bits)
    } cases[] = {
        {"one bit", 0, {RED, BLUE}, {0, 0, 0, 0, 0x20, 0, 0, 0}},
        {"four bits", 1, {0, RED, BLUE}, {0, 0, 0, 0, 0x01, 0x20, 0, 0}},
        {"eight bits", 2, {0, RED, BLUE}, {0, 0, 0, 0, 0, 1, 2, 0}},
        {"eight-bit grey", 3, {}, {0, 0, 0, 0, 0, 76, 28, 0}},
        {"24 bits blue first", 5, {}, {0, 0, 0, 0, 0, 0,   0,   0, 0, 0, 0, 0,
                                       9, 9, 9, 0, 0, 255, 255, 0, 0, 0, 0, 0}},
        {"24 bits red first", 6, {}, {0, 0, 0, 0,   0, 0, 0, 0, 0,   0, 0, 0,
                                      9, 9, 9, 255, 0, 0, 0, 0, 255, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImagePart p{.format = c.format,
                    .cx = 3,
                    .cy = 2,
                    .cbRow = (LONG)c.rows.size() / 2,
                    .table = c.table,
                    .data = c.rows};
        // The recorder never writes format 6; the framing reader refuses it.
        if (c.format == 6) {
            Bytes rec = ImageBltRecord(0xCCCC, {0, 0, 2, 1}, {1, 1, 3, 2}, p);
            EXPECT_TRUE(DsplImageOutput(&m_ctx, rec.data(), (DWORD)rec.size(), FALSE));
        } else
            EXPECT_TRUE(Record(ImageBltRecord(0xCCCC, {0, 0, 2, 1}, {1, 1, 3, 2}, p)));
        std::string s = Commands();
        EXPECT_NE(s.find("scrI:1,1,1,0,10,2,1,2,1,0 cu{I:2,1 ecrI"), std::string::npos) << s;
        ASSERT_FALSE(m_blocks.empty());
        EXPECT_EQ(m_blocks.back(), (Bytes{76, 28}));
    }
}

// The cases sit on both sides of a limit: a source pixel may cover 2 dots at 600 dpi or 1 dot at
// 300 dpi under method 10, and going beyond that in either direction selects method 11. Ten pixels
// on 20 dots at 600 dpi keep method 10; 21 dots there, or 11 dots at 300 dpi, switch to 11.
TEST_F(RasterTest, TheMethodFollowsTheStretchAndIsDeclaredOnChange)
{
    struct Case
    {
        WORD res;
        LONG dw, dh; // destination of a 10 x 10 source
        const char *expected;
    } cases[] = {
        {600, 10, 10, "bct{I:2,10 scrI:1,1,1,0,10,10,10,10,10,0 cr{I:"},
        {600, 20, 10, "bct{I:2,10 scrI:1,1,1,0,10,10,10,20,10,0 cr{I:"},
        {600, 10, 21, "bct{I:3,11 scrI:1,1,1,0,11,10,10,10,21,0 cr{I:"},
        {300, 10, 10, "bct{I:2,10 scrI:1,1,1,0,10,10,10,10,10,0 cr{I:"},
        {300, 11, 10, "bct{I:3,11 scrI:1,1,1,0,11,10,10,11,10,0 cr{I:"},
    };
    ImagePart p{.format = 3, .cx = 10, .cy = 10, .cbRow = 12, .data = Bytes(120, 0x80)};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.res) + " dpi " + std::to_string(c.dw) + "x" +
                     std::to_string(c.dh));
        // A method in force is not declared again, so each case needs a fresh fixture to show its
        // bct{I. The first TearDown ends the framework's own SetUp, and the last SetUp is left for
        // the framework to tear down.
        TearDown();
        SetUp();
        Begin(c.res);
        EXPECT_TRUE(Record(ImageBltRecord(0xCCCC, {0, 0, c.dw, c.dh}, {0, 0, 10, 10}, p)));
        std::string s = Commands();
        EXPECT_NE(s.find(c.expected), std::string::npos) << s;
        if (strstr(c.expected, "3,11")) {
            ASSERT_FALSE(m_blocks.empty());
            EXPECT_EQ(m_blocks[0], (Bytes{1, 1, 1}));
        }
        // The same method again is not declared again.
        EXPECT_TRUE(Record(ImageBltRecord(0xCCCC, {0, 0, c.dw, c.dh}, {0, 0, 10, 10}, p)));
        EXPECT_EQ(Commands().find("bct{I"), std::string::npos);
    }
}

TEST_F(RasterTest, GreyRowsAreCompressedOrSentPlainWhenTheCompressionFails)
{
    Begin();
    ImagePart p{.format = 3, .cx = 64, .cy = 16, .cbRow = 64, .data = Bytes(64 * 16, 0x40)};
    Bytes rec = ImageBltRecord(0xCCCC, {0, 0, 64, 16}, {0, 0, 64, 16}, p);
    EXPECT_TRUE(Record(rec));
    std::string s = Commands();
    EXPECT_NE(s.find("scrI:1,1,1,0,10,64,16,64,16,0 cr{I:"), std::string::npos) << s;
    EXPECT_NE(s.find(",16 ecrI"), std::string::npos) << s;
    ASSERT_EQ(m_blocks.size(), 2u);
    EXPECT_LT(m_blocks[1].size(), 64u * 16);

    for (auto pfn : {FailCompress, OverlongCompress}) {
        m_ctx.pState->pfnCompressImage = pfn;
        EXPECT_TRUE(Record(rec));
        EXPECT_NE(Commands().find("scrI:1,1,1,0,10,64,16,64,16,0 cu{I:1024,16 ecrI"),
                  std::string::npos);
        EXPECT_EQ(m_blocks[0], p.data);
    }
}

// As plain rows 8 x 4 grey pixels would take 32 bytes, so the 5 bytes show that the data is not
// checked against the row length. The method follows the encoding and not the stretch: encoding 11
// declares method 11 even at a stretch of 2, where plain grey rows at 600 dpi get method 10.
TEST_F(RasterTest, RecorderCompressedDataPassesThrough)
{
    Begin();
    struct Case
    {
        WORD encoding;
        const char *expected;
    } cases[] = {
        {5, "X:10 Y:20 srI:5,8,4,16,8,0, r{I:5,4 erI"},
        {10, "X:10 Y:20 bct{I:2,10 scrI:1,1,1,0,10,8,4,16,8,0 cr{I:5,4 ecrI"},
        {11, "X:10 Y:20 bct{I:3,11 scrI:1,1,1,0,11,8,4,16,8,0 cr{I:5,4 ecrI"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.encoding);
        ImagePart p{.format = (WORD)(c.encoding == 5 ? 0 : 3),
                    .encoding = c.encoding,
                    .cx = 8,
                    .cy = 4,
                    .cbRow = 8,
                    .data = {1, 2, 3, 4, 5}};
        EXPECT_TRUE(Record(ImageBltRecord(0xCCCC, {10, 20, 26, 28}, {0, 0, 8, 4}, p)));
        std::string s = Commands();
        EXPECT_NE(s.find(c.expected), std::string::npos) << s;
        EXPECT_EQ(m_blocks.back(), (Bytes{1, 2, 3, 4, 5}));
    }
}

TEST_F(RasterTest, RunLengthImagesAreExpandedFirst)
{
    Begin();
    NoCompression();
    // The row length is left at 0, since run-length rows vary in size. The expansion yields rows
    // of 4 indexes, which then go through the table like those of an 8-bit image, and the row
    // encoded first also comes out first.
    ImagePart p{.format = 2, .encoding = 1, .cx = 4, .cy = 2, .table = {BLACK, WHITE, 0x808080}};
    // Row 0: 4 x index 1; row 1: 2 x index 2, 2 x index 0; end of bitmap.
    p.data = {4, 1, 0, 0, 2, 2, 2, 0, 0, 1};
    Bytes rec = ImageBltRecord(0xCCCC, {0, 0, 4, 2}, {0, 0, 4, 2}, p);
    EXPECT_TRUE(Record(rec));
    EXPECT_NE(Commands().find("cu{I:8,2 ecrI"), std::string::npos);
    ASSERT_FALSE(m_blocks.empty());
    EXPECT_EQ(m_blocks.back(), (Bytes{255, 255, 255, 255, 128, 128, 0, 0}));

    // A failed expansion draws nothing; the slot goes on.
    m_ctx.pState->pfnExpandRLE = FailExpand;
    EXPECT_TRUE(Record(rec));
    // The text "crI" is part of both scrI and ecrI, so this covers the start and the end of an
    // image at once.
    EXPECT_EQ(Commands().find("crI"), std::string::npos);
}

// A bad bitmap costs only its own image: Record still returns TRUE, and at most the mix command
// goes out, which later cases need not repeat. Formats 4 and 7 draw nothing here, although pattern
// brushes take them.
TEST_F(RasterTest, ImagesTheBitmapDoesNotHoldDrawNothing)
{
    Begin();
    ImagePart good{.format = 3, .cx = 4, .cy = 2, .cbRow = 4, .data = Bytes(8, 7)};
    struct Case
    {
        const char *name;
        JNLRECTL src;
        LONG cbRow;
        size_t cbData;
        WORD format;
    } cases[] = {
        {"source past the right edge", {1, 0, 5, 2}, 4, 8, 3},
        {"source past the bottom", {0, 1, 4, 3}, 4, 8, 3},
        {"negative source left", {-1, 0, 3, 2}, 4, 8, 3},
        {"empty source", {2, 0, 2, 2}, 4, 8, 3},
        {"rows longer than the data", {0, 0, 4, 2}, 4, 7, 3},
        {"rows shorter than the width", {0, 0, 4, 2}, 3, 8, 3},
        {"sixteen bits", {0, 0, 1, 2}, 4, 8, 4},
        {"thirty-two bits", {0, 0, 1, 2}, 4, 8, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImagePart p = good;
        p.cbRow = c.cbRow;
        p.data.resize(c.cbData);
        p.format = c.format;
        EXPECT_TRUE(Record(ImageBltRecord(0xCCCC, {0, 0, 4, 2}, c.src, p)));
        std::string s = Commands();
        EXPECT_TRUE(s == "wfE:3,204" || s == "") << s;
    }
    // A record whose length does not match its bitmap part is refused.
    Bytes rec = ImageBltRecord(0xCCCC, {0, 0, 4, 2}, {0, 0, 4, 2}, good);
    // The record is now shorter than its head says, so it is refused before even the mix is sent.
    // In the 7-byte case above the record is well formed, and only the claim of 2 rows of 4 bytes
    // fails.
    rec.pop_back();
    EXPECT_FALSE(Record(rec));
    EXPECT_EQ(Commands(), "");
}

TEST_F(RasterTest, LongRecordsAndTheSpecialOperation)
{
    Begin();
    ImagePart p{.cx = 8, .cy = 1, .cbRow = 4, .table = {WHITE, BLACK}, .data = {0xAA, 0, 0, 0}};
    EXPECT_TRUE(Record(SolidBrushRecord(0x404040)));
    // The left edge 40000 exceeds 32767, the limit of a signed 16-bit coordinate, so the long form
    // is needed. Under 0xEAEA the bits print in the brush's grey, 64, where a black-and-white
    // table under 0xCCCC would select 0.
    EXPECT_TRUE(Record(ImageBltRecord(0xEAEA, {40000, 5, 40008, 6}, {0, 0, 8, 1}, p, true)));
    std::string s = Commands();
    // The brush goes to the pattern and grey of kind 1 before the image.
    EXPECT_EQ(s.substr(0, s.find(" X:")), "spE:1,0,100 ccE:1,1,64 wfE:3,238") << s;
    EXPECT_NE(s.find("X:40000 Y:5 srI:5,8,1,8,1,0, u{I:1,1 erI"), std::string::npos) << s;
}

} // namespace
