// Framing and listing of journal records. A record's length follows from its
// type, its flag byte and the counts inside it; every read is bounded.
#include "jnl_reader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "jobsettings.h"
#include "le.h"

namespace {

// A bounded view of one record.
class Cursor
{
  public:
    // The bytes are borrowed, not copied, so the buffer must outlive the cursor.
    Cursor(const BYTE *pb, DWORD cb) : m_pb(pb), m_cb(cb) {}
    // Compares n with the bytes left instead of adding it to the position, which could wrap: at
    // position 8 of 12, n = 0xFFFFFFFF is tested against 4 and fails, while 8 + n would wrap to 7.
    bool Has(DWORD n) const { return m_pos <= m_cb && m_cb - m_pos >= n; }
    // Moves only on success, like the other readers here; after a failure the position is
    // unchanged.
    bool Skip(DWORD n)
    {
        if (!Has(n))
            return false;
        m_pos += n;
        return true;
    }
    bool U16(WORD *pw)
    {
        if (!LeGet16At(m_pb, m_cb, m_pos, pw))
            return false;
        m_pos += 2;
        return true;
    }
    bool U32(DWORD *pdw)
    {
        if (!LeGet32At(m_pb, m_cb, m_pos, pdw))
            return false;
        m_pos += 4;
        return true;
    }
    // Passes over n bytes only if they are all zero, which holds reserved fields and padding to
    // zero. With n = 0 it succeeds.
    bool Zero(DWORD n)
    {
        if (!Has(n))
            return false;
        for (DWORD i = 0; i < n; i++)
            if (m_pb[m_pos + i] != 0)
                return false;
        m_pos += n;
        return true;
    }
    DWORD Pos() const { return m_pos; }

  private:
    const BYTE *m_pb;
    DWORD m_cb;
    // Grows only after a successful check or read, so a cursor started at the record's first byte
    // ends up holding the record size.
    DWORD m_pos = 0;
};

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
DWORD Pad4(DWORD n)
{
    return (n + 3) & ~3u;
}

// A bitmap part of the given size: its head, table and data must fill it.
bool BitmapPart(Cursor &c, DWORD cbPart)
{
    // cbPart covers head, table and data, but not the size word in front of them. Testing it
    // against the head size first keeps the field reads below inside the part.
    if (cbPart < sizeof(JNLBITMAPHEAD) || !c.Has(cbPart))
        return false;
    DWORD start = c.Pos();
    WORD wFormat, wEncoding;
    DWORD dwWidth, dwHeight, dwRow, cbTable, cbData;
    if (!c.U16(&wFormat) || !c.U16(&wEncoding) || !c.U32(&dwWidth) || !c.U32(&dwHeight) ||
        !c.U32(&dwRow) || !c.U32(&cbTable) || !c.U32(&cbData))
        return false;
    // Width and height are signed in the record, so a set top bit means negative and is refused.
    // Zero is accepted.
    if (wFormat > 7 || wFormat == 6 || (LONG)dwWidth < 0 || (LONG)dwHeight < 0)
        return false;
    // Summed in 64 bits, because two large 32-bit sizes could otherwise wrap around and match
    // cbPart.
    if ((ULONGLONG)sizeof(JNLBITMAPHEAD) + cbTable + cbData != cbPart)
        return false;
    // Subtracts what the head fields used, so the cursor lands exactly on the part's end.
    return c.Skip(cbPart - (c.Pos() - start));
}

// A rectangle or point group in the short (i16) or long (i32) form.
DWORD Coords(DWORD n, bool bLong)
{
    // n counts single coordinates, not points: a rectangle is 4 of them, 8 bytes short or 16 long,
    // and a point is 2, 4 bytes or 8.
    return n * (bLong ? 4 : 2);
}

// Walks the parts in stored order: head, attributes, optional background, characters. The cursor
// must stand just past the type and flag bytes; its final position is the record size, and 0 means
// that some part did not fit.
DWORD SizeTextOut(Cursor &c, BYTE bType, BYTE bFlags)
{
    bool bLong = bType == JNL_TEXTOUT_L;
    if ((bFlags & ~(JNL_TEXT_ATTRIBUTES | JNL_TEXT_OPAQUE | JNL_TEXT_CHARACTERS)) != 0 ||
        !(bFlags & JNL_TEXT_ATTRIBUTES) || !(bFlags & JNL_TEXT_CHARACTERS))
        return 0;
    // The rest of the head after the type and flag bytes.
    if (!c.Skip((bLong ? sizeof(JNLTEXTOUTL) : sizeof(JNLTEXTOUT)) - 2))
        return 0;
    // Attribute part: its length word, then attributes and m extra rectangles.
    const DWORD cbAttrHead = sizeof(JNLTEXTATTR) - offsetof(JNLTEXTATTR, bAttributes);
    DWORD cbAttr;
    // The length word does not count itself, so the part is measured from the position after it.
    if (!c.U32(&cbAttr) || cbAttr < cbAttrHead || !c.Has(cbAttr))
        return 0;
    DWORD attrStart = c.Pos();
    WORD wZero, wEscapement, cExtra;
    BYTE bAttr[2];
    (void)bAttr;
    if (!c.Skip(2) || !c.U16(&wZero) || wZero != 0 || !c.U16(&wEscapement) || !c.U16(&cExtra))
        return 0;
    // The extra rectangles must fill the part exactly: three in the short form require cbAttrHead
    // + 3 * 8 bytes.
    if (cbAttr != cbAttrHead + (DWORD)cExtra * Coords(4, bLong))
        return 0;
    // The result can be ignored because Has(cbAttr) already covered this range.
    c.Skip(cbAttr - (c.Pos() - attrStart));
    // The background is a rectangle and a 4-byte colour, 12 bytes short or 20 long.
    if ((bFlags & JNL_TEXT_OPAQUE) && !c.Skip(Coords(4, bLong) + 4))
        return 0;
    // Character part: the negated glyph count, the baseline offset, the glyphs.
    DWORD dwNegCount;
    if (!c.U32(&dwNegCount))
        return 0;
    // Negated in unsigned arithmetic: a hostile count of -2^31 has no
    // positive LONG.
    if ((LONG)dwNegCount > 0)
        return 0;
    // A stored 0xFFFFFFFB, which is -5, gives 5 glyphs. Zero glyphs are accepted.
    DWORD cGlyphs = 0u - dwNegCount;
    // Keeps the byte count below within 32 bits, since a glyph takes at most 12 bytes.
    if (cGlyphs > 0x00FFFFFF)
        return 0;
    // A glyph is 4 bytes beginning with its code, then its position: 8 bytes short or 12 long.
    if (!c.Skip(Coords(2, bLong)) || !c.Has(cGlyphs * (4 + Coords(2, bLong))))
        return 0;
    c.Skip(cGlyphs * (4 + Coords(2, bLong)));
    return c.Pos();
}

// Needs a cursor at the type byte itself, not past the flag byte as SizeTextOut and SizeBitBlt do.
// The first head carries a follow count; when that is positive, a second head, the bits and zero
// padding come after it.
DWORD SizeGlyph(Cursor &c, BYTE bType)
{
    bool bLong = bType == JNL_GLYPHBMP_L;
    LONG lFollow;
    if (bLong) {
        DWORD dw;
        if (!c.Skip(1) || !c.Zero(3) || !c.U32(&dw) || !c.Skip(8))
            return 0;
        lFollow = (LONG)dw;
    } else {
        WORD w;
        if (!c.Skip(1) || !c.Zero(1) || !c.U16(&w) || !c.Skip(4))
            return 0;
        // The sign must survive the widening: 0xFFFE has to become -2, a reference, and not 65534
        // bytes to follow.
        lFollow = (SHORT)w;
    }
    if (lFollow <= 0)
        return c.Pos(); // a reference to a glyph sent earlier: nothing follows
    // The follow count is measured from here, so it includes the second head but not the first.
    DWORD headStart = c.Pos();
    DWORD cbBits, dwWidth, dwHeight;
    if (bLong) {
        WORD wZero;
        if (!c.Skip(2) || !c.U16(&wZero) || wZero != 0 || !c.U32(&cbBits) || !c.U32(&dwWidth) ||
            !c.U32(&dwHeight))
            return 0;
    } else {
        WORD w1, w2, w3;
        if (!c.Skip(2) || !c.U16(&w1) || !c.U16(&w2) || !c.U16(&w3))
            return 0;
        cbBits = w1;
        // Widened with its sign, so that the test for negative sizes below works for both forms.
        dwWidth = (DWORD)(LONG)(SHORT)w2;
        dwHeight = (DWORD)(LONG)(SHORT)w3;
    }
    // Rows hold one bit per pixel, rounded up to whole bytes: width 10 and height 3 need 2 * 3 = 6
    // bytes. The 64-bit product cannot wrap to a value that happens to equal cbBits.
    if ((LONG)dwWidth < 0 || (LONG)dwHeight < 0 ||
        (ULONGLONG)((dwWidth + 7) / 8) * dwHeight != cbBits)
        return 0;
    DWORD cbHead = c.Pos() - headStart;
    // The follow count includes the padding. The short second head is 8 bytes, so 6 bytes of bits
    // need Pad4(14) = 16, and the 2 bytes left over must be zero.
    if ((DWORD)lFollow != Pad4(cbHead + cbBits) || !c.Skip(cbBits))
        return 0;
    if (!c.Zero((DWORD)lFollow - cbHead - cbBits))
        return 0;
    return c.Pos();
}

// After the raster operation word and the target rectangle come the source and then the mask, each
// only if flagged. A source brings a rectangle and a mask only a point, followed in both cases by
// a size word and a bitmap part.
DWORD SizeBitBlt(Cursor &c, BYTE bType, BYTE bFlags)
{
    bool bLong = bType == JNL_BITBLT_L;
    if ((bFlags & ~(JNL_BLT_SOURCE | JNL_BLT_MASK)) != 0 || !c.Skip(2) || !c.Skip(Coords(4, bLong)))
        return 0;
    if (bFlags & JNL_BLT_SOURCE) {
        DWORD cbPart;
        if (!c.Skip(Coords(4, bLong)) || !c.U32(&cbPart) || !BitmapPart(c, cbPart))
            return 0;
    }
    if (bFlags & JNL_BLT_MASK) {
        DWORD cbPart;
        if (!c.Skip(Coords(2, bLong)) || !c.U32(&cbPart) || !BitmapPart(c, cbPart))
            return 0;
    }
    return c.Pos();
}

// A region of cRows rows, each: i16 n, i16 top, i16 bottom, n i16 edges in
// pairs (so every row is a multiple of 4 bytes), i16 n again.
DWORD SizeRegion(Cursor &c, DWORD cRows)
{
    // Each row uses up at least 8 bytes, so an oversized cRows soon runs out of data and fails. A
    // row with n = 2 takes 6 + 4 + 2 = 12 bytes.
    for (DWORD i = 0; i < cRows; i++) {
        WORD wCount, wTop, wBottom, wCountAgain;
        if (!c.U16(&wCount) || !c.U16(&wTop) || !c.U16(&wBottom))
            return 0;
        SHORT n = (SHORT)wCount;
        if (n < 0 || (n & 1) != 0 || (SHORT)wBottom < (SHORT)wTop)
            return 0;
        if (!c.Skip(2 * (DWORD)n) || !c.U16(&wCountAgain) || wCountAgain != wCount)
            return 0;
    }
    return c.Pos();
}

// cPolygons i32 point counts, then all the points as 2 x i16.
DWORD SizePolygons(Cursor &c, DWORD cPolygons)
{
    ULONGLONG cPoints = 0;
    for (DWORD i = 0; i < cPolygons; i++) {
        DWORD dwCount;
        if (!c.U32(&dwCount) || (LONG)dwCount < 0)
            return 0;
        cPoints += dwCount;
        // Tested after each addition, which also keeps the final multiplication within 32 bits:
        // 0x0FFFFFFF * 4 is 0x3FFFFFFC.
        if (cPoints > 0x0FFFFFFF)
            return 0;
    }
    return c.Skip((DWORD)cPoints * Coords(2, false)) ? c.Pos() : 0;
}

// Gives the size of the record at pb, or 0 if it breaks the layout of its type. Cases go on from a
// cursor two bytes in unless they create their own, and those that return a plain 4 rely on the
// length test here.
DWORD SizeOf(Cursor &c, const BYTE *pb, DWORD cb)
{
    if (cb < 4)
        return 0;
    BYTE bType = pb[0];
    BYTE bFlags = pb[1];
    c.Skip(2);
    switch (bType) {
    case JNL_STARTDOC:
    case JNL_RESTARTDOC: {
        // 1316 bytes, plus the further bytes the u16 at byte 2 counts, rounded to 4.
        WORD wExtra = 0;
        c.U16(&wExtra);
        if (bFlags != 0)
            return 0;
        // An extra count of 5 gives 1316 + 8 = 1324 bytes. STARTDOC_HEAD_SIZE comes off in the
        // skip because the cursor is already past the type, flag and count bytes.
        DWORD cbStartDoc = STARTDOC_RECORD_SIZE + Pad4(wExtra);
        return c.Skip(cbStartDoc - STARTDOC_HEAD_SIZE) ? cbStartDoc : 0;
    }
    case JNL_PASSTHROUGH: {
        DWORD dwLength;
        // The data is not padded: a length of 5 makes a record of 16 + 5 = 21 bytes, and the next
        // record starts right there. dwLength needs no cap, since Skip compares it with what is
        // left.
        if (bFlags != 0 || !c.Zero(2) || !c.U32(&dwLength) || !c.Skip(8) || !c.Skip(dwLength))
            return 0;
        return c.Pos();
    }
    case JNL_STARTPAGE:
    case JNL_RESETCLIP: return (bFlags == 0 && c.Zero(2)) ? 4 : 0;
    case JNL_ENDPAGE: return ((bFlags & ~JNL_ENDPAGE_HASTEXT) == 0 && c.Zero(2)) ? 4 : 0;
    // The flag byte is not tested here, as the bytes after the type carry the red, green and blue
    // values.
    case JNL_SETTEXTCOLOR: return 4;
    case JNL_SETROP2MIX: return (bFlags == 0 && c.Skip(2)) ? 4 : 0;
    case JNL_ENDPATH: return ((bFlags & ~JNL_END_ALL) == 0 && c.Zero(2)) ? 4 : 0;
    case JNL_SETPEN: {
        // Style, join and cap, miter, width and colour; the last word zero.
        BYTE bStyle = pb[offsetof(JNLSETPEN, bStyle)];
        // The offset counts from the record's start, so the two bytes already passed are
        // subtracted.
        if (bFlags != 0 || !c.Skip(offsetof(JNLSETPEN, dwLast) - 2) || !c.Zero(4))
            return 0;
        if (JnlPenHasEntries(bStyle)) {
            DWORD n;
            // The cap on n keeps n * 4 from wrapping to a small skip.
            if (!c.U32(&n) || n > 0x00FFFFFF || !c.Skip(n * 4))
                return 0;
        }
        return c.Pos();
    }
    case JNL_SETBRUSH: {
        BYTE bKind = pb[offsetof(JNLSETBRUSH, bKind)];
        BYTE bHatch = pb[offsetof(JNLSETBRUSH, bHatch)];
        if (bFlags != 0 || !c.Skip(2))
            return 0;
        if (bKind == JNL_BRUSH_SOLID || bKind == JNL_BRUSH_HATCH) {
            if ((bKind == JNL_BRUSH_SOLID && bHatch != 0) ||
                (bKind == JNL_BRUSH_HATCH && bHatch > 5))
                return 0;
            // A hatch uses both colour words, while a solid brush must leave the second one zero.
            return (c.Skip(4) && (bKind == JNL_BRUSH_HATCH ? c.Skip(4) : c.Zero(4)))
                       ? sizeof(JNLSETBRUSH)
                       : 0;
        }
        if (bKind != JNL_BRUSH_PATTERN || bHatch != 0)
            return 0;
        DWORD cbPart;
        // A pattern brush keeps both colour words zero and appends a size word and a bitmap part.
        if (!c.Zero(8) || !c.U32(&cbPart) || !BitmapPart(c, cbPart))
            return 0;
        return c.Pos();
    }
    case JNL_TEXTOUT:
    case JNL_TEXTOUT_L: return SizeTextOut(c, bType, bFlags);
    case JNL_GLYPHBMP:
    case JNL_GLYPHBMP_L: {
        // SizeGlyph counts from the type byte, which c has already passed, so it gets a fresh
        // cursor.
        Cursor g(pb, cb);
        return SizeGlyph(g, bType);
    }
    case JNL_BEGINPATH:
    case JNL_SETCLIP: {
        BYTE bAllowed = (bType == JNL_BEGINPATH) ? (JNL_PATH_BOUNDS | JNL_PATH_CLIP | JNL_FLAG_LONG)
                                                 : (JNL_CLIP_RECT | JNL_FLAG_LONG);
        if ((bFlags & ~bAllowed) != 0 || !c.Zero(2))
            return 0;
        // With a rectangle the record is 4 + 8 = 12 bytes, or 4 + 16 = 20 in the long form.
        if (bFlags & JNL_PATH_BOUNDS) // the same bit as JNL_CLIP_RECT
            return c.Skip(Coords(4, (bFlags & JNL_FLAG_LONG) != 0)) ? c.Pos() : 0;
        // The long flag describes only the rectangle, so it is refused when there is none.
        return (bFlags & JNL_FLAG_LONG) ? 0 : 4;
    }
    case JNL_POINTS: {
        WORD wKind;
        DWORD cPoints;
        if ((bFlags & ~JNL_PTS_ALL) != 0 || !c.U16(&wKind) || !c.U32(&cPoints) ||
            cPoints > 0x0FFFFFFF)
            return 0;
        // A region given as rows and several polygons given by their point
        // counts are not "count points"; both are short form only.
        bool bOwnLayout = wKind == JNL_KIND_REGION || wKind == JNL_KIND_POLYGONS_ALT ||
                          wKind == JNL_KIND_POLYGONS;
        if (bOwnLayout && (bFlags & JNL_FLAG_LONG))
            return 0;
        // For a region the count field means rows, and for the polygon kinds below it means
        // polygons.
        if (wKind == JNL_KIND_REGION)
            return SizeRegion(c, cPoints);
        if (bOwnLayout)
            return SizePolygons(c, cPoints);
        // Three short points give 8 + 3 * 4 = 20 bytes. The cap on cPoints keeps the product
        // within 32 bits in the long form too.
        return c.Skip(cPoints * Coords(2, (bFlags & JNL_FLAG_LONG) != 0)) ? c.Pos() : 0;
    }
    case JNL_BITBLT:
    case JNL_BITBLT_L: {
        Cursor b(pb, cb);
        b.Skip(2);
        return SizeBitBlt(b, bType, bFlags);
    }
    // The length of an unknown type cannot be derived, so a listing has to stop at it.
    default: return 0;
    }
}

// Signed fields of the listing, widened for the formats.
LONG S16(const BYTE *p)
{
    // The cast to SHORT carries the sign into the LONG: 0xFFFF becomes -1.
    return (SHORT)LeGet16(p);
}
LONG S32(const BYTE *p)
{
    return (LONG)LeGet32(p);
}

std::string Rect(const BYTE *p, bool bLong)
{
    // Four values of up to 11 characters with their punctuation take 49, so the text is never cut.
    char buf[80];
    if (bLong)
        snprintf(buf, sizeof(buf), "(%d,%d,%d,%d)", S32(p), S32(p + 4), S32(p + 8), S32(p + 12));
    else
        snprintf(buf, sizeof(buf), "(%d,%d,%d,%d)", S16(p), S16(p + 2), S16(p + 4), S16(p + 6));
    return buf;
}

std::string Format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *fmt, ...)
{
    // Text beyond 255 characters is cut but still terminated, so listings of variable length are
    // built by appending several results.
    char buf[256];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buf, sizeof(buf), fmt, args);
    va_end(args);
    return buf;
}

// A character code of a text record: printable single-byte codes as text,
// every other code as its bytes in hex (a double-byte code lead byte first).
std::string Code(const BYTE *p)
{
    // The bytes 41 00 print as 'A', 0D 00 as 0D, and 88 9F as 889F. A quote or backslash gets a
    // backslash in front, so the quoted form stays unambiguous.
    if (p[1] == 0 && p[0] >= 0x20 && p[0] < 0x7F)
        return p[0] == '\'' || p[0] == '\\' ? Format("'\\%c'", p[0]) : Format("'%c'", p[0]);
    if (p[1] == 0)
        return Format("%02X", p[0]);
    return Format("%02X%02X", p[0], p[1]);
}

// The whole text record: head, attributes and bars, background, baseline and
// each character with its position. The record was framed by
// ZVJnlRecordSize, so each part lies inside it.
std::string DescribeText(const BYTE *pb, bool bL)
{
    DWORD dwPos;
    LONG lWidth, lHeight;
    WORD wFont;
    // Both forms are reduced to the same locals, and dwPos then marks the end of the head, from
    // where the parts are walked in the order SizeTextOut checked them.
    if (bL) {
        JNLTEXTOUTL h = JnlRead<JNLTEXTOUTL>(pb);
        wFont = h.wFont;
        lWidth = h.lCharWidth;
        lHeight = h.lEmHeight;
        dwPos = sizeof h;
    } else {
        JNLTEXTOUT h = JnlRead<JNLTEXTOUT>(pb);
        wFont = h.wFont;
        lWidth = h.sCharWidth;
        lHeight = h.sEmHeight;
        dwPos = sizeof h;
    }
    BYTE bFlags = pb[1];
    // The short head's offset of rcBackground serves both forms, so the two heads must agree in
    // layout up to that field.
    std::string s =
        Format("TEXTOUT%s font=%u flags=%02X bk=%s width=%d em=%d", bL ? "(long)" : "", wFont,
               bFlags, Rect(pb + offsetof(JNLTEXTOUT, rcBackground), bL).c_str(), lWidth, lHeight);
    JNLTEXTATTR a = JnlRead<JNLTEXTATTR>(pb + dwPos);
    s += Format(" attr=%02X%s%s%s esc=%d", a.bAttributes, (a.bAttributes & 1) ? " italic" : "",
                (a.bAttributes & 2) ? " bold" : "", (a.bAttributes & 4) ? " vertical" : "",
                a.sEscapement);
    for (DWORD i = 0; i < a.cExtra; i++)
        s += (i == 0 ? " bars=" : ",") + Rect(pb + dwPos + sizeof a + i * Coords(4, bL), bL);
    // cbRest leaves out its own 4 bytes, which are added here to reach the next part.
    dwPos += 4 + a.cbRest;
    if (bFlags & JNL_TEXT_OPAQUE) {
        s += " opaque=" + Rect(pb + dwPos, bL) +
             Format(" color=%06X", LeGet32(pb + dwPos + Coords(4, bL)));
        dwPos += Coords(4, bL) + 4;
    }
    DWORD cChars = 0u - LeGet32(pb + dwPos);
    dwPos += 4;
    LONG bx = bL ? S32(pb + dwPos) : S16(pb + dwPos);
    LONG by = bL ? S32(pb + dwPos + 4) : S16(pb + dwPos + 2);
    dwPos += Coords(2, bL);
    s += Format(" base=(%d,%d) chars=%u", bx, by, cChars);
    for (DWORD i = 0; i < cChars; i++) {
        // Entries are 8 or 12 bytes apart, so in the short form character 2 starts 16 bytes in.
        // The position follows at offset 4.
        const BYTE *p = pb + dwPos + i * (4 + Coords(2, bL));
        LONG x = bL ? S32(p + 4) : S16(p + 4);
        LONG y = bL ? S32(p + 8) : S16(p + 6);
        s += " " + Code(p) + Format("@(%d,%d)", x, y);
    }
    return s;
}

} // namespace

// cb is what remains of the stream and may exceed the record. NULL, truncated or malformed input
// gives 0, which callers must test before stepping on or describing the record.
DWORD ZVJnlRecordSize(const BYTE *pb, DWORD cb)
{
    if (pb == NULL)
        return 0;
    Cursor c(pb, cb);
    return SizeOf(c, pb, cb);
}

// Reads fields without bounds checks, so pb must hold a record that ZVJnlRecordSize accepted, with
// cbRecord being the size it returned.
std::string ZVJnlDescribeRecord(const BYTE *pb, DWORD cbRecord)
{
    BYTE bType = pb[0];
    BYTE bFlags = pb[1];
    // Applies to paths, clips and points only; text, glyph and blit records mark the long form by
    // their type.
    bool bLong = (bFlags & JNL_FLAG_LONG) != 0;
    switch (bType) {
    case JNL_STARTDOC:
    case JNL_RESTARTDOC: {
        const BYTE *pjs = pb + offsetof(STARTDOCRECORD, js);
        // The precisions on the two strings also limit how far they are read, so a name that fills
        // its field without a terminator does not run on.
        return Format(
            "%s model=%u paper=%u copies=%u source=%u color=%u doc=\"%.63s\" printer=\"%.259s\"",
            bType == JNL_STARTDOC ? "STARTDOC" : "RESTARTDOC",
            LeGet16(pjs + offsetof(JOBSETTINGS, wModelId)),
            LeGet16(pjs + offsetof(JOBSETTINGS, wPaper)),
            LeGet16(pjs + offsetof(JOBSETTINGS, sCopies)),
            LeGet16(pjs + offsetof(JOBSETTINGS, wSource)),
            LeGet16(pjs + offsetof(JOBSETTINGS, wColor)),
            (const char *)pjs + offsetof(JOBSETTINGS, szDocument),
            (const char *)pjs + offsetof(JOBSETTINGS, szPrinter));
    }
    case JNL_PASSTHROUGH:
        return Format("PASSTHROUGH length=%u", JnlRead<PASSTHROUGHMARKER>(pb).dwLength);
    case JNL_STARTPAGE: return "STARTPAGE";
    case JNL_ENDPAGE: return Format("ENDPAGE text=%u", bFlags & JNL_ENDPAGE_HASTEXT);
    case JNL_SETTEXTCOLOR: {
        JNLSETTEXTCOLOR tc = JnlRead<JNLSETTEXTCOLOR>(pb);
        return Format("SETTEXTCOLOR rgb=%02X%02X%02X", tc.bRed, tc.bGreen, tc.bBlue);
    }
    case JNL_SETROP2MIX: return Format("SETROP2MIX mix=%04X", JnlRead<JNLSETROP2MIX>(pb).wMix);
    case JNL_ENDPATH: return Format("ENDPATH flags=%02X", bFlags);
    case JNL_RESETCLIP: return "RESETCLIP";
    case JNL_SETPEN: {
        JNLSETPEN pen = JnlRead<JNLSETPEN>(pb);
        std::string s = Format("SETPEN style=%02X joincap=%02X miter=%d width=%d color=%06X",
                               pen.bStyle, pen.bJoinCap, pen.sMiter, pen.sWidth, pen.dwColor);
        // Only styles with entries make the record longer than the plain struct, so the size alone
        // tells whether a count is there to read.
        if (cbRecord > sizeof(JNLSETPEN))
            s += Format(" entries=%u", JnlRead<JNLSETPENSTYLED>(pb).cEntries);
        return s;
    }
    case JNL_SETBRUSH: {
        JNLSETBRUSH brush = JnlRead<JNLSETBRUSH>(pb);
        if (brush.bKind == JNL_BRUSH_PATTERN)
            return Format("SETBRUSH pattern part=%u", JnlRead<JNLSETBRUSHPATTERN>(pb).cbPart);
        if (brush.bKind == JNL_BRUSH_HATCH)
            return Format("SETBRUSH hatch=%u fore=%06X back=%06X", brush.bHatch, brush.dwColor,
                          brush.dwBack);
        return Format("SETBRUSH solid color=%06X", brush.dwColor);
    }
    case JNL_TEXTOUT:
    case JNL_TEXTOUT_L: return DescribeText(pb, bType == JNL_TEXTOUT_L);
    case JNL_GLYPHBMP:
    case JNL_GLYPHBMP_L: {
        JNLGLYPHREC g = JnlReadGlyph(pb);
        const char *pszForm = g.fLong ? "(long)" : "";
        // Negated in unsigned arithmetic: a follow of -2^31 has no positive LONG.
        if (g.lFollow <= 0)
            return Format("GLYPHBMP%s at=(%d,%d) cached=%u", pszForm, g.x, g.y,
                          0u - (DWORD)g.lFollow);
        std::string s = Format("GLYPHBMP%s at=(%d,%d) number=%u size=%dx%d bytes=%u", pszForm, g.x,
                               g.y, g.wCache, g.lWidth, g.lHeight, g.cbBits);
        // The bitmap row by row, each row's bytes in hex.
        DWORD cbRow = g.lWidth > 0 ? (DWORD)(g.lWidth + 7) / 8 : 0;
        for (DWORD i = 0; cbRow != 0 && i < g.cbBits; i++)
            s += Format("%s%02X", i % cbRow == 0 ? (i == 0 ? " bits=" : "/") : "", g.pBits[i]);
        return s;
    }
    case JNL_BEGINPATH:
        // The temporary string behind c_str() lives until the whole expression ends, so Format can
        // still read it.
        return Format("BEGINPATH flags=%02X%s%s", bFlags, (bFlags & JNL_PATH_CLIP) ? " clip" : "",
                      (bFlags & JNL_PATH_BOUNDS)
                          ? (" bounds=" + Rect(pb + sizeof(JNLHEAD), bLong)).c_str()
                          : "");
    case JNL_SETCLIP:
        return (bFlags & JNL_CLIP_RECT) ? "SETCLIP rect=" + Rect(pb + sizeof(JNLHEAD), bLong)
                                        : std::string("SETCLIP path");
    case JNL_POINTS: {
        JNLPOINTSHEAD head = JnlRead<JNLPOINTSHEAD>(pb);
        std::string s =
            Format("POINTS flags=%02X kind=%u count=%u", bFlags, head.wKind, head.cPoints);
        // The count is of rows or polygons here, so no coordinates are listed for these kinds.
        if (head.wKind == JNL_KIND_REGION)
            return s + " rows";
        if (head.wKind == JNL_KIND_POLYGONS_ALT || head.wKind == JNL_KIND_POLYGONS)
            return s + " polygons";
        // Lists at most eight points; with a count of 10, eight are printed and then the dots.
        for (DWORD i = 0; i < head.cPoints && i < 8; i++) {
            const BYTE *p = pb + sizeof(JNLPOINTSHEAD) + i * (bLong ? 8 : 4);
            s +=
                bLong ? Format(" %d,%d", S32(p), S32(p + 4)) : Format(" %d,%d", S16(p), S16(p + 2));
        }
        if (head.cPoints > 8)
            s += " ...";
        return s;
    }
    case JNL_BITBLT:
    case JNL_BITBLT_L: {
        bool bL = bType == JNL_BITBLT_L;
        std::string s =
            Format("BITBLT%s rop=%04X dst=%s", bL ? "(long)" : "", JnlRead<JNLBITBLTHEAD>(pb).wRop4,
                   Rect(pb + sizeof(JNLBITBLTHEAD), bL).c_str());
        if (bFlags & JNL_BLT_SOURCE) {
            // The source rectangle follows the target rectangle. The bitmap head then lies past
            // that source rectangle and the 4-byte size word.
            const BYTE *src = pb + sizeof(JNLBITBLTHEAD) + Coords(4, bL);
            JNLBITMAPHEAD part = JnlRead<JNLBITMAPHEAD>(src + Coords(4, bL) + 4);
            s += " src=" + Rect(src, bL) +
                 Format(" image=%ux%u format=%u encoding=%u data=%u", (DWORD)part.lWidth,
                        (DWORD)part.lHeight, part.wFormat, part.wEncoding, part.cbData);
        }
        return s;
    }
    default: return Format("type %u", bType);
    }
}

// Checks the records one after another and appends a line for each to pstrOut, or only checks them
// if that is NULL. Existing text is kept, and lines added before a bad record remain. An empty
// stream succeeds.
BOOL ZVJnlListStream(const BYTE *pb, DWORD cb, DWORD dwBase, std::string *pstrOut,
                     DWORD *pdwBadOffset)
{
    DWORD dwPos = 0;
    while (dwPos < cb) {
        DWORD cbRecord = ZVJnlRecordSize(pb + dwPos, cb - dwPos);
        if (cbRecord == 0) {
            // The reported offset includes dwBase, matching the offsets in the listing. On success
            // the variable is left untouched.
            if (pdwBadOffset)
                *pdwBadOffset = dwBase + dwPos;
            return FALSE;
        }
        if (pstrOut)
            *pstrOut +=
                Format("%08X  ", dwBase + dwPos) + ZVJnlDescribeRecord(pb + dwPos, cbRecord) + "\n";
        // Zero was ruled out above, so the loop always advances.
        dwPos += cbRecord;
    }
    return TRUE;
}
