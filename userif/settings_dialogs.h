// The reserve-job dialog and the user-defined paper size dialog, opened from
// the document sheet's pages with the UI data record as their parameter.
#pragma once

#include "uidata.h"
#include "win/user.h"

#define IDD_RESERVEJOB 1222 // 2222 in the second language
#define IDD_FREESIZE   1207 // 2207 in the second language
#define IDD_SECOND     1000 // added to a template id for the second language

// The template id of a dialog for the record's language.
WORD ZVDialogId(PUIDATA p, WORD wFirst);

// Shows a message of the UI resource module (caption and text by the
// record's language rule) and answers the message box's result; -1 when a
// string cannot be loaded.
int ZVDlgMessage(HWND hwnd, PUIDATA p, UINT uCaption, UINT uText, UINT uStyle);

// Reserve job dialog: IDOK keeps the edited reserve-job fields of the
// record's device mode, IDCANCEL leaves them to the caller to restore.
INT_PTR fnReserveJobDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// User-defined paper size dialog: edits the device mode's user size and
// saves, changes and deletes the printer's named papers. Ends with 1 on OK
// and on Cancel (the user-defined size stays chosen with its previous
// values); IDCANCEL when it has no record to edit.
INT_PTR fnFreeDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
