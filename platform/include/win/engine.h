// The graphics engine's interface to a printer graphics driver: the engine's
// records and objects, the driver entry indexes and the Eng services.
// Layouts are this platform's own; the driver and the engine stand-in share them.
#pragma once

#include "win/base.h"

typedef LONG FIX; // 28.4 fixed point
typedef ULONG FLONG;
typedef ULONG MIX;
typedef ULONG ROP4;
typedef ULONG HGLYPH;
typedef FLOAT FLOATL;
typedef LONG PTRDIFF;

struct HSURF__;
typedef HSURF__ *HSURF;
struct HDEV__;
typedef HDEV__ *HDEV;
struct DHPDEV__;
typedef DHPDEV__ *DHPDEV;
struct DHSURF__;
typedef DHSURF__ *DHSURF;
typedef HSURF HBITMAP;
struct HPALETTE__;
typedef HPALETTE__ *HPALETTE;

struct POINTL
{
    LONG x;
    LONG y;
};
typedef POINTL *PPOINTL;
struct SIZEL
{
    LONG cx;
    LONG cy;
};
typedef SIZEL *PSIZEL;
struct RECTL
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECTL *PRECTL;
struct POINTFIX
{
    FIX x;
    FIX y;
};
typedef POINTFIX *PPOINTFIX;
struct RECTFX
{
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
};
typedef RECTFX *PRECTFX;
union FLOAT_LONG
{
    FLOATL e;
    LONG l;
};

// ---- Driver entry table -------------------------------------------------

typedef void (*PFN)(void); // any entry, cast to its own type before the call

struct DRVFN
{
    ULONG iFunc;
    PFN pfn;
};
typedef DRVFN *PDRVFN;

struct DRVENABLEDATA
{
    ULONG iDriverVersion;
    ULONG c;
    DRVFN *pdrvfn;
};
typedef DRVENABLEDATA *PDRVENABLEDATA;

#define DDI_DRIVER_VERSION_NT4 0x00020000
#define DDI_DRIVER_VERSION_NT5 0x00030000

// DDI function indexes.
#define INDEX_DrvEnablePDEV         0L
#define INDEX_DrvCompletePDEV       1L
#define INDEX_DrvDisablePDEV        2L
#define INDEX_DrvEnableSurface      3L
#define INDEX_DrvDisableSurface     4L
#define INDEX_DrvResetPDEV          7L
#define INDEX_DrvRealizeBrush       12L
#define INDEX_DrvDitherColor        13L
#define INDEX_DrvStrokePath         14L
#define INDEX_DrvFillPath           15L
#define INDEX_DrvStrokeAndFillPath  16L
#define INDEX_DrvBitBlt             18L
#define INDEX_DrvCopyBits           19L
#define INDEX_DrvStretchBlt         20L
#define INDEX_DrvTextOut            23L
#define INDEX_DrvEscape             24L
#define INDEX_DrvLineTo             31L
#define INDEX_DrvSendPage           32L
#define INDEX_DrvStartPage          33L
#define INDEX_DrvEndDoc             34L
#define INDEX_DrvStartDoc           35L
#define INDEX_DrvGetGlyphMode       37L
#define INDEX_DrvQueryAdvanceWidths 53L
#define INDEX_DrvStartBanding       57L
#define INDEX_DrvNextBand           58L
#define INDEX_DrvStretchBltROP      69L
#define INDEX_LAST                  89L

// ---- Engine objects -------------------------------------------------------
// The records below are plain structs: the driver may build its own (a
// rectangle clip on the stack, a brush with a solid colour). Objects the
// engine makes carry engine state behind the record; the enumerators and
// services work on both, within what a plain record can answer.

typedef FLOAT FLOATOBJ; // the engine's float object is a plain float here

// Surface types and bitmap formats.
#define STYPE_BITMAP    0L
#define STYPE_DEVICE    1L
#define STYPE_DEVBITMAP 3L

#define BMF_1BPP  1L
#define BMF_4BPP  2L
#define BMF_8BPP  3L
#define BMF_16BPP 4L
#define BMF_24BPP 5L
#define BMF_32BPP 6L
#define BMF_4RLE  7L
#define BMF_8RLE  8L

// EngCreateBitmap flags (also kept in SURFOBJ::fjBitmap).
#define BMF_TOPDOWN    0x0001
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE  0x0004
#define BMF_USERMEM    0x0008
#define BMF_KMSPACE    0x0010

struct SURFOBJ
{
    DHSURF dhsurf;
    HSURF hsurf;
    DHPDEV dhpdev;
    HDEV hdev;
    SIZEL sizlBitmap;
    ULONG cjBits;
    PVOID pvBits;  // start of the bitmap memory
    PVOID pvScan0; // first (top) scan line
    LONG lDelta;   // bytes from one scan line to the next, negative when bottom-up
    ULONG iUniq;
    ULONG iBitmapFormat;
    USHORT iType;
    USHORT fjBitmap;
};

// Drawing entries a device surface hooks (EngAssociateSurface). For a hooked
// entry the engine calls the driver; otherwise it draws itself, reaching the
// device surface through DrvCopyBits.
#define HOOK_BITBLT            0x00000001
#define HOOK_STRETCHBLT        0x00000002
#define HOOK_PLGBLT            0x00000004
#define HOOK_TEXTOUT           0x00000008
#define HOOK_PAINT             0x00000010
#define HOOK_STROKEPATH        0x00000020
#define HOOK_FILLPATH          0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO            0x00000100
#define HOOK_COPYBITS          0x00000400
#define HOOK_STRETCHBLTROP     0x00002000
#define HOOK_FLAGS             0x000025FF

// Palette modes.
#define PAL_INDEXED   0x00000001
#define PAL_BITFIELDS 0x00000002
#define PAL_RGB       0x00000004 // 0x00BBGGRR: red in the low byte
#define PAL_BGR       0x00000008 // 0x00RRGGBB: blue in the low byte

// Clip complexity.
#define DC_TRIVIAL 0
#define DC_RECT    1
#define DC_COMPLEX 3

// Clip enumeration.
#define CT_RECTANGLES 0L
#define CD_RIGHTDOWN  0x00000000L // top to bottom, left to right
#define CD_LEFTDOWN   0x00000001L
#define CD_RIGHTUP    0x00000002L
#define CD_LEFTUP     0x00000003L // bottom to top, right to left
#define CD_ANY        0x00000004L

struct CLIPOBJ
{
    ULONG iUniq;
    RECTL rclBounds;
    BYTE iDComplexity;
    BYTE iFComplexity;
    BYTE iMode;
    BYTE fjOptions;
};

// What CLIPOBJ_bEnum fills: a count and that many rectangles. The buffer may
// be of any size; arcl has room for as many as the buffer holds.
struct ENUMRECTS
{
    ULONG c;
    RECTL arcl[1];
};

// Path flags (PATHOBJ::fl) and batch flags (PATHDATA::flags).
#define PO_BEZIERS          0x00000001
#define PO_ELLIPSE          0x00000002
#define PO_ALL_INTEGERS     0x00000004
#define PO_ENUM_AS_INTEGERS 0x00000008

#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH   0x00000002
#define PD_RESETSTYLE   0x00000004
#define PD_CLOSEFIGURE  0x00000008
#define PD_BEZIERS      0x00000010

// Fill modes (flOptions of the fill entries).
#define FP_ALTERNATEMODE 1L
#define FP_WINDINGMODE   2L

struct PATHOBJ
{
    FLONG fl;
    ULONG cCurves;
};

// One batch of a path enumeration. The first batch of a subpath starts with
// the subpath's start point; a Bézier batch then holds three points (two
// controls and the end) per curve, continuing from the previous point.
struct PATHDATA
{
    FLONG flags;
    ULONG count;
    POINTFIX *pptfx;
};
typedef PATHDATA *PPATHDATA;

// Hatch styles (the iHatch of DrvRealizeBrush below HS_DDI_MAX); a pattern
// brush is realised with iHatch HS_DDI_MAX, a dithered solid colour with
// RB_DITHERCOLOR | the colour.
#define HS_HORIZONTAL  0
#define HS_VERTICAL    1
#define HS_FDIAGONAL   2
#define HS_BDIAGONAL   3
#define HS_CROSS       4
#define HS_DIAGCROSS   5
#define HS_DDI_MAX     6
#define RB_DITHERCOLOR 0x80000000L

#define BR_NOT_SOLID 0xFFFFFFFF // iSolidColor of a hatch or pattern brush

struct BRUSHOBJ
{
    ULONG iSolidColor; // BR_NOT_SOLID when the brush is not a solid colour
    PVOID pvRbrush;    // the driver's realisation, NULL until realised
    FLONG flColorType;
};

// Translation kinds and palette queries.
#define XO_TRIVIAL 0x00000001
#define XO_TABLE   0x00000002
#define XO_TO_MONO 0x00000004

#define XO_SRCPALETTE    1
#define XO_DESTPALETTE   2
#define XO_DESTDCPALETTE 3
#define XO_SRCBITFIELDS  4
#define XO_DESTBITFIELDS 5

struct XLATEOBJ
{
    ULONG iUniq;
    FLONG flXlate;
    USHORT iSrcType; // palette mode of the source, 0 for a brush's two colours
    USHORT iDstType;
    ULONG cEntries;
    ULONG *pulXlate; // XO_TABLE: source index -> destination colour
};

// Transforms: XFORMOBJ_bApplyXform modes and XFORMOBJ_iGetFloatObjXform results.
#define XF_LTOL      0L
#define XF_INV_LTOL  1L
#define XF_LTOFX     2L
#define XF_INV_FXTOL 3L

#define GX_IDENTITY 0L
#define GX_OFFSET   1L
#define GX_SCALE    2L
#define GX_GENERAL  3L

#define DDI_ERROR 0xFFFFFFFF

struct XFORMOBJ
{
    ULONG ulReserved;
};

struct FLOATOBJ_XFORM
{
    FLOATOBJ eM11;
    FLOATOBJ eM12;
    FLOATOBJ eM21;
    FLOATOBJ eM22;
    FLOATOBJ eDx;
    FLOATOBJ eDy;
};

struct GLYPHPOS;

struct STROBJ
{
    ULONG cGlyphs;
    FLONG flAccel;
    ULONG ulCharInc;
    RECTL rclBkGround;
    GLYPHPOS *pgp;
    LPWSTR pwszOrg;
};

// Font types.
#define FO_TYPE_RASTER   0x0001
#define FO_TYPE_DEVICE   0x0002
#define FO_TYPE_TRUETYPE 0x0004

struct FONTOBJ
{
    ULONG iUniq;
    ULONG iFace;
    ULONG cxMax;
    FLONG flFontType;
    ULONG_PTR iTTUniq;
    ULONG_PTR iFile;
    SIZEL sizLogResPpi;
    ULONG ulStyleSize;
    PVOID pvConsumer;
    PVOID pvProducer;
};

// Line attributes. A null LINEATTRS is a one-pixel cosmetic solid pen.
#define LA_GEOMETRIC 0x00000001 // width elWidth.e in world units; else elWidth.l pixels
#define LA_ALTERNATE 0x00000002 // cosmetic: every other pixel
#define LA_STARTGAP  0x00000004 // the style array starts with a gap
#define LA_STYLED    0x00000008

#define JOIN_ROUND 0L
#define JOIN_BEVEL 1L
#define JOIN_MITER 2L

#define ENDCAP_ROUND  0L
#define ENDCAP_SQUARE 1L
#define ENDCAP_BUTT   2L

struct LINEATTRS
{
    FLONG fl;
    ULONG iJoin;
    ULONG iEndCap;
    FLOAT_LONG elWidth;
    FLOATL eMiterLimit;
    ULONG cstyle;
    FLOAT_LONG *pstyle; // cstyle dash and gap lengths, dash first unless LA_STARTGAP
    FLOAT_LONG elStyleState;
};

// Mixes and raster operations. A MIX holds the foreground ROP2 in its low byte
// and the background ROP2 in the next; a ROP4 the foreground ROP3 (mask bit 1,
// or no mask) in its low byte and the background ROP3 (mask bit 0) in the next.
#define R2_BLACK       1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN  3
#define R2_NOTCOPYPEN  4
#define R2_MASKPENNOT  5
#define R2_NOT         6
#define R2_XORPEN      7
#define R2_NOTMASKPEN  8
#define R2_MASKPEN     9
#define R2_NOTXORPEN   10
#define R2_NOP         11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN     13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN    15
#define R2_WHITE       16

// Stretch modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE     4

struct COLORADJUSTMENT
{
    WORD caSize;
    WORD caFlags;
    WORD caIlluminantIndex;
    WORD caRedGamma;
    WORD caGreenGamma;
    WORD caBlueGamma;
    WORD caReferenceBlack;
    WORD caReferenceWhite;
    SHORT caContrast;
    SHORT caBrightness;
    SHORT caColorfulness;
    SHORT caRedGreenTint;
};

// ---- Surface, palette, object and drawing services --------------------------

ZVAPI HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl,
                                       PVOID pvBits) noexcept;
ZVAPI HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl,
                                            ULONG iFormatCompat) noexcept;
ZVAPI BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) noexcept;
ZVAPI SURFOBJ *APIENTRY EngLockSurface(HSURF hsurf) noexcept;
ZVAPI void APIENTRY EngUnlockSurface(SURFOBJ *pso) noexcept;
ZVAPI BOOL APIENTRY EngDeleteSurface(HSURF hsurf) noexcept;
ZVAPI BOOL APIENTRY EngEraseSurface(SURFOBJ *pso, RECTL *prcl, ULONG iColor) noexcept;

ZVAPI HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG *pulColors, FLONG flRed,
                                         FLONG flGreen, FLONG flBlue) noexcept;
ZVAPI BOOL APIENTRY EngDeletePalette(HPALETTE hpal) noexcept;

ZVAPI ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ *pco, BOOL bAll, ULONG iType, ULONG iDirection,
                                        ULONG cLimit) noexcept;
ZVAPI BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ *pco, ULONG cj, ULONG *pul) noexcept;
ZVAPI PATHOBJ *APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ *pco) noexcept;

ZVAPI PATHOBJ *APIENTRY EngCreatePath(void) noexcept;
ZVAPI void APIENTRY EngDeletePath(PATHOBJ *ppo) noexcept;
ZVAPI BOOL APIENTRY PATHOBJ_bMoveTo(PATHOBJ *ppo, POINTFIX ptfx) noexcept;
ZVAPI BOOL APIENTRY PATHOBJ_bPolyLineTo(PATHOBJ *ppo, POINTFIX *pptfx, ULONG cptfx) noexcept;
ZVAPI BOOL APIENTRY PATHOBJ_bPolyBezierTo(PATHOBJ *ppo, POINTFIX *pptfx, ULONG cptfx) noexcept;
ZVAPI BOOL APIENTRY PATHOBJ_bCloseFigure(PATHOBJ *ppo) noexcept;
ZVAPI void APIENTRY PATHOBJ_vEnumStart(PATHOBJ *ppo) noexcept;
ZVAPI BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ *ppo, PATHDATA *ppd) noexcept;
ZVAPI void APIENTRY PATHOBJ_vGetBounds(PATHOBJ *ppo, PRECTFX prectfx) noexcept;

ZVAPI PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ *pbo) noexcept;
ZVAPI PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ *pbo, ULONG cj) noexcept;
ZVAPI ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ *pbo) noexcept;

ZVAPI ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ *pxlo, ULONG iColor) noexcept;
ZVAPI ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ *pxlo, ULONG iPal, ULONG cPal,
                                          ULONG *pPal) noexcept;

ZVAPI ULONG APIENTRY XFORMOBJ_iGetFloatObjXform(XFORMOBJ *pxo, FLOATOBJ_XFORM *pfxo) noexcept;
ZVAPI BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ *pxo, ULONG iMode, ULONG cPoints, PVOID pvIn,
                                         PVOID pvOut) noexcept;

// The engine's own drawing, on bitmaps and (through DrvCopyBits) on device surfaces.
ZVAPI BOOL APIENTRY EngBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                              XLATEOBJ *pxlo, RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask,
                              BRUSHOBJ *pbo, POINTL *pptlBrush, ROP4 rop4) noexcept;
ZVAPI BOOL APIENTRY EngCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                RECTL *prclDest, POINTL *pptlSrc) noexcept;
ZVAPI BOOL APIENTRY EngStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                  XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg,
                                  RECTL *prclDest, RECTL *prclSrc, POINTL *pptlMask,
                                  ULONG iMode) noexcept;
ZVAPI BOOL APIENTRY EngStretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask,
                                     CLIPOBJ *pco, XLATEOBJ *pxlo, COLORADJUSTMENT *pca,
                                     POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                                     POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo,
                                     ROP4 rop4) noexcept;
ZVAPI BOOL APIENTRY EngStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                  BRUSHOBJ *pbo, POINTL *pptlBrushOrg, LINEATTRS *plineattrs,
                                  MIX mix) noexcept;
ZVAPI BOOL APIENTRY EngFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo,
                                POINTL *pptlBrushOrg, MIX mix, FLONG flOptions) noexcept;
ZVAPI BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                         BRUSHOBJ *pboStroke, LINEATTRS *plineattrs,
                                         BRUSHOBJ *pboFill, POINTL *pptlBrushOrg, MIX mixFill,
                                         FLONG flOptions) noexcept;
ZVAPI BOOL APIENTRY EngLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2,
                              LONG y2, RECTL *prclBounds, MIX mix) noexcept;

// The device capability records; their fields are laid out with device setup.
#include "win/engine_caps.h" // GDIINFO, DEVINFO
struct DEVMODEW;

// ---- Eng services -----------------------------------------------------------

ZVAPI PVOID APIENTRY EngAllocMem(ULONG fl, ULONG cj, ULONG ulTag);
ZVAPI void APIENTRY EngFreeMem(PVOID pv);
#define FL_ZERO_MEMORY 0x00000001

ZVAPI void APIENTRY EngSetLastError(ULONG iError);
ZVAPI ULONG APIENTRY EngGetLastError(void);

// Images (code modules) and data modules.
ZVAPI HANDLE APIENTRY EngLoadImage(LPWSTR pwszDriver);
ZVAPI PVOID APIENTRY EngFindImageProcAddress(HANDLE hModule, LPSTR lpProcName);
ZVAPI void APIENTRY EngUnloadImage(HANDLE hModule);
ZVAPI HANDLE APIENTRY EngLoadModule(LPWSTR pwsz);
ZVAPI PVOID APIENTRY EngMapModule(HANDLE h, PULONG pSize);
ZVAPI void APIENTRY EngFreeModule(HANDLE h);
ZVAPI PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);

// Printer and the driver's files, through the engine's device handle.
ZVAPI LPWSTR APIENTRY EngGetPrinterDataFileName(HDEV hdev);
ZVAPI LPWSTR APIENTRY EngGetDriverName(HDEV hdev);

// Code pages.
ZVAPI void APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage);
ZVAPI void APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                           PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                           ULONG BytesInMultiByteString);
ZVAPI void APIENTRY EngUnicodeToMultiByteN(PCHAR MultiByteString, ULONG MaxBytesInMultiByteString,
                                           PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                           ULONG BytesInUnicodeString);

// ---- Driver entry types ---------------------------------------------------

typedef DHPDEV (*PFN_DrvEnablePDEV)(DEVMODEW *pdm, LPWSTR pwszLogAddress, ULONG cPat,
                                    HSURF *phsurfPatterns, ULONG cjCaps, ULONG *pdevcaps,
                                    ULONG cjDevInfo, DEVINFO *pdi, HDEV hdev, LPWSTR pwszDeviceName,
                                    HANDLE hDriver);
typedef void (*PFN_DrvCompletePDEV)(DHPDEV dhpdev, HDEV hdev);
typedef void (*PFN_DrvDisablePDEV)(DHPDEV dhpdev);
typedef HSURF (*PFN_DrvEnableSurface)(DHPDEV dhpdev);
typedef void (*PFN_DrvDisableSurface)(DHPDEV dhpdev);
typedef BOOL (*PFN_DrvResetPDEV)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
typedef BOOL (*PFN_DrvRealizeBrush)(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern,
                                    SURFOBJ *psoMask, XLATEOBJ *pxlo, ULONG iHatch);
typedef ULONG (*PFN_DrvDitherColor)(DHPDEV dhpdev, ULONG iMode, ULONG rgb, ULONG *pul);
typedef BOOL (*PFN_DrvStrokePath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                  BRUSHOBJ *pbo, POINTL *pptlBrushOrg, LINEATTRS *plineattrs,
                                  MIX mix);
typedef BOOL (*PFN_DrvFillPath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo,
                                POINTL *pptlBrushOrg, MIX mix, FLONG flOptions);
typedef BOOL (*PFN_DrvStrokeAndFillPath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                         BRUSHOBJ *pboStroke, LINEATTRS *plineattrs,
                                         BRUSHOBJ *pboFill, POINTL *pptlBrushOrg, MIX mixFill,
                                         FLONG flOptions);
typedef BOOL (*PFN_DrvLineTo)(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2,
                              LONG y2, RECTL *prclBounds, MIX mix);
typedef BOOL (*PFN_DrvBitBlt)(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                              XLATEOBJ *pxlo, RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask,
                              BRUSHOBJ *pbo, POINTL *pptlBrush, ROP4 rop4);
typedef BOOL (*PFN_DrvCopyBits)(SURFOBJ *psoDst, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                RECTL *prclDst, POINTL *pptlSrc);
typedef BOOL (*PFN_DrvStretchBlt)(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                  XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg,
                                  RECTL *prclDst, RECTL *prclSrc, POINTL *pptlMask, ULONG iMode);
typedef BOOL (*PFN_DrvStretchBltROP)(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask,
                                     CLIPOBJ *pco, XLATEOBJ *pxlo, COLORADJUSTMENT *pca,
                                     POINTL *pptlHTOrg, RECTL *prclDst, RECTL *prclSrc,
                                     POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, ROP4 rop4);
typedef BOOL (*PFN_DrvTextOut)(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco,
                               RECTL *prclExtra, RECTL *prclOpaque, BRUSHOBJ *pboFore,
                               BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix);
typedef ULONG (*PFN_DrvEscape)(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                               PVOID pvOut);
typedef BOOL (*PFN_DrvSendPage)(SURFOBJ *pso);
typedef BOOL (*PFN_DrvStartPage)(SURFOBJ *pso);
typedef BOOL (*PFN_DrvEndDoc)(SURFOBJ *pso, FLONG fl);
typedef BOOL (*PFN_DrvStartDoc)(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId);
typedef ULONG (*PFN_DrvGetGlyphMode)(DHPDEV dhpdev, FONTOBJ *pfo);
typedef BOOL (*PFN_DrvQueryAdvanceWidths)(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH *phg,
                                          PVOID pvWidths, ULONG cGlyphs);
typedef BOOL (*PFN_DrvStartBanding)(SURFOBJ *pso, POINTL *pptl);
typedef BOOL (*PFN_DrvNextBand)(SURFOBJ *pso, POINTL *pptl);
typedef BOOL (*PFN_DrvEnableDriver)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA *pded);

#define FM_GLYPHBITS 1 // DrvGetGlyphMode: glyphs as bitmaps

// ---- Printer services of the engine (forms, printer record, printer data,
// resources of data modules) ---------------------------------------------------
// hPrinter is the spooler handle the engine gave the driver; the results are
// those of the spooler's wide functions.
ZVAPI BOOL APIENTRY EngEnumForms(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                                 LPDWORD pcbNeeded, LPDWORD pcReturned);
ZVAPI BOOL APIENTRY EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, LPBYTE pPrinter, DWORD cbBuf,
                                  LPDWORD pcbNeeded);
ZVAPI DWORD APIENTRY EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType,
                                       LPBYTE pData, DWORD cjSize, LPDWORD pcjNeeded);
// EngFindResource (declared above): a pointer into the data module's resource
// data and its size, NULL when the module has no such resource.
// ---- End of printer services ----------------------------------------------------
