// The job-control stand-in's hand-off of glyph records. The journal names a
// glyph sent earlier by its negated cache number and nothing more; the page
// command generator takes it as a glyph head whose number has bit 15 set and
// whose width moves its position on. The widths come from the downloads the
// stand-in has handed over under each number.
#pragma once

#include <vector>

#include "journal.h"

// Cache numbers the readers accept: 1..2001.
#define JOBCON_GLYPH_NUMBERS 2001

struct JobConGlyphs
{
    LONG alWidth[JOBCON_GLYPH_NUMBERS + 1] = {};
    bool afKnown[JOBCON_GLYPH_NUMBERS + 1] = {};
};

enum class GlyphHandOff
{
    AsIs,      // the record goes to its slot unchanged
    Converted, // *pOut holds the reference in the generator's form
    Unknown,   // a reference to a number no download filled: not drawn
};

// pRecord is a glyph record framed by the journal reader (cbRecord bytes).
GlyphHandOff JobConGlyphRecord(JobConGlyphs *pGlyphs, const BYTE *pRecord, DWORD cbRecord,
                               std::vector<BYTE> *pOut);
