// The equipment settings dialog, opened with the UI data record as its
// parameter from the equipment page and the environment page.
#pragma once

#include "uidata.h"
#include "win/user.h"

#define IDD_DEVICESET 1204 // 2204 in the second language

// Ends with 1 (OK: the working copy replaced the record's device property
// record), 2 (Cancel: nothing changed) or 0 (no working copy could be made).
INT_PTR fnDeviceSetDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The multibin mode of an output tray: 302..305 give 1..4, others 0.
WORD ChangeMultiBinModeID(SHORT sTray);
