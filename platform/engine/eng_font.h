// The engine's records behind its font objects, shared by the font and text
// files. Private to the engine.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "zvplat/engine_text.h"

typedef struct FT_FaceRec_ *FT_Face;

namespace zvplat::eng {

struct Glyph
{
    std::vector<BYTE> bits; // a GLYPHBITS record
    FIX fxAdvX = 0;         // advance on the device, 28.4
    FIX fxAdvY = 0;
};

struct Font
{
    FONTOBJ fo = {};
    bool bDevice = false;
    FT_Face face = nullptr;
    IFIMETRICS ifi = {};
    bool bHasIfi = false;
    XFORMOBJ *pxo = nullptr;
    FontRealization r;
    std::string file;
    HDEV hdev = nullptr; // device fonts: the driver that draws them
    DHPDEV dhpdev = nullptr;
    std::unordered_map<HGLYPH, Glyph> glyphs;
    GLYPHDEF gdef = {};
    GLYPHDATA gd = {};
};

Font *FontOf(const FONTOBJ *pfo);
// The glyph's bitmap (rendered once, kept with the font) and its advance.
const GLYPHBITS *GlyphBits(Font &f, HGLYPH hg, FIX *pfxAdvX, FIX *pfxAdvY);
// The glyph handle of a character: the face's glyph index, or for a device
// font the character's code in the system code page (a double-byte code with
// its lead byte in the low byte).
HGLYPH GlyphOfChar(Font &f, char32_t c);

} // namespace zvplat::eng
