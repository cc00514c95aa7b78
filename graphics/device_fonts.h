// Device fonts of the model and of the installed option font lists.
#pragma once

#include "devfont.h"
#include "modelinfo.h"
#include "pdev.h"
#include "win/engine_fonts.h"

// Builds the PDEV's device-font table from the model's font lists (when
// bModelFonts) and the option font lists. The number of entries; 0 fails
// device setup (a missing list or metrics resource, or no device font at all).
// The table holds at most DEVFONT_MAX entries; fonts beyond are left out.
ULONG ZVLoadIFIMetrics(PDEV *pPDev, PCMODELINFO pmi, BOOL bModelFonts);
// Fills the height, metrics word and selection string of entry iEntry (from 1)
// from a metrics resource of cbPfm bytes. FALSE for a resource too short for
// what it points to. With a zero record offset nothing is taken (TRUE).
BOOL ZVPFMtoIFI(DEVFONTTABLE *pTable, DWORD dwBaseResX, DWORD dwBaseResY, const BYTE *pbPfm,
                ULONG cbPfm, ULONG iEntry);
// The table behind the PDEV's entries, or NULL.
DEVFONTTABLE *ZVDevFontTable(PDEV *pPDev);
// Frees the table (and any metrics copies); safe to call twice.
void ZVFreeDevFonts(PDEV *pPDev);
// Advance widths (28.4) of cGlyphs glyphs of a device font. FALSE with last
// error 87 when the font or its data cannot give them.
BOOL ZVDevFontWidths(PDEV *pPDev, FONTOBJ *pfo, const HGLYPH *phg, USHORT *pusWidths,
                     ULONG cGlyphs);
