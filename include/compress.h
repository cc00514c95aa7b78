// Raster compression: the method word, the work-area header (CompressContext), the
// image header the compress and expand entries read, and the function types of the
// compression module's exports so that other modules can bind them by name or ordinal.
#pragma once

#include "win/base.h"
#include "win/gdi.h"

// ---------------------------------------------------------------------------
// Method word: high word = method, low word = its parameter.
#define ZVCOMP_METHOD(dw)     ((WORD)(((DWORD)(dw) >> 16) & 0xffff))
#define ZVCOMP_PARAM(dw)      ((WORD)((DWORD)(dw)&0xffff))
#define ZVCOMP_MAKEWORD(m, p) ((DWORD)((((DWORD)(m)&0xffff) << 16) | ((DWORD)(p)&0xffff)))

#define ZVCOMP_BYTERUN           3   // byte runs, 1 bpp (also the glyph scheme)
#define ZVCOMP_ROWDELTA          4   // row deltas with control bytes, 1 bpp
#define ZVCOMP_ADAPTIVE          5   // adaptive bit code, 1/4/8 bpp
#define ZVCOMP_GREY              10  // lossless grey, 8 bpp
#define ZVCOMP_GREYHADAMARD      11  // lossy grey (4x4 transform), 8 bpp
#define ZVCOMP_COLOUR            20  // lossless colour, 24/32 bpp
#define ZVCOMP_COLOURHADAMARD    21  // lossy colour, 24/32 bpp
#define ZVCOMP_COLOURHADAMARD420 22  // lossy colour with halved chroma, 24/32 bpp
#define ZVCOMP_REPHUF24          30  // run/difference coder per channel, 24 bpp
#define ZVCOMP_RLE               240 // BI_RLE8 / BI_RLE4 by pixel depth
#define ZVCOMP_REPHUFINDEX       241 // run/difference coder, 8 bpp indices
#define ZVCOMP_DPCM32            242 // difference codes, 32 bpp

#define ZVCOMP_INVERT    0x8000 // method 5 parameter bit; moved into the colour order
#define ZVCOMP_ORDER_RGB 1      // colour order: red, green, blue in memory order

// Published work-area sizes assume a 48-byte header with 32-bit pointers.
#define ZVCOMP_HEADER32 48

// ---------------------------------------------------------------------------
// The device-independent bitmap header is the platform's (win/gdi.h); the
// run-length compressions of a DIB are named here, as GDI draws none of them.
#ifndef BI_RLE8
#define BI_RLE8 1L
#define BI_RLE4 2L
#endif

// ---------------------------------------------------------------------------
// The head of every work area, filled by the compress entries before a method runs.
// It holds pointers, so on 64 bits it is larger than 48 bytes; the size queries add
// the difference to every published size. A work area is aligned as any heap block is.
struct CompressContext
{
    WORD wMethod;        // method
    WORD wParam;         // parameter (method 5: without the invert bit)
    BYTE *pbOut;         // output buffer
    DWORD cbOut;         // output buffer size in bytes
    DWORD cx;            // width of the rectangle in pixels
    DWORD cy;            // number of rows
    DWORD dwColorOrder;  // 1 = R,G,B in memory; else B,G,R; | ZVCOMP_INVERT for method 5
    WORD wBpp;           // bits per pixel
    WORD wBitPos;        // bit position of the first pixel in its byte
    LONG lStep;          // bytes from one row to the next (negative: upwards in memory)
    DWORD fMirror;       // 1 = rows are read right to left
    const BYTE *pbFirst; // first byte of the first row to compress
    BYTE abReserved[8];
};
typedef CompressContext *PCompressContext;

// Bytes the work area of a method needs beyond its published size on this build.
#define ZVCOMP_HEADER_GROWTH ((DWORD)(sizeof(CompressContext) - ZVCOMP_HEADER32))

// ---------------------------------------------------------------------------
// Exports of the compression module.
#define ZVCOMP_RLEKIND_RLE8 1
#define ZVCOMP_RLEKIND_RLE4 2

ZVEXPORT DWORD WINAPI ZVCompressBitsImage(DWORD dwMethod, DWORD x, DWORD y, DWORD cx, DWORD cy,
                                          LONG lSrcWidth, LONG lSrcHeight, DWORD dwBpp,
                                          DWORD dwColorOrder, const BYTE *pBits, LONG lStride,
                                          BYTE *pOut, DWORD cbOut, PVOID pWork);
ZVEXPORT DWORD WINAPI ZVCompressGlyph(DWORD cx, DWORD cy, const BYTE *pBits, BYTE *pOut,
                                      DWORD cbOut);
ZVEXPORT DWORD WINAPI ZVCompressImage(DWORD dwMethod, DWORD x, DWORD y, DWORD cx, DWORD cy,
                                      const BITMAPINFOHEADER *pbmi, DWORD dwColorOrder,
                                      const BYTE *pBits, BYTE *pOut, DWORD cbOut, PVOID pWork);
ZVEXPORT BOOL WINAPI ZVExpandBitsRLE(DWORD x, DWORD y, DWORD cx, DWORD cy, LONG lSrcWidth,
                                     LONG lSrcHeight, DWORD dwKind, const BYTE *pRle, DWORD cbRle,
                                     BYTE *pDst, LONG lDstStride);
ZVEXPORT BOOL WINAPI ZVExpandRLE(const BITMAPINFOHEADER *pbmi, const BYTE *pRle, BYTE *pDst);
ZVEXPORT DWORD WINAPI ZVGetCompressBitsBufferSize(DWORD dwMethod, DWORD x, DWORD y, DWORD cx,
                                                  DWORD cy, LONG lSrcWidth, LONG lSrcHeight,
                                                  DWORD dwBpp, DWORD dwFlags);
ZVEXPORT DWORD WINAPI ZVGetCompressBufferSize(DWORD dwMethod, DWORD x, DWORD y, DWORD cx, DWORD cy,
                                              const BITMAPINFOHEADER *pbmi);

typedef DWORD(WINAPI *PFN_ZVCompressBitsImage)(DWORD, DWORD, DWORD, DWORD, DWORD, LONG, LONG, DWORD,
                                               DWORD, const BYTE *, LONG, BYTE *, DWORD, PVOID);
typedef DWORD(WINAPI *PFN_ZVCompressGlyph)(DWORD, DWORD, const BYTE *, BYTE *, DWORD);
typedef DWORD(WINAPI *PFN_ZVCompressImage)(DWORD, DWORD, DWORD, DWORD, DWORD,
                                           const BITMAPINFOHEADER *, DWORD, const BYTE *, BYTE *,
                                           DWORD, PVOID);
typedef BOOL(WINAPI *PFN_ZVExpandBitsRLE)(DWORD, DWORD, DWORD, DWORD, LONG, LONG, DWORD,
                                          const BYTE *, DWORD, BYTE *, LONG);
typedef BOOL(WINAPI *PFN_ZVExpandRLE)(const BITMAPINFOHEADER *, const BYTE *, BYTE *);
typedef DWORD(WINAPI *PFN_ZVGetCompressBitsBufferSize)(DWORD, DWORD, DWORD, DWORD, DWORD, LONG,
                                                       LONG, DWORD, DWORD);
typedef DWORD(WINAPI *PFN_ZVGetCompressBufferSize)(DWORD, DWORD, DWORD, DWORD, DWORD,
                                                   const BITMAPINFOHEADER *);

// Ordinals of zvpack3.
#define ZVPACK3_ORD_COMPRESSBITSIMAGE         1
#define ZVPACK3_ORD_COMPRESSGLYPH             2
#define ZVPACK3_ORD_COMPRESSIMAGE             3
#define ZVPACK3_ORD_EXPANDBITSRLE             4
#define ZVPACK3_ORD_EXPANDRLE                 5
#define ZVPACK3_ORD_GETCOMPRESSBITSBUFFERSIZE 6
#define ZVPACK3_ORD_GETCOMPRESSBUFFERSIZE     7

// Ordinals of the user-mode compression module (module key CompressModule) that the
// page command generator binds.
#define ZVCOMPUM_ORD_GETCOMPRESSBUFFERSIZE 1
#define ZVCOMPUM_ORD_COMPRESSIMAGE         2
#define ZVCOMPUM_ORD_EXPANDRLE             5
#define ZVCOMPUM_ORD_COMPRESSGLYPH         7
