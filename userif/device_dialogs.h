// The printer panel settings dialog (with its counter resets), the extended
// settings dialog and the spool folder dialog, opened from the equipment and
// environment pages with the UI data record.
#pragma once

#include "uidata.h"
#include "win/user.h"

#define IDD_PRTSETTING  1210 // 2210 in the second language
#define IDD_CLEARTONER  1211
#define IDD_CLEAROPC    1212
#define IDD_EXTOPTION   1205
#define IDD_SPOOLDIR    1217
#define PANEL_BLOCK_CB  68
#define ZJL_PANEL_CBMAX 256 // the panel job's text buffer

// Printer panel settings: the dialog's result (1 OK, 2 Cancel), or 2 when the
// model has no panel settings. Unless it ends with 1 the panel block of the
// record's device property is as it was before.
INT_PTR ZVPrinterSettingDialog(HWND hwndOwner, PUIDATA pData);
INT_PTR fnPrtSetting2Dialog(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
// The panel job's text for a panel block into pszBuf (ZJL_PANEL_CBMAX bytes,
// no terminating zero counted); 0 when the paper table cannot be read.
DWORD ZVMakePanelCommand(const PAPERTABLE *pTable, const BYTE *pBlock, LPSTR pszBuf);
// Prints the panel job for a block on the record's printer: 1 when printed.
BOOL ZVWriteCmdPrintSet(PCMODELINFO pmi, PUIDATA pData, const BYTE *pBlock);
// Counter resets: the confirmation dialog's result; the job is printed only
// after IDOK.
INT_PTR ZVOutputTonerClear(HWND hwndOwner, PUIDATA pData);
INT_PTR ZVOutputOPCLifeClear(HWND hwndOwner, PUIDATA pData);
INT_PTR fnClearTonerDialog(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Print the counter reset jobs on the named printer; bVoltra sends the
// language selection line first. 1 when printed.
BOOL ZVWriteCmdTonerLevelClear(LPCWSTR pszPrinter, BOOL bVoltra);
BOOL ZVWriteCmdOPCLevelClear(LPCWSTR pszPrinter, BOOL bVoltra);

// Extended settings: 1 (OK, the working copy becomes the record's device
// mode), 2 (Cancel) or 0 (no working copy).
INT_PTR fnExtOptSetDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
SHORT GetTrackRealPosition(WORD wStep, SHORT sValue);
SHORT GetTrackRealOffset(WORD wStep, SHORT sPosition);
// The text of an offset in 0.1 mm; pszOut holds 16 characters.
void MakeOffsetString(SHORT sMin, SHORT sMax, WORD wStep, SHORT sValue, LPSTR pszOut);

// Spool folder and PC settings: ends with 1. OK leaves the chosen folder in
// the record's spool folder text; Cancel restores the PC settings and the
// text as they were.
INT_PTR fnSpoolDirDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
// The folder path of a list of path rows (the first keeps its backslash),
// joined up to and including row iLast; "c:\" for a bare drive. FALSE
// (nothing written) when the path does not fit in cchOut characters.
BOOL ZVJoinPathRows(const char *const *apszRows, int iLast, LPSTR pszOut, size_t cchOut);
