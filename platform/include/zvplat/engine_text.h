// The engine stand-in's own side of text: realising a font (a TrueType face
// found through fontconfig and opened with FreeType, or one of the driver's
// device fonts), laying a string out into glyph positions as the engine does,
// and dispatching a text call to the driver or to the engine's own drawing.
// Not a Windows interface.
#pragma once

#include <string>
#include <vector>

#include "win/engine_fonts.h"

namespace zvplat {

// How a font is realised on a device.
struct FontRealization
{
    LONG lEmPixels = 0;    // em height in device pixels
    LONG lEscapement = 0;  // baseline angle, tenths of a degree counter-clockwise
    bool bSimBold = false; // emboldened by the engine
    bool bSimItalic = false;
    ULONG ulDpi = 300; // device resolution (reported in sizLogResPpi)
};

// A TrueType face by family and style ("Regular", "Bold", "Oblique" ...),
// matched by fontconfig. nullptr with last error ERROR_FILE_NOT_FOUND when no
// installed face has that family, ERROR_INVALID_PARAMETER for a size that is
// not positive or above 16384 pixels.
FONTOBJ *CreateTrueTypeFontObj(const std::string &family, const std::string &style,
                               const FontRealization &r);
// The same from a font file. nullptr with last error ERROR_BAD_FORMAT when
// FreeType cannot open it as a scalable face.
FONTOBJ *CreateTrueTypeFontObjFromFile(const std::string &path, const FontRealization &r);
// Device font iFace (from 1) of the driver behind hdev, with the metrics the
// driver gives for it (copied; nullptr: none). Glyph handles are the font's
// character codes in the system code page; advance widths come from
// DrvQueryAdvanceWidths. The transform scales the font's units per em, or
// without metrics kDeviceFontUnitsPerEm, to the em asked for.
constexpr WORD kDeviceFontUnitsPerEm = 1000;
FONTOBJ *CreateDeviceFontObj(HDEV hdev, DHPDEV dhpdev, ULONG iFace, const IFIMETRICS *pifi,
                             const FontRealization &r);
// A font of glyphs the caller draws (for tests of what a driver does with
// unusual glyphs): each glyph's bitmap, origin and size as given with
// SetFontGlyph, rows of (cx + 7) / 8 bytes. A raster font without metrics,
// or, given metrics, one the engine reports as a TrueType face with them.
FONTOBJ *CreateBitmapFontObj(const FontRealization &r, const IFIMETRICS *pifi = nullptr);
bool SetFontGlyph(FONTOBJ *pfo, HGLYPH hg, POINTL ptlOrigin, SIZEL sizl,
                  const std::vector<BYTE> &bits, FIX fxAdvance);
void DeleteEngineFont(FONTOBJ *pfo);
// The face file of a TrueType font object (empty for others).
std::string FontObjFile(FONTOBJ *pfo);

// A string laid out from its origin on the baseline: TrueType glyphs
// advance by FreeType's advance widths at the realised size, device glyphs by
// the driver's widths. Characters the face lacks take its missing glyph; a
// device font takes the character's code in the system code page as its
// glyph handle (a double-byte code with its lead byte in the low byte).
// cBatch 0 puts every position into pgp; otherwise the string is enumerated
// cBatch glyphs at a time. nullptr (last error) when the widths cannot be had.
STROBJ *CreateStrObj(FONTOBJ *pfo, const std::u16string &text, POINTL ptlOrigin, ULONG cBatch = 0);
// A string with positions given by the caller (no default placement); with
// ulCharInc nonzero it is a fixed-pitch string with default placement.
STROBJ *CreateStrObjAt(FONTOBJ *pfo, const std::u16string &text, const std::vector<HGLYPH> &hg,
                       const std::vector<POINTL> &pos, ULONG ulCharInc, ULONG cBatch,
                       bool bVertical = false);
void DeleteEngineStr(STROBJ *pstro);

// The engine's dispatch of a text call: DrvTextOut when the device surface
// hooks it, EngTextOut otherwise.
BOOL EngineTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                   RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg,
                   MIX mix);

} // namespace zvplat
