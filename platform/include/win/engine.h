// The graphics engine's interface to a printer graphics driver: the engine's
// records and objects, the driver entry indexes and the Eng services.
// Layouts are this platform's own; the driver and the engine stand-in share them.
#pragma once

#include "win/base.h"

typedef LONG FIX;                   // 28.4 fixed point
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
#define INDEX_DrvEnablePDEV 0L
#define INDEX_DrvCompletePDEV 1L
#define INDEX_DrvDisablePDEV 2L
#define INDEX_DrvEnableSurface 3L
#define INDEX_DrvDisableSurface 4L
#define INDEX_DrvResetPDEV 7L
#define INDEX_DrvRealizeBrush 12L
#define INDEX_DrvDitherColor 13L
#define INDEX_DrvStrokePath 14L
#define INDEX_DrvFillPath 15L
#define INDEX_DrvStrokeAndFillPath 16L
#define INDEX_DrvBitBlt 18L
#define INDEX_DrvCopyBits 19L
#define INDEX_DrvStretchBlt 20L
#define INDEX_DrvTextOut 23L
#define INDEX_DrvEscape 24L
#define INDEX_DrvLineTo 31L
#define INDEX_DrvSendPage 32L
#define INDEX_DrvStartPage 33L
#define INDEX_DrvEndDoc 34L
#define INDEX_DrvStartDoc 35L
#define INDEX_DrvGetGlyphMode 37L
#define INDEX_DrvQueryAdvanceWidths 53L
#define INDEX_DrvStartBanding 57L
#define INDEX_DrvNextBand 58L
#define INDEX_DrvStretchBltROP 69L
#define INDEX_LAST 89L

// ---- Engine objects -------------------------------------------------------

// Surface types and bitmap formats.
#define STYPE_BITMAP 0L
#define STYPE_DEVICE 1L
#define STYPE_DEVBITMAP 3L

#define BMF_1BPP 1L
#define BMF_4BPP 2L
#define BMF_8BPP 3L
#define BMF_16BPP 4L
#define BMF_24BPP 5L
#define BMF_32BPP 6L
#define BMF_4RLE 7L
#define BMF_8RLE 8L

#define BMF_TOPDOWN 0x0001
#define BMF_NOZEROINIT 0x0002

struct SURFOBJ
{
    DHSURF dhsurf;
    HSURF hsurf;
    DHPDEV dhpdev;
    HDEV hdev;
    SIZEL sizlBitmap;
    ULONG cjBits;
    PVOID pvBits;      // start of the bitmap memory
    PVOID pvScan0;     // first (top) scan line
    LONG lDelta;       // bytes from one scan line to the next, negative when bottom-up
    ULONG iUniq;
    ULONG iBitmapFormat;
    USHORT iType;
    USHORT fjBitmap;
};

// Clip complexity.
#define DC_TRIVIAL 0
#define DC_RECT 1
#define DC_COMPLEX 3

struct CLIPOBJ
{
    ULONG iUniq;
    RECTL rclBounds;
    BYTE iDComplexity;
    BYTE iFComplexity;
    BYTE iMode;
    BYTE fjOptions;
};

struct PATHOBJ
{
    FLONG fl;
    ULONG cCurves;
};

struct BRUSHOBJ
{
    ULONG iSolidColor;  // 0xFFFFFFFF when the brush is not a solid colour
    PVOID pvRbrush;     // the driver's realisation, NULL until realised
    FLONG flColorType;
};

struct XLATEOBJ
{
    ULONG iUniq;
    FLONG flXlate;
    USHORT iSrcType;
    USHORT iDstType;
    ULONG cEntries;
    ULONG *pulXlate;
};

struct XFORMOBJ
{
    ULONG ulReserved;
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
#define FO_TYPE_RASTER 0x0001
#define FO_TYPE_DEVICE 0x0002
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

struct LINEATTRS
{
    FLONG fl;
    ULONG iJoin;
    ULONG iEndCap;
    FLOAT_LONG elWidth;
    FLOATL eMiterLimit;
    ULONG cstyle;
    FLOAT_LONG *pstyle;
    FLOAT_LONG elStyleState;
};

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

// The device capability records; their fields are laid out with device setup.
struct GDIINFO;
struct DEVINFO;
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

typedef DHPDEV (*PFN_DrvEnablePDEV)(DEVMODEW *pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF *phsurfPatterns,
                                    ULONG cjCaps, ULONG *pdevcaps, ULONG cjDevInfo, DEVINFO *pdi, HDEV hdev,
                                    LPWSTR pwszDeviceName, HANDLE hDriver);
typedef void (*PFN_DrvCompletePDEV)(DHPDEV dhpdev, HDEV hdev);
typedef void (*PFN_DrvDisablePDEV)(DHPDEV dhpdev);
typedef HSURF (*PFN_DrvEnableSurface)(DHPDEV dhpdev);
typedef void (*PFN_DrvDisableSurface)(DHPDEV dhpdev);
typedef BOOL (*PFN_DrvResetPDEV)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
typedef BOOL (*PFN_DrvRealizeBrush)(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern, SURFOBJ *psoMask,
                                    XLATEOBJ *pxlo, ULONG iHatch);
typedef ULONG (*PFN_DrvDitherColor)(DHPDEV dhpdev, ULONG iMode, ULONG rgb, ULONG *pul);
typedef BOOL (*PFN_DrvStrokePath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                                  POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix);
typedef BOOL (*PFN_DrvFillPath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg,
                                MIX mix, FLONG flOptions);
typedef BOOL (*PFN_DrvStrokeAndFillPath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                         BRUSHOBJ *pboStroke, LINEATTRS *plineattrs, BRUSHOBJ *pboFill,
                                         POINTL *pptlBrushOrg, MIX mixFill, FLONG flOptions);
typedef BOOL (*PFN_DrvLineTo)(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                              RECTL *prclBounds, MIX mix);
typedef BOOL (*PFN_DrvBitBlt)(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                              RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo,
                              POINTL *pptlBrush, ROP4 rop4);
typedef BOOL (*PFN_DrvCopyBits)(SURFOBJ *psoDst, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclDst,
                                POINTL *pptlSrc);
typedef BOOL (*PFN_DrvStretchBlt)(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                  XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDst,
                                  RECTL *prclSrc, POINTL *pptlMask, ULONG iMode);
typedef BOOL (*PFN_DrvStretchBltROP)(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                     XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDst,
                                     RECTL *prclSrc, POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, ROP4 rop4);
typedef BOOL (*PFN_DrvTextOut)(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                               RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg,
                               MIX mix);
typedef ULONG (*PFN_DrvEscape)(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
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
ZVAPI BOOL APIENTRY EngEnumForms(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                                 LPDWORD pcReturned);
ZVAPI BOOL APIENTRY EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, LPBYTE pPrinter, DWORD cbBuf,
                                  LPDWORD pcbNeeded);
ZVAPI DWORD APIENTRY EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                       DWORD cjSize, LPDWORD pcjNeeded);
// EngFindResource (declared above): a pointer into the data module's resource
// data and its size, NULL when the module has no such resource.
// ---- End of printer services ----------------------------------------------------
