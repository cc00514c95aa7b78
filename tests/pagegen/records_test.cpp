// The record slots take a record only when its counts and sizes fit the
// length they are given; the attribute slots keep a copy of what they take.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "pagegen_support.h"

namespace {

typedef std::vector<BYTE> Bytes;

// The offset need not be aligned, as the bytes go in by memcpy in the host's order. The vector is
// never grown here, so the caller sizes it first.
void Put16(Bytes &v, size_t off, WORD w)
{
    memcpy(v.data() + off, &w, 2);
}
void Put32(Bytes &v, size_t off, DWORD d)
{
    memcpy(v.data() + off, &d, 4);
}

// The entry count stored and the entries present are separate arguments, so a record can claim
// more than it holds. Pen(JNL_PEN_STYLED, 100, 2) is 20 + 4 * 2 = 28 bytes long and claims 100
// entries.
Bytes Pen(BYTE bStyle, DWORD cEntries, DWORD cWritten)
{
    // The alternate flag wins over the styled one: with both set the record has no array and stays
    // at 16 bytes.
    bool array = (bStyle & JNL_PEN_STYLED) && !(bStyle & JNL_PEN_ALTERNATE);
    Bytes v(array ? 20 + 4 * cWritten : 16, 0);
    v[0] = JNL_SETPEN;
    v[2] = bStyle;
    v[6] = 1;
    // The count lies at offset 16, just past the end of a record without an array, so it may be
    // written only when the array form was allocated.
    if (array)
        Put32(v, 16, cEntries);
    return v;
}

// A 1-bit 8 x 1 bitmap part with a two-entry table.
Bytes BitmapPart()
{
    // 24 bytes of fields, two table entries of four bytes and one row padded to four bytes: 36 in
    // all. That is the size the accepted block transfer passes to BitBlt().
    Bytes v(24 + 8 + 4, 0);
    Put32(v, 4, 8);
    Put32(v, 8, 1);
    Put32(v, 12, 4);
    Put32(v, 16, 8);
    Put32(v, 20, 4);
    return v;
}

// With a source the record is 12 + 12 + 36 = 60 bytes, whatever size is claimed for the part.
// Claiming 4000 runs past the end, and claiming 20 is less than the part's own 24 bytes of fields.
// Without a source cbPartClaimed is not used.
Bytes BitBlt(bool source, DWORD cbPartClaimed)
{
    Bytes v(12, 0);
    v[0] = JNL_BITBLT;
    v[1] = source ? JNL_BLT_SOURCE : 0;
    Put16(v, 2, 0xCCCC);
    if (source) {
        Bytes tail(12, 0);
        Put32(tail, 8, cbPartClaimed);
        v.insert(v.end(), tail.begin(), tail.end());
        Bytes part = BitmapPart();
        v.insert(v.end(), part.begin(), part.end());
    }
    return v;
}

// Eight bytes of head and four for each point written. Points(1000, 2) and Points(1, 2) are both
// 16 bytes long; the first claims too many points and the second leaves four bytes over, and the
// slot has to refuse both.
Bytes Points(DWORD cClaimed, DWORD cWritten)
{
    Bytes v(8 + 4 * cWritten, 0);
    v[0] = JNL_POINTS;
    v[1] = JNL_PTS_SOLIDPEN;
    Put16(v, 2, JNL_KIND_POLYLINE);
    Put32(v, 4, cClaimed);
    return v;
}

// Short text with m extra rectangles claimed and one glyph.
Bytes Text(WORD cClaimed, WORD cWritten)
{
    Bytes v(16, 0);
    v[0] = JNL_TEXTOUT;
    v[1] = JNL_TEXT_ATTRIBUTES | JNL_TEXT_CHARACTERS;
    Put16(v, 2, PG_FONT_FIXED);
    Bytes attr(4 + 8 + 8 * cWritten, 0);
    // The block's size and its rectangle count are both made from cClaimed, so they agree with
    // each other and only the record's length can show the lie. Text(5, 1) claims 8 + 8 * 5 = 48
    // bytes after the size field, where the attributes have 16.
    Put32(attr, 0, 8 + 8 * cClaimed);
    Put16(attr, 10, cClaimed);
    Bytes chars(4 + 4 + 8, 0);
    // The character count is stored negated, so -1 stands for one glyph.
    Put32(chars, 0, (DWORD)-1);
    v.insert(v.end(), attr.begin(), attr.end());
    v.insert(v.end(), chars.begin(), chars.end());
    return v;
}

// A positive follow adds 12 bytes, an 8-byte head and one padded row, so 12 is the value that
// matches. A negative follow, the journal's form of a reference, leaves just the first 8 bytes.
Bytes Glyph(SHORT follow, WORD cbBits)
{
    Bytes v(8, 0);
    v[0] = JNL_GLYPHBMP;
    Put16(v, 2, (WORD)follow);
    if (follow > 0) {
        Bytes head(8 + 4, 0);
        // The glyph is 8 x 1 at one bit a pixel, which takes one byte. A cbBits of 1 therefore
        // agrees with the size and 200 does not.
        Put16(head, 2, cbBits);
        Put16(head, 4, 8);
        Put16(head, 6, 1);
        v.insert(v.end(), head.begin(), head.end());
    }
    return v;
}

Bytes Brush(BYTE kind, BYTE style)
{
    Bytes v(12, 0);
    v[0] = JNL_SETBRUSH;
    v[2] = kind;
    v[3] = style;
    if (kind == JNL_BRUSH_PATTERN) {
        Bytes part = BitmapPart();
        // The pattern form has four more bytes for the part's size, and they must exist before
        // Put32() writes at offset 12. The whole record is then 16 + 36 = 52 bytes.
        v.resize(16);
        Put32(v, 12, (DWORD)part.size());
        v.insert(v.end(), part.begin(), part.end());
    }
    return v;
}

// One record handed to one slot and the answer expected. The length passed is the record's size
// plus extra minus cut, so cut must not exceed the record's size.
struct SlotCase
{
    const char *name;
    int slot;
    Bytes record;
    bool accepted;
    size_t extra = 0; // bytes passed beyond the record
    size_t cut = 0;   // bytes of the record not passed
};

// Most refused rows differ from an accepted one in a single count, size or length. The alternate
// pen with extra 8 is passed as 24 bytes where it must be exactly 16; the glyph with cut 4 is
// passed as 16 bytes while its follow of 12 needs 8 + 12 = 20.
std::vector<SlotCase> Cases()
{
    Bytes styled = Pen(JNL_PEN_STYLED, 2, 2);
    return {
        {"begin path", DSPL_SLOT_BEGINPATH, {JNL_BEGINPATH, 0, 0, 0}, true},
        {"begin path, bounds cut off",
         DSPL_SLOT_BEGINPATH,
         {JNL_BEGINPATH, JNL_PATH_BOUNDS, 0, 0},
         false},
        {"end path", DSPL_SLOT_ENDPATH, {JNL_ENDPATH, JNL_END_FILL, 0, 0}, true},
        {"points", DSPL_SLOT_DRAWPOINTS, Points(2, 2), true},
        {"points, count beyond the record", DSPL_SLOT_DRAWPOINTS, Points(1000, 2), false},
        {"points, fewer than the length", DSPL_SLOT_DRAWPOINTS, Points(1, 2), false},
        {"text", DSPL_SLOT_TEXTOUT, Text(1, 1), true},
        {"text, rectangles beyond the record", DSPL_SLOT_TEXTOUT, Text(5, 1), false},
        {"long text slot given a short record", DSPL_SLOT_TEXTOUTLONG, Text(0, 0), false},
        {"glyph", DSPL_SLOT_GLYPHBITMAP, Glyph(12, 1), true},
        {"glyph reference without its glyph head", DSPL_SLOT_GLYPHBITMAP, Glyph(-5, 0), false},
        {"glyph, byte count not its size", DSPL_SLOT_GLYPHBITMAP, Glyph(12, 200), false},
        {"glyph, follow beyond the record", DSPL_SLOT_GLYPHBITMAP, Glyph(12, 1), false, 0, 4},
        {"block transfer", DSPL_SLOT_BITBLT, BitBlt(false, 0), true},
        {"block transfer with an image", DSPL_SLOT_BITBLT, BitBlt(true, 36), true},
        {"image part larger than the record", DSPL_SLOT_BITBLT, BitBlt(true, 4000), false},
        {"image part smaller than its fields", DSPL_SLOT_BITBLT, BitBlt(true, 20), false},
        {"long block slot given a short record", DSPL_SLOT_BITBLTLONG, BitBlt(false, 0), false},
        {"clip", DSPL_SLOT_SETCLIP, ClipRecord(0, 0, 1, 1), true},
        {"clip rectangle cut off", DSPL_SLOT_SETCLIP, {JNL_SETCLIP, JNL_CLIP_RECT, 0, 0}, false},
        {"reset clip", DSPL_SLOT_SETCLIP, ResetClipRecord(), true},
        {"clip slot given a pen", DSPL_SLOT_SETCLIP, Pen(0, 0, 0), false},
        {"pen", DSPL_SLOT_SETPEN, Pen(0, 0, 0), true},
        {"styled pen", DSPL_SLOT_SETPEN, styled, true},
        {"styled pen, entries beyond the record", DSPL_SLOT_SETPEN, Pen(JNL_PEN_STYLED, 100, 2),
         false},
        {"alternate pen carries no array", DSPL_SLOT_SETPEN,
         Pen(JNL_PEN_ALTERNATE | JNL_PEN_STYLED, 0, 0), true},
        {"alternate pen given an array", DSPL_SLOT_SETPEN,
         Pen(JNL_PEN_ALTERNATE | JNL_PEN_STYLED, 0, 0), false, 8},
        {"pen cut short", DSPL_SLOT_SETPEN, Pen(0, 0, 0), false, 0, 4},
        {"pen with bytes after it", DSPL_SLOT_SETPEN, Pen(0, 0, 0), false, 4},
        {"brush", DSPL_SLOT_SETBRUSH, Brush(JNL_BRUSH_SOLID, 0), true},
        {"hatch brush", DSPL_SLOT_SETBRUSH, Brush(JNL_BRUSH_HATCH, 5), true},
        {"hatch style out of range", DSPL_SLOT_SETBRUSH, Brush(JNL_BRUSH_HATCH, 6), false},
        {"pattern brush", DSPL_SLOT_SETBRUSH, Brush(JNL_BRUSH_PATTERN, 0), true},
        {"pattern brush cut short", DSPL_SLOT_SETBRUSH, Brush(JNL_BRUSH_PATTERN, 0), false, 0, 1},
        {"text colour", DSPL_SLOT_SETTEXTCOLOR, {JNL_SETTEXTCOLOR, 1, 2, 3}, true},
        {"text colour cut short", DSPL_SLOT_SETTEXTCOLOR, {JNL_SETTEXTCOLOR, 1, 2, 3}, false, 0, 1},
        {"mix", DSPL_SLOT_SETROP2MIX, {JNL_SETROP2MIX, 0, 0x0D, 0x0D}, true},
        {"mix slot given a text colour", DSPL_SLOT_SETROP2MIX, {JNL_SETTEXTCOLOR, 1, 2, 3}, false},
    };
}

// Adds nothing to the fixture; it gives the slot tests a suite name of their own.
class RecordSlotTest : public PagegenTest
{};

TEST_F(RecordSlotTest, RecordsThatDoNotFitTheirLengthAreRefused)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(StartPage());
    // Drops what starting the job and the page wrote, so that the empty-output checks below see
    // the slots' output alone.
    Take();
    for (const SlotCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        // The record in a buffer of exactly the length passed, so that a
        // read past it is caught by the sanitizers.
        size_t cb = c.record.size() + c.extra - c.cut;
        std::unique_ptr<BYTE[]> buf(new BYTE[cb]);
        // Bytes passed beyond the record are zero, which keeps the extra cases the same on each
        // run.
        memset(buf.get(), 0, cb);
        // The smaller length is copied: with a cut the record is longer than the buffer, and with
        // extra bytes the buffer is longer than the record.
        memcpy(buf.get(), c.record.data(), std::min(cb, c.record.size()));
        PFN_DsplRecord pfn = DsplRecordSlot(m_ctx.pState, c.slot);
        EXPECT_EQ(pfn(&m_ctx, buf.get(), (DWORD)cb), c.accepted ? TRUE : FALSE);
        // The clip and the drawing slots write what they take; nothing else does,
        // and no slot writes anything for a record it refuses.
        bool draws = c.slot == DSPL_SLOT_SETCLIP || c.slot == DSPL_SLOT_BEGINPATH ||
                     c.slot == DSPL_SLOT_ENDPATH || c.slot == DSPL_SLOT_DRAWPOINTS ||
                     c.slot == DSPL_SLOT_BITBLT || c.slot == DSPL_SLOT_BITBLTLONG ||
                     c.slot == DSPL_SLOT_TEXTOUT || c.slot == DSPL_SLOT_TEXTOUTLONG ||
                     c.slot == DSPL_SLOT_GLYPHBITMAP || c.slot == DSPL_SLOT_GLYPHBITMAPLONG;
        if (!draws || !c.accepted) {
            EXPECT_EQ(Take(), "");
        }
        // Throws away what an accepted drawing record wrote, or the next case that expects no
        // output would be blamed for it.
        Take();
    }
}

TEST_F(RecordSlotTest, NullArgumentsAreRefused)
{
    ASSERT_TRUE(Start());
    // The same bytes as Pen(0, 0, 0), a record the pen slot accepts, so there the null context or
    // the zero length is the sole reason to refuse it.
    const BYTE pen[16] = {JNL_SETPEN, 0, 0, 0, 0, 0, 1};
    for (int slot :
         {DSPL_SLOT_BEGINPATH, DSPL_SLOT_ENDPATH, DSPL_SLOT_TEXTOUT, DSPL_SLOT_TEXTOUTLONG,
          DSPL_SLOT_GLYPHBITMAP, DSPL_SLOT_GLYPHBITMAPLONG, DSPL_SLOT_DRAWPOINTS, DSPL_SLOT_BITBLT,
          DSPL_SLOT_BITBLTLONG, DSPL_SLOT_SETCLIP, DSPL_SLOT_SETPEN, DSPL_SLOT_SETBRUSH,
          DSPL_SLOT_SETTEXTCOLOR, DSPL_SLOT_SETROP2MIX}) {
        SCOPED_TRACE(slot);
        PFN_DsplRecord pfn = DsplRecordSlot(m_ctx.pState, slot);
        // The length is not zero here, so a slot that checks the length alone would read through
        // the null pointer.
        EXPECT_FALSE(pfn(&m_ctx, NULL, 16));
        EXPECT_FALSE(pfn(NULL, pen, sizeof pen));
        EXPECT_FALSE(pfn(&m_ctx, pen, 0));
    }
    EXPECT_FALSE(DsplDeleteGlyphSlot(m_ctx.pState)(NULL, 1));
    // With a valid context the call succeeds although this test has downloaded no glyph 1.
    EXPECT_TRUE(DsplDeleteGlyphSlot(m_ctx.pState)(&m_ctx, 1));
    EXPECT_FALSE(DsplFormOverlaySlot(m_ctx.pState)(NULL, 0, 0, TRUE));
    EXPECT_TRUE(DsplFormOverlaySlot(m_ctx.pState)(&m_ctx, 0, 0, TRUE));
}

TEST_F(RecordSlotTest, EveryJournalRecordHasItsSlot)
{
    // Setting and resetting the clip share one slot. A type with no record slot, 0 among them,
    // must give -1 and not some valid index.
    struct Map
    {
        BYTE type;
        int slot;
    } map[] = {
        {JNL_STARTPAGE, DSPL_SLOT_STARTPAGE},
        {JNL_ENDPAGE, DSPL_SLOT_ENDPAGE},
        {JNL_TEXTOUT, DSPL_SLOT_TEXTOUT},
        {JNL_TEXTOUT_L, DSPL_SLOT_TEXTOUTLONG},
        {JNL_GLYPHBMP, DSPL_SLOT_GLYPHBITMAP},
        {JNL_GLYPHBMP_L, DSPL_SLOT_GLYPHBITMAPLONG},
        {JNL_BEGINPATH, DSPL_SLOT_BEGINPATH},
        {JNL_POINTS, DSPL_SLOT_DRAWPOINTS},
        {JNL_ENDPATH, DSPL_SLOT_ENDPATH},
        {JNL_BITBLT, DSPL_SLOT_BITBLT},
        {JNL_BITBLT_L, DSPL_SLOT_BITBLTLONG},
        {JNL_SETCLIP, DSPL_SLOT_SETCLIP},
        {JNL_RESETCLIP, DSPL_SLOT_SETCLIP},
        {JNL_SETPEN, DSPL_SLOT_SETPEN},
        {JNL_SETBRUSH, DSPL_SLOT_SETBRUSH},
        {JNL_SETTEXTCOLOR, DSPL_SLOT_SETTEXTCOLOR},
        {JNL_SETROP2MIX, DSPL_SLOT_SETROP2MIX},
        {JNL_STARTDOC, -1},
        {JNL_PASSTHROUGH, -1},
        {0, -1},
    };
    for (const Map &m : map) {
        SCOPED_TRACE((int)m.type);
        EXPECT_EQ(DsplSlotOfRecord(m.type), m.slot);
    }
    // The table is looked at only once the job has been started. An empty entry is reported by its
    // index.
    ASSERT_TRUE(Start());
    for (int i = 0; i < DSPL_SLOT_COUNT; i++)
        EXPECT_NE(m_ctx.pState->apfnSlots[i], nullptr) << i;
    // The table keeps its entries under another pointer type, so the entry is cast back to its
    // real type before it is compared.
    EXPECT_EQ(reinterpret_cast<PFN_DsplStartDoc>(m_ctx.pState->apfnSlots[DSPL_SLOT_STARTDOC]),
              &DsplStartDoc);
}

TEST_F(RecordSlotTest, AttributeBlocksFollowTheirRecord)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(StartPage());
    PDSPLSTATE ps = m_ctx.pState;
    // The order of the steps matters: a short record follows a long one in the same block, to show
    // that the stored size shrinks as well. The styled pen takes 20 + 4 * 3 = 32 bytes and the
    // plain one after it 16.
    struct Step
    {
        const char *name;
        int slot, block;
        Bytes record;
    } steps[] = {
        {"styled pen", DSPL_SLOT_SETPEN, DSPL_BLOCK_PEN, Pen(JNL_PEN_STYLED, 3, 3)},
        {"plain pen after a styled one", DSPL_SLOT_SETPEN, DSPL_BLOCK_PEN, Pen(0, 0, 0)},
        {"pattern brush", DSPL_SLOT_SETBRUSH, DSPL_BLOCK_BRUSH, Brush(JNL_BRUSH_PATTERN, 0)},
        {"solid brush after a pattern", DSPL_SLOT_SETBRUSH, DSPL_BLOCK_BRUSH,
         Brush(JNL_BRUSH_SOLID, 0)},
        {"long clip", DSPL_SLOT_SETCLIP, DSPL_BLOCK_CLIP, ClipRecord(0, 0, 40000, 1)},
        {"short clip after a long one", DSPL_SLOT_SETCLIP, DSPL_BLOCK_CLIP, ClipRecord(0, 0, 4, 1)},
        {"clip path", DSPL_SLOT_SETCLIP, DSPL_BLOCK_CLIP, ClipPathRecord()},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(DsplRecordSlot(ps, s.slot)(&m_ctx, s.record.data(), (DWORD)s.record.size()));
        // The sizes must agree before the bytes are compared, or memcmp could read past the end of
        // the shorter one.
        ASSERT_EQ(ps->acbBlocks[s.block], s.record.size());
        EXPECT_EQ(memcmp(ps->apBlocks[s.block], s.record.data(), s.record.size()), 0);
    }
    // A refused record leaves the block as it was.
    Bytes bad = Pen(JNL_PEN_STYLED, 100, 1);
    EXPECT_FALSE(DsplRecordSlot(ps, DSPL_SLOT_SETPEN)(&m_ctx, bad.data(), (DWORD)bad.size()));
    // 16 is the length of the plain pen, the last pen record taken in the steps above.
    EXPECT_EQ(ps->acbBlocks[DSPL_BLOCK_PEN], 16u);
}

} // namespace
