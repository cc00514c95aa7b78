// The journal record stream: record types and the fixed heads of the records.
// Little-endian; every record and each of its parts is a multiple of 4 bytes,
// except image data, which is written at its exact length.
#pragma once

#include "win/base.h"

#define JNL_STARTDOC     17
#define JNL_RESTARTDOC   18
#define JNL_STARTPAGE    19
#define JNL_ENDPAGE      20
#define JNL_PASSTHROUGH  23
#define JNL_TEXTOUT      33 // short form; 34 long
#define JNL_TEXTOUT_L    34
#define JNL_GLYPHBMP     35 // short form; 36 long
#define JNL_GLYPHBMP_L   36
#define JNL_BEGINPATH    49
#define JNL_POINTS       50
#define JNL_ENDPATH      51
#define JNL_BITBLT       65 // short form; 66 long
#define JNL_BITBLT_L     66
#define JNL_SETCLIP      81
#define JNL_RESETCLIP    82
#define JNL_SETPEN       97
#define JNL_SETBRUSH     98
#define JNL_SETTEXTCOLOR 99
#define JNL_SETROP2MIX   100

#define JNL_SHORT_MAX 0x7FFF // larger absolute values take the long form
#define JNL_FLAG_LONG 0x80   // long form of records with one type number

// JNL_ENDPAGE flags.
#define JNL_ENDPAGE_HASTEXT 0x01

// JNL_SETPEN style flags and join/cap byte.
#define JNL_PEN_GEOMETRIC      0x10
#define JNL_PEN_ALTERNATE      0x08
#define JNL_PEN_STYLED         0x07
#define JNL_PEN_STARTGAP       0x80
#define JNL_PEN_JOIN_BEVEL     0x10
#define JNL_PEN_JOIN_MITER     0x20
#define JNL_PEN_CAP_SQUARE     0x01
#define JNL_PEN_CAP_FLAT       0x02
#define JNL_SETPEN_SIZE        16
#define JNL_SETPEN_STYLED_SIZE 20 // then the style entries

// JNL_SETBRUSH kinds.
#define JNL_BRUSH_SOLID           0
#define JNL_BRUSH_HATCH           2
#define JNL_BRUSH_PATTERN         3
#define JNL_SETBRUSH_SIZE         12
#define JNL_SETBRUSH_PATTERN_SIZE 16 // then the bitmap part

// JNL_BITBLT flags.
#define JNL_BLT_SOURCE 0x01
#define JNL_BLT_MASK   0x02

// JNL_TEXTOUT flags and attributes.
#define JNL_TEXT_ATTRIBUTES 0x01
#define JNL_TEXT_OPAQUE     0x02
#define JNL_TEXT_CHARACTERS 0x04

// JNL_BEGINPATH, JNL_SETCLIP flags.
#define JNL_PATH_BOUNDS 0x01
#define JNL_PATH_CLIP   0x40
#define JNL_CLIP_RECT   0x01

// JNL_POINTS flags and kinds.
#define JNL_PTS_STARTFIGURE 0x01
#define JNL_PTS_ENDFIGURE   0x02
#define JNL_PTS_SOLIDPEN    0x04
#define JNL_PTS_RECTANGLES  0x08
#define JNL_PTS_CLOSED      0x10
#define JNL_PTS_PATTERNPEN  0x20
#define JNL_KIND_BEZIER     1
#define JNL_KIND_RECTANGLES 6
#define JNL_KIND_POLYLINE   18

// JNL_ENDPATH flags.
#define JNL_END_ALTERNATE     0x01
#define JNL_END_WINDING       0x02
#define JNL_END_STROKE        0x04
#define JNL_END_FILL          0x08
#define JNL_END_PATTERNSTROKE 0x20

#pragma pack(push, 1)

// The head of a bitmap part; the colour table and the image data follow.
struct JNLBITMAPHEAD
{
    WORD wFormat;   // 0 1 bpp, 1 4 bpp, 2 8 bpp, 3 8-bit grey, 4 16, 5 24, 7 32
    WORD wEncoding; // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields, or the compression method
    LONG lWidth;
    LONG lHeight;
    LONG lRowBytes;
    DWORD cbTable;
    DWORD cbData;
};

struct JNLPOINTSHEAD
{
    BYTE bType;
    BYTE bFlags;
    WORD wKind;
    DWORD cPoints;
};

#pragma pack(pop)

static_assert(sizeof(JNLBITMAPHEAD) == 24);
static_assert(sizeof(JNLPOINTSHEAD) == 8);
