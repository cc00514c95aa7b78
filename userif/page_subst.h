// The font substitution page's table functions and the read-only view of the
// printer's substitution table, which the extended settings dialog opens.
#pragma once

#include "uidata.h"
#include "win/user.h"

#define IDD_SHOWSUBST 1213 // 2213 in the second language

// The read-only view: the stored table as the page lists it. Ends with 1.
INT_PTR fnShowSubstDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The model's default table (resource 1026 for MODELINFO +76 values 1 and
// 1026, else 1027), a new copy the caller frees (ZVFreeResource); NULL when
// it is missing.
PTTSUBSTTABLE ZVGetDefaultSubstTable(HANDLE hResource, HANDLE hPrinter, WORD wSubstId,
                                     PWORD pcRows);
