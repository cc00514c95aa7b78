// Small shared functions of the pages and dialogs: the driver's modules and
// files, programs, message boxes and dialog placement, and the paper, tray,
// staple and print-mode rules that several pages apply alike.
#pragma once

#include "uidata.h"
#include "win/user.h"

// Modules, files and programs.
HMODULE GetTagDll(HANDLE hPrinter);
HMODULE GetFormDll(HANDLE hPrinter);
// New ANSI paths (ZVMemFree); NULL when the key does not resolve.
LPSTR GetDriverPath(HANDLE hPrinter, PCMODELINFO pmi);
LPSTR GetDispMsgPath(HANDLE hPrinter);
// The folder of the driver file with its final backslash, as a new string of
// WCHARs when bWide is set, else of CHARs; NULL on failure.
PVOID ZVGetDriverDirectory(HANDLE hPrinter, BOOL bWide);
BOOL GetUserFriendlyName(HANDLE hPrinter, LPSTR *ppszName);
BOOL GetModuleDatName(HANDLE hPrinter, LPSTR *ppszName);
// A new temporary file for writing in the system temporary folder;
// pszPath holds MAX_PATH characters.
BOOL ZVGetTempFile(LPSTR pszPath, LPCSTR pszPrefix, HANDLE *phFile);
BOOL ExecuteCmd(LPSTR pszCommandLine, WORD wShow);

// Dialog helpers.
int ThrowMessage(HWND hwnd, PUIDATA pData, BOOL bBaseIds, UINT uCaption, UINT uText, UINT uStyle);
void ZVDlgSetCenter(HWND hwnd);
// WM_MEASUREITEM of an owner-drawn control: its item is as high as the
// control's client area.
void ZVMeasureItemToControl(HWND hDlg, MEASUREITEMSTRUCT *pmis);
// The procedure of a dialog that only shows its text: centred on its owner,
// it ends with the button pressed (IDOK or IDCANCEL).
INT_PTR ZVNoteDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam);
void ZVDlgDispWindow(HWND hDlg, int iControl, BOOL bOn);
int ZVPathCmp(LPCSTR pszA, LPCSTR pszB);
DWORD GetSQRT(DWORD dwA, DWORD dwB);
WORD GetResStringFromSft(int iShift, int iKey, int iBaseRes);

// Settings rules.
WORD ZVCheckZoomRatio(const DRIVEREXTRA *pex);
BOOL ValidatePrnMode(PDRIVERDEVMODE pdm);
BOOL IsLongPaper(PUIDATA pData, const DRIVERDEVMODE *pdm);
BOOL ZVIsDuplexPaper(SHORT sPaper);
BOOL ZVIsOverSizePaper(LONG lWidth, LONG lLength, PCMODELINFO pmi);
BOOL ZVSetwFreeSizePhy(PUIDATA pData, const FORMBASE *pfb);
// ZVStapleWarningCheck, the staple position check, is in paper_rules.h.

// Shows or hides, enables or disables a dialog's control when the dialog has
// it (pages and dialogs destroy the controls a model does not offer).
void ZVShowDlgItem(HWND hDlg, int iId, BOOL bShow);
void ZVEnableDlgItem(HWND hDlg, int iId, BOOL bEnable);
LONG SetStampmark(LONG lSubId, PUIDATA pData);
WORD TrayIdToNamestringId(PCMODELINFO pmi, SHORT sSource);
PCMODELINFO ZVGetInputSourceLimit(PUIDATA pData);
WORD GetEquipMultibinID(PCMODELINFO pmi, const DEVICEPROPERTY *pdp);
BOOL GetShiftTraySupport(PCMODELINFO pmi);
BOOL ZVGetPaperSelectCommand(SHORT sPaper, const PAPERTABLE *ppt, LPSTR pszBuf, PDWORD pcch,
                             BOOL bFirst);
