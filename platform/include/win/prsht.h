// Property sheets and the tab control of the Windows stand-in. A sheet is a
// modal dialog with a tab header per page, the pages (child dialogs made from
// their templates on first activation) and OK, Cancel, Apply and Help buttons.
// The pages hear PSN_SETACTIVE, PSN_KILLACTIVE, PSN_APPLY, PSN_RESET,
// PSN_QUERYCANCEL and PSN_HELP in Windows' order.
#pragma once

#include "win/comctl.h"

struct PROPSHEETPAGEW;
typedef UINT (*LPFNPSPCALLBACKW)(HWND hwnd, UINT uMsg, PROPSHEETPAGEW *ppsp);

// cbSize is not checked: callers store the size of their own build.
struct PROPSHEETPAGEW
{
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    union
    {
        LPCWSTR pszTemplate;
        LPCDLGTEMPLATEW pResource;
    };
    union
    {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT *pcRefParent;
};
typedef PROPSHEETPAGEW *LPPROPSHEETPAGEW;
typedef const PROPSHEETPAGEW *LPCPROPSHEETPAGEW;

#define PSP_DEFAULT     0x0000
#define PSP_DLGINDIRECT 0x0001
#define PSP_USEHICON    0x0002
#define PSP_USEICONID   0x0004
#define PSP_USETITLE    0x0008
#define PSP_HASHELP     0x0020

struct PSPAGE;
typedef PSPAGE *HPROPSHEETPAGE;

struct PROPSHEETHEADERW
{
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    HICON hIcon;
    LPCWSTR pszCaption;
    UINT nPages;
    UINT nStartPage;
    HPROPSHEETPAGE *phpage;
};
typedef const PROPSHEETHEADERW *LPCPROPSHEETHEADERW;

#define PSH_DEFAULT    0x0000
#define PSH_PROPTITLE  0x0001 // "<caption> Properties"
#define PSH_NOAPPLYNOW 0x0080
#define PSH_HASHELP    0x0200

// Notifications to the pages (WM_NOTIFY with a PSHNOTIFY).
#define PSN_FIRST       (0U - 200U)
#define PSN_SETACTIVE   (PSN_FIRST - 0)
#define PSN_KILLACTIVE  (PSN_FIRST - 1)
#define PSN_APPLY       (PSN_FIRST - 2)
#define PSN_RESET       (PSN_FIRST - 3)
#define PSN_HELP        (PSN_FIRST - 5)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

struct PSHNOTIFY
{
    NMHDR hdr;
    LPARAM lParam; // PSN_APPLY: TRUE when OK closes the sheet; PSN_RESET: TRUE for the close box
};
typedef PSHNOTIFY *LPPSHNOTIFY;

#define PSNRET_NOERROR              0
#define PSNRET_INVALID              1
#define PSNRET_INVALID_NOCHANGEPAGE 2

// Messages to the sheet (the page's parent).
#define PSM_SETCURSEL          (WM_USER + 101)
#define PSM_REMOVEPAGE         (WM_USER + 102)
#define PSM_CHANGED            (WM_USER + 104)
#define PSM_CANCELTOCLOSE      (WM_USER + 107)
#define PSM_UNCHANGED          (WM_USER + 109)
#define PSM_PRESSBUTTON        (WM_USER + 112)
#define PSM_GETTABCONTROL      (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_SETTITLEW          (WM_USER + 120)

#define PSBTN_OK       1
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL   5
#define PSBTN_HELP     6

#define PropSheet_Changed(hSheet, hPage)   SendMessageW(hSheet, PSM_CHANGED, (WPARAM)(hPage), 0)
#define PropSheet_UnChanged(hSheet, hPage) SendMessageW(hSheet, PSM_UNCHANGED, (WPARAM)(hPage), 0)

// Ids of the sheet's own controls.
#define IDC_PSAPPLY 0x3021
#define IDC_PSHELP  0x0009
#define IDC_PSTAB   0x3020

ZVAPI HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW ppsp) noexcept;
ZVAPI BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPage) noexcept;
// Runs the sheet modally. 1 when it was closed with OK (the pages applied),
// 0 when cancelled, -1 when it could not be made. Page handles given to it are
// destroyed with it, as on Windows.
ZVAPI INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW ppsh) noexcept;

// ---- Tab control ----------------------------------------------------------
#define WC_TABCONTROLW u"SysTabControl32"

#define TCIF_TEXT 0x0001
struct TCITEMW
{
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

#define TCM_FIRST        0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM   (TCM_FIRST + 8)
#define TCM_GETCURSEL    (TCM_FIRST + 11)
#define TCM_SETCURSEL    (TCM_FIRST + 12)
#define TCM_ADJUSTRECT   (TCM_FIRST + 40)
#define TCM_GETITEMW     (TCM_FIRST + 60)
#define TCM_INSERTITEMW  (TCM_FIRST + 62)

#define TCN_FIRST       (0U - 550U)
#define TCN_SELCHANGE   (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)
