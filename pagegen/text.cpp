// Device-font text (slots 8 and 9): the opaque background, the font
// selection through the font's metrics (resource 517) and character table
// (resource 518), the characters at their positions, simulated bold, and the
// underline and strike-out bars.
#include <cmath>

#include "devfont.h"
#include "pagegen.h"
#include "resource_types.h"
#include "settings.h"
#include "zvlasterr.h"
#include "win/resources.h"

namespace {

// Draws one text record with a printer font. TextOut splits the record, paints the opaque
// background, reads the font's metrics and character table, selects the font and then places and
// writes each character, followed by the bars. A double-byte font is paired with a half-width
// companion for its single-byte characters, and dwTextMode records which of them the printer has
// selected: 0 the main font, 1 the companion, 2 a single-byte font. Font numbers, sizes and
// baselines are cached in the state, so later text sends only what changed.
#define ROP_TEXT        184 // text and glyphs: source onto the page
#define ROP_FILL_COPY   240
// Angles are in tenths of a degree. 3460 is 3600 - 140, so both slants are 14 degrees, in opposite
// directions.
#define SLANT_ITALIC    3460
#define SLANT_VERTICAL  140
#define ROTATION_TURN   3600
#define ROTATION_UPWARD 2700
#define ATTR_ITALIC     0x01
#define ATTR_BOLD       0x02
#define ATTR_VERTICAL   0x04

// A resource of the resource module, copied with its size.
struct ResCopy
{
    // Owned by this object and freed by the destructor. Pass the object by pointer or reference,
    // because a plain copy would free the same memory twice.
    BYTE *pb = NULL;
    DWORD cb = 0;
    ~ResCopy() { ZVMemFree(pb); }
};

// pr must be empty on entry, since its pointer is overwritten. A missing or empty resource and a
// failed allocation all give FALSE and leave cb at 0.
BOOL CopyResource(HANDLE hResource, WORD wId, WORD wType, ResCopy *pr)
{
    HMODULE hMod = (HMODULE)hResource;
    if (hMod == NULL)
        return FALSE;
    HRSRC hrsrc = FindResourceW(hMod, MAKEINTRESOURCEW(wId), MAKEINTRESOURCEW(wType));
    HGLOBAL hData = hrsrc ? LoadResource(hMod, hrsrc) : NULL;
    const void *pv = hData ? LockResource(hData) : NULL;
    DWORD cb = pv ? SizeofResource(hMod, hrsrc) : 0;
    if (cb == 0)
        return FALSE;
    pr->pb = (BYTE *)ZVMemAlloc(cb);
    if (pr->pb == NULL)
        return FALSE;
    memcpy(pr->pb, pv, cb);
    pr->cb = cb;
    return TRUE;
}

BOOL Inside(ULONGLONG off, ULONGLONG cb, DWORD cbAll)
{
    // The sum is formed in 64 bits, so offsets read from a file cannot wrap round and pass. A part
    // may end exactly at the end of the data.
    return off + cb <= cbAll;
}

// What the text slots read of a font's metrics, every offset checked.
struct FontInfo
{
    BYTE bCharset;
    BOOL fWidths; // variable pitch: a width table
    BYTE bFirst, bLast, bDefault;
    LONG lIntLeading;
    DWORD dwMasterUnits;
    WORD wCharTable;
    // This pointer and pbWidths point into the metrics copy, which must live as long as the
    // FontInfo is used.
    const BYTE *pbSelect;
    DWORD cbSelect;
    const BYTE *pbWidths; // (last - first + 2) u16
};

// The Windows character sets for Japanese, Korean, simplified Chinese and traditional Chinese.
BOOL IsDoubleByteSet(BYTE bCharset)
{
    return bCharset == 128 || bCharset == 129 || bCharset == 134 || bCharset == 136;
}

// Walks from the fixed header over the optional width table to the extension, whose offsets lead
// to the remaining parts. Each part is checked against the resource size before it is read.
BOOL ReadMetrics(const ResCopy &m, FontInfo *pf)
{
    const BYTE *pb = m.pb;
    if (!Inside(0, PFM_WIDTHS, m.cb))
        return FALSE;
    pf->bCharset = pb[PFM_CHARSET];
    pf->fWidths = (pb[PFM_FLAGS] & PFM_HASWIDTHS) != 0;
    pf->bFirst = pb[PFM_FIRSTCHAR];
    pf->bLast = pb[PFM_LASTCHAR];
    pf->bDefault = pb[PFM_DEFAULTCHAR];
    pf->lIntLeading = (SHORT)LeGet16(pb + PFM_INTLEADING);
    // The width count and the later table index are both last minus first, which must not be
    // negative.
    if (pf->bLast < pf->bFirst)
        return FALSE;
    DWORD offExt = PFM_WIDTHS;
    pf->pbWidths = NULL;
    if (pf->fWidths) {
        // One width for each character plus one more entry. For characters 32 to 255 that is 225
        // words, or 450 bytes, and the extension starts that much later.
        DWORD cbWidths = (DWORD)(pf->bLast - pf->bFirst + 2) * 2;
        pf->pbWidths = pb + PFM_WIDTHS;
        offExt += cbWidths;
    }
    // The extension lies behind the width table, so this one check covers the widths as well.
    if (!Inside(offExt, PFM_EXT_SIZE, m.cb))
        return FALSE;
    DWORD offFirst = LeGet32(pb + offExt + PFM_EXT_FIRST);
    DWORD offSecond = LeGet32(pb + offExt + PFM_EXT_SECOND);
    if (offFirst == 0 || offSecond == 0 || !Inside(offFirst, PFM_FIRST_MASTER + 2, m.cb) ||
        !Inside(offSecond, PFM_SECOND_SIZE, m.cb))
        return FALSE;
    pf->dwMasterUnits = LeGet16(pb + offFirst + PFM_FIRST_MASTER);
    pf->wCharTable = LeGet16(pb + offSecond + PFM_SECOND_CHARTAB);
    DWORD offString = LeGet32(pb + offSecond + PFM_SECOND_STRING);
    pf->pbSelect = NULL;
    pf->cbSelect = 0;
    // Offset 0 means the font has no selection string, which is allowed, unlike a zero offset to
    // the two parts above.
    if (offString != 0) {
        if (!Inside(offString, PFM_STRING_BYTES, m.cb))
            return FALSE;
        DWORD cbString = LeGet16(pb + offString + PFM_STRING_LENGTH);
        if (!Inside((ULONGLONG)offString + PFM_STRING_BYTES, cbString, m.cb))
            return FALSE;
        pf->pbSelect = pb + offString + PFM_STRING_BYTES;
        pf->cbSelect = cbString;
    }
    return TRUE;
}

// A character table whose entries all lie inside it; a table shorter than
// its range is refused.
BOOL CheckCharTable(const ResCopy &t)
{
    if (t.cb < CHARTAB_HEAD)
        return FALSE;
    WORD wKind = LeGet16(t.pb);
    BYTE bFirst = t.pb[2], bLast = t.pb[3];
    if (bLast < bFirst)
        return FALSE;
    DWORD n = (DWORD)(bLast - bFirst + 1);
    switch (wKind) {
    case CHARTAB_STRINGS: {
        if (!Inside(CHARTAB_HEAD, 2 * n, t.cb))
            return FALSE;
        // Strings start behind the offset list and must not run backwards, because TableBytes
        // takes the start of the next string as the end of this one.
        DWORD dwPrev = CHARTAB_HEAD + 2 * n;
        for (DWORD i = 0; i < n; i++) {
            DWORD off = LeGet16(t.pb + CHARTAB_HEAD + 2 * i);
            if (off < dwPrev || off > t.cb)
                return FALSE;
            dwPrev = off;
        }
        return TRUE;
    }
    case CHARTAB_BYTE: return Inside(CHARTAB_HEAD, n, t.cb);
    // Two bytes for each character in the range.
    case CHARTAB_PAIR: return Inside(CHARTAB_HEAD, 2 * n, t.cb);
    default: return FALSE;
    }
}

// The bytes of a single-byte code through the table; the code itself
// without a table or outside its range.
DWORD TableBytes(const ResCopy *pt, BYTE bCode, const BYTE **ppb, BYTE *pbOwn)
{
    *pbOwn = bCode;
    *ppb = pbOwn;
    if (pt == NULL || pt->pb == NULL)
        return 1;
    BYTE bFirst = pt->pb[2], bLast = pt->pb[3];
    if (bCode < bFirst || bCode > bLast)
        return 1;
    DWORD i = bCode - bFirst;
    DWORD n = (DWORD)(bLast - bFirst + 1);
    switch (LeGet16(pt->pb)) {
    case CHARTAB_STRINGS: {
        DWORD off = LeGet16(pt->pb + CHARTAB_HEAD + 2 * i);
        // The last string has no successor, so it ends where the table does.
        DWORD end = i + 1 < n ? LeGet16(pt->pb + CHARTAB_HEAD + 2 * (i + 1)) : pt->cb;
        *ppb = pt->pb + off;
        // Two equal offsets give length 0, and the caller then writes nothing for that character.
        return end - off;
    }
    case CHARTAB_BYTE: *ppb = pt->pb + CHARTAB_HEAD + i; return 1;
    // CheckCharTable has refused other kinds, so this is CHARTAB_PAIR.
    default: *ppb = pt->pb + CHARTAB_HEAD + 2 * i; return 2;
    }
}

// The record taken apart; every part inside the record.
struct TextRecord
{
    BOOL fLong;
    WORD wFont;
    JNLRECTL rcBackground;
    LONG lWidth, lHeight;
    BYTE bAttributes;
    LONG lEscapement;
    DWORD cExtra;
    // Points into the caller's record, as pbChars does, so the record must outlive this structure.
    const BYTE *pbExtra;
    BOOL fOpaque;
    JNLRECTL rcOpaque;
    DWORD dwOpaqueColor;
    DWORD cChars;
    LONG lBaseX, lBaseY;
    const BYTE *pbChars; // per character: u16 code, u16 0, a position
};

DWORD CharSize(BOOL fLong)
{
    // Four bytes of code and padding, then two coordinates of 2 or 4 bytes: 8 bytes in the short
    // form and 12 in the long one.
    return 4 + 2 * (fLong ? 4 : 2);
}

// The record has been framed by the journal reader; this only finds its parts.
void ParseText(const BYTE *pb, BOOL fLong, TextRecord *pt)
{
    pt->fLong = fLong;
    DWORD pos;
    if (fLong) {
        JNLTEXTOUTL h = JnlRead<JNLTEXTOUTL>(pb);
        pt->wFont = h.wFont;
        pt->rcBackground = h.rcBackground;
        pt->lWidth = h.lCharWidth;
        pt->lHeight = h.lEmHeight;
        pos = sizeof(JNLTEXTOUTL);
    } else {
        JNLTEXTOUT h = JnlRead<JNLTEXTOUT>(pb);
        pt->wFont = h.wFont;
        pt->rcBackground = {h.rcBackground.left, h.rcBackground.top, h.rcBackground.right,
                            h.rcBackground.bottom};
        pt->lWidth = h.sCharWidth;
        pt->lHeight = h.sEmHeight;
        pos = sizeof(JNLTEXTOUT);
    }
    JNLTEXTATTR a = JnlRead<JNLTEXTATTR>(pb + pos);
    // Verticality travels in attribute bit 2; the font number word carries
    // no vertical bit.
    pt->bAttributes = a.bAttributes;
    pt->lEscapement = a.sEscapement;
    pt->cExtra = a.cExtra;
    pt->pbExtra = pb + pos + sizeof(JNLTEXTATTR);
    // cbRest counts from the fifth byte of the attribute part, so it takes in the rest of that
    // part and the extra rectangles.
    pos += 4 + a.cbRest;
    pt->fOpaque = (pb[1] & JNL_TEXT_OPAQUE) != 0;
    if (pt->fOpaque) {
        pt->rcOpaque = DsplRecordRect(pb + pos, fLong);
        pos += DsplRectSize(fLong);
        pt->dwOpaqueColor = LeGet32(pb + pos);
        pos += 4;
    }
    // The characters come as the journal writes them: a negated count, then
    // each code with its position (there is no string form).
    pt->cChars = 0u - LeGet32(pb + pos);
    // The stored count is negative: 0xFFFFFFFB subtracted from 0 gives 5 characters.
    pos += 4;
    pt->lBaseX = DsplRecordCoord(pb + pos, fLong);
    pt->lBaseY = DsplRecordCoord(pb + pos + (fLong ? 4 : 2), fLong);
    pos += fLong ? 8 : 4;
    pt->pbChars = pb + pos;
}

// A filled rectangle of the text: right and bottom one dot in, unless the
// rectangle is one dot large.
void TextRectangle(PDSPLCONTEXT pc, JNLRECTL r)
{
    // A rectangle from 10 to 20 is sent as 10 to 19. One of a single dot keeps its far corner one
    // beyond the near one.
    if (!(r.right - r.left == 1 && r.bottom - r.top == 1)) {
        r.right -= 1;
        r.bottom -= 1;
    }
    DRAWOUT o;
    DrawOpen(&o, pc, TRUE);
    DrawBegin(&o, FALSE);
    LONG al[5] = {r.left, r.top, r.right, r.bottom, 0};
    for (LONG v : al)
        DrawNum(&o, v);
    DrawEnd(&o, "rG");
}

// Prepares a solid fill in the given grey. Each step goes through a cache, so several rectangles
// of one colour send the setup once.
void FillSetup(PDSPLCONTEXT pc, DWORD dwGrey)
{
    VtPatternSelect(pc, DSPL_CK_FILL, 0, DSPL_PATTERN_SOLID);
    VtGrey(pc, DSPL_CK_FILL, dwGrey);
    VtWriteFunction(pc, DSPL_WF_FILL, ROP_FILL_COPY);
    VtDrawMode(pc, 1);
}

DWORD TextGrey(PDSPLSTATE ps)
{
    const BYTE *pColor = ps->apBlocks[DSPL_BLOCK_TEXTCOLOR];
    return pColor ? DsplGreyOfTextColor(pColor) : 0;
}

LONG NormalisedEscapement(LONG lEscapement)
{
    // The remainder keeps the sign of the dividend in C++, so a negative angle needs one more
    // turn: -900 becomes 2700.
    LONG r = lEscapement % ROTATION_TURN;
    return r < 0 ? r + ROTATION_TURN : r;
}

// ---- Font selection ---------------------------------------------------------------

struct Selection
{
    DSPLFONTVALUES main;
    // The half-width values for single-byte characters. They are worked out for every font but
    // sent only for a double-byte one.
    DSPLFONTVALUES companion;
    DWORD fRotated;
};

void SelectionValues(const TextRecord &t, Selection *ps)
{
    LONG w = t.lWidth, h = t.lHeight;
    LONG r = NormalisedEscapement(t.lEscapement);
    BOOL fItalic = (t.bAttributes & ATTR_ITALIC) != 0;
    ps->main = {(DWORD)w, (DWORD)h, fItalic ? (DWORD)SLANT_ITALIC : 0, (DWORD)r};
    // The companion keeps the unturned size and angle even for vertical text, since its characters
    // stand upright.
    ps->companion = {(DWORD)(w / 2), (DWORD)h, fItalic ? (DWORD)SLANT_ITALIC : 0, (DWORD)r};
    ps->fRotated = FALSE;
    if (t.bAttributes & ATTR_VERTICAL) {
        // Vertical characters are turned against the line: escapement 0 gives 900, and 2700 gives
        // 0. Width and height change places below because the glyph lies on its side.
        LONG rot = r - ROTATION_UPWARD;
        if (rot < 0)
            rot += ROTATION_TURN;
        DWORD dwSlant = 0;
        if (fItalic) {
            // With the glyph on its side, italic is made from a smaller rotation and a slant of
            // the opposite sign. A rotation of 900 becomes 760 with slant 140.
            rot -= SLANT_VERTICAL;
            if (rot < 0)
                rot += ROTATION_TURN;
            dwSlant = SLANT_VERTICAL;
        }
        ps->main = {(DWORD)h, (DWORD)w, dwSlant, (DWORD)rot};
        ps->fRotated = TRUE;
    }
    if (t.bAttributes & ATTR_BOLD) {
        // Simulated bold adds one dot each way when SendCharBytes prints its offset copies, so the
        // font is made one dot smaller first. This comes after the vertical swap so that it
        // applies to the final values.
        ps->main.dwWidth -= 1;
        ps->main.dwHeight -= 1;
        ps->companion.dwWidth -= 1;
        ps->companion.dwHeight -= 1;
    }
}

BOOL SameValues(const DSPLFONTVALUES &a, const DSPLFONTVALUES &b)
{
    return a.dwWidth == b.dwWidth && a.dwHeight == b.dwHeight && a.dwSlant == b.dwSlant &&
           a.dwRotation == b.dwRotation;
}

// Kind 0 follows new font values and gives them the number; kind 1 goes back to a font that
// already has its number.
void SendMcF(PDSPLCONTEXT pc, DWORD dwKind, DWORD dwNumber)
{
    VtFormat(pc, GS "%ul;%ulmcF", dwKind, dwNumber);
}

// Each value of v that differs from ref (all of them when ref is NULL).
void SendValues(PDSPLCONTEXT pc, const DSPLFONTVALUES &v, const DSPLFONTVALUES *ref)
{
    if (ref == NULL || v.dwWidth != ref->dwWidth)
        VtFormat(pc, GS "%ulwmF", v.dwWidth);
    if (ref == NULL || v.dwHeight != ref->dwHeight)
        VtFormat(pc, GS "%ulhmF", v.dwHeight);
    // Slant and rotation are kept in tenths of a degree and sent in whole degrees, so 3460 goes
    // out as 346.
    if (ref == NULL || v.dwSlant != ref->dwSlant)
        VtFormat(pc, GS "%ulslF", v.dwSlant / 10);
    if (ref == NULL || v.dwRotation != ref->dwRotation)
        VtFormat(pc, GS "%ulroF", v.dwRotation / 10);
}

// The single-byte companion of a double-byte font: what differs from the
// main font, then its printer number.
void SendCompanion(PDSPLCONTEXT pc, const Selection &s, DWORD f)
{
    if (s.fRotated)
        VtText(pc, GS "1;2ssF");
    // Only differences from the main font are sent, so this must come right after the main font
    // was made current.
    SendValues(pc, s.companion, &s.main);
    SendMcF(pc, 0, f + 1);
    pc->pState->font.dwTextMode = 1;
}

// Makes the record's font current with as few commands as it can. A new font number sends
// everything. The same font with the same values sends nothing, or only a reselection if another
// font was used in between. Changed values send just the differences and store the font again.
void SelectFont(PDSPLCONTEXT pc, const TextRecord &t, const FontInfo &fi)
{
    PDSPLSTATE ps = pc->pState;
    DSPLFONTAREA *pa = &ps->font;
    BOOL fDouble = IsDoubleByteSet(fi.bCharset);
    DSPLFONTCACHE *pCache = &pa->aCache[fDouble ? DSPL_FONT_DOUBLE : DSPL_FONT_OTHER];
    DWORD f = ps->adwFirstNumbers[DSPL_FIRST_FONT];
    // A double-byte font takes number f and its companion f + 1, while other fonts share f + 2.
    // One font of each sort can therefore stay set up in the printer.
    DWORD dwPrinter = fDouble ? f : f + 2;
    Selection s;
    SelectionValues(t, &s);
    DWORD dwFont = t.wFont;

    if (pCache->dwFont != dwFont) {
        pCache->dwFont = dwFont;
        pCache->main = s.main;
        pCache->companion = s.companion;
        pCache->fRotated = s.fRotated;
        if (s.fRotated) {
            VtText(pc, GS "2;2ssF");
            // A rotated font replaces the start of its selection string with the command above, so
            // only the part behind it is sent.
            if (fi.cbSelect > PFM_SELECT_ROTATED)
                VtBytes(pc, fi.pbSelect + PFM_SELECT_ROTATED, fi.cbSelect - PFM_SELECT_ROTATED);
        } else if (fi.cbSelect != 0)
            VtBytes(pc, fi.pbSelect, fi.cbSelect);
        SendValues(pc, s.main, NULL);
        SendMcF(pc, 0, dwPrinter);
        if (fDouble)
            SendCompanion(pc, s, f);
        else
            pa->dwTextMode = 2;
        pa->dwLastFont = dwFont;
        return;
    }
    BOOL fUnchanged = SameValues(pCache->main, s.main) &&
                      SameValues(pCache->companion, s.companion) && pCache->fRotated == s.fRotated;
    BOOL fWasLast = pa->dwLastFont == dwFont;
    if (fWasLast && fUnchanged)
        return;
    if (!fWasLast) {
        pa->dwLastFont = dwFont;
        SendMcF(pc, 1, dwPrinter);
        if (fUnchanged) {
            // The reselected font is the main one, not the companion. The character loop switches
            // to the companion when it needs it.
            pa->dwTextMode = fDouble ? 0 : 2;
            return;
        }
    } else if (fDouble && pa->dwTextMode == 1)
        SendMcF(pc, 1, f);
    // Kept before the cache is overwritten, because the differences are taken against what the
    // printer has. For the same reason the main font was made current above if the companion was
    // in use.
    DSPLFONTVALUES old = pCache->main;
    if (s.fRotated != pCache->fRotated)
        VtText(pc, s.fRotated ? GS "2;2ssF" : GS "1;2ssF");
    pCache->main = s.main;
    pCache->companion = s.companion;
    pCache->fRotated = s.fRotated;
    SendValues(pc, s.main, &old);
    SendMcF(pc, 0, dwPrinter);
    if (fDouble)
        SendCompanion(pc, s, f);
    else
        pa->dwTextMode = 2;
}

// ---- Characters ---------------------------------------------------------------------

LONG RoundDiv(LONGLONG n, LONGLONG d)
{
    // Rounds halves away from zero: 7 / 2 gives 4 and -7 / 2 gives -4. d must be positive.
    return (LONG)(n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d)));
}

// The main font and its companion can have different baselines, so this may be called in the
// middle of a line; the cache drops the calls that change nothing.
void SendBaseline(PDSPLCONTEXT pc, LONG x, LONG y)
{
    LONG *pl = pc->pState->font.alLastBaseline;
    if (pl[0] == x && pl[1] == y)
        return;
    pl[0] = x;
    pl[1] = y;
    VtFormat(pc, GS "%l;%lcoP", x, y);
}

// The bytes of one character, written once or, with simulated bold, four
// times with small offsets turned by the escapement.
void SendCharBytes(PDSPLCONTEXT pc, const BYTE *pb, DWORD cb, BOOL fBold, LONG lAngle)
{
    if (!fBold) {
        VtBytes(pc, pb, cb);
        return;
    }
    // With the first copy these offsets cover a block two dots wide and two high, which makes up
    // for the dot SelectionValues took off the size.
    static const LONG s_al[3][2] = {{0, -1}, {1, 0}, {1, -1}};
    VtFormat(pc, GS "%ulmP", 1);
    VtBytes(pc, pb, cb);
    VtFormat(pc, GS "%ulmP", 2);
    for (const auto &d : s_al) {
        VtFormat(pc, GS "%ul;0cP", 1);
        VtRelativeMove(pc, d[0], d[1], lAngle);
        VtBytes(pc, pb, cb);
    }
    VtFormat(pc, GS "%ul;0cP", 2);
}

} // namespace

void DsplShiftJisToJis(BYTE a, BYTE t, BYTE abOut[2])
{
    if (a < 240 && ((t >= 64 && t <= 126) || (t >= 128 && t <= 252))) {
        // The trail byte range skips 127, so later values move down by one to close the gap.
        DWORD tt = t >= 128 ? t - 1u : t;
        // Each lead byte covers two JIS rows, and the trail byte decides which. For 0x88 0x9F, x
        // is 560 % 256 = 0x30 and tt is 158, so the second row is taken and the result is 0x30
        // 0x21.
        BYTE x = (BYTE)(((a + 80u + (a < 160 ? 64u : 0u)) * 2u) % 256u);
        if (tt <= 157) {
            abOut[0] = (BYTE)(x - 1);
            abOut[1] = (BYTE)(tt - 31);
        } else {
            abOut[0] = x;
            abOut[1] = (BYTE)(tt - 125);
        }
        return;
    }
    // Codes with no JIS place become the blank 0x2121. The range from lead byte 250 up to 252 with
    // trail byte 75 becomes the middle dot 0x2126 instead.
    abOut[0] = 0x21;
    abOut[1] = (a == 250 || a == 251 || (a == 252 && t <= 75)) ? 0x26 : 0x21;
}

// Makes the next text record send its font, sizes and baseline in full. Needed whenever the
// printer may no longer hold the fonts these caches describe.
void DsplForgetFonts(PDSPLSTATE ps)
{
    for (DSPLFONTCACHE &c : ps->font.aCache) {
        c.dwFont = DSPL_CACHE_NONE;
        c.main = c.companion = {0, 0, 0, 0};
        c.fRotated = FALSE;
    }
    ps->font.dwLastFont = DSPL_CACHE_NONE;
    ps->font.dwTextMode = 2;
    ps->font.alLastBaseline[0] = DSPL_NOPOS_X;
    ps->font.alLastBaseline[1] = DSPL_NOPOS_Y;
}

static BOOL TextOut(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord, BOOL fLong)
{
    BYTE bType = fLong ? JNL_TEXTOUT_L : JNL_TEXTOUT;
    if (!DsplUsable(pc) || !DsplCheckRecord(pRecord, cbRecord, bType, bType))
        return FALSE;
    PDSPLSTATE ps = pc->pState;
    TextRecord t;
    ParseText(pRecord, fLong, &t);
    DsplSendClip(pc, TRUE);

    if (t.fOpaque) {
        FillSetup(pc, DsplGreyOfColor(t.dwOpaqueColor));
        TextRectangle(pc, t.rcOpaque);
    }

    // A vertical font's single-byte companion stands upright: its baseline
    // moves back by one character width along the escapement.
    LONG lAdjX = t.lBaseX, lAdjY = t.lBaseY;
    if (t.bAttributes & ATTR_VERTICAL) {
        double e = t.lEscapement * M_PI / 1800.0;
        // At escapement 0 a width of 48 moves the companion's baseline 48 to the left; at 900 it
        // moves 48 down, as Y grows downwards.
        lAdjX -= (LONG)std::lround(std::cos(e) * t.lWidth);
        lAdjY += (LONG)std::lround(std::sin(e) * t.lWidth);
    }
    VtPatternSelect(pc, DSPL_CK_FORE, 0, DSPL_PATTERN_SOLID);
    VtGrey(pc, DSPL_CK_FORE, TextGrey(ps));
    VtWriteFunction(pc, DSPL_WF_TEXT, ROP_TEXT);

    ResCopy metrics, table;
    FontInfo fi;
    if (!CopyResource(ps->hResource, t.wFont, RES_FONTMETRICS, &metrics) ||
        !ReadMetrics(metrics, &fi)) {
        // By now the clip, the background and the text colour have been sent. The caches already
        // include them, so the next record can go on from there.
        ZVSetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    if (fi.wCharTable != 0 && (!CopyResource(ps->hResource, fi.wCharTable, RES_CHARTABLE, &table) ||
                               !CheckCharTable(table))) {
        ZVSetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    SelectFont(pc, t, fi);

    BOOL fDouble = IsDoubleByteSet(fi.bCharset);
    DWORD f = ps->adwFirstNumbers[DSPL_FIRST_FONT];
    const DSPLFONTCACHE &cache = ps->font.aCache[fDouble ? DSPL_FONT_DOUBLE : DSPL_FONT_OTHER];
    // Read after SelectFont, so it is the width the printer really uses, with the vertical swap
    // and the bold reduction included.
    LONG lFixed = (LONG)cache.main.dwWidth;
    // The em height in font units, used to scale the width table to dots.
    LONGLONG llDivisor = (LONGLONG)fi.dwMasterUnits - fi.lIntLeading;
    BOOL fBold = (t.bAttributes & ATTR_BOLD) != 0;
    LONG lAngle = NormalisedEscapement(t.lEscapement);

    // The baseline must suit the font SelectFont left selected, which for a double-byte font may
    // be the companion.
    if (t.cChars != 0) {
        if (ps->font.dwTextMode == 1)
            SendBaseline(pc, lAdjX, lAdjY);
        else
            SendBaseline(pc, t.lBaseX, t.lBaseY);
    }
    LONG lPrevAdvance = 0;
    for (DWORD i = 0; i < t.cChars; i++) {
        const BYTE *pc8 = t.pbChars + i * CharSize(fLong);
        // A double-byte code is stored lead byte first; a single-byte code
        // leaves its second byte 0. Codes up to 255 are single-byte.
        BYTE bLead = pc8[0], bTrail = pc8[1];
        // Also FALSE for a two-byte code in a single-byte font, which is then replaced by the
        // default character below.
        BOOL fDoubleChar = fDouble && bTrail != 0;
        LONG x = DsplRecordCoord(pc8 + 4, fLong);
        LONG y = DsplRecordCoord(pc8 + 4 + (fLong ? 4 : 2), fLong);

        BYTE bCode = bLead;
        // The default character is stored relative to the first one: first 32 and default 14 give
        // code 46.
        if (!fDoubleChar && (bTrail != 0 || bCode < fi.bFirst || bCode > fi.bLast))
            bCode = (BYTE)(fi.bFirst + fi.bDefault);
        // What the printer moves after this character.
        LONG lAdvance = 0;
        if (!fDoubleChar && fi.fWidths) {
            if (llDivisor > 0 && bCode >= fi.bFirst && bCode <= fi.bLast) {
                LONGLONG llWidth = LeGet16(fi.pbWidths + 2 * (bCode - fi.bFirst));
                // A width of 500 at height 50 with a divisor of 1000 moves the printer by 25 dots.
                // If the divisor is not positive the advance stays 0, and the next character is
                // placed absolutely.
                lAdvance = RoundDiv(t.lHeight * llWidth, llDivisor);
            }
        } else if (!fi.fWidths)
            lAdvance = (fDouble && !fDoubleChar) ? lFixed / 2 : lFixed;

        // The printer advanced by the previous character's width; a move
        // closes the gap to where this one goes.
        if (i == 0)
            VtAbsolutePosition(pc, x, y, TRUE);
        else if (!fDoubleChar) {
            if (y == ps->lPosY && lPrevAdvance > 0) {
                // After a character at 100 with an advance of 25, one at 127 needs a move of 2,
                // and one at 125 needs none.
                LONG dx = x - lPrevAdvance - ps->lPosX;
                if (dx != 0)
                    VtFormat(pc, GS "%lH", dx);
                ps->lPosX = x;
            } else
                VtAbsolutePosition(pc, x, y, FALSE);
        } else if (!(fi.fWidths == FALSE && x == ps->lPosX + lPrevAdvance && y == ps->lPosY))
            VtAbsolutePosition(pc, x, y, FALSE);
        else
            ps->lPosX = x;
        // Kept for the next round, where it tells how far the printer has moved by itself.
        lPrevAdvance = lAdvance;

        if (fDoubleChar) {
            // Single-byte characters before this one may have left the companion selected. Font
            // and baseline are switched together, and only when the kind of character changes.
            if (ps->font.dwTextMode != 0) {
                SendMcF(pc, 1, f);
                SendBaseline(pc, t.lBaseX, t.lBaseY);
                ps->font.dwTextMode = 0;
            }
            BYTE ab[2] = {bLead, bTrail};
            // Shift-JIS codes are turned into JIS for the printer; the other double-byte sets go
            // out as stored.
            if (fi.bCharset == 128)
                DsplShiftJisToJis(bLead, bTrail, ab);
            SendCharBytes(pc, ab, 2, fBold, lAngle);
            continue;
        }
        // A single-byte font never gets here, because its mode stays 2 and needs no switch.
        if (fDouble && ps->font.dwTextMode != 1) {
            SendMcF(pc, 1, f + 1);
            SendBaseline(pc, lAdjX, lAdjY);
            ps->font.dwTextMode = 1;
        }
        const BYTE *pb;
        BYTE bOwn;
        DWORD cb = TableBytes(fi.wCharTable ? &table : NULL, bCode, &pb, &bOwn);
        if (cb != 0)
            SendCharBytes(pc, pb, cb, fBold, lAngle);
    }

    if (t.cExtra != 0) {
        // The bars take the text's own grey, but as a fill, so the fill state has to be set even
        // though the text colour already is.
        FillSetup(pc, TextGrey(ps));
        for (DWORD i = 0; i < t.cExtra; i++)
            TextRectangle(pc, DsplRecordRect(t.pbExtra + i * DsplRectSize(fLong), fLong));
    }
    // The last character moved the printer on by its own width, so the remembered position no
    // longer holds.
    ps->lPosX = DSPL_NOPOS_X;
    ps->lPosY = DSPL_NOPOS_Y;
    return TRUE;
}

BOOL DsplTextOut(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    return TextOut(pc, pRecord, cbRecord, FALSE);
}

BOOL DsplTextOutLong(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    return TextOut(pc, pRecord, cbRecord, TRUE);
}
