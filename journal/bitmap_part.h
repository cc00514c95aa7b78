// Bitmap parts of the records: the 24-byte head, the colour table and the
// pixel rows of an engine surface, for pattern brushes and source images.
#pragma once

#include "jnl_module.h"

// ---- Pattern brushes ----------------------------------------------------------
// Size of the whole surface's bitmap part under the rules of the source
// images, 0 when the surface and its translation cannot be recorded.
DWORD BitmapObj_GetFullSize(SURFOBJ *pso, XLATEOBJ *pxlo);
// Fills exactly that many bytes: head, colour table (colour or grey), rows.
BOOL BitmapObj_Fill(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, PBYTE pb, DWORD cb);

// ---- Source images ------------------------------------------------------------
// How a source surface is recorded before any grey conversion.
struct JNLIMAGEFORMAT
{
    WORD wFormat;
    WORD wEncoding;
    DWORD cBits;   // bits per pixel
    DWORD cbTable; // colour-table bytes
    DWORD cUnit;   // pixels per byte of a cut; 0 for run-length data, which is never cut
};

DWORD GetBppFromSURFOBJ(SURFOBJ *pso);
// FALSE when the surface and its translation cannot be recorded.
BOOL BitmapObj_GetFormat(SURFOBJ *pso, XLATEOBJ *pxlo, JNLIMAGEFORMAT *pfmt);

// Where tables and rows go: the journal stream when pb is NULL, else a buffer
// of cb bytes that is never written past.
struct JNLSINK
{
    PDEV *pPDev;
    PBYTE pb;
    DWORD cb;
    DWORD cbDone;
};
BOOL JnlSinkPut(JNLSINK *pSink, LPCVOID pv, DWORD cb);
BOOL JnlSinkZeros(JNLSINK *pSink, DWORD cb);

// TRUE when the image is cut to prclSrc; the cut must start inside the surface.
BOOL BitmapObj_IsCut(PDEV *pPDev, SURFOBJ *pso, const RECTL *prclSrc);

// Size of the source image's bitmap part (head + table + data), 0 when it
// cannot be recorded. Converts the image first on a monochrome device. The
// recorded source rectangle and the row size come out.
DWORD BitmapObj_GetFullSize(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, const RECTL *prclSrc,
                            RECTL *prclRecorded, DWORD *pcbRow);
// The head of that part, after BitmapObj_GetFullSize.
BOOL BitmapObj_FillFix(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, const RECTL *prclSrc, DWORD cbRow,
                       JNLBITMAPHEAD *pHead);

// The colour table of a source (cbTable bytes of the format) and its grey form.
BOOL TransColorTable(JNLSINK *pSink, SURFOBJ *pso, XLATEOBJ *pxlo, DWORD cbTable);
BOOL TransGrayTable(JNLSINK *pSink, SURFOBJ *pso, XLATEOBJ *pxlo, DWORD cbTable);
// Grey level of a table entry of the translation (0x00RRGGBB unless PAL_RGB).
BYTE JnlEntryGrey(XLATEOBJ *pxlo, ULONG ulEntry);
// The pixel rows from the top down, each cbRow bytes; with prclCut the rows
// of the cut, the first byte holding its first pixel. Bytes beyond the source
// row or below the surface are zeros.
BOOL TransBits(JNLSINK *pSink, SURFOBJ *pso, XLATEOBJ *pxlo, const RECTL *prclCut, DWORD cbRow);
// Row y of the surface from the top, NULL outside it; *pcb its length.
const BYTE *JnlSurfaceRow(SURFOBJ *pso, LONG y, DWORD *pcb);

// ---- Grey conversion and compression (jnl_image.cpp) ---------------------------
// The red, green and blue masks of a 16- or 32-bit source.
void MakeBitFieldsMask(SURFOBJ *pso, XLATEOBJ *pxlo, ULONG aMasks[3]);
// Lowest set bit and the number of consecutive set bits from there.
void GetBitFieldInformation(ULONG ulMask, DWORD *pdwShift, DWORD *pdwWidth);
// Grey bytes of cx pixels of a 16-, 24- or 32-bit row, starting at pixel x.
void TransOneUnitsColor(SURFOBJ *pso, XLATEOBJ *pxlo, const BYTE *pRow, DWORD cbRow, LONG x,
                        LONG cx, PBYTE pbOut);
// Monochrome devices: converts the source to grey rows and compresses it into
// the PDEV's converted image. TRUE with no converted image when the source is
// recorded as it is.
BOOL ConvertColorImageToGrayScale(PDEV *pPDev, SURFOBJ *pso, XLATEOBJ *pxlo, const RECTL *prclSrc);
void JnlFreeConvertedImage(PDEV *pPDev);
