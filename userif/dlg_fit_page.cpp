// The fit-to-page dialog: the output paper every page is reduced or enlarged
// to when the printer cannot print the chosen paper itself. The basic page
// opens it; at the page's start it cannot be cancelled.
#include <cstring>

#include "dlg_layout.h"
#include "frame.h"
#include "uires.h"
#include "page_helpers.h"
#include "summary.h"

namespace {

#define IDC_OUTPUT          15602
#define IDD_FITPAGE         1206
#define TTKIND_DLGZOOMPAPER 15
#define CAP_PAGE            9000
#define CAP_SIZE            9500

void Warn(HWND hDlg, PUIDATA p, UINT uText, UINT uCaption = CAP_PAGE)
{
    LayoutMessage(hDlg, p, uCaption, uText, MB_OK | MB_ICONWARNING);
}

// Only Yes counts as consent; any other result makes the caller refuse the paper.
BOOL Ask(HWND hDlg, PUIDATA p, UINT uText)
{
    return LayoutMessage(hDlg, p, CAP_PAGE, uText, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Writes the chosen paper into the device mode first, so that the checks, which are given that
// device mode, see the new choice, and then asks or warns about each conflict. Once bRefuse is set
// the remaining tests are skipped, and a refusal puts the saved values back.
void OnSupportPaperComboChange(HWND hDlg, PUIDATA p)
{
    PDRIVERDEVMODE pdm = p->pDevmode;
    DRIVEREXTRA &ex = pdm->ex;
    LRESULT lSel = SendDlgItemMessageW(hDlg, IDC_OUTPUT, CB_GETCURSEL, 0, 0);
    if (lSel < 0)
        return;
    // These copies have to be taken before the first write below; together they cover each field
    // this handler can change.
    SHORT sOld = ex.sOutputPaper;
    WORD wOldLayout = ex.wLayout, wOldFlags = ex.wPaperFlags, wOldRefresh = p->wRefreshBits;
    SHORT sOldPos = ex.sStaplePos;
    ex.wLayout |= LAYOUT_FIT;
    ex.sOutputPaper = (SHORT)SendDlgItemMessageW(hDlg, IDC_OUTPUT, CB_GETITEMDATA, (WPARAM)lSel, 0);
    BOOL bRefuse = FALSE;
    // Yes gives up stapling and keeps the new paper; No keeps stapling and refuses the paper.
    if ((ex.wPaperFlags & PAPERF_STAPLE) && ZVWarningCheck(p, pdm, 10)) {
        if (Ask(hDlg, p, 9048)) {
            ex.wPaperFlags &= (WORD)~PAPERF_STAPLE;
            p->wRefreshBits |= REFRESH_LAYOUTPAGE;
        } else
            bRefuse = TRUE;
    }
    if (!bRefuse && ZVStapleWarningCheck(hDlg, p, pdm)) {
        if (Ask(hDlg, p, 9049)) {
            ex.sStaplePos = 0;
            p->wRefreshBits |= REFRESH_LAYOUTPAGE;
        } else
            bRefuse = TRUE;
    }
    SHORT sTray = ex.sOutputTray;
    if (!bRefuse && ZVWarningCheck(p, pdm, 1)) {
        BOOL bShiftTray =
            sTray == LAYOUT_TRAY_STD || sTray == LAYOUT_TRAY_FACEUP || sTray == LAYOUT_TRAY_STAPLE;
        // When check 1 reports a conflict, a tray other than these three refuses the paper
        // outright, while these three refuse it only if PAPERF_SHIFT is set.
        if (!bShiftTray) {
            Warn(hDlg, p, 9027);
            bRefuse = TRUE;
        } else if (ex.wPaperFlags & PAPERF_SHIFT) {
            Warn(hDlg, p, 9036);
            bRefuse = TRUE;
        }
    }
    if (!bRefuse && ZVWarningCheck(p, pdm, 10) && sTray == LAYOUT_TRAY_STAPLE) {
        Warn(hDlg, p, 9027);
        bRefuse = TRUE;
    }
    if (bRefuse) {
        // What a refused choice had already changed goes back with it.
        ex.sOutputPaper = sOld;
        ex.wLayout = wOldLayout;
        ex.wPaperFlags = wOldFlags;
        ex.sStaplePos = sOldPos;
        p->wRefreshBits = wOldRefresh;
        // The combo box already shows the refused row, so it is filled again, and only after the
        // device mode has its old paper back.
        MakeSupportPaperCombo(hDlg, p, IDC_OUTPUT);
    }
}

void OnPushOKBtn(HWND hDlg, PUIDATA p)
{
    DRIVEREXTRA &ex = p->pDevmode->ex;
    ex.wLayout |= LAYOUT_FIT;
    // LAYOUT_FIT and LAYOUT_ZOOM must not stay set together, so accepting the fit ends a zoom.
    ex.wLayout &= (WORD)~LAYOUT_ZOOM;
    WORD aw[2];
    // If no ratio can be had, both zoom fields keep their former values.
    if (ZVGetZoomRatio(p->pFormBase, (WORD)ex.sOutputPaper, (WORD)p->pDevmode->dm.dmPaperSize,
                       aw)) {
        ex.wZoomX = aw[0];
        ex.wZoomY = aw[1];
    }
    ZVSetwFreeSizePhy(p, p->pFormBase);
    p->wRefreshBits |= REFRESH_BASICPAGE | REFRESH_LAYOUTPAGE;
    EndDialog(hDlg, 1);
}

void OnPushCancelBtn(HWND hDlg, PUIDATA p)
{
    if (!(p->dwFlags & UIF_MAYCANCELFIT)) {
        Warn(hDlg, p, 9506, CAP_SIZE);
        return;
    }
    // The combo handler edits the device mode in place, so a cancel has to copy the whole saved
    // block back. The pointer test avoids a memcpy of a block onto itself, which is undefined.
    if (p->pSavedDevmode != NULL && p->pSavedDevmode != p->pDevmode)
        memcpy(p->pDevmode, p->pSavedDevmode, ZV_DEVMODE_SIZE);
    p->wRefreshBits |= REFRESH_BASICPAGE;
    EndDialog(hDlg, 0);
}

} // namespace

INT_PTR fnAutoFitPageDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        PUIDATA p = LayoutDlgStart(hDlg, lParam, DLGREC_DEVMODE, 0, TTKIND_DLGZOOMPAPER);
        if (p != NULL)
            MakeSupportPaperCombo(hDlg, p, IDC_OUTPUT);
        return TRUE;
    }
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no record may be attached yet.
    PUIDATA p = ZVDlgRecord(hDlg);
    if (p == NULL)
        return FALSE;
    if (LayoutDlgFrame(hDlg, uMsg, wParam, lParam, TTKIND_DLGZOOMPAPER, HELPIDS_ZOOMPAPERDLG,
                       IDD_FITPAGE))
        return TRUE;
    if (uMsg != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_OUTPUT:
        if (HIWORD(wParam) == CBN_SELCHANGE)
            OnSupportPaperComboChange(hDlg, p);
        return TRUE;
    case IDOK: OnPushOKBtn(hDlg, p); return TRUE;
    case IDCANCEL: OnPushCancelBtn(hDlg, p); return TRUE;
    }
    return FALSE;
}

int AutoFitPage(HWND hwnd, PUIDATA p, BOOL bMayCancel)
{
    if (p == NULL || p->pDevmode == NULL || p->hUIResource == NULL)
        return 0;
    // The flag stays in the record between calls, so it is set or cleared each time for
    // OnPushCancelBtn to read.
    if (bMayCancel)
        p->dwFlags |= UIF_MAYCANCELFIT;
    else
        p->dwFlags &= ~(DWORD)UIF_MAYCANCELFIT;
    INT_PTR r = DialogBoxParamW(p->hUIResource,
                                MAKEINTRESOURCEW(p->dwLangFlag ? IDD_FITPAGE : IDD_FITPAGE + 1000),
                                hwnd, fnAutoFitPageDlg, (LPARAM)p);
    // A cancel (0) and a dialog that could not be created (-1) both come back as 0.
    return r == 1 ? 1 : 0;
}
