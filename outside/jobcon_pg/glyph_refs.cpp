// Glyph downloads remembered by number, references turned into the
// generator's glyph head.
#include "glyph_refs.h"

#include <cstring>

#define GLYPH_REFERENCE 0x8000

GlyphHandOff JobConGlyphRecord(JobConGlyphs *pGlyphs, const BYTE *pRecord, DWORD cbRecord,
                               std::vector<BYTE> *pOut)
{
    JNLGLYPHREC rec = JnlReadGlyph(pRecord);
    if (rec.lFollow > 0) {
        // A glyph kept under its number replaces what the number held before.
        if (rec.wCache != 0 && rec.wCache <= JOBCON_GLYPH_NUMBERS) {
            pGlyphs->alWidth[rec.wCache] = rec.lWidth;
            pGlyphs->afKnown[rec.wCache] = true;
        }
        return GlyphHandOff::AsIs;
    }
    // Negated in unsigned arithmetic: a follow of -2^31 has no positive LONG.
    DWORD dwNumber = 0u - (DWORD)rec.lFollow;
    if (dwNumber == 0 || dwNumber > JOBCON_GLYPH_NUMBERS || !pGlyphs->afKnown[dwNumber])
        return GlyphHandOff::Unknown;
    LONG lWidth = pGlyphs->alWidth[dwNumber];
    // The generator's form: a glyph head with the number | 0x8000, the
    // glyph's width and no bits.
    pOut->clear();
    if (rec.fLong) {
        JNLGLYPHBMPL h = {JNL_GLYPHBMP_L, {0, 0, 0}, (LONG)sizeof(JNLGLYPHHEADL), rec.x, rec.y};
        JNLGLYPHHEADL g = {(WORD)(dwNumber | GLYPH_REFERENCE), 0, 0, lWidth, 0};
        pOut->resize(sizeof h + sizeof g);
        memcpy(pOut->data(), &h, sizeof h);
        memcpy(pOut->data() + sizeof h, &g, sizeof g);
    } else {
        JNLGLYPHBMP h = {JNL_GLYPHBMP, 0, (SHORT)sizeof(JNLGLYPHHEAD), (SHORT)rec.x, (SHORT)rec.y};
        JNLGLYPHHEAD g = {(WORD)(dwNumber | GLYPH_REFERENCE), 0, (SHORT)lWidth, 0};
        pOut->resize(sizeof h + sizeof g);
        memcpy(pOut->data(), &h, sizeof h);
        memcpy(pOut->data() + sizeof h, &g, sizeof g);
    }
    (void)cbRecord;
    return GlyphHandOff::Converted;
}
