// The document parser: a good document's commands, and the malformed-input
// table with the line of the first error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "zvplat/docplayer.h"

// Feeds small documents to zvplat::ParseDocument and checks the result: ok, the commands in source
// order, or the line and message of the first error. Good documents are checked field by field
// through the index of each command, and bad ones run through tables of cases that name the
// expected line and message. PngFolder supplies picture files in a temporary folder whose path
// goes to the parser as the base for relative names, so it must outlive the parse. The
// file-reading entry points are then held to the same results as the in-memory one.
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
    // The blanks after the title are dropped, the one inside it is kept.
    EXPECT_EQ(r.commands[0].text, "My doc");
    EXPECT_EQ(r.commands[2].pen.color, 0xFF0000u);
    // The pen is 4 wide and has style=dash, so both the geometric and the styled flag are
    // expected.
    EXPECT_EQ(r.commands[2].pen.fl, (ULONG)(LA_GEOMETRIC | LA_STYLED));
    EXPECT_EQ(r.commands[2].pen.join, (ULONG)JOIN_MITER);
    EXPECT_EQ(r.commands[3].colors[1], 0xFFFFFFu); // default hatch background
    EXPECT_EQ(r.commands[5].fix[0], 24);           // 1.5 in 28.4
    EXPECT_EQ(r.commands[8].op, zvplat::DocOp::ClipPath);
    EXPECT_EQ(r.commands[8].line, 10);
}

namespace {

// An 8 x 8 PNG of two colours, dark green (0x006400) and white, in diagonal stripes.
const unsigned char kStripesPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x08, 0x02, 0x00, 0x00, 0x00, 0x4B,
    0x6D, 0x29, 0xDC, 0x00, 0x00, 0x00, 0x20, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60,
    0x48, 0x61, 0x00, 0xA2, 0xFF, 0x60, 0x80, 0xC2, 0xC6, 0x2E, 0x0A, 0x64, 0x63, 0x17, 0x85,
    0x48, 0x60, 0x35, 0x8D, 0x81, 0x0E, 0x76, 0x00, 0x00, 0x3F, 0xBE, 0x6C, 0x21, 0x61, 0x48,
    0xF8, 0x60, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// A 256 x 256 PNG of one colour, the largest pattern.
const unsigned char kLargestPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x02, 0x00, 0x00, 0x00, 0xD3, 0x10, 0x3F,
    0x31, 0x00, 0x00, 0x01, 0xFD, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0xED, 0xD3, 0xC1, 0x09, 0x00,
    0x00, 0x08, 0x03, 0xB1, 0x8E, 0xEE, 0xE6, 0xF6, 0xEF, 0x0A, 0x06, 0x32, 0xC1, 0xC1, 0x65, 0x27,
    0xF0, 0x96, 0x04, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00,
    0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30,
    0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00,
    0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18,
    0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00,
    0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C,
    0x00, 0x06, 0xC0, 0x00, 0x2A, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03,
    0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80,
    0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01,
    0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0,
    0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00,
    0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60,
    0x00, 0x30, 0x00, 0x18, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00,
    0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C,
    0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00,
    0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06,
    0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00,
    0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03,
    0x80, 0x01, 0xC0, 0x00, 0x18, 0x40, 0x02, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00,
    0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60,
    0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00,
    0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30,
    0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00,
    0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18,
    0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00,
    0x03, 0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03,
    0x80, 0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80,
    0x01, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01,
    0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0,
    0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x06, 0x00, 0x03, 0x80, 0x01, 0xC0, 0x00,
    0x70, 0x14, 0xC2, 0x48, 0x16, 0x72, 0xBF, 0xF4, 0xB4, 0x29, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
    0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// A folder holding stripes.png, broken.png and largest.png, removed at the end.
struct PngFolder
{
    // Writes the three files at once, so a test can parse against path as soon as the object
    // exists. Two objects alive together in one process would share the same folder, and the first
    // to go would delete it for both.
    PngFolder()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        path = (std::filesystem::temp_directory_path() / ("zvdoc-" + std::to_string(getpid())))
                   .string();
        std::filesystem::create_directories(path);
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a parser opens it.
        std::ofstream(path + "/stripes.png", std::ios::binary)
            .write((const char *)kStripesPng, sizeof(kStripesPng));
        // 40 bytes hold the 8-byte signature, the whole 25-byte IHDR chunk and 7 bytes of the next
        // chunk, so the size can be read but the pixel data is missing.
        std::ofstream(path + "/broken.png", std::ios::binary).write((const char *)kStripesPng, 40);
        std::ofstream(path + "/largest.png", std::ios::binary)
            .write((const char *)kLargestPng, sizeof(kLargestPng));
    }
    ~PngFolder()
    {
        // With an error code remove_all reports a failure here instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

} // namespace

TEST(DocParse, MixRopTransformAndImageBrushes)
{
    PngFolder folder;
    zvplat::DocParseResult r = zvplat::ParseDocument("document d\n"
                                                     "mix xorpen\n"
                                                     "mix 13 nop\n"
                                                     "rop 5a\n"
                                                     "transform scale 2\n"
                                                     "transform scale 1.5 -0.5\n"
                                                     "transform rotate -30\n"
                                                     "transform translate 10 20.5\n"
                                                     "transform none\n"
                                                     "brush image stripes.png 1\n"
                                                     "brush image stripes.png\n"
                                                     "end-document\n",
                                                     folder.path);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.message;
    // Every line yields a command this time, so command i comes from line i + 1.
    ASSERT_EQ(r.commands.size(), 12u);
    // A single mix fills both entries, and a name becomes its number: xorpen is 7. The next line
    // mixes a number with a name, 13 and nop, to give 13 and 11.
    EXPECT_EQ(r.commands[1].num, (std::vector<LONG>{7, 7}));
    EXPECT_EQ(r.commands[2].num, (std::vector<LONG>{13, 11}));
    // The two digits are read as hex, and lower case is accepted.
    EXPECT_EQ(r.commands[3].num, (std::vector<LONG>{0x5A}));
    EXPECT_EQ(r.commands[4].transform, zvplat::DocTransform::Scale);
    // One factor serves both axes, so "scale 2" is stored as 2, 2. Two factors are kept apart and
    // may be negative, as the next check shows.
    EXPECT_EQ(r.commands[4].real, (std::vector<double>{2, 2}));
    EXPECT_EQ(r.commands[5].real, (std::vector<double>{1.5, -0.5}));
    EXPECT_EQ(r.commands[6].real, (std::vector<double>{-30}));
    EXPECT_EQ(r.commands[7].real, (std::vector<double>{10, 20.5}));
    EXPECT_EQ(r.commands[8].transform, zvplat::DocTransform::None);
    // This reference points into r.commands, and r is assigned again further down. It must not be
    // used after that.
    const zvplat::DocImage &image = r.commands[9].image;
    EXPECT_EQ(image.iFormat, (ULONG)BMF_1BPP);
    ASSERT_EQ(image.cx, 8);
    ASSERT_EQ(image.cy, 8);
    // Pixels are held as 0xRRGGBB, row by row from the first; pixel 2 already lies in the
    // neighbouring stripe.
    EXPECT_EQ(image.pixels[0], 0x006400u);
    EXPECT_EQ(image.pixels[2], 0xFFFFFFu);
    EXPECT_EQ(r.commands[10].image.iFormat, (ULONG)BMF_24BPP); // the default depth

    // Each case is one bad line, put between a good first and last line by the loop at the end of
    // the test. The message is a fragment that may stand anywhere in the parser's text.
    struct Case
    {
        const char *name;
        const char *line;
        const char *message;
    } cases[] = {
        {"mix code out of range", "mix 17", "mix out of range"},
        {"unknown mix", "mix blend", "not a mix"},
        {"mix with three values", "mix 1 2 3", "wrong number of arguments"},
        {"rop reading a source", "rop CC", "rop CC uses a source"},
        {"rop of one digit", "rop 5", "rop must be two hex digits"},
        {"unknown transform", "transform shear 1", "unknown transform"},
        {"vanishing scale", "transform scale 0.0001", "scale too small"},
        {"angle out of range", "transform rotate 400", "angle out of range"},
        {"translate without dy", "transform translate 4", "missing arguments"},
        {"missing image file", "brush image none.png", "cannot read"},
        {"truncated image file", "brush image broken.png", "cannot read"},
        {"unknown depth", "brush image stripes.png 2", "pattern depth must be"},
        {"a word after the depth", "brush image stripes.png 1 x", "wrong number"},
    };
    // The patterns of a document together are bounded: 256 of the largest fit, one more not.
    std::string many = "document d\n";
    // One picture has 256 x 256 = 65536 pixels, so 256 of them come to 16777216.
    for (int i = 0; i < 256; i++)
        many += "brush image largest.png 8\n";
    r = zvplat::ParseDocument(many + "end-document\n", folder.path);
    EXPECT_TRUE(r.ok) << r.line << ": " << r.message;
    // The extra brush leaves out the depth, which does not help it: the refusal is about pixels,
    // not about bytes at a given depth.
    r = zvplat::ParseDocument(many + "brush image largest.png\nend-document\n", folder.path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 258);
    EXPECT_NE(r.message.find("too many pattern pixels"), std::string::npos) << r.message;

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        r = zvplat::ParseDocument(std::string("document d\n") + c.line + "\nend-document\n",
                                  folder.path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, 2);
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
}

// A PNG header of a width and height, with the chunk's CRC: enough for the
// reader to refuse the size before any pixel is read.
static std::string PngHeader(uint32_t cx, uint32_t cy)
{
    // PNG stores its integers with the highest byte first, so the bytes are shifted out by hand
    // and do not depend on the machine's byte order.
    auto be = [](uint32_t v) {
        return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
    };
    // The length 5 is given because the literal contains zero bytes and would otherwise end at the
    // first. The five bytes are bit depth 8, colour type 2 (RGB), and zero for compression, filter
    // and interlace.
    std::string chunk = "IHDR" + be(cx) + be(cy) + std::string("\x08\x02\0\0\0", 5);
    // The CRC covers the chunk's type and data but not its length field. It starts with all bits
    // set and is inverted when written out below.
    uint32_t crc = 0xFFFFFFFF;
    // Unsigned, because a plain char above 0x7F could be sign-extended and spoil the upper bits of
    // the CRC.
    for (unsigned char b : chunk) {
        crc ^= b;
        // One bit at a time: 0u - (crc & 1) is all ones when the low bit is set and zero
        // otherwise, so the polynomial is applied only when a one is shifted out.
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    // The length field counts the data alone: 4 + 4 + 5 = 13 bytes, without the type or the CRC.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be(13) + chunk + be(~crc);
}

// Text and pictures: the font's family, size and options, the text as it
// stands after its origin, and each kind of PNG in its own form.
TEST(DocParse, FontsTextAndPictures)
{
    const std::string ex = ZV_SOURCE_DIR "/examples";
    zvplat::DocParseResult r =
        zvplat::ParseDocument("document d\n"
                              "font DejaVu Sans Mono 42.5 bold italic angle=-12.5 device=3\n"
                              "page\n"
                              "text 10 -20   two  blanks kept, “quotes” and 日本  \n"
                              "image 1 2 300 200 scan.png\n"
                              "image 1 2 300 200 shade.png\n"
                              "image 1 2 300 200 badge.png\n"
                              "image 1 2 300 200 photo.png\n"
                              "end-page\n"
                              "end-document\n",
                              ex);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.message;
    // Document, font, page and text come first, so the four pictures are commands 4 to 7.
    ASSERT_EQ(r.commands.size(), 10u);
    EXPECT_EQ(r.commands[1].op, zvplat::DocOp::Font);
    // The family name may have several words; it ends where the size, 42.5, begins.
    EXPECT_EQ(r.commands[1].text, "DejaVu Sans Mono");
    EXPECT_EQ(r.commands[1].real, (std::vector<double>{42.5}));
    // The entries are bold, italic, the angle in tenths of a degree and the device font number, so
    // angle=-12.5 is stored as -125.
    EXPECT_EQ(r.commands[1].num, (std::vector<LONG>{1, 1, -125, 3}));
    EXPECT_EQ(r.commands[3].num, (std::vector<LONG>{10, -20}));
    // The blanks before and after the string are dropped, while the double blank inside it and the
    // characters beyond ASCII stay as written.
    EXPECT_EQ(r.commands[3].text, "two  blanks kept, “quotes” and 日本");
    struct Expect
    {
        ULONG iFormat;
        // lDelta is the row length in bytes, rounded up to a multiple of 4. The 240 one-bit pixels
        // need 30 bytes and take 32; 64 pixels of 8 bits take 64; 48 of 4 bits take 24; 160 of 24
        // bits take 480.
        LONG cx, cy, lDelta;
        size_t cPalette;
    } want[] = {{BMF_1BPP, 240, 160, 32, 2},
                {BMF_8BPP, 64, 64, 64, 256},
                {BMF_4BPP, 48, 48, 24, 16},
                {BMF_24BPP, 160, 120, 480, 0}};
    for (size_t i = 0; i < 4; i++) {
        const zvplat::DocImage &img = r.commands[4 + i].image;
        SCOPED_TRACE(i);
        EXPECT_EQ(r.commands[4 + i].num, (std::vector<LONG>{1, 2, 300, 200}));
        EXPECT_EQ(img.iFormat, want[i].iFormat);
        EXPECT_EQ(img.cx, want[i].cx);
        EXPECT_EQ(img.cy, want[i].cy);
        EXPECT_EQ(img.lDelta, want[i].lDelta);
        EXPECT_EQ(img.palette.size(), want[i].cPalette);
        // The rows are stored without gaps, padding included: the first picture has 32 x 160 =
        // 5120 bytes.
        EXPECT_EQ(img.bits.size(), size_t(img.lDelta) * img.cy);
    }
    // The one-bit scan is black on white; the badge keeps its palette order.
    EXPECT_EQ(r.commands[4].image.palette, (std::vector<ULONG>{0x000000, 0xFFFFFF}));
    EXPECT_EQ(r.commands[6].image.palette[1], 0xC81E1Eu);
    // With 4 bits a pixel the left one of each pair is in the high half of the byte, hence the
    // shift.
    EXPECT_EQ(r.commands[6].image.bits[0] >> 4, 0); // the white corner, index 0

    // Pictures truncated, damaged or too large are refused at their line.
    PngFolder folder;
    // One pixel over the limit for a side, though the total of 8193 pixels is small.
    std::ofstream(folder.path + "/wide.png", std::ios::binary) << PngHeader(8193, 1);
    // Both sides are just within their limit, but 8192 x 8192 = 67108864 pixels is four times the
    // total allowed. The two files thus test the two limits separately.
    std::ofstream(folder.path + "/huge.png", std::ios::binary) << PngHeader(8192, 8192);
    std::ofstream(folder.path + "/cut.png", std::ios::binary)
        << std::ifstream(ex + "/photo.png", std::ios::binary).rdbuf();
    // The copy above is closed at the end of its statement, so the cut applies to a fully written
    // file.
    std::filesystem::resize_file(folder.path + "/cut.png", 2000);
    struct Case
    {
        const char *file;
        const char *message;
    } cases[] = {
        {"broken.png", "cannot read"},
        {"cut.png", "cannot read"},
        {"wide.png", "image too large (at most 8192 pixels a side and 16777216 pixels in all)"},
        {"huge.png", "image too large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        r = zvplat::ParseDocument(std::string("document d\npage\nimage 0 0 10 10 ") + c.file +
                                      "\nend-page\nend-document\n",
                                  folder.path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, 3);
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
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
        {"text before any font", head + "text 1 2 hello\n", 3, "text before any font"},
        {"text without a string", head + "font DejaVu Sans 20\ntext 1 2\n", 4, "missing arguments"},
        {"text of broken UTF-8", head + "font DejaVu Sans 20\ntext 1 2 a\xC3(\n", 4,
         "text: not valid UTF-8"},
        {"text of a surrogate", head + "font DejaVu Sans 20\ntext 1 2 \xED\xA0\x80\n", 4,
         "text: not valid UTF-8"},
        {"text too long", head + "font DejaVu Sans 20\ntext 1 2 " + std::string(4097, 'x') + "\n",
         4, "text too long"},
        {"font without a size", head + "font DejaVu Sans\n", 3, "missing arguments"},
        {"font without a family", head + "font 20\n", 3, "missing arguments"},
        {"font size out of range", head + "font Serif 0\n", 3, "font size out of range"},
        {"unknown font option", head + "font Serif 20 wide\n", 3, "unknown font option"},
        {"device font number 0", head + "font Serif 20 device=0\n", 3,
         "device font number out of range"},
        {"font angle out of range", head + "font Serif 20 angle=400\n", 3,
         "font angle out of range"},
        {"image without a file", head + "image 1 2 3 4\n", 3, "missing arguments"},
        {"image of no width", head + "image 1 2 0 4 a.png\n", 3, "image width out of range"},
        {"image of a missing file", head + "image 1 2 3 4 /nonexistent/a.png\n", 3, "cannot read"},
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
                 // The list is built in place by a lambda called at once. 100001 points at four
                 // characters each make about 400 KB, far shorter than the 5 MiB line of the "line
                 // too long" case, so the count is what gets refused.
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
                 // 10001 rectangles of eight characters make about 80 KB, so here too the count is
                 // met before any limit on the line.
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
        // rfind with position 0 can match only at the start, so this is a prefix test, stricter
        // than the find used in the other tables.
        EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message;
        // A failed parse hands back no commands, even when good lines came before the error.
        EXPECT_TRUE(r.commands.empty());
    }
}

TEST(DocParse, BinaryNoiseNeverCrashes)
{
    std::string noise;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. The arithmetic
    // is unsigned, where overflow wraps by definition.
    unsigned v = 12345;
    for (int i = 0; i < 20000; i++) {
        v = v * 1103515245u + 12345u;
        // Takes bits 16 to 23, since the lowest bits of such a generator repeat after very short
        // cycles.
        noise += (char)(v >> 16);
    }
    zvplat::DocParseResult r = zvplat::ParseDocument(noise);
    EXPECT_FALSE(r.ok);
    // The refusal must point at a line of the text; 0 is what an unreadable file reports, as a
    // later test shows.
    EXPECT_GT(r.line, 0);
}

// A document read from its file a block at a time gives the commands, or the
// first error and its line, that the same text gives in memory, also where
// lines cross the reader's blocks (1 MiB) and where the last line has no end.
TEST(DocParse, AFileIsReadAsItsTextWouldBe)
{
    PngFolder folder;
    // Long point lists push lines across the first block boundaries.
    std::string points;
    // Each number takes 4 to 6 characters with its blank and ".5", so the list is about 235 KB
    // long. Its 40000 coordinates are 20000 points, below the count refused in the table above.
    for (int i = 0; i < 40000; i++)
        points += " " + std::to_string(i % 997) + ".5";
    std::string body = "document d\npage\n";
    // Twelve rounds come to about 2.8 million characters, so block boundaries fall inside point
    // lists, the first of them in the fifth. The blank and comment lines yield no command but
    // still have to be counted: four lines a round.
    for (int i = 0; i < 12; i++)
        body += "polyline" + points + "\n\n  # a comment\nrect 1 2 3 4\n";
    // Over 4 MiB of blanks in a single line, so the reader meets several whole blocks without a
    // line end. The coordinates come only after them.
    std::string tooLong = "polyline" + std::string((4u << 20) + 10, ' ') + "1 2 3 4\n";
    struct Case
    {
        const char *name;
        std::string text;
    } cases[] = {
        {"good, lines across blocks", body + "end-page\nend-document\n"},
        {"last line without its end", body + "end-page\nend-document"},
        {"an error after the first block", body + "rect 1 2\nend-page\nend-document\n"},
        {"a line too long", body + tooLong + "end-page\nend-document\n"},
        {"carriage returns", "document d\r\npage\r\nrect 1 2 3 4\r\nend-page\r\nend-document\r\n"},
        {"empty", ""},
    };
    std::string path = folder.path + "/doc.zvd";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses one path, so the old content is truncated first. The temporary stream
        // is closed before the file is parsed.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        zvplat::DocParseResult text = zvplat::ParseDocument(c.text, folder.path);
        std::vector<zvplat::DocCommand> commands;
        // The commands arrive one by one through the callback, which moves each into the local
        // list.
        zvplat::DocParseResult file =
            zvplat::ParseDocumentFileInto(path, folder.path, [&](zvplat::DocCommand &&cmd) {
                commands.push_back(std::move(cmd));
                return true;
            });
        // The two results are compared with each other, not with fixed values, so a case need not
        // say whether it is good or what its error is.
        EXPECT_EQ(file.ok, text.ok);
        EXPECT_EQ(file.line, text.line);
        EXPECT_EQ(file.message, text.message);
        // On an error the lists may differ rightly: the callback can have received the commands
        // before the bad line, while the in-memory result is empty.
        if (text.ok) {
            // Stops here on different sizes, as the loop indexes both lists with one counter.
            ASSERT_EQ(commands.size(), text.commands.size());
            for (size_t i = 0; i < commands.size(); i++) {
                EXPECT_EQ(commands[i].op, text.commands[i].op) << i;
                EXPECT_EQ(commands[i].line, text.commands[i].line) << i;
                EXPECT_EQ(commands[i].fix, text.commands[i].fix) << i;
                EXPECT_EQ(commands[i].num, text.commands[i].num) << i;
            }
        }
        // The check takes no callback and returns only the verdict, which must agree on the same
        // file.
        zvplat::DocParseResult checked = zvplat::CheckDocumentFile(path, folder.path);
        EXPECT_EQ(checked.ok, text.ok);
        EXPECT_EQ(checked.line, text.line);
    }
    zvplat::DocParseResult missing = zvplat::CheckDocumentFile(folder.path + "/none.zvd");
    EXPECT_FALSE(missing.ok);
    // No line was read, so there is none to blame and the line stays 0.
    EXPECT_EQ(missing.line, 0);
}

// Coordinates in every spelling the parser takes reach the same 28.4 values.
TEST(DocParse, CoordinatesReadAlikeInEverySpelling)
{
    zvplat::DocParseResult r = zvplat::ParseDocument(
        "document d\npage\n"
        "polyline 0.03125 -7.96875 12345.0625 1e2 +3.5 .5 2. -0 0.1 999999.99999999\n"
        "end-page\nend-document\n");
    ASSERT_TRUE(r.ok) << r.line << ": " << r.message;
    // Each value is multiplied by 16 and rounded to the nearest whole number, halves away from
    // zero: 0.03125 gives 0.5 and becomes 1, -7.96875 gives -127.5 and becomes -128, 0.1 gives 1.6
    // and becomes 2. The last one rounds up to 1000000 x 16.
    std::vector<FIX> expected = {1, -128, 197521, 1600, 56, 8, 32, 0, 2, 16000000};
    EXPECT_EQ(r.commands[2].fix, expected);
    // Each spelling begins or looks like a number but must be refused as a whole, not read up to
    // the first odd character: "12a" is not 12. "1e999" is well formed but too large for a double.
    for (const char *bad : {"1.2.3", "-", "1-2", "0x10", "1e999", "12a"}) {
        SCOPED_TRACE(bad);
        zvplat::DocParseResult b = zvplat::ParseDocument(
            std::string("document d\npage\nline 0 0 ") + bad + " 1\nend-page\nend-document\n");
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.line, 3);
    }
}
