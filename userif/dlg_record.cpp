// The record a dialog is opened on: checked at WM_INITDIALOG, kept in the
// dialog's user word, and the procedure of the dialogs that answer only
// commands.
#include "frame.h"
#include "win/user.h"

PUIDATA ZVDlgStartRecord(HWND hDlg, LPARAM lParam, DWORD fNeeds, INT_PTR iFail)
{
    PUIDATA p = (PUIDATA)lParam;
    if (p == NULL || ((fNeeds & DLGREC_DEVMODE) && p->pDevmode == NULL) ||
        ((fNeeds & DLGREC_DEVPROP) && p->pDevProp == NULL) ||
        ((fNeeds & DLGREC_MODEL) && p->pModelInfo == NULL)) {
        EndDialog(hDlg, iFail);
        return NULL;
    }
    return p;
}

PUIDATA ZVDlgRecord(HWND hDlg)
{
    return (PUIDATA)GetWindowLongPtrW(hDlg, DWLP_USER);
}

INT_PTR ZVCommandDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, DWORD fNeeds,
                         void (*pfnInit)(HWND hDlg, PUIDATA p),
                         void (*pfnCommand)(HWND hDlg, PUIDATA p, int id, int code))
{
    if (uMsg == WM_INITDIALOG) {
        // Nothing to edit, so nothing accepted.
        PUIDATA p = ZVDlgStartRecord(hDlg, lParam, fNeeds, IDCANCEL);
        if (p != NULL)
            pfnInit(hDlg, p);
        return TRUE;
    }
    PUIDATA p = ZVDlgRecord(hDlg);
    if (p == NULL || uMsg != WM_COMMAND)
        return FALSE;
    pfnCommand(hDlg, p, LOWORD(wParam), HIWORD(wParam));
    return TRUE;
}
