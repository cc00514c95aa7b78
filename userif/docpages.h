// The decoration and environment pages' dialogs and shared functions: the
// overlay form and header dialogs, the FRM record the overlay form module is
// given, the status sheet, and the graphics dialog.
#pragma once

#include "formovl.h"
#include "uidata.h"
#include "win/user.h"

#define IDD_GRAPHICS 1200 // 2200 in the second language
#define IDD_HEADER   1220
#define IDD_FORM     1221

// Overlay form modes of the device mode.
#define OVERLAY_OFF   0
#define OVERLAY_MODE1 1
#define OVERLAY_MODE2 2 // excludes the header

#define HEADER_ON       0x0002 // header switch of the device mode
#define DPS_HEADERFIXED 0x01   // device settings fix the header (property +869)
#define DPS_RESERVELOCK 0x04   // device settings lock reserve jobs

// The job's paper and layout for the overlay form module; FALSE when a
// form's printable area or name is missing. DeleteFRMInfo frees the names.
BOOL GetFRMInfo(PUIDATA pData, FRMINFO *pFrm);
void DeleteFRMInfo(FRMINFO *pFrm);
// The code of the job's colour print path the overlay form module is told
// (FRM record and the data interface alike).
SHORT PrintPathCode(const DRIVEREXTRA &x);

// Overlay form dialog: ends with 1 (OK) or 2 (Cancel) and edits the record's
// device mode in place.
INT_PTR fnFormDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Header dialog: the document sheet's header items (sheet kind 4) or the
// device settings' (kinds 2 and 3). Ends with 1 (OK) or 2 (Cancel).
INT_PTR fnHeaderDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Graphics dialog: edits the device mode in place; Cancel (0) puts the
// graphics settings back, OK ends with 1.
INT_PTR fnGraphicsDlg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Opens the graphics dialog over a page: its result, or -1 when it cannot
// be shown (then the device mode is unchanged).
INT_PTR OpenGraphicsDlg(HWND hwndOwner, PUIDATA pData);

// Status sheet: the parameter file and the status-sheet program.
BOOL OnPushStatusSheetBtn(HWND hwnd, PUIDATA pData);
void InitStatusSheetBtn(HWND hDlg, PUIDATA pData);
void InitializePrtSettingBtn(HWND hDlg, PUIDATA pData);
BOOL WriteStatusInfFile(HANDLE hPrinter, LPSTR pszPath);
BOOL ExecStatusPrint(HANDLE hPrinter, PCMODELINFO pmi, LPCSTR pszPath);
// The status-sheet program's path and its command line (both cch bytes).
BOOL StatusCommandLine(HANDLE hPrinter, PCMODELINFO pmi, LPCSTR pszPath, LPSTR pszProgram,
                       LPSTR pszCommand, size_t cch);
// The environment page's list of installed options, one line each.
int ZVEquipmentLines(PUIDATA pData, WCHAR (*aszLines)[128], int cMax);
// The spool folder dialog over a page (the environment page or the
// equipment page); its result.
INT_PTR OnPushSpoolDirBtn(HWND hDlg, PUIDATA pData);
// The spool folder the spool folder dialog left in the record, into the
// model's registry key; nothing when it is empty. Returns 1.
BOOL WriteSpoolDir(PUIDATA pData);
