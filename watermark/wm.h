// The watermark module's own declarations: records and lists, fonts, files,
// text bitmaps, DIBs and thumbnails, the preview geometry, and the states of
// the two dialogs.
#pragma once

#include "uidata.h"
#include "watermark.h"
#include "win/gdi.h"
#include "win/user.h"

#define WM_ANGLE_DEFAULT (-30)
#define WM_DEG2RAD       0.017453292519943295
#define WM_BMP_LIMIT     0xF00000u // largest BMP file accepted
#define WM_THUMB_SIDE    128
#define WM_RENDER_TARGET 1500 // text bitmaps fit their diagonal to this
#define WM_MARGIN        10   // printable-area margin, 0.1 mm, each side

// Copies a string into a fixed field, cut to fit, zero behind its end.
inline void WMCopyField(CHAR *pField, size_t cbField, LPCSTR psz)
{
    size_t cch = 0;
    while (psz != NULL && cch + 1 < cbField && psz[cch] != 0)
        cch++;
    for (size_t i = 0; i < cbField; i++)
        pField[i] = i < cch ? psz[i] : 0;
}

// ---- Records and lists (wm_records.cpp) ----------------------------------
// A mark is a text mark when its text-mark field is 1; every other value is a
// bitmap mark (so flags 0x0C, text with a resource bit, count as bitmaps).
inline BOOL WMIsText(const WATERSET *p)
{
    return p->wTextMark == 1;
}
WORD WMEncodeFlags(const WATERSET *p);
void WMDecodeFlags(WATERSET *p, WORD wFlags);
DWORD WMColorWord(const WATERSET *p);
void SetCommonWatersetDefaults(PWATERSET pList, WORD wId, int i, LPCSTR pszName);
void SetTextWatersetDefaults(PWATERSET pList, int i, DWORD dwOptions);
void SetBmpWatersetDefaults(PWATERSET pList, int i);
// The tag record of a mark with the given angle in degrees.
void WMBuildTagRecord(const WATERSET *p, SHORT sAngle, WATERMARKTAGRECORD *pRec);
// Fills a working record from a tag record (the name is left alone).
void WMTagRecordToWaterset(const WATERMARKTAGRECORD *pRec, DWORD dwOptions, WATERSET *p);
// Writes the block fields of a mark into a 288-byte block; bytes 6-7 and
// 268-271 are left as they were.
void WMWriteBlock(BYTE *pbBlock, const WATERSET *p, SHORT sAngle);
// Inserts the mark; the new sub-id, or -1 when the tag library refused.
LONG SaveTagFile(PUIDATA pUi, PWATERSET p);
// Clears the rectangle and rewrites the mark; FALSE when the library refused.
BOOL ChangeTagFile(PUIDATA pUi, PWATERSET p);
// Reads one record of the tag data into a zeroed buffer; FALSE when it fails.
BOOL WMReadTagRecord(PUIDATA pUi, LONG lSubId, WATERMARKTAGRECORD *pRec);

struct WMLIST
{
    PWATERSET pList; // WM_LIST_MAX records, zero-filled
    int cList;
    int iSel;           // the block's mark, else 0
    SHORT sStartDegree; // the selected mark's angle
};
// Loads the printer's marks; FALSE when there are none or memory ran out.
BOOL WMLoadList(PUIDATA pUi, DWORD dwOptions, WMLIST *pl);
void WMFreeList(WMLIST *pl);

// ---- Fonts (wm_fonts.cpp) -----------------------------------------------
void MakeDefaultFont(WMLOGFONT *plf, DWORD dwBitmapMark);
void GetDefaultFont(LOGFONTW *plf);
void ConvertWMLOGFONTtoLOGFONT(LOGFONTW *plf, const WMLOGFONT *pwm);
void WMConvertLOGFONTtoWMLOGFONT(WMLOGFONT *pwm, const LOGFONTW *plf);
BOOL IsTTFont(HDC hdc, LPCWSTR pszFace);
BOOL IsRasterFont(HDC hdc, LPCWSTR pszFace);
// The non-raster families of a DC in enumeration order (at most cMax).
int WMEnumFamilies(HDC hdc, LOGFONTW *plf, int cMax);

// ---- Files (wm_tempfile.cpp) --------------------------------------------
BOOL CreateTempFile(LPSTR pszOut, LPCSTR pszPrefix, LPCSTR pszExt);
BOOL WMFileOpens(LPCSTR pszPath);
// Deletes a file only when this module made it: it lies in the user's
// temporary folder and its name starts with "WAT" or "SWB".
BOOL WMDeleteOwnFile(LPCSTR pszPath);

// ---- Text bitmaps (wm_textbitmap.cpp) -----------------------------------
struct WMRENDER
{
    LOGFONTW lf;
    CHAR szText[WM_TEXT_SIZE];
    double dRadian;
    DWORD dwCircle;
    DWORD dwBox;
};
int QueryFontHeight(HDC hdc, const LOGFONTW *plf, int iFixed, int iTarget, double *pdW, double *pdH,
                    int *piTextW, int *piTextH, LPCSTR pszText);
BOOL DrawTextBitmap(const WMRENDER *pr, LPSTR pszPath);
void WMRenderFromWaterset(const WATERSET *p, BOOL bOwnFont, WMRENDER *pr);
void MakeWMRect(POINT *apt, int cx, int cy, POINT ptCentre, double dRadian);
// The unturned extent of a text at a font height, plus two average character
// widths, as QueryFontHeight measures it; FALSE when it cannot be measured.
BOOL WMMeasureText(HDC hdc, const LOGFONTW *plf, int iHeight, LPCSTR pszText, double *pcx,
                   double *pcy);
// TextOut of a run turned by the font's escapement, centre-top aligned at
// (x, y), into a bitmap that no DC has selected (wm_turnedtext.cpp).
BOOL WMTextOutTurned(HDC hdcRef, HBITMAP hbmTarget, int cxTarget, int cyTarget, int x, int y,
                     const LOGFONTW *plf, LPCWSTR pwsz, int cch, COLORREF crInk);

ZVEXPORT BOOL CreateTextWatermarkBitmap(WATERSET rec, LPSTR pszPath, BOOL bPathSet);
ZVEXPORT BOOL MakingTextStamp(PUIDATA pUi, DWORD dwFlag);

// ---- DIBs (wm_dib.cpp) ---------------------------------------------------
// A DIB is one allocation: info header, masks or colour table, rows.
#define DIB_OK         0
#define DIB_TOOLARGE   1
#define DIB_NOMEMORY   2
#define DIB_NOFILE     3
#define DIB_BADHEADER  4
#define DIB_NORESOURCE 5
DWORD DibNumColors(const BYTE *pDib);
DWORD PaletteSize(const BYTE *pDib);
DWORD GetDibInfoHeaderSize(const BYTE *pDib);
LONG GetDibWidth(const BYTE *pDib);
LONG GetDibHeight(const BYTE *pDib);
WORD WMDibBitCount(const BYTE *pDib);
const BYTE *GetDibBitsAddr(const BYTE *pDib);
// Parses a packed DIB (bFileHeader: a BMP file) of cb bytes into a new DIB.
int WMParseDib(const BYTE *pb, size_t cb, BOOL bFileHeader, PBYTE *ppDib, DWORD *pcbDib);
void WMFreeDib(PBYTE pDib);
// A logical palette of a 40-byte header's colour table, or for a 24-bit
// picture without one 256 colours in steps; NULL for any other picture.
HPALETTE CreateBIPalette(const BYTE *pDib);
ZVEXPORT int ReadDib(LPCSTR pszPath, PBYTE *ppDib, DWORD *pcbDib);
ZVEXPORT int ReadResDib(LPCSTR pszField, PBYTE *ppDib, DWORD *pcbDib, PUIDATA pUi);
// Colours a display copy: a 1-bit picture takes the mark's colour, and the
// density lightens the table of pictures of 8 bits or less on deep screens.
void WMColourDib(PBYTE pDib, BYTE bBlue, BYTE bGreen, BYTE bRed, WORD wDensity, int iScreenBpp);

// ---- Thumbnails (wm_thumbnail.cpp) --------------------------------------
void WMThumbnailSize(LONG lWidth, LONG lHeight, LONG *plW, LONG *plH);
ZVEXPORT DWORD CreateSmallDIB(HWND hwnd, const BYTE *pDib, int iBitCount, LPSTR pszThumb,
                              LPCSTR pszSource, DWORD dwUnused);
DWORD WriteSmallDib(HWND hwnd, DWORD cb, const BYTE *pSmall, LPSTR pszPath, DWORD dwUnused);

// ---- Geometry (wm_geometry.cpp) -----------------------------------------
struct WMPAPER
{
    LONG lWidth; // 0.1 mm as printed
    LONG lHeight;
    LONG lMargin[4]; // left, top, right, bottom
};
RECT CalculatePageRectangle(const RECT *prcClient, LONG lPaperW, LONG lPaperH);
RECT CalculatePageMarginRectangle(const RECT *prcPage, const WMPAPER *pp);
void CreateGrid(const RECT *prcPrint, POINT aptGrid[5]);
int WMPositionToGrid(int iPosition);
int WMGridToPosition(int iGrid);
RECT BoundingWMRect(const RECT *prcMarkPx, const RECT *prcPrint);
POINT InitializeWMrect(const RECT *prcStored, const RECT *prcPrint);
RECT GenerateDefaultBoundingRect(LONG lPicW, LONG lPicH, const WMPAPER *pp);
SIZE MakeWMBmpRect(LONG lPicW, LONG lPicH, int iSize, const RECT *prcPrint);
double InitializeWMSizeBitmap(const RECT *prcStored);
int TranslateWMSize(const RECT *prcStored, const RECT *prcPrint, int iSize);
LONG WMOffsetPixels(LONG lSpan, int iOffset);
double ConvertInkmax2Pagemax(double dBoxW, double dBoxH, double dRadian);
// The largest box of a text's proportions (cx by cy) that, turned by the
// angle, fits a rectangle of lRectW by lRectH pixels.
SIZE WMFitTextBox(double cx, double cy, double dRadian, LONG lRectW, LONG lRectH);
// The size that keeps a text mark as large as it was when its reference
// length changes from dOldRef to dNewRef (the angle turned), within 1..100.
double WMSizeAfterTurn(double dSize, double dOldRef, double dNewRef);
void WMOffsetRange(int iPosition, int *piMinX, int *piMaxX, int *piMinY, int *piMaxY);

// ---- Names (wm_names.cpp) -----------------------------------------------
// Cuts whole characters from the end until the string is at most n bytes.
void CheckStringName(LPSTR psz, int n);
// A growing list of 260-byte paths.
struct WMFILELIST
{
    CHAR (*pPaths)[WM_PATH_SIZE];
    int c;
    int cAlloc;
};
BOOL AddFileToList(WMFILELIST *pl, LPCSTR pszPath);
void DeleteListFiles(WMFILELIST *pl);
void WMFreeFileList(WMFILELIST *pl);
// The angle edit's parse: the new angle, the rewritten text when it changed.
struct WMANGLEPARSE
{
    int iAngle;
    BOOL bNegative; // the sign flag after the parse
    BOOL bNegZero;  // "-0": the sign button shows "-" once
    BOOL bRewrite;  // the edit must show szText
    CHAR szText[8];
};
void GetTextStampDegree(LPCSTR pszEdit, int iCurrent, WMANGLEPARSE *pap);
int WMNormaliseAngle(int iAngle);

// ---- The stamp resource module, loaded for one call ----------------------
void WMLoadStampModule(PUIDATA pUi);
void WMFreeStampModule(PUIDATA pUi);
