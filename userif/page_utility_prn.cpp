// The device sheet's utility page: the buttons that start the status
// monitor and its settings. The page has nothing to apply.
#include <initializer_list>

#include "frame.h"
#include "page_helpers.h"
#include "page_utility.h"
#include "summary.h"

namespace {

#define IDC_UTILP_GROUP    11300
#define IDC_UTILP_TEXT     11301
#define IDC_UTILP_LABEL    11302
#define IDC_UTILP_STATE    11303
#define IDC_UTILP_DISPLAY  11304
#define IDC_UTILP_SETTINGS 11305

#define BMP_DISPLAY          30001
#define BMP_DISPLAY_FOCUS    30002
#define BMP_DISPLAY_PRESSED  30003
#define BMP_DISPLAY_DISABLED 30004

void InitZVWVersionCtrl(HWND hDlg, PUIDATA p)
{
    ZVShowMonitorControls(hDlg, p, {IDC_UTILP_TEXT, IDC_UTILP_SETTINGS}, IDC_UTILP_GROUP,
                          IDC_UTILP_TEXT, IDC_UTILP_SETTINGS,
                          {IDC_UTILP_STATE, IDC_UTILP_DISPLAY, IDC_UTILP_SETTINGS});
}

// Picks the face of the owner-drawn monitor button. The tests run from most to least specific:
// focus with selection must come before focus alone, or a pressed button would show the plain
// focus face. A state of ODS_FOCUS | ODS_SELECTED gives 30003, ODS_FOCUS alone 30002, and no flag
// at all 30001.
WORD ButtonBitmap(UINT uState)
{
    if ((uState & ODS_FOCUS) && (uState & ODS_SELECTED))
        return BMP_DISPLAY_PRESSED;
    if (uState & ODS_FOCUS)
        return BMP_DISPLAY_FOCUS;
    if (uState & ODS_DISABLED)
        return BMP_DISPLAY_DISABLED;
    return BMP_DISPLAY;
}

} // namespace

// PageProc offers each message here first. TRUE means the message is done and *pResult holds the
// answer; FALSE leaves *pResult untouched and lets the frame handle the message.
BOOL UtilityPrnPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p,
                       INT_PTR *pResult)
{
    if (p == NULL || p->pModelInfo == NULL)
        return FALSE;
    switch (uMsg) {
    // The FALSE has no effect on the dialog, since PageProc answers WM_INITDIALOG itself.
    case WM_INITDIALOG: InitZVWVersionCtrl(hDlg, p); return FALSE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        if (LOWORD(wParam) == IDC_UTILP_DISPLAY) {
            OnZVWDisplay(hDlg, p);
            SendDlgItemMessageW(hDlg, IDC_UTILP_DISPLAY, BM_SETCHECK, BST_UNCHECKED, 0);
        } else if (LOWORD(wParam) == IDC_UTILP_SETTINGS)
            OnPushSetMonitor(hDlg, p);
        else
            return FALSE;
        *pResult = TRUE;
        return TRUE;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *pdis = (const DRAWITEMSTRUCT *)lParam;
        // Other owner-drawn controls fall through to the frame's DrawItem.
        if (pdis == NULL || pdis->CtlID != IDC_UTILP_DISPLAY)
            return FALSE;
        ZVDrawBitMapButton(pdis->hDC, p->hUIResource, ButtonBitmap(pdis->itemState));
        *pResult = TRUE;
        return TRUE;
    }
    }
    return FALSE;
}
