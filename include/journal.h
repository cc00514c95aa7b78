// The journal record stream: record types and the fixed heads of the records.
// Little-endian; every record and each of its parts is a multiple of 4 bytes,
// except image data, which is written at its exact length.
#pragma once

#include <cstddef>
#include <cstring>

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

// A pen record carries the entry count and the style entries when it is
// styled and not alternate.
inline bool JnlPenHasEntries(BYTE bStyle)
{
    return (bStyle & JNL_PEN_STYLED) != 0 && (bStyle & JNL_PEN_ALTERNATE) == 0;
}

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
#define JNL_TEXT_ATTRIBUTES   0x01
#define JNL_TEXT_OPAQUE       0x02
#define JNL_TEXT_CHARACTERS   0x04
#define JNL_TEXTATTR_ITALIC   0x01 // simulated italic
#define JNL_TEXTATTR_BOLD     0x02 // simulated bold
#define JNL_TEXTATTR_VERTICAL 0x04 // vertical font (the font number word has no vertical bit)

// JNL_BEGINPATH, JNL_SETCLIP flags.
#define JNL_PATH_BOUNDS 0x01
#define JNL_PATH_CLIP   0x40
#define JNL_CLIP_RECT   0x01

// JNL_POINTS flags and kinds.
#define JNL_PTS_STARTFIGURE   0x01
#define JNL_PTS_ENDFIGURE     0x02
#define JNL_PTS_SOLIDPEN      0x04
#define JNL_PTS_RECTANGLES    0x08
#define JNL_PTS_CLOSED        0x10
#define JNL_PTS_PATTERNPEN    0x20
#define JNL_PTS_ALL           0xBF // the flags a points record may carry
// Point kinds. The journal module writes Bézier control points, rectangles
// and polylines; the page command generator draws every kind below, which
// other recorders of the stream write. Regions and polygon sets come in
// layouts of their own (short form only).
#define JNL_KIND_PATHCLOSE    0
#define JNL_KIND_BEZIER       1
#define JNL_KIND_ARC          3
#define JNL_KIND_SPANS        4
#define JNL_KIND_REGION       5 // rows: i16 n, top, bottom, n edges, n again
#define JNL_KIND_RECTANGLES   6
#define JNL_KIND_ELLIPSE      7
#define JNL_KIND_POLYLINE     18
#define JNL_KIND_POLYGON_ALT  20
#define JNL_KIND_POLYGON      22
#define JNL_KIND_CHORD        23
#define JNL_KIND_PIE          39
#define JNL_KIND_ROUNDRECT    72
#define JNL_KIND_RUNOPEN      80
#define JNL_KIND_RUNCLOSE     81
#define JNL_KIND_POLYGONS_ALT 16404 // i32 point counts, then the points
#define JNL_KIND_POLYGONS     16406

// JNL_ENDPATH flags.
#define JNL_END_ALTERNATE     0x01
#define JNL_END_WINDING       0x02
#define JNL_END_STROKE        0x04
#define JNL_END_FILL          0x08
#define JNL_END_PATTERNSTROKE 0x20
#define JNL_END_ALL                                                                                \
    (JNL_END_ALTERNATE | JNL_END_WINDING | JNL_END_STROKE | JNL_END_FILL | JNL_END_PATTERNSTROKE)

// The page's implicit mix, and the mix of a clip path: both halves copy the pen.
#define JNL_MIX_DEFAULT 0x0D0D

#pragma pack(push, 1)

// A rectangle (left, top, right, bottom) or a point of a record, in the short
// (i16) and the long (i32) form.
struct JNLRECTS
{
    SHORT left, top, right, bottom;
};
struct JNLRECTL
{
    LONG left, top, right, bottom;
};
struct JNLPOINTS16
{
    SHORT x, y;
};
struct JNLPOINTS32
{
    LONG x, y;
};

// The 4-byte head of every record: JNL_STARTPAGE, JNL_ENDPAGE, JNL_RESETCLIP
// and JNL_ENDPATH are this head alone; JNL_BEGINPATH and JNL_SETCLIP may be
// followed by a rectangle (flag JNL_PATH_BOUNDS or JNL_CLIP_RECT, long form
// with JNL_FLAG_LONG).
struct JNLHEAD
{
    BYTE bType;
    BYTE bFlags;
    WORD wZero;
};

struct JNLSETTEXTCOLOR
{
    BYTE bType; // JNL_SETTEXTCOLOR
    BYTE bRed;
    BYTE bGreen;
    BYTE bBlue;
};

struct JNLSETROP2MIX
{
    BYTE bType; // JNL_SETROP2MIX
    BYTE bZero;
    WORD wMix; // low byte foreground ROP2, high byte background ROP2
};

// JNL_SETPEN; a styled pen that is not alternate continues as JNLSETPENSTYLED.
struct JNLSETPEN
{
    BYTE bType; // JNL_SETPEN
    BYTE bZero;
    BYTE bStyle;   // JNL_PEN_GEOMETRIC, _ALTERNATE, _STYLED, _STARTGAP
    BYTE bJoinCap; // JNL_PEN_JOIN_*, JNL_PEN_CAP_*
    SHORT sMiter;  // miter limit, integer part
    SHORT sWidth;  // pixels
    DWORD dwColor; // colour value
    DWORD dwLast;  // 0 as written; 0xFFFFFF in the page's implicit pen
};
struct JNLSETPENSTYLED
{
    JNLSETPEN pen;
    DWORD cEntries; // then cEntries u32 style entries in pixels
};

// JNL_SETBRUSH: solid and hatch brushes are this record; a pattern brush
// continues as JNLSETBRUSHPATTERN with its bitmap part behind it.
struct JNLSETBRUSH
{
    BYTE bType; // JNL_SETBRUSH
    BYTE bZero;
    BYTE bKind;    // JNL_BRUSH_*
    BYTE bHatch;   // hatch style 0..5 (hatch brushes), else 0
    DWORD dwColor; // solid: the colour value; hatch: the colour of pattern index 1
    DWORD dwBack;  // hatch: the colour of pattern index 0; solid: 0, 0xFFFFFF in the
                   // page's implicit brush
};
struct JNLSETBRUSHPATTERN
{
    JNLSETBRUSH brush; // colours 0
    DWORD cbPart;      // then the bitmap part
};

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

// JNL_BITBLT: this head, the destination rectangle (JNLRECTS or JNLRECTL),
// then the source part (flag JNL_BLT_SOURCE: source rectangle, u32 part size,
// bitmap part) and the mask part (flag JNL_BLT_MASK: mask origin, u32 part
// size, bitmap part).
struct JNLBITBLTHEAD
{
    BYTE bType; // JNL_BITBLT or JNL_BITBLT_L
    BYTE bFlags;
    WORD wRop4;
};

// JNL_TEXTOUT, short and long form; then the attribute part, the opaque part
// (flag JNL_TEXT_OPAQUE) and the character part.
struct JNLTEXTOUT
{
    BYTE bType; // JNL_TEXTOUT
    BYTE bFlags;
    WORD wFont;
    JNLRECTS rcBackground;
    SHORT sCharWidth;
    SHORT sEmHeight;
};
struct JNLTEXTOUTL
{
    BYTE bType; // JNL_TEXTOUT_L
    BYTE bFlags;
    WORD wFont;
    JNLRECTL rcBackground;
    LONG lCharWidth;
    LONG lEmHeight;
};
// The head of the attribute part; cExtra rectangles follow.
struct JNLTEXTATTR
{
    DWORD cbRest; // bytes after this field: 8 + cExtra rectangles
    BYTE bAttributes;
    BYTE bZero;
    WORD wZero;
    SHORT sEscapement; // tenths of a degree
    WORD cExtra;
};

// JNL_GLYPHBMP, short and long form. A positive follow counts the bytes of
// the glyph head, bitmap and padding behind the record head; zero or a
// negative follow names a glyph sent earlier, and nothing follows.
struct JNLGLYPHBMP
{
    BYTE bType; // JNL_GLYPHBMP
    BYTE bZero;
    SHORT sFollow;
    SHORT x;
    SHORT y;
};
struct JNLGLYPHBMPL
{
    BYTE bType; // JNL_GLYPHBMP_L
    BYTE abZero[3];
    LONG lFollow;
    LONG x;
    LONG y;
};
struct JNLGLYPHHEAD
{
    WORD wCache; // glyph-cache number, 0 not cached
    WORD cbBits;
    SHORT sWidth;
    SHORT sHeight;
};
struct JNLGLYPHHEADL
{
    WORD wCache;
    WORD wZero;
    DWORD cbBits;
    LONG lWidth;
    LONG lHeight;
};

// JNL_POINTS: this head, then cPoints points (JNLPOINTS16, or JNLPOINTS32 with
// JNL_FLAG_LONG), or the layouts of the region and polygon-set kinds.
struct JNLPOINTSHEAD
{
    BYTE bType;
    BYTE bFlags;
    WORD wKind;
    DWORD cPoints;
};

#pragma pack(pop)

// A record or part head copied out of a stream whose bytes may lie at any
// address; the caller has checked that sizeof(T) bytes are there.
template <class T>
inline T JnlRead(const void *pv)
{
    T t;
    memcpy(&t, pv, sizeof t);
    return t;
}

// A glyph-bitmap record of either form, widened: the follow (the size of the
// glyph head when a glyph follows, else minus the number of a glyph sent
// before), the position, and when a glyph follows its head and bits. The
// caller has checked that the record's bytes are there.
struct JNLGLYPHREC
{
    bool fLong;
    LONG lFollow;
    LONG x, y;
    WORD wCache; // the head's fields, zero when no glyph follows
    DWORD cbBits;
    LONG lWidth, lHeight;
    const BYTE *pBits;
};

inline JNLGLYPHREC JnlReadGlyph(const BYTE *pb)
{
    JNLGLYPHREC r = {};
    r.fLong = pb[0] == JNL_GLYPHBMP_L;
    if (r.fLong) {
        JNLGLYPHBMPL g = JnlRead<JNLGLYPHBMPL>(pb);
        r.lFollow = g.lFollow;
        r.x = g.x;
        r.y = g.y;
        if (r.lFollow > 0) {
            JNLGLYPHHEADL h = JnlRead<JNLGLYPHHEADL>(pb + sizeof g);
            r.wCache = h.wCache;
            r.cbBits = h.cbBits;
            r.lWidth = h.lWidth;
            r.lHeight = h.lHeight;
            r.pBits = pb + sizeof g + sizeof h;
        }
    } else {
        JNLGLYPHBMP g = JnlRead<JNLGLYPHBMP>(pb);
        r.lFollow = g.sFollow;
        r.x = g.x;
        r.y = g.y;
        if (r.lFollow > 0) {
            JNLGLYPHHEAD h = JnlRead<JNLGLYPHHEAD>(pb + sizeof g);
            r.wCache = h.wCache;
            r.cbBits = h.cbBits;
            r.lWidth = h.sWidth;
            r.lHeight = h.sHeight;
            r.pBits = pb + sizeof g + sizeof h;
        }
    }
    return r;
}

static_assert(sizeof(JNLRECTS) == 8 && sizeof(JNLRECTL) == 16);
static_assert(sizeof(JNLPOINTS16) == 4 && sizeof(JNLPOINTS32) == 8);
static_assert(sizeof(JNLHEAD) == 4);
static_assert(sizeof(JNLSETTEXTCOLOR) == 4);
static_assert(sizeof(JNLSETROP2MIX) == 4 && offsetof(JNLSETROP2MIX, wMix) == 2);
static_assert(sizeof(JNLSETPEN) == JNL_SETPEN_SIZE);
static_assert(offsetof(JNLSETPEN, bStyle) == 2 && offsetof(JNLSETPEN, bJoinCap) == 3);
static_assert(offsetof(JNLSETPEN, sMiter) == 4 && offsetof(JNLSETPEN, sWidth) == 6);
static_assert(offsetof(JNLSETPEN, dwColor) == 8 && offsetof(JNLSETPEN, dwLast) == 12);
static_assert(sizeof(JNLSETPENSTYLED) == JNL_SETPEN_STYLED_SIZE);
static_assert(offsetof(JNLSETPENSTYLED, cEntries) == 16);
static_assert(sizeof(JNLSETBRUSH) == JNL_SETBRUSH_SIZE);
static_assert(offsetof(JNLSETBRUSH, bKind) == 2 && offsetof(JNLSETBRUSH, bHatch) == 3);
static_assert(offsetof(JNLSETBRUSH, dwColor) == 4 && offsetof(JNLSETBRUSH, dwBack) == 8);
static_assert(sizeof(JNLSETBRUSHPATTERN) == JNL_SETBRUSH_PATTERN_SIZE);
static_assert(offsetof(JNLSETBRUSHPATTERN, cbPart) == 12);
static_assert(sizeof(JNLBITMAPHEAD) == 24);
static_assert(offsetof(JNLBITMAPHEAD, lWidth) == 4 && offsetof(JNLBITMAPHEAD, lRowBytes) == 12);
static_assert(offsetof(JNLBITMAPHEAD, cbTable) == 16 && offsetof(JNLBITMAPHEAD, cbData) == 20);
static_assert(sizeof(JNLBITBLTHEAD) == 4 && offsetof(JNLBITBLTHEAD, wRop4) == 2);
static_assert(sizeof(JNLTEXTOUT) == 16 && sizeof(JNLTEXTOUTL) == 28);
static_assert(offsetof(JNLTEXTOUT, rcBackground) == 4 && offsetof(JNLTEXTOUT, sCharWidth) == 12);
static_assert(offsetof(JNLTEXTOUTL, lCharWidth) == 20 && offsetof(JNLTEXTOUTL, lEmHeight) == 24);
static_assert(sizeof(JNLTEXTATTR) == 12 && offsetof(JNLTEXTATTR, sEscapement) == 8);
static_assert(sizeof(JNLGLYPHBMP) == 8 && offsetof(JNLGLYPHBMP, sFollow) == 2);
static_assert(sizeof(JNLGLYPHBMPL) == 16 && offsetof(JNLGLYPHBMPL, lFollow) == 4);
static_assert(offsetof(JNLGLYPHBMPL, x) == 8 && offsetof(JNLGLYPHBMPL, y) == 12);
static_assert(sizeof(JNLGLYPHHEAD) == 8 && sizeof(JNLGLYPHHEADL) == 16);
static_assert(offsetof(JNLGLYPHHEADL, cbBits) == 4 && offsetof(JNLGLYPHHEADL, lHeight) == 12);
static_assert(sizeof(JNLPOINTSHEAD) == 8 && offsetof(JNLPOINTSHEAD, cPoints) == 4);
