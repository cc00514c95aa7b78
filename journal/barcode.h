// The barcode renderer's symbologies: the barcode font types, their character
// sets, the symbol check of a segment and the encoders that turn a segment's
// characters into a bar list and a human-readable text list.
#pragma once

#include "win/engine.h"
#include "win/engine_fonts.h"

// Barcode font types: the resource string ids whose text names the family.
enum
{
    BAR_TYPE_FIRST = 300,
    BAR_TYPE_LAST = 325,
    BAR_TYPE_COUNT = BAR_TYPE_LAST - BAR_TYPE_FIRST + 1,
};

enum BARFAMILY
{
    BARF_NONE,
    BARF_JAN8,
    BARF_JAN13,
    BARF_UPCA,
    BARF_UPCE,
    BARF_CODE39,
    BARF_CODE128,
    BARF_ITF,
    BARF_NW7,
    BARF_POSTAL,
};

// One entry of a bar list. The value's meaning depends on the kind: a digit
// for the JAN and UPC sets, the symbology's symbol value otherwise.
enum BARKIND
{
    BARK_PLACE,   // no bars: the place of a digit shown only in the text line
    BARK_GUARD_L, // the JAN and UPC guards
    BARK_GUARD_C,
    BARK_GUARD_R,
    BARK_GUARD_E, // the UPC-E right guard
    BARK_SET_A,   // left-hand digit, odd parity
    BARK_SET_B,   // left-hand digit, even parity
    BARK_SET_C,   // right-hand digit
    BARK_START,   // CODE39, interleaved 2 of 5 and postal start pattern
    BARK_STOP,
    BARK_VALUE, // a symbol value: CODE39 0..42, CODE128 0..106, pair 0..99,
                // NW-7 0..19, postal 0..18
};

struct BARENTRY
{
    BYTE bKind;
    BYTE bValue;
};

enum
{
    BAR_MAX_CHARS = 128,                     // characters of one symbol
    BAR_MAX_ENTRIES = 4 * BAR_MAX_CHARS + 8, // list room per symbol
    BAR_C128_START_A = 103,
    BAR_C128_START_B = 104,
    BAR_C128_START_C = 105,
    BAR_C128_STOP = 106,
    BAR_C128_CODE_B = 100,
    BAR_C128_CODE_C = 99,
    BAR_POSTAL_CC4 = 14,
};

struct BARSYMBOL
{
    BARENTRY aBar[BAR_MAX_ENTRIES];
    UINT cBar;
    BYTE aText[BAR_MAX_ENTRIES]; // characters of the text line; ' ' is the font's space
    UINT cText;
    int iCheck; // the check value computed, -1 when the symbology has none
};

BARFAMILY BarFamily(UINT uType);
BOOL BarHasText(UINT uType);
BOOL BarHasCheck(UINT uType);

// TRUE when the character belongs to the type's character set.
BOOL BarInSet(UINT uType, BYTE ch);

// 1 when the characters form a valid symbol of the type, 2 when they are
// drawn as plain glyphs, 0 for an empty segment.
UINT BarCheckCount(UINT uType, const BYTE *pch, UINT cch);

// The symbol check value of one character (its value in the check sums).
int BarCheckValue(BARFAMILY f, BYTE ch);

// Encodes a segment already accepted by BarCheckCount. FALSE when the bar
// list comes out empty or the segment is too long for the lists.
BOOL BarEncode(UINT uType, const BYTE *pch, UINT cch, BARSYMBOL *pSym);

// Expands six UPC-E digits to the eleven digits of their UPC-A number
// (without its check digit).
void BarUpceToUpca(const BYTE *pchE, BYTE *pchA);

// ---- The glyph layout of the barcode fonts ----------------------------------------
// The barcode fonts (built by outside/barfonts from its layout description,
// which also writes barcode_tables.cpp) hold, per family: the glyphs an
// application types (one per character of the set, reached by the
// glyph-handle table), the bar glyphs from BAR_GLYPH_BARS on and the
// human-readable glyphs. Bar glyphs carry their ink from the origin across
// their advance; text glyphs are narrower than their advance and are centred
// in it through the ink-offset tables. Both hang from the baseline.
enum
{
    BAR_GLYPH_UNLISTED = 1,
    BAR_GLYPH_BARS = 128,
    BAR_FAMILY_COUNT = BARF_POSTAL + 1,
    BAR_OFFSET_GROUPS = 8,
};

extern const BYTE g_abBarCharGlyph[BAR_FAMILY_COUNT][256];
extern const BYTE g_abBarTextGlyph[BAR_FAMILY_COUNT][256];
// The ink offset inside a glyph's advance, by glyph handle - 1 and group:
// from the front for escapements 0 and 2700, from the back for 900 and 1800;
// bar glyphs count in modules, text glyphs in the type's text base width.
// The fonts' glyphs turn about their position, so the renderer places a
// turned symbol with the front offsets too; the back ones stay with the
// fonts' description.
extern const WORD wBarFrontOffset[BAR_OFFSET_GROUPS][256];
extern const WORD wBarBackOffset[BAR_OFFSET_GROUPS][256];

// The glyph-handle table's entry: the glyph an application types for ch.
HGLYPH BarCharGlyph(BARFAMILY f, BYTE ch);
// The character a typed glyph stands for, 0 when it is none of the family's.
BYTE BarGlyphChar(BARFAMILY f, HGLYPH hg);
HGLYPH BarBarGlyph(BARFAMILY f, const BARENTRY &e);
// The human-readable glyph of a text-line character (the empty glyph for
// one the family's line never holds).
HGLYPH BarTextGlyph(BARFAMILY f, BYTE ch);
// The offset-table group of a type, and a glyph's entry there (0 for a
// handle past the table).
UINT BarOffsetGroup(UINT uType);
ULONG BarInkOffset(UINT uType, HGLYPH hg, BOOL bBack);

// The type whose family name the string equals, 0 for none.
UINT BarTypeOfName(const WCHAR *pwszFamily, HANDLE hRes);
BOOL BarSizeCheck(UINT uType, ULONG ulEm, ULONG ulResolution);
ULONG BarScreenWidth(UINT uType, BYTE ch, ULONG ulEm);
ULONG BarUlDiv(ULONG a, ULONG b);

// ---- The run: detection, segments, continuation and drawing -----------------------

struct PDEV;

// The barcode control of a document: the last symbol of the last run, kept
// so that a symbol written over several text calls is put together again.
struct BARCODECONTROL
{
    DWORD dwState;
    UINT uLastType; // 0 when the last run did not end in a symbol
    BOOL bContinue;
    POINTL ptlFirst; // the carried symbol's first glyph
    POINTL ptlNext;  // where its next character is expected
    UINT cCarried;   // its characters
    BYTE achCarried[BAR_MAX_CHARS];
};

// Offers a glyph run to the barcode renderer. FALSE when the run is not
// barcode text: the caller draws it as glyphs. TRUE when the renderer took
// it; *pbOk then tells whether its records were written.
BOOL BarOfferRun(PDEV *pPDev, BARCODECONTROL *pCtrl, ULONG c, const GLYPHPOS *pgp, FONTOBJ *pfo,
                 BRUSHOBJ *pboFore, BOOL *pbOk);
// Forgets the carried symbol (a new page).
void BarForgetSymbol(BARCODECONTROL *pCtrl);
