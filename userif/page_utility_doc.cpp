// The document sheet's utility page: the per-job monitor call and the
// buttons that start the status monitor and its settings.
#include <initializer_list>

#include "frame.h"
#include "page_helpers.h"
#include "page_basic.h"
#include "page_utility.h"
#include "summary.h"
#include "win/comctl.h"
#include "win/gdi.h"

namespace {

#define IDC_UTIL_JOBMONITOR 10500
#define IDC_UTIL_OWNPROGRAM 10501
// The ids from here to IDC_UTIL_SETTINGS must stay consecutive: for generation 3 they are passed
// as the ends of a range, and 10502 to 10506 are enabled or disabled one by one.
#define IDC_UTIL_ABOUT      10502
#define IDC_UTIL_GROUP      10503
#define IDC_UTIL_OPENLABEL  10504
#define IDC_UTIL_DISPLAY    10505
#define IDC_UTIL_SETTINGS   10506

#define BMP_UTILITY 30000

// The controls by the model's monitor generation and whether the monitor
// answers.
void InitZVWVersionCtrl(HWND hDlg, PUIDATA p)
{
    // Generation 2 returns before the last list is applied, so there the display button keeps its
    // state. IDC_UTIL_JOBMONITOR (10500) lies outside the range and follows the monitor's answer
    // only through that list.
    ZVShowMonitorControls(
        hDlg, p, {IDC_UTIL_JOBMONITOR, IDC_UTIL_ABOUT, IDC_UTIL_SETTINGS}, IDC_UTIL_OWNPROGRAM,
        IDC_UTIL_ABOUT, IDC_UTIL_SETTINGS,
        {IDC_UTIL_JOBMONITOR, IDC_UTIL_OPENLABEL, IDC_UTIL_DISPLAY, IDC_UTIL_SETTINGS});
}

// The box shows the inverse of the flag: with 0x0400 set in wPaperFlags it is unchecked.
void InitMoniterCheck(HWND hDlg, PUIDATA p)
{
    CheckDlgButton(hDlg, IDC_UTIL_JOBMONITOR,
                   (p->pDevmode->ex.wPaperFlags & PAPERF_NOMONITOR) ? BST_UNCHECKED : BST_CHECKED);
}

void OnPushMoniterCheck(HWND hDlg, PUIDATA p)
{
    // The flag is the state and the box is redrawn from it, so the two cannot drift apart. The
    // registry is not touched until the page is applied.
    p->pDevmode->ex.wPaperFlags ^= PAPERF_NOMONITOR;
    InitMoniterCheck(hDlg, p);
    InitZVWVersionCtrl(hDlg, p);
}

LONG_PTR OnUtilityDocApply(HWND, PUIDATA p)
{
    p->dwDocApplyBits |= DOCAPPLY_UTILITY;
    if (p->pfnSheetCallback != NULL)
        p->pfnSheetCallback(p->hSheet, CPSFUNC_SET_RESULT, (LPARAM)p->ahDocPages[DOCPAGE_UTILITY],
                            CPSUI_OK);
    // The result is not used: the page reports PSNRET_NOERROR even when the machine key cannot be
    // written.
    WriteMoniterMode(p);
    return PSNRET_NOERROR;
}

} // namespace

// Nothing on the page needs a right of its own.
int UtlDocPageSecurity(HWND, PUIDATA)
{
    return 1;
}

BOOL UtilityDocPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p,
                       INT_PTR *pResult)
{
    // The handlers below read the device mode and the model record without checks of their own.
    if (p == NULL || p->pDevmode == NULL || p->pModelInfo == NULL)
        return FALSE;
    switch (uMsg) {
    case WM_INITDIALOG:
        InitZVWVersionCtrl(hDlg, p);
        InitMoniterCheck(hDlg, p);
        // The handle is kept in the record, so a repeated initialisation reuses it; BM_SETIMAGE
        // does not pass ownership to the button.
        if (p->hUtilityBitmap == NULL)
            p->hUtilityBitmap = LoadBitmapW(p->hUIResource, MAKEINTRESOURCEW(BMP_UTILITY));
        SendDlgItemMessageW(hDlg, IDC_UTIL_DISPLAY, BM_SETIMAGE, IMAGE_BITMAP,
                            (LPARAM)p->hUtilityBitmap);
        return FALSE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_UTIL_JOBMONITOR: OnPushMoniterCheck(hDlg, p); break;
        case IDC_UTIL_DISPLAY:
            OnZVWDisplay(hDlg, p);
            // Clears the button's check state after the click, whether or not the monitor started.
            SendDlgItemMessageW(hDlg, IDC_UTIL_DISPLAY, BM_SETCHECK, BST_UNCHECKED, 0);
            break;
        case IDC_UTIL_SETTINGS: OnPushSetMonitor(hDlg, p); break;
        default: return FALSE;
        }
        *pResult = TRUE;
        return TRUE;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *pdis = (const DRAWITEMSTRUCT *)lParam;
        if (pdis == NULL || pdis->CtlID != IDC_UTIL_DISPLAY)
            return FALSE;
        ZVDrawBitMapButton(pdis->hDC, p->hUIResource, BMP_UTILITY);
        *pResult = TRUE;
        return TRUE;
    }
    case WM_NOTIFY: {
        const NMHDR *pHdr = (const NMHDR *)lParam;
        if (pHdr == NULL)
            return FALSE;
        // For both notifications the page's answer travels in *pResult, while TRUE only says that
        // the message was handled.
        if (pHdr->code == PSN_KILLACTIVE) {
            *pResult = OnBaseKillActive(hDlg, p);
            return TRUE;
        }
        if (pHdr->code == PSN_APPLY) {
            *pResult = OnUtilityDocApply(hDlg, p);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}
