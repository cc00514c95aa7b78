// The engine's font and string objects a driver calls on a realised font:
// the face's metrics, its glyph bitmaps, the transform to device space and
// the glyph positions of a string.
#pragma once

#include <cstddef>

#include "win/engine.h"

// FONTOBJ flFontType: simulations and faces beyond the type bits.
#define FO_SIM_BOLD   0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_VERT_FACE  0x00800000

// The metrics of a face, as the engine reports them for a TrueType font and
// as a driver describes a device font (the same 100-byte layout).
#define IFI_FAMILY_CCH     32
// fsStyle
#define IFI_ITALIC         0x0001
#define IFI_BOLD           0x0002
// fsSimulations
#define IFI_SIM_ITALIC     0x0001
#define IFI_SIM_BOLD       0x0002
// jWinPitchAndFamily, low bits
#define IFI_FIXED_PITCH    0x01
#define IFI_VARIABLE_PITCH 0x02

struct IFIMETRICS
{
    DWORD cjThis;
    WCHAR wszFamilyName[IFI_FAMILY_CCH]; // NUL-terminated; "@" first for a vertical face
    BYTE jWinCharSet;
    BYTE jWinPitchAndFamily;
    WORD fsStyle;
    WORD fsSimulations;
    WCHAR wcFirstChar;
    WCHAR wcLastChar;
    WCHAR wcDefaultChar;
    WORD fwdUnitsPerEm;
    WORD fwdLowestPPEm;
    SHORT fwdMaxCharInc;
    SHORT fwdAveCharWidth;
    SHORT fwdWinAscender;
    SHORT fwdWinDescender;
    WORD ulAspectX;
    WORD ulAspectY;
    DWORD dwReserved;
};
static_assert(sizeof(IFIMETRICS) == 100);
static_assert(offsetof(IFIMETRICS, jWinCharSet) == 68 && offsetof(IFIMETRICS, fwdUnitsPerEm) == 80);

// Character sets.
#define ANSI_CHARSET        0
#define SHIFTJIS_CHARSET    0x80
#define HANGEUL_CHARSET     0x81
#define GB2312_CHARSET      0x86
#define CHINESEBIG5_CHARSET 0x88

// A glyph bitmap: one bit per pixel, most significant bit leftmost, rows
// padded to whole bytes, top row first. ptlOrigin is the top-left pixel
// relative to the glyph's position on the baseline.
struct GLYPHBITS
{
    POINTL ptlOrigin;
    SIZEL sizlBitmap;
    BYTE aj[1];
};

union GLYPHDEF
{
    GLYPHBITS *pgb;
    PATHOBJ *ppo;
};

struct GLYPHPOS
{
    HGLYPH hg;
    GLYPHDEF *pgdf; // NULL until the driver asks the font object for the glyph
    POINTL ptl;     // the glyph's position on the baseline, device pixels
};

struct GLYPHDATA
{
    GLYPHDEF gdf;
    HGLYPH hg;
    FIX fxD; // advance width, 28.4
    RECTL rclInk;
};

// FONTOBJ_cGetGlyphs modes.
#define FO_GLYPHBITS 1
#define FO_PATHOBJ   2

// STROBJ flAccel.
#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL             0x00000002
#define SO_VERTICAL               0x00000004
#define SO_REVERSED               0x00000008

// The transform from the font's notional space to device space; NULL for a
// font object the engine did not make.
ZVAPI XFORMOBJ *APIENTRY FONTOBJ_pxoGetXform(FONTOBJ *pfo) noexcept;
// The face's metrics; NULL for a font object the engine did not make or a
// device font realised without them.
ZVAPI IFIMETRICS *APIENTRY FONTOBJ_pifi(FONTOBJ *pfo) noexcept;
// Points *ppvGlyph at the GLYPHDATA of glyph *phg (cGlyph must be 1), valid
// until the next call on the font object. 1, or 0 (last error) when the glyph
// cannot be rendered; FO_PATHOBJ is not served.
ZVAPI ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ *pfo, ULONG iMode, ULONG cGlyph, HGLYPH *phg,
                                        PVOID *ppvGlyph) noexcept;

// Enumeration of a string's glyph positions in batches (when the string does
// not hold them all in pgp). TRUE while more batches follow.
ZVAPI void APIENTRY STROBJ_vEnumStart(STROBJ *pstro) noexcept;
ZVAPI BOOL APIENTRY STROBJ_bEnum(STROBJ *pstro, ULONG *pc, GLYPHPOS **ppgpos) noexcept;

// The engine's own text drawing on a bitmap surface.
ZVAPI BOOL APIENTRY EngTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco,
                               RECTL *prclExtra, RECTL *prclOpaque, BRUSHOBJ *pboFore,
                               BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix) noexcept;

// DrvQueryAdvanceWidths modes.
#define QAW_GETWIDTHS     0
#define QAW_GETEASYWIDTHS 1
