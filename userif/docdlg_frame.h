// The frame of the decoration and environment pages' dialogs (context help,
// tool tips, help button) and small control helpers they share.
#pragma once

#include "uidata.h"
#include "page_helpers.h"
#include "win/comctl.h"
#include "win/user.h"

#define DOCDLG_DEFAULT 10004
#define DOCDLG_HELP    10005

struct DOCDLGKIND
{
    WORD wTipKind;     // row of the tool-tip table
    WORD wHelpTable;   // HELPIDS_
    WORD wHelpContext; // the dialog's first-language id
};

// Keeps the record, sets the context-help frame style, centres the dialog
// on its owner when asked, and starts help and tool tips.
void DocDlgInit(HWND hDlg, PUIDATA p, WORD wTipKind, BOOL bCentre);
// Tool-tip texts, control help, the help button and the end of help and
// tool tips at WM_DESTROY; TRUE when the message was handled.
BOOL DocDlgCommon(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p,
                  const DOCDLGKIND &k);
// The frame's turn at a message after WM_INITDIALOG: the record for the
// dialog's own handling, or NULL when the dialog has none or the frame
// answered the message (*pbAnswer is then the procedure's answer).
PUIDATA DocDlgFrame(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, const DOCDLGKIND &k,
                    BOOL *pbAnswer);
// The procedure of a dialog in this frame that answers only commands: at
// WM_INITDIALOG the record is checked (fNeeds, DLGREC_ bits; a dialog that
// cannot start ends with IDCANCEL), the frame starts (DocDlgInit) and
// pfnInit fills the controls; the frame answers its own messages, and each
// WM_COMMAND left goes to pfnCommand, which says whether it handled it.
INT_PTR DocDlgCommandProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, const DOCDLGKIND &k,
                          DWORD fNeeds, BOOL bCentre, void (*pfnInit)(HWND hDlg, PUIDATA p),
                          BOOL (*pfnCommand)(HWND hDlg, PUIDATA p, int id, int code));

inline void DocEnable(HWND hDlg, int id, BOOL bOn)
{
    ZVEnableDlgItem(hDlg, id, bOn);
}
inline void DocShow(HWND hDlg, int id, BOOL bOn)
{
    ZVShowDlgItem(hDlg, id, bOn);
}
inline void DocCheck(HWND hDlg, int id, BOOL bOn)
{
    CheckDlgButton(hDlg, id, bOn ? BST_CHECKED : BST_UNCHECKED);
}
