// Glyph bitmaps (slots 10 and 11) and the deletion of a downloaded glyph
// (slot 12). A glyph with a cache number is downloaded into the printer's
// glyph store under that number less one and drawn from there; a later
// record names it by its number with bit 15 set and downloads nothing.
#include "pagegen.h"
#include "settings.h"
#include "zvlasterr.h"

#define ROP_TEXT          184
#define GLYPH_REFERENCE   0x8000
#define GLYPH_NUMBER_MASK 0x7FFF
#define GLYPH_PLAIN       0
#define GLYPH_COMPRESSED  3

namespace {

struct GlyphRecord
{
    LONG x, y;
    DWORD dwNumber;
    DWORD cbBits;
    LONG lWidth, lHeight;
    const BYTE *pbBits;
};

// The record has been framed by the journal reader: a positive follow means
// a glyph head and exactly its bitmap follow.
BOOL ParseGlyph(const BYTE *pb, BOOL fLong, GlyphRecord *pg)
{
    if (fLong) {
        JNLGLYPHBMPL h = JnlRead<JNLGLYPHBMPL>(pb);
        if (h.lFollow <= 0)
            return FALSE;
        JNLGLYPHHEADL g = JnlRead<JNLGLYPHHEADL>(pb + sizeof h);
        *pg = {h.x, h.y, g.wCache, g.cbBits, g.lWidth, g.lHeight, pb + sizeof h + sizeof g};
        return TRUE;
    }
    JNLGLYPHBMP h = JnlRead<JNLGLYPHBMP>(pb);
    if (h.sFollow <= 0)
        return FALSE;
    JNLGLYPHHEAD g = JnlRead<JNLGLYPHHEAD>(pb + sizeof h);
    *pg = {h.x, h.y, g.wCache, g.cbBits, g.sWidth, g.sHeight, pb + sizeof h + sizeof g};
    return TRUE;
}

// The glyph's data, compressed when the compression module makes it
// smaller than the bitmap; the plain bitmap otherwise. *ppb stays valid
// until the buffer is freed.
DWORD GlyphData(PDSPLCONTEXT pc, const GlyphRecord &g, BYTE **ppBuffer, const BYTE **ppb)
{
    PDSPLSTATE ps = pc->pState;
    *ppBuffer = NULL;
    *ppb = g.pbBits;
    if (ps->pfnCompressGlyph != NULL) {
        *ppBuffer = (BYTE *)ZVMemAlloc(g.cbBits);
        DWORD cb = *ppBuffer ? ps->pfnCompressGlyph((DWORD)g.lWidth, (DWORD)g.lHeight, g.pbBits,
                                                    *ppBuffer, g.cbBits)
                             : 0;
        if (cb != 0 && cb <= g.cbBits) {
            VtGlyphCompression(pc, GLYPH_COMPRESSED);
            *ppb = *ppBuffer;
            return cb;
        }
    }
    VtGlyphCompression(pc, GLYPH_PLAIN);
    return g.cbBits;
}

BOOL GlyphBitmap(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord, BOOL fLong)
{
    BYTE bType = fLong ? JNL_GLYPHBMP_L : JNL_GLYPHBMP;
    if (!DsplUsable(pc) || !DsplCheckRecord(pRecord, cbRecord, bType, bType))
        return FALSE;
    GlyphRecord g;
    // A reference arrives with a glyph head that carries the number with bit
    // 15 set; a record without a glyph head names no glyph the generator knows.
    if (!ParseGlyph(pRecord, fLong, &g)) {
        ZVSetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    BOOL fReference = (g.dwNumber & GLYPH_REFERENCE) != 0;
    DWORD dwSlot = g.dwNumber & GLYPH_NUMBER_MASK;
    if (fReference && dwSlot == 0) {
        ZVSetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // A glyph without bits draws nothing; a number it was to be kept under
    // is emptied, so that no older glyph is drawn in its place later.
    if (!fReference && g.cbBits == 0) {
        if (dwSlot != 0)
            DsplDeleteGlyph(pc, dwSlot);
        return TRUE;
    }
    PDSPLSTATE ps = pc->pState;
    VtPatternSelect(pc, DSPL_CK_FORE, 0, DSPL_PATTERN_SOLID);
    const BYTE *pColor = ps->apBlocks[DSPL_BLOCK_TEXTCOLOR];
    VtGrey(pc, DSPL_CK_FORE, pColor ? DsplGreyOfTextColor(pColor) : 0);
    VtWriteFunction(pc, DSPL_WF_IMAGE, ROP_TEXT);

    if (ps->lPosX == DSPL_NOPOS_X && ps->lPosY == DSPL_NOPOS_Y)
        VtFormat(pc, GS "%lX" GS " %lY", g.x, g.y);
    else {
        if (g.x != ps->lPosX)
            VtFormat(pc, GS "%lH", g.x - ps->lPosX);
        if (g.y != ps->lPosY)
            VtFormat(pc, GS "%lV", g.y - ps->lPosY);
    }
    ps->lPosX = g.x + g.lWidth;
    ps->lPosY = g.y;

    if (fReference) {
        VtFormat(pc, GS "%uldbI", dwSlot - 1);
        return TRUE;
    }
    BYTE *pBuffer;
    const BYTE *pb;
    DWORD cb = GlyphData(pc, g, &pBuffer, &pb);
    if (dwSlot != 0) {
        VtFormat(pc, GS "%ul;%ul;%ul;%ul;%uldb{I", cb, dwSlot - 1, (DWORD)g.lWidth,
                 (DWORD)g.lHeight, 0u);
        VtBytes(pc, pb, cb);
        VtFormat(pc, GS "%uldbI", dwSlot - 1);
    } else {
        VtFormat(pc, GS "%ul;%ul;%ul;%ulbi{I", cb, (DWORD)g.lWidth, (DWORD)g.lHeight, 0u);
        VtBytes(pc, pb, cb);
    }
    ZVMemFree(pBuffer);
    return TRUE;
}

} // namespace

BOOL DsplGlyphBitmap(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    return GlyphBitmap(pc, pRecord, cbRecord, FALSE);
}

BOOL DsplGlyphBitmapLong(PDSPLCONTEXT pc, const BYTE *pRecord, DWORD cbRecord)
{
    return GlyphBitmap(pc, pRecord, cbRecord, TRUE);
}

// A download of no bytes empties the number.
BOOL DsplDeleteGlyph(PDSPLCONTEXT pc, DWORD dwGlyph)
{
    if (!DsplUsable(pc) || dwGlyph == 0 || dwGlyph > GLYPH_NUMBER_MASK)
        return FALSE;
    return (BOOL)(VtFormat(pc, GS "%ul;%ul;%ul;%ul;%uldb{I", 0u, dwGlyph - 1, 0u, 0u, 0u) != 0);
}
