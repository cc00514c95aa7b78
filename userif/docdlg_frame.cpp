// What the decoration and environment pages' dialogs share: the record in
// the dialog's user word, the context-help frame, tool tips and help.
#include "docdlg_frame.h"

#include "frame.h"

// Runs the part of a dialog procedure that several dialogs share. DocDlgCommandProc starts the
// record at WM_INITDIALOG and DocDlgInit stores it in DWLP_USER. Each later message goes through
// DocDlgFrame, which offers it to DocDlgCommon first and hands the record back only while the
// message is still unanswered. A WM_COMMAND left over then reaches the dialog's pfnCommand.
void DocDlgInit(HWND hDlg, PUIDATA p, WORD wTipKind, BOOL bCentre)
{
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)p);
    SetWindowLongW(hDlg, GWL_EXSTYLE, GetWindowLongW(hDlg, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
    if (bCentre)
        ZVDlgSetCenter(hDlg);
    vHelpInit();
    DoCreateDialogTooltip(hDlg, wTipKind);
}

BOOL DocDlgCommon(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p,
                  const DOCDLGKIND &k)
{
    if (ZVDlgTipRequest(uMsg, lParam, p) || ZVDlgHelpRequest(uMsg, wParam, lParam, p, k.wHelpTable))
        return TRUE;
    switch (uMsg) {
    case WM_COMMAND:
        if (LOWORD(wParam) == DOCDLG_HELP && HIWORD(wParam) == BN_CLICKED) {
            vShowHelp(hDlg, p, HELP_CONTEXT, k.wHelpContext);
            return TRUE;
        }
        // FALSE keeps the other commands, OK and Cancel included, open for the dialog's own
        // handler.
        return FALSE;
    case WM_DESTROY: ZVDlgEndFrame(hDlg, p, k.wTipKind); return TRUE;
    }
    return FALSE;
}

PUIDATA DocDlgFrame(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, const DOCDLGKIND &k,
                    BOOL *pbAnswer)
{
    *pbAnswer = FALSE;
    PUIDATA p = ZVDlgRecord(hDlg);
    // WM_SETFONT and others can arrive before WM_INITDIALOG, with no record yet; FALSE leaves them
    // to default handling.
    if (p == NULL)
        return NULL;
    if (DocDlgCommon(hDlg, uMsg, wParam, lParam, p, k)) {
        *pbAnswer = TRUE;
        return NULL;
    }
    return p;
}

INT_PTR DocDlgCommandProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, const DOCDLGKIND &k,
                          DWORD fNeeds, BOOL bCentre, void (*pfnInit)(HWND hDlg, PUIDATA p),
                          BOOL (*pfnCommand)(HWND hDlg, PUIDATA p, int id, int code))
{
    if (uMsg == WM_INITDIALOG) {
        PUIDATA p = ZVDlgStartRecord(hDlg, lParam, fNeeds, IDCANCEL);
        if (p != NULL) {
            DocDlgInit(hDlg, p, k.wTipKind, bCentre);
            pfnInit(hDlg, p);
        }
        return TRUE;
    }
    BOOL bAnswer;
    PUIDATA p = DocDlgFrame(hDlg, uMsg, wParam, lParam, k, &bAnswer);
    if (p == NULL)
        return bAnswer;
    // The && runs pfnCommand for WM_COMMAND alone and turns its answer into 0 or 1.
    return uMsg == WM_COMMAND && pfnCommand(hDlg, p, LOWORD(wParam), HIWORD(wParam));
}
