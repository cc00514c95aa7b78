// Glyph downloads remembered by number, references turned into the
// generator's glyph head.
#include "glyph_refs.h"

#include <cstring>

#define GLYPH_REFERENCE 0x8000

GlyphHandOff JobConGlyphRecord(JobConGlyphs *pGlyphs, const BYTE *pRecord, DWORD cbRecord,
                               std::vector<BYTE> *pOut)
{
    bool fLong = pRecord[0] == JNL_GLYPHBMP_L;
    LONG lFollow, x, y;
    if (fLong) {
        JNLGLYPHBMPL h = JnlRead<JNLGLYPHBMPL>(pRecord);
        lFollow = h.lFollow;
        x = h.x;
        y = h.y;
    } else {
        JNLGLYPHBMP h = JnlRead<JNLGLYPHBMP>(pRecord);
        lFollow = h.sFollow;
        x = h.x;
        y = h.y;
    }
    if (lFollow > 0) {
        // A glyph kept under its number replaces what the number held before.
        WORD wCache;
        LONG lWidth;
        if (fLong) {
            JNLGLYPHHEADL g = JnlRead<JNLGLYPHHEADL>(pRecord + sizeof(JNLGLYPHBMPL));
            wCache = g.wCache;
            lWidth = g.lWidth;
        } else {
            JNLGLYPHHEAD g = JnlRead<JNLGLYPHHEAD>(pRecord + sizeof(JNLGLYPHBMP));
            wCache = g.wCache;
            lWidth = g.sWidth;
        }
        if (wCache != 0 && wCache <= JOBCON_GLYPH_NUMBERS) {
            pGlyphs->alWidth[wCache] = lWidth;
            pGlyphs->afKnown[wCache] = true;
        }
        return GlyphHandOff::AsIs;
    }
    // Negated in unsigned arithmetic: a follow of -2^31 has no positive LONG.
    DWORD dwNumber = 0u - (DWORD)lFollow;
    if (dwNumber == 0 || dwNumber > JOBCON_GLYPH_NUMBERS || !pGlyphs->afKnown[dwNumber])
        return GlyphHandOff::Unknown;
    LONG lWidth = pGlyphs->alWidth[dwNumber];
    // The generator's form: a glyph head with the number | 0x8000, the
    // glyph's width and no bits.
    pOut->clear();
    if (fLong) {
        JNLGLYPHBMPL h = {JNL_GLYPHBMP_L, {0, 0, 0}, (LONG)sizeof(JNLGLYPHHEADL), x, y};
        JNLGLYPHHEADL g = {(WORD)(dwNumber | GLYPH_REFERENCE), 0, 0, lWidth, 0};
        pOut->resize(sizeof h + sizeof g);
        memcpy(pOut->data(), &h, sizeof h);
        memcpy(pOut->data() + sizeof h, &g, sizeof g);
    } else {
        JNLGLYPHBMP h = {JNL_GLYPHBMP, 0, (SHORT)sizeof(JNLGLYPHHEAD), (SHORT)x, (SHORT)y};
        JNLGLYPHHEAD g = {(WORD)(dwNumber | GLYPH_REFERENCE), 0, (SHORT)lWidth, 0};
        pOut->resize(sizeof h + sizeof g);
        memcpy(pOut->data(), &h, sizeof h);
        memcpy(pOut->data() + sizeof h, &g, sizeof g);
    }
    (void)cbRecord;
    return GlyphHandOff::Converted;
}
