// GDI of the Windows stand-in: device contexts (window, memory, compatible),
// bitmaps of 1 to 32 bits and DIB sections, pens, brushes, fonts and text,
// fills and the bit-block transfers with their raster operations. Drawing is
// done with cairo on real pixels; fonts come from FreeType and fontconfig.
#pragma once

#include "win/base.h"

#include "win/rect.h"

// These handles are one and the same type, so the compiler does not notice a pen passed as a
// brush, and functions cannot be overloaded on them.
typedef HANDLE HGDIOBJ;
typedef HANDLE HPEN;
typedef HANDLE HBRUSH;
typedef HANDLE HFONT;
typedef HANDLE HRGN;
// Bitmaps share the engine's bitmap handle type (win/engine.h).
struct HSURF__;
// A distinct pointer type, unlike the handles above, so an HGDIOBJ such as SelectObject returns
// needs a cast to become an HBITMAP.
typedef HSURF__ *HBITMAP;

// Red is the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412. The BYTE casts drop higher bits, so
// RGB(256, 0, 0) is black, not a brighter red.
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c)&0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))
// The top byte is set, which RGB() never produces, so no plain colour equals it.
#define CLR_INVALID  0xFFFFFFFF

struct BITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next, padding included. CreateBitmap rows are padded to 2 bytes
    // and DIB rows to 4: ten pixels of 24 bits take 30 bytes in the first and 32 in the second.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
typedef BITMAP *PBITMAP, *LPBITMAP;

// Blue comes first in memory while a COLORREF has red in its lowest byte, so one cannot be cast to
// the other without swapping red and blue.
struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

#pragma pack(push, 2)
// The packing of 2 puts bfSize at offset 2 as in a bitmap file. With natural alignment it would
// move to offset 4 and the record would grow to 16 bytes, so reading a file straight into it would
// fail.
struct BITMAPFILEHEADER
{
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    // Counted from the start of the file: for 8 bits a pixel with a full table, 14 + 40 + 256 * 4
    // = 1078.
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    // Positive means the bottom row is stored first; negative means top row first. Use the
    // absolute value when computing sizes.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    // May be 0 for BI_RGB, so compute it from the row size, ((width * bits + 31) / 32) * 4. Ten
    // pixels of 24 bits give 271 / 32 = 8, times 4 = 32 bytes.
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // 0 stands for the full table at 8 bits or fewer, that is 2 to the power of biBitCount
    // entries.
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
typedef BITMAPINFOHEADER *LPBITMAPINFOHEADER;

struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    // The first entry of a table whose length depends on the header. sizeof(BITMAPINFO) is 44, but
    // a full table of 256 colours needs 40 + 1024 = 1064 bytes, so such a record must be allocated
    // by hand.
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO *LPBITMAPINFO;

#define BI_RGB         0L
// Three DWORD masks for red, green and blue stand where the colour table would begin.
#define BI_BITFIELDS   3L
#define DIB_RGB_COLORS 0
// The table then holds WORD indexes into the DC's palette instead of RGBQUADs, so it takes half
// the space.
#define DIB_PAL_COLORS 1

struct LOGPEN
{
    UINT lopnStyle;
    // The width is in x; y is not used.
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH
{
    UINT lbStyle;
    COLORREF lbColor;
    // Its meaning follows lbStyle: a hatch number for BS_HATCHED, a bitmap handle for BS_PATTERN.
    // It is pointer-sized so that a handle fits.
    ULONG_PTR lbHatch;
};

#include "win/logfont.h"

struct TEXTMETRICW
{
    // tmHeight is tmAscent plus tmDescent. tmInternalLeading lies within that height and
    // tmExternalLeading is extra space between lines.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    // By the Win32 convention the lowest bit is set for a variable-pitch font, the opposite of
    // what FIXED_PITCH below suggests.
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICW *LPTEXTMETRICW;

// Font enumeration.
#define LF_FULLFACESIZE 64
struct ENUMLOGFONTEXW
{
    // Must stay first: an enumeration callback receives a LOGFONTW pointer and may cast it to this
    // larger record.
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
    WCHAR elfScript[LF_FACESIZE];
};
typedef TEXTMETRICW NEWTEXTMETRICW;
// A callback returns nonzero to go on and 0 to stop the enumeration.
typedef int (*FONTENUMPROCW)(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM);
#define RASTER_FONTTYPE   0x0001
#define DEVICE_FONTTYPE   0x0002
#define TRUETYPE_FONTTYPE 0x0004

// Stock objects.
#define WHITE_BRUSH         0
// Numbers for GetStockObject, not handles. 9 is not assigned.
#define LTGRAY_BRUSH        1
#define GRAY_BRUSH          2
#define DKGRAY_BRUSH        3
#define BLACK_BRUSH         4
#define NULL_BRUSH          5
#define HOLLOW_BRUSH        NULL_BRUSH
#define WHITE_PEN           6
#define BLACK_PEN           7
#define NULL_PEN            8
#define OEM_FIXED_FONT      10
#define ANSI_FIXED_FONT     11
#define ANSI_VAR_FONT       12
#define SYSTEM_FONT         13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE     15
#define SYSTEM_FIXED_FONT   16
#define DEFAULT_GUI_FONT    17
#define DC_BRUSH            18
#define DC_PEN              19

// Object types (GetObjectType).
#define OBJ_PEN    1
#define OBJ_BRUSH  2
#define OBJ_DC     3
#define OBJ_FONT   6
#define OBJ_BITMAP 7
// A memory DC has its own type, so a check for any DC must accept both OBJ_DC and OBJ_MEMDC.
#define OBJ_MEMDC  10

// Pen styles.
#define PS_SOLID       0
#define PS_DASH        1
#define PS_DOT         2
#define PS_DASHDOT     3
#define PS_DASHDOTDOT  4
#define PS_NULL        5
#define PS_INSIDEFRAME 6

// Brush styles.
#define BS_SOLID   0
#define BS_NULL    1
#define BS_HOLLOW  BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3

// Font weights, character sets, quality.
#define FW_DONTCARE         0
#define FW_THIN             100
#define FW_LIGHT            300
#define FW_NORMAL           400
#define FW_MEDIUM           500
#define FW_SEMIBOLD         600
#define FW_BOLD             700
#define FW_HEAVY            900
// 0 is the ANSI set, not the default one, so a zeroed LOGFONT asks for ANSI; DEFAULT_CHARSET has
// to be set explicitly.
#define ANSI_CHARSET        0
#define DEFAULT_CHARSET     1
#define SHIFTJIS_CHARSET    128
#define OUT_DEFAULT_PRECIS  0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY     0
#define DEFAULT_PITCH       0
#define FIXED_PITCH         1
#define VARIABLE_PITCH      2
#define FF_DONTCARE         0x00
// The family sits in the high four bits and the pitch in the low two, so they are ORed into one
// byte: FF_SWISS | VARIABLE_PITCH is 0x22.
#define FF_ROMAN            0x10
#define FF_SWISS            0x20
#define FF_MODERN           0x30

// Background modes.
#define TRANSPARENT 1
#define OPAQUE      2

// Raster operations.
#define SRCCOPY     0x00CC0020
// Bits 16 to 23 are the truth table of the operation, worked out with pattern 0xF0, source 0xCC
// and destination 0xAA. SRCPAINT is 0xCC | 0xAA = 0xEE and SRCAND is 0xCC & 0xAA = 0x88.
#define SRCPAINT    0x00EE0086
#define SRCAND      0x008800C6
#define SRCINVERT   0x00660046
// Source and inverted destination: 0xCC & 0x55 = 0x44.
#define SRCERASE    0x00440328
#define NOTSRCCOPY  0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY   0x00C000CA
// Inverted source or destination: 0x33 | 0xAA = 0xBB.
#define MERGEPAINT  0x00BB0226
// PATCOPY, PATINVERT, DSTINVERT, BLACKNESS and WHITENESS do not depend on the source, so they suit
// PatBlt, which has none. PATPAINT, despite its name, does: 0xF0 | 0x33 | 0xAA = 0xFB.
#define PATCOPY     0x00F00021
#define PATPAINT    0x00FB0A09
#define PATINVERT   0x005A0049
#define DSTINVERT   0x00550009
#define BLACKNESS   0x00000042
#define WHITENESS   0x00FF0062

// Binary raster operations of lines and fills (SetROP2).
#define R2_BLACK   1
// One more than a four-bit truth table with pen 0xC and destination 0xA: R2_XORPEN is (0xC ^ 0xA)
// + 1 = 7 and R2_COPYPEN is 0xC + 1 = 13. These are not interchangeable with the codes above.
#define R2_NOT     6
#define R2_XORPEN  7
#define R2_COPYPEN 13
#define R2_WHITE   16

// StretchBlt modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE     4

// GetDeviceCaps.
#define DRIVERVERSION   0
#define TECHNOLOGY      2
// HORZSIZE and VERTSIZE are millimetres; HORZRES and VERTRES are pixels.
#define HORZSIZE        4
#define VERTSIZE        6
#define HORZRES         8
#define VERTRES         10
#define BITSPIXEL       12
#define PLANES          14
#define NUMBRUSHES      16
#define NUMPENS         18
#define NUMFONTS        22
#define NUMCOLORS       24
// The answer is a mask to be tested against the RC_ bits, not a number to compare.
#define RASTERCAPS      38
// Pixels per logical inch, used to turn points into a font height: 10 points at 96 is 10 * 96 /
// 72, about 13 pixels.
#define LOGPIXELSX      88
#define LOGPIXELSY      90
#define SIZEPALETTE     104
#define PHYSICALWIDTH   110
#define PHYSICALHEIGHT  111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
// An answer to TECHNOLOGY. It shares its prefix and its value with DT_CENTER of DrawText, so the
// two are told apart just by where they are used.
#define DT_RASDISPLAY   1
#define RC_BITBLT       1
#define RC_STRETCHBLT   0x0800
#define RC_DI_BITMAP    0x0080

// System colours.
#define COLOR_SCROLLBAR           0
// Indexes for GetSysColor, not colours. Window classes by convention store the index plus one as a
// brush, since COLOR_SCROLLBAR is 0 and would look like no brush.
#define COLOR_BACKGROUND          1
#define COLOR_ACTIVECAPTION       2
#define COLOR_INACTIVECAPTION     3
#define COLOR_MENU                4
#define COLOR_WINDOW              5
#define COLOR_WINDOWFRAME         6
#define COLOR_MENUTEXT            7
#define COLOR_WINDOWTEXT          8
#define COLOR_CAPTIONTEXT         9
#define COLOR_ACTIVEBORDER        10
#define COLOR_INACTIVEBORDER      11
#define COLOR_APPWORKSPACE        12
#define COLOR_HIGHLIGHT           13
#define COLOR_HIGHLIGHTTEXT       14
#define COLOR_BTNFACE             15
#define COLOR_BTNSHADOW           16
#define COLOR_GRAYTEXT            17
#define COLOR_BTNTEXT             18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT        20
#define COLOR_3DDKSHADOW          21
#define COLOR_3DLIGHT             22
#define COLOR_INFOTEXT            23
#define COLOR_INFOBK              24
#define COLOR_3DFACE              COLOR_BTNFACE
#define COLOR_3DSHADOW            COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT         COLOR_BTNHIGHLIGHT

// DrawText.
#define DT_TOP          0x00000000
// DT_LEFT and DT_TOP are 0 and cannot be tested with &. Left means that neither DT_CENTER nor
// DT_RIGHT is set.
#define DT_LEFT         0x00000000
#define DT_CENTER       0x00000001
#define DT_RIGHT        0x00000002
// Vertical centring and DT_BOTTOM take effect together with DT_SINGLELINE.
#define DT_VCENTER      0x00000004
#define DT_BOTTOM       0x00000008
#define DT_WORDBREAK    0x00000010
#define DT_SINGLELINE   0x00000020
#define DT_EXPANDTABS   0x00000040
#define DT_NOCLIP       0x00000100
// Measures without drawing and changes the caller's rectangle to fit the text.
#define DT_CALCRECT     0x00000400
#define DT_NOPREFIX     0x00000800
#define DT_END_ELLIPSIS 0x00008000

// ExtTextOut.
#define ETO_OPAQUE  0x0002
#define ETO_CLIPPED 0x0004

// Text alignment.
#define TA_LEFT     0
// Alignments are fields, not single bits: TA_CENTER (6) contains TA_RIGHT (2), and TA_BASELINE
// (24) contains TA_BOTTOM (8). Mask with 6 or 24 and compare, as in (align & 6) == TA_RIGHT.
#define TA_RIGHT    2
#define TA_CENTER   6
#define TA_TOP      0
#define TA_BOTTOM   8
#define TA_BASELINE 24

// DrawEdge.
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// An edge is one outer bit plus one inner bit: raised is 1 | 4 = 5, sunken 2 | 8 = 10, etched 2 |
// 4 = 6 and bump 1 | 8 = 9.
#define EDGE_RAISED     (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN     (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED     (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP       (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT         0x0001
#define BF_TOP          0x0002
#define BF_RIGHT        0x0004
#define BF_BOTTOM       0x0008
#define BF_RECT         (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)

// BeginPaint fills this record and the same one goes back to EndPaint, so it must live through the
// whole painting.
struct PAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT *LPPAINTSTRUCT;

// ---- Device contexts ------------------------------------------------------
// A window's DC draws on a scratch surface of its client size outside
// painting, and on the picture being painted inside WM_PAINT (BeginPaint).
ZVAPI HDC WINAPI GetDC(HWND hWnd) noexcept;
// Pairs with GetDC. A DC from BeginPaint ends with EndPaint instead, and one from
// CreateCompatibleDC with DeleteDC.
ZVAPI int WINAPI ReleaseDC(HWND hWnd, HDC hDC) noexcept;
ZVAPI HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) noexcept;
ZVAPI BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint) noexcept;
// A new memory DC holds a monochrome bitmap of one pixel, so a bitmap has to be selected before
// drawing is of use.
ZVAPI HDC WINAPI CreateCompatibleDC(HDC hdc) noexcept;
ZVAPI BOOL WINAPI DeleteDC(HDC hdc) noexcept;
// Returns the object of the same kind that was selected before. Keep it and select it back before
// deleting the new object or the DC.
ZVAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) noexcept;
ZVAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) noexcept;
ZVAPI int WINAPI GetDeviceCaps(HDC hdc, int index) noexcept;
ZVAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) noexcept;
ZVAPI COLORREF WINAPI GetTextColor(HDC hdc) noexcept;
ZVAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) noexcept;
ZVAPI COLORREF WINAPI GetBkColor(HDC hdc) noexcept;
ZVAPI int WINAPI SetBkMode(HDC hdc, int mode) noexcept;
ZVAPI int WINAPI GetBkMode(HDC hdc) noexcept;
ZVAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align) noexcept;
ZVAPI int WINAPI SetStretchBltMode(HDC hdc, int mode) noexcept;
ZVAPI int WINAPI SetROP2(HDC hdc, int rop2) noexcept;
ZVAPI BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept;
// Returns the number of the saved state, or 0 on failure. RestoreDC takes that number, or -1 for
// the latest state.
ZVAPI int WINAPI SaveDC(HDC hdc) noexcept;
ZVAPI BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) noexcept;
#define NULLREGION   1 // clipping: IntersectClipRect and SelectClipRgn (NULL region only)
#define SIMPLEREGION 2
// The clip can just shrink here. To widen it again, use SelectClipRgn with NULL or restore a saved
// DC.
ZVAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) noexcept;
ZVAPI int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) noexcept;

// ---- Objects --------------------------------------------------------------
ZVAPI HGDIOBJ WINAPI GetStockObject(int i) noexcept;
// An object still selected into a DC must be selected out first.
ZVAPI BOOL WINAPI DeleteObject(HGDIOBJ ho) noexcept;
// c is the size of the buffer in bytes, and the kind of object decides which record is written:
// BITMAP for a bitmap, LOGFONTW for a font.
ZVAPI int WINAPI GetObjectW(HGDIOBJ h, int c, LPVOID pv) noexcept;
ZVAPI int WINAPI GetObjectA(HGDIOBJ h, int c, LPVOID pv) noexcept;
ZVAPI DWORD WINAPI GetObjectType(HGDIOBJ h) noexcept;
ZVAPI HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) noexcept;
ZVAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color) noexcept;
ZVAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm) noexcept;
ZVAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *plbrush) noexcept;
ZVAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW *lplf) noexcept;
// A negative height gives the character height, without internal leading; a positive one gives the
// cell height.
ZVAPI HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation,
                               int cWeight, DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut,
                               DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                               DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) noexcept;
ZVAPI DWORD WINAPI GetSysColor(int nIndex) noexcept;
ZVAPI HBRUSH WINAPI GetSysColorBrush(int nIndex) noexcept;

// ---- Bitmaps --------------------------------------------------------------
ZVAPI HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                                  const void *lpBits) noexcept;
// Takes its format from the DC. Given a fresh memory DC it makes a monochrome bitmap, so pass the
// window's DC to get a colour one.
ZVAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) noexcept;
// ppvBits receives the address of the pixels. With hSection NULL they belong to the bitmap, so the
// pointer dies with DeleteObject.
ZVAPI HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO *pbmi, UINT usage, void **ppvBits,
                                      HANDLE hSection, DWORD offset) noexcept;
// pjBits is read when flInit has CBM_INIT; otherwise the pixels start undefined.
ZVAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *pbmih, DWORD flInit,
                                    const void *pjBits, const BITMAPINFO *pbmi,
                                    UINT iUsage) noexcept;
#define CBM_INIT 0x04L
// With lpvBits NULL it fills in the header instead of copying rows, so callers ask first and
// allocate after. lpbmi needs room for the colour table as well as the header.
ZVAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                           LPBITMAPINFO lpbmi, UINT usage) noexcept;
ZVAPI int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void *lpBits,
                           const BITMAPINFO *lpbmi, UINT ColorUse) noexcept;
ZVAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) noexcept;
ZVAPI HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) noexcept;

// ---- Drawing --------------------------------------------------------------
ZVAPI int WINAPI FillRect(HDC hDC, const RECT *lprc, HBRUSH hbr) noexcept;
ZVAPI int WINAPI FrameRect(HDC hDC, const RECT *lprc, HBRUSH hbr) noexcept;
// Inverting the same rectangle twice restores it. DrawFocusRect works the same way, so a second
// call with the same rectangle removes the first.
ZVAPI BOOL WINAPI InvertRect(HDC hDC, const RECT *lprc) noexcept;
ZVAPI BOOL WINAPI DrawFocusRect(HDC hDC, const RECT *lprc) noexcept;
ZVAPI BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) noexcept;
ZVAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) noexcept;
ZVAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) noexcept;
ZVAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept;
// Draws from the current position up to but not including the end point, then makes that point the
// current position. MoveToEx sets the start.
ZVAPI BOOL WINAPI LineTo(HDC hdc, int x, int y) noexcept;
ZVAPI BOOL WINAPI Polyline(HDC hdc, const POINT *apt, int cpt) noexcept;
ZVAPI BOOL WINAPI Polygon(HDC hdc, const POINT *apt, int cpt) noexcept;
ZVAPI COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) noexcept;
// CLR_INVALID means the point lies outside the clip or the surface; test for it before taking the
// colour apart.
ZVAPI COLORREF WINAPI GetPixel(HDC hdc, int x, int y) noexcept;
ZVAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) noexcept;
ZVAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                         DWORD rop) noexcept;
ZVAPI BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc,
                             int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) noexcept;
// Returns a number of scan lines, not a BOOL, and GDI_ERROR on failure, which is nonzero.
ZVAPI int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight,
                               int xSrc, int ySrc, int SrcWidth, int SrcHeight, const void *lpBits,
                               const BITMAPINFO *lpbmi, UINT iUsage, DWORD rop) noexcept;

// ---- Text -----------------------------------------------------------------
ZVAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) noexcept;
ZVAPI BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) noexcept;
// lpDx, when given, holds the advance from one character to the next, so it needs c entries. NULL
// uses the font's own widths.
ZVAPI BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT *lprect,
                              LPCWSTR lpString, UINT c, const INT *lpDx) noexcept;
// A cchText of -1 means the string is NUL-terminated. The result is the height of the text.
ZVAPI int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc,
                           UINT format) noexcept;
ZVAPI int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc,
                           UINT format) noexcept;
ZVAPI BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) noexcept;
ZVAPI BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) noexcept;
// The older names are aliases, so both give the same extents.
#define GetTextExtentPointW GetTextExtentPoint32W
#define GetTextExtentPointA GetTextExtentPoint32A
ZVAPI BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) noexcept;
ZVAPI int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName) noexcept;
ZVAPI int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc,
                                     LPARAM lParam, DWORD dwFlags) noexcept;
ZVAPI int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc,
                                   LPARAM lParam) noexcept;

// ---- Palettes -------------------------------------------------------------
// Logical palettes, and the system palette of a screen of 8 bits a pixel
// (zvplat::SetScreenBitsPerPixel): its 20 fixed colours sit at 0-9 and
// 246-255, and realising a DC's logical palette gives that palette's colours
// the entries between. Device bitmaps of such a screen index the system
// palette, and a DIB of 8 bits fetched from one carries it as its table.
// A palette-relative colour draws as its red, green and blue.
struct HPALETTE__; // shared with the engine's palette handle type (win/engine.h)
// Its own pointer type rather than a HANDLE, so a palette cannot be passed as a pen or a brush
// unnoticed.
typedef HPALETTE__ *HPALETTE;

// Red comes first, the reverse of RGBQUAD, so a palette is turned into a DIB colour table entry by
// entry, swapping red and blue.
struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
typedef PALETTEENTRY *LPPALETTEENTRY;

struct LOGPALETTE
{
    WORD palVersion; // 0x300
    WORD palNumEntries;
    // The first of palNumEntries entries. The record takes 4 + 4 * n bytes, 1028 for 256 colours,
    // while its sizeof covers a single entry.
    PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE *LPLOGPALETTE;

#define PC_RESERVED         0x01
// The entry then holds an index into the system palette in its low word, not a colour.
#define PC_EXPLICIT         0x02
#define PC_NOCOLLAPSE       0x04
#define OBJ_PAL             5
#define RC_PALETTE          0x0100
#define GDI_ERROR           0xFFFFFFFFL
// The 2 in the top byte marks the colour as palette-relative: PALETTERGB(1, 2, 3) is 0x02030201.
// GetRValue and its companions still read the colour bytes, but comparing it with RGB(1, 2, 3)
// fails.
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))

// The palette takes effect once SelectPalette has put it in a DC and RealizePalette has been
// called, in that order. It is freed with DeleteObject.
ZVAPI HPALETTE WINAPI CreatePalette(const LOGPALETTE *plpal) noexcept;
// The DC's previous palette (DEFAULT_PALETTE for a new DC); NULL on error.
ZVAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd) noexcept;
// The system palette entries the realisation changed: 0 when none did or the
// screen has no palette, GDI_ERROR for a bad DC.
ZVAPI UINT WINAPI RealizePalette(HDC hdc) noexcept;
// The entries copied, or with lppe NULL the palette's size; 0 on error.
ZVAPI UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries,
                                    LPPALETTEENTRY lppe) noexcept;
