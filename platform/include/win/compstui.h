// The common property sheet library's interface, as the printer interface DLL
// calls it: CommonPropertySheetUIW runs a sheet through the caller's sheet
// procedure (reasons init, header, set result, destroy) and the callback that
// the procedure uses to add pages and hand back results. The library itself
// is the stand-in module "compstui.dll" (outside/compstui).
#pragma once

#include "win/prsht.h"

typedef LONG_PTR (*PFNCOMPROPSHEET)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1,
                                    LPARAM lParam2);

struct PROPSHEETUI_INFO
{
    WORD cbSize;
    WORD Version;
    WORD Flags;
    WORD Reason;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
typedef PROPSHEETUI_INFO *PPROPSHEETUI_INFO;

typedef LONG (*PFNPROPSHEETUI)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
// The host's one entry, as a caller binds it by name.
typedef LONG (*PFN_CommonPropertySheetUIW)(HWND hwndOwner, PFNPROPSHEETUI pfnPropSheetUI,
                                           LPARAM lParam, LPDWORD pResult) noexcept;

// Reasons.
#define PROPSHEETUI_REASON_INIT            0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY         2
#define PROPSHEETUI_REASON_SET_RESULT      3

struct PROPSHEETUI_INFO_HEADER
{
    WORD cbSize;
    WORD Flags;
    LPCWSTR pTitle;
    HWND hWndParent;
    HINSTANCE hInst;
    ULONG_PTR IconID;
};
typedef PROPSHEETUI_INFO_HEADER *PPROPSHEETUI_INFO_HEADER;

#define PSUIHDRF_OBSOLETE   0x0001
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE  0x0004

struct SETRESULT_INFO
{
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult; // the page (or sheet) that sets the result
    LRESULT Result;
};
typedef SETRESULT_INFO *PSETRESULT_INFO;

// Functions of the callback.
#define CPSFUNC_ADD_HPROPSHEETPAGE 0 // lParam1 = HPROPSHEETPAGE
#define CPSFUNC_ADD_PROPSHEETPAGEW 1 // lParam1 = PROPSHEETPAGEW *
#define CPSFUNC_SET_HSTARTPAGE     5 // lParam1 = page handle
#define CPSFUNC_GET_PAGECOUNT      6
#define CPSFUNC_SET_RESULT         9 // lParam1 = page handle, lParam2 = result

// Sheet results.
#define CPSUI_CANCEL 0
#define CPSUI_OK     1

// Failures of CommonPropertySheetUIW.
#define ERR_CPSUI_GETLASTERROR     (-1)
#define ERR_CPSUI_NO_PROPSHEETPAGE (-7)
