// Framing of journal records: each type's length from its flags and counts,
// and the refusal of truncated, padded-wrong or inconsistent records.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jnl_reader.h"

namespace {

// Checks how journal records are sized, listed and described, using records built byte by byte in
// memory. Small helpers produce little-endian fields and join them, so each case spells out the
// exact layout it feeds in. A size of 0 from the sizing function means the record is refused. One
// test runs a table of accepted and refused records, another lists a whole stream and then damages
// it, and the last covers glyph references at the edge of the signed range.
typedef std::vector<BYTE> Bytes;

// Parts are appended in order and may be empty, as the glyph list is in the -2^31 case.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Low byte first whatever the host's byte order: 0x112233 becomes 33 22 11 00. Negative counts are
// cast to DWORD by the caller and keep their two's complement bits.
Bytes U32(DWORD v)
{
    return {(BYTE)v, (BYTE)(v >> 8), (BYTE)(v >> 16), (BYTE)(v >> 24)};
}
Bytes U16(WORD v)
{
    return {(BYTE)v, (BYTE)(v >> 8)};
}
Bytes Zeros(size_t n)
{
    // The parentheses choose the count-and-value constructor; in braces the two values would be
    // taken as list elements.
    return Bytes(n, 0);
}

// A short text record with the characters flag: head 16, attribute part
// length 8 with cExtra extra rectangles, then the character part's glyph count
// (negative) and baseline offset, followed by the glyphs.
Bytes ShortText(WORD cExtra, DWORD glyphCount, const Bytes &glyphs)
{
    // The length of 8 covers what follows it in the attribute part: 4 zero bytes and two words. It
    // stays 8 whatever cExtra is, so cExtra 1 announces a rectangle the part has no room for, and
    // that case must be refused.
    return Cat({{33, 0x05},
                U16(3),
                Zeros(8),
                U16(10),
                U16(20),
                U32(8),
                Zeros(4),
                U16(0),
                U16(cExtra),
                U32(glyphCount),
                Zeros(4),
                glyphs});
}

// A 1-bpp 8x2 bitmap part: 24-byte head, no table, 8 bytes of rows.
Bytes BitmapPart()
{
    // A row of 8 pixels fills one byte and is padded to 4, so two rows take 8 bytes and the whole
    // part is 24 + 8 = 32.
    return Cat({U16(0), U16(0), U32(8), U32(2), U32(4), U32(0), U32(8),
                Bytes{0xFF, 0, 0, 0, 0x0F, 0, 0, 0}});
}

// The size counts the whole record, head included, and the name labels a failure in the trace.
struct FrameCase
{
    const char *name;
    Bytes record;
    DWORD size; // 0: refused
};

// Many refused records differ from an accepted neighbour in one field, so a failure points at the
// check concerned. Keep that pairing when adding a type.
std::vector<FrameCase> FrameCases()
{
    Bytes bitmap = BitmapPart();
    Bytes glyphA = Cat({U16('A'), U16(0), Zeros(4)});
    // Expected sizes are the fixed head plus the counted data: two short points give 8 + 2 * 4 =
    // 16, three long ones 8 + 3 * 8 = 32. The huge count guards the multiplication: in 32 bits, 8
    // + 4 * 0xFFFFFFFF wraps to 4 and would seem to fit the buffer. The passthrough length leaves
    // out the 8-byte name, hence 4 + 4 + 8 + 3 = 19.
    return {
        {"start page", {19, 0, 0, 0}, 4},
        {"start page padding", {19, 0, 1, 0}, 0},
        {"end page with text", {20, 1, 0, 0}, 4},
        {"end page bad flag", {20, 2, 0, 0}, 0},
        {"text colour", {99, 0x10, 0x20, 0x30}, 4},
        {"mix", {100, 0, 0x0D, 0x0D}, 4},
        {"reset clip", {82, 0, 0, 0}, 4},
        {"end path", {51, 0x0D, 0, 0}, 4},
        {"clip rect short", Cat({{81, 1, 0, 0}, Zeros(8)}), 12},
        {"clip rect long", Cat({{81, 0x81, 0, 0}, Zeros(16)}), 20},
        {"clip path", {81, 0, 0, 0}, 4},
        {"clip long without rect", {81, 0x80, 0, 0}, 0},
        {"begin clip path with bounds", Cat({{49, 0x41, 0, 0}, Zeros(8)}), 12},
        {"points short", Cat({{50, 0x03}, U16(18), U32(2), Zeros(8)}), 16},
        {"points long", Cat({{50, 0x83}, U16(1), U32(3), Zeros(24)}), 32},
        {"points truncated", Cat({{50, 0x03}, U16(18), U32(3), Zeros(8)}), 0},
        {"points huge count", Cat({{50, 0}, U16(18), U32(0xFFFFFFFF)}), 0},
        {"solid pen", Cat({{97, 0, 0, 0}, Zeros(4), U32(0x112233), U32(0)}), 16},
        {"styled pen", Cat({{97, 0, 0x07, 0}, Zeros(4), U32(0), U32(0), U32(2), U32(3), U32(1)}),
         28},
        {"alternate pen has no array", Cat({{97, 0, 0x0F, 0}, Zeros(4), U32(0), U32(0)}), 16},
        {"pen reserved word", Cat({{97, 0, 0, 0}, Zeros(4), U32(0), U32(1)}), 0},
        {"solid brush", Cat({{98, 0, 0, 0}, U32(0xFF), U32(0)}), 12},
        {"hatch brush", Cat({{98, 0, 2, 5}, U32(0xFF), U32(0xFFFFFF)}), 12},
        {"hatch 6", Cat({{98, 0, 2, 6}, U32(0), U32(0)}), 0},
        {"brush kind 1", Cat({{98, 0, 1, 0}, U32(0), U32(0)}), 0},
        {"pattern brush", Cat({{98, 0, 3, 0}, Zeros(8), U32((DWORD)bitmap.size()), bitmap}),
         16 + 32},
        {"pattern part size disagrees", Cat({{98, 0, 3, 0}, Zeros(8), U32(31), bitmap}), 0},
        {"bitblt without source", Cat({{65, 0, 0xF0, 0xF0}, Zeros(8)}), 12},
        {"bitblt with source",
         Cat({{65, 1, 0xCC, 0xCC}, Zeros(8), Zeros(8), U32((DWORD)bitmap.size()), bitmap}),
         12 + 8 + 4 + 32},
        {"bitblt long", Cat({{66, 0, 0xF0, 0xF0}, Zeros(16)}), 20},
        {"bitblt unknown flag", Cat({{65, 4, 0xF0, 0xF0}, Zeros(8)}), 0},
        {"glyph reference", Cat({{35, 0}, U16((WORD)-7), Zeros(4)}), 8},
        // follow = 8-byte head + 2 bytes of bits, padded to 12.
        {"glyph short",
         Cat({{35, 0}, U16(12), Zeros(4), U16(1), U16(2), U16(8), U16(2), {0xAA, 0x55, 0, 0}}), 20},
        {"glyph nonzero padding",
         Cat({{35, 0}, U16(12), Zeros(4), U16(1), U16(2), U16(8), U16(2), {0xAA, 0x55, 1, 0}}), 0},
        {"glyph count disagrees",
         Cat({{35, 0}, U16(12), Zeros(4), U16(1), U16(3), U16(8), U16(2), {0xAA, 0x55, 0, 0}}), 0},
        {"glyph long reference", Cat({{36, 0, 0, 0}, U32((DWORD)-2000), Zeros(8)}), 16},
        // text: no extra rectangles, character part with one glyph.
        {"text short", ShortText(0, (DWORD)-1, glyphA), 16 + 12 + 4 + 4 + 8},
        {"text extra count disagrees", ShortText(1, (DWORD)-1, glyphA), 0},
        {"text glyph count of -2^31", ShortText(0, 0x80000000, {}), 0},
        {"text without characters flag", Cat({{33, 0x01}, U16(3), Zeros(12)}), 0},
        {"passthrough",
         Cat({{23, 0, 0, 0}, U32(3), Bytes{'Z', 'O', 'R', 'V', 'A', 0, 0, 0}, Bytes{1, 2, 3}}), 19},
        {"passthrough truncated",
         Cat({{23, 0, 0, 0}, U32(30), Bytes{'Z', 'O', 'R', 'V', 'A', 0, 0, 0}}), 0},
        {"startdoc", Cat({{17, 0, 0, 0}, Zeros(1312)}), 1316},
        {"startdoc truncated", Cat({{18, 0, 0, 0}, Zeros(1311)}), 0},
        {"unknown type", {7, 0, 0, 0}, 0},
        {"short head", {19, 0, 0}, 0},
    };
}

} // namespace

TEST(JournalReader, FramesEachRecordByItsTypeFlagsAndCounts)
{
    for (const FrameCase &c : FrameCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZVJnlRecordSize(c.record.data(), (DWORD)c.record.size()), c.size);
        // A record cut anywhere is refused, never read past.
        if (c.size != 0) {
            // Runs from an empty record to one lacking only its last byte, so trailing padding
            // must be present too.
            for (DWORD cut = 0; cut < c.size; cut++)
                EXPECT_EQ(ZVJnlRecordSize(c.record.data(), cut), 0u) << "cut at " << cut;
        }
    }
}

TEST(JournalReader, ListsAStreamAndReportsTheFirstBadRecord)
{
    // The records take 4, 4, 12 and 4 bytes, which puts them at offsets 0, 4, 8 and 0x14 in the
    // listing.
    Bytes stream = Cat({{19, 0, 0, 0},
                        {100, 0, 0x0D, 0x0D},
                        Cat({{65, 0, 0xF0, 0xF0}, U16(1), U16(2), U16(3), U16(4)}),
                        {20, 0, 0, 0}});
    std::string listing;
    DWORD bad = 0;
    ASSERT_TRUE(ZVJnlListStream(stream.data(), (DWORD)stream.size(), 0, &listing, &bad));
    EXPECT_EQ(listing, "00000000  STARTPAGE\n"
                       "00000004  SETROP2MIX mix=0D0D\n"
                       "00000008  BITBLT rop=F0F0 dst=(1,2,3,4)\n"
                       "00000014  ENDPAGE text=0\n");

    stream[0x14 + 2] = 9; // padding of the end page record
    listing.clear();
    // The fourth argument is the stream's own starting offset. It is added to the position
    // reported for the bad record, here 0x178 + 0x14 = 0x18C.
    EXPECT_FALSE(ZVJnlListStream(stream.data(), (DWORD)stream.size(), 0x178, &listing, &bad));
    EXPECT_EQ(bad, 0x178u + 0x14u);
}

// A negative follow value marks a reference to a cached glyph, and the listing prints its
// magnitude: -7 appears as cached=7.
TEST(JournalReader, ListsAGlyphReferenceByItsCacheNumber)
{
    struct Case
    {
        const char *name;
        Bytes record;
        const char *line;
    } cases[] = {
        {"short", Cat({{35, 0}, U16((WORD)-7), U16(10), U16(20)}), "GLYPHBMP at=(10,20) cached=7"},
        {"long", Cat({{36, 0, 0, 0}, U32((DWORD)-2001), U32(1), U32(2)}),
         "GLYPHBMP(long) at=(1,2) cached=2001"},
        // The most negative follow has no positive LONG: listed, not overflowed.
        {"long, most negative", Cat({{36, 0, 0, 0}, U32(0x80000000u), U32(1), U32(2)}),
         "GLYPHBMP(long) at=(1,2) cached=2147483648"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The sizer must accept the record as exactly the whole buffer before its description is
        // compared; a mismatch ends the test at this case.
        ASSERT_EQ(ZVJnlRecordSize(c.record.data(), (DWORD)c.record.size()), c.record.size());
        EXPECT_EQ(ZVJnlDescribeRecord(c.record.data(), (DWORD)c.record.size()), c.line);
    }
}
