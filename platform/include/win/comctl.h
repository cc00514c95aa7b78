// The common controls of the Windows stand-in: tooltips (texts asked of their
// owner through TTN_GETDISPINFOW), trackbars, up-down controls and image lists.
#pragma once

#include "win/gdi.h"
#include "win/user.h"

// Declares constants, records and calls with which a program drives four kinds of control.
// Tooltips, trackbars and up-down controls are windows, created by class name and driven with
// messages numbered from WM_USER; tooltips and up-downs report back through records that begin
// with an NMHDR. Image lists are not windows: they are reached through a handle and plain
// functions, from ImageList_Create to ImageList_Destroy.
struct INITCOMMONCONTROLSEX
{
    DWORD dwSize;
    DWORD dwICC;
};
#define ICC_BAR_CLASSES      0x00000004
#define ICC_UPDOWN_CLASS     0x00000010
// Covers bits 0 to 7, so it already includes the bar and up-down bits (0x04 and 0x10) but not
// ICC_STANDARD_CLASSES.
#define ICC_WIN95_CLASSES    0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000

ZVAPI void WINAPI InitCommonControls(void) noexcept;
ZVAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX *picce) noexcept;

// ---- Tooltips -------------------------------------------------------------
#define TOOLTIPS_CLASSW u"tooltips_class32"

// cbSize is not checked: callers store the size of their own build.
struct TOOLINFOW
{
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    // Holds a window handle instead of a caller's number when uFlags has TTF_IDISHWND.
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText;
    LPARAM lParam;
};
typedef TOOLINFOW *LPTOOLINFOW;

#define TTF_IDISHWND    0x0001
#define TTF_CENTERTIP   0x0002
#define TTF_RTLREADING  0x0004
#define TTF_SUBCLASS    0x0010
#define TTF_TRACK       0x0020
#define TTF_ABSOLUTE    0x0080
#define TTF_TRANSPARENT 0x0100

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX  0x02

// An all-ones marker, not an address: compare a text pointer with it before reading through the
// pointer.
#define LPSTR_TEXTCALLBACKW ((LPWSTR)(LONG_PTR)-1)

// Message numbers are private to a window class: WM_USER + 1 is TTM_ACTIVATE here but
// TBM_GETRANGEMIN for a trackbar.
#define TTM_ACTIVATE       (WM_USER + 1)
#define TTM_SETDELAYTIME   (WM_USER + 3)
#define TTM_RELAYEVENT     (WM_USER + 7)
#define TTM_GETTOOLCOUNT   (WM_USER + 13)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_ADDTOOLW       (WM_USER + 50)
#define TTM_DELTOOLW       (WM_USER + 51)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)

// Unsigned arithmetic wraps: TTN_FIRST is 0xFFFFFDF8 and TTN_GETDISPINFOW, ten lower, 0xFFFFFDEE.
// Compare as UINT, not as a wider signed value.
#define TTN_FIRST        (0U - 520U)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_NEEDTEXTW    TTN_GETDISPINFOW
#define TTN_SHOW         (TTN_FIRST - 1)
#define TTN_POP          (TTN_FIRST - 2)

struct NMTTDISPINFOW
{
    NMHDR hdr;
    LPWSTR lpszText;
    // Room for 79 characters and the terminator; longer text has to go through lpszText.
    WCHAR szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
typedef NMTTDISPINFOW *LPNMTTDISPINFOW;

// ---- Trackbars ------------------------------------------------------------
#define TRACKBAR_CLASSW u"msctls_trackbar32"

#define TBS_AUTOTICKS 0x0001
#define TBS_VERT      0x0002
// Zero, so it cannot be tested with &; a horizontal trackbar is one without TBS_VERT.
#define TBS_HORZ      0x0000
#define TBS_NOTICKS   0x0010

#define TBM_GETPOS      (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS      (WM_USER + 5)
// Packs the minimum in lParam's low word and the maximum in its high word: 0 to 100 is 0x00640000.
#define TBM_SETRANGE    (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS   (WM_USER + 9)
#define TBM_SETTICFREQ  (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)

#define TB_LINEUP        0
#define TB_LINEDOWN      1
#define TB_PAGEUP        2
#define TB_PAGEDOWN      3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK    5
#define TB_TOP           6
#define TB_BOTTOM        7
#define TB_ENDTRACK      8

// ---- Up-down controls -----------------------------------------------------
#define UPDOWN_CLASSW u"msctls_updown32"

#define UDS_WRAP        0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT  0x0004
#define UDS_ALIGNLEFT   0x0008
#define UDS_AUTOBUDDY   0x0010
#define UDS_ARROWKEYS   0x0020
#define UDS_HORZ        0x0040
#define UDS_NOTHOUSANDS 0x0080

// Packs the upper limit in the low word, the reverse of TBM_SETRANGE: 0 to 100 is 0x00000064.
// Limits beyond 16 bits need UDM_SETRANGE32.
#define UDM_SETRANGE   (WM_USER + 101)
#define UDM_GETRANGE   (WM_USER + 102)
#define UDM_SETPOS     (WM_USER + 103)
#define UDM_GETPOS     (WM_USER + 104)
#define UDM_SETBUDDY   (WM_USER + 105)
#define UDM_GETBUDDY   (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32   (WM_USER + 113)
#define UDM_GETPOS32   (WM_USER + 114)

#define UDN_FIRST    (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)

struct NMUPDOWN
{
    NMHDR hdr;
    // The position before the change; iDelta is the proposed step, so 5 and 1 ask for 6.
    int iPos;
    int iDelta;
};
typedef NMUPDOWN *LPNMUPDOWN;

// ---- Image lists ----------------------------------------------------------
struct IMAGELIST;
typedef IMAGELIST *HIMAGELIST;

#define ILC_MASK    0x0001
#define ILC_COLOR   0x0000
// The colour values equal the bit depth and share bits (24 is 16 + 8), so compare the whole depth
// field rather than testing one bit.
#define ILC_COLOR4  0x0004
#define ILC_COLOR8  0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020

#define ILD_NORMAL      0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_MASK        0x0010

ZVAPI HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial,
                                         int cGrow) noexcept;
ZVAPI BOOL WINAPI ImageList_Destroy(HIMAGELIST himl) noexcept;
// Adds the images of a bitmap cut into cx-wide pieces; the index of the
// first, or -1.
ZVAPI int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) noexcept;
ZVAPI int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) noexcept;
ZVAPI BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i) noexcept;
ZVAPI int WINAPI ImageList_GetImageCount(HIMAGELIST himl) noexcept;
ZVAPI BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int *cx, int *cy) noexcept;
ZVAPI BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y,
                                 UINT fStyle) noexcept;
