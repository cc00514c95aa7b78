// The property-sheet frame of the printer interface DLL: page descriptors,
// the backups that dialogs work on, tool tips and context help shared by
// every page and dialog.
#pragma once

#include "uidata.h"
#include "win/compstui.h"

// Page numbers of PrepareDataForCommonUi.
#define PAGE_BASIC      1
#define PAGE_LAYOUT     2
#define PAGE_OPTION     3 // environment
#define PAGE_DECOR      4
#define PAGE_UTILITYDOC 5
#define PAGE_EQUIP      6
#define PAGE_SUBSTITUTE 7
#define PAGE_PRINTER    8
#define PAGE_UTILITYPRN 9

// Where each page keeps its handle in the record.
#define DOCPAGE_BASIC   0
#define DOCPAGE_LAYOUT  1
#define DOCPAGE_DECOR   2
#define DOCPAGE_OPTION  3
#define DOCPAGE_UTILITY 4
#define DEVPAGE_PRINTER 0
#define DEVPAGE_SUBST   1
#define DEVPAGE_EQUIP   2
#define DEVPAGE_UTILITY 3

// Apply bits of the pages.
#define DOCAPPLY_BASIC   0x01
#define DOCAPPLY_LAYOUT  0x02
#define DOCAPPLY_OPTION  0x04
#define DOCAPPLY_DECOR   0x08
#define DOCAPPLY_UTILITY 0x10
#define DEVAPPLY_PRINTER 0x01
#define DEVAPPLY_SUBST   0x02
#define DEVAPPLY_EQUIP   0x04

#define PAGE_DESCRIPTOR_FLAGS (PSP_HASHELP | PSP_USEICONID)
#define PAGE_DESCRIPTOR_SIZE  40 // the size stored in dwSize

// Dialog kinds of the tool-tip table (its slot numbers).
#define TTKIND_PPSPRINTER 0
#define TTKIND_PPSOPEQ    1
#define TTKIND_PPSTTTABLE 2
#define TTKIND_PPSUTILITY 3
#define TTKIND_DPSBASIC   4
#define TTKIND_DPSLAYOUT  5
#define TTKIND_DPSOVERLAY 6
#define TTKIND_DPSENV     7
#define TTKIND_DPSUTILITY 8
#define TTKIND_NONE       11
#define TTKIND_DPSDECOR   20
#define TTKIND_COUNT      24
#define TTKIND_ALL        0xFFFF
#define TT_ROWS           24 // threads with pages open at once

// A page's own handling of its controls, in the page's own source. The frame
// (pages.cpp) calls it after its own set-up at WM_INITDIALOG, and before its
// own handling for every other message: FALSE lets the frame go on (the page
// may have done its part, such as storing its controls at PSN_APPLY); TRUE
// ends the message with *pResult as the procedure's answer (for WM_NOTIFY the
// answer to the sheet, such as PSNRET_INVALID at PSN_APPLY or TRUE at
// PSN_KILLACTIVE to keep the page).
typedef BOOL (*PFNPAGEOWN)(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p,
                           INT_PTR *pResult);
BOOL BasePageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p, INT_PTR *pResult);
BOOL LayoutPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p, INT_PTR *pResult);
BOOL OptionPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p, INT_PTR *pResult);
BOOL DecorPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p, INT_PTR *pResult);
BOOL UtilityDocPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p,
                       INT_PTR *pResult);
BOOL EquipPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p, INT_PTR *pResult);
BOOL SubstitutePageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p,
                       INT_PTR *pResult);
BOOL PrinterPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p,
                    INT_PTR *pResult);
BOOL UtilityPrnPageOwn(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA p,
                       INT_PTR *pResult);

// The page procedures (pages.cpp).
INT_PTR fnBasePage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR fnLayoutPage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR fnOptionPage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR fnDecorPage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR fnUtilityDocPage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR fnEquipPage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR fnSubstitutePage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR fnPrinterPage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR fnUtilityPrnPage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// A page descriptor from the record's heap for a page number; NULL for any
// other number or when the heap is exhausted.
PROPSHEETPAGEW *PrepareDataForCommonUi(PUIDATA pData, WORD wPage);

// Dialogs work on copies: the backup makes copies current and puts the
// originals aside; the restore copies the working ones back when accepted and
// makes the originals current again either way.
BOOL BackupPrivateData(PUIDATA pData, PDRIVERDEVMODE *ppdmWork, PFORMBASE *ppfbWork);
BOOL RestorePrivateData(PUIDATA pData, PDRIVERDEVMODE *ppdmWork, PFORMBASE *ppfbWork, BOOL bAccept);
BOOL BackupDlgData(PUIDATA pData, PVOID pBlock, DWORD cb);
BOOL RestoreDlgData(PUIDATA pData, PVOID pBlock, DWORD cb, BOOL bAccept);

// The notification code of a WM_NOTIFY message; 0 (no code a page answers)
// when the message carries no header.
inline UINT ZVNotifyCode(LPARAM lParam)
{
    const NMHDR *pHdr = (const NMHDR *)lParam;
    return pHdr != NULL ? pHdr->code : 0;
}

// What a dialog needs of the record it is opened on (ZVDlgStartRecord).
#define DLGREC_DEVMODE 0x01 // the device mode
#define DLGREC_DEVPROP 0x02 // the device property record
#define DLGREC_MODEL   0x04 // the model record

// The record a dialog is opened on (WM_INITDIALOG's lParam) when it holds
// what the dialog needs (DLGREC_ bits); otherwise NULL, and the dialog has
// been ended with iFail.
PUIDATA ZVDlgStartRecord(HWND hDlg, LPARAM lParam, DWORD fNeeds, INT_PTR iFail);
// The record kept in a dialog's user word; NULL before it is kept there.
PUIDATA ZVDlgRecord(HWND hDlg);
// A dialog that answers only commands: at WM_INITDIALOG the record is checked
// (ZVDlgStartRecord, a dialog that cannot start ends with IDCANCEL) and
// pfnInit keeps it and fills the controls; each WM_COMMAND goes to pfnCommand
// with the record, the control id and the notification code.
INT_PTR ZVCommandDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, DWORD fNeeds,
                         void (*pfnInit)(HWND hDlg, PUIDATA p),
                         void (*pfnCommand)(HWND hDlg, PUIDATA p, int id, int code));

// Tool tips of a page or dialog of a kind; FALSE when they could not be made.
BOOL DoCreateDialogTooltip(HWND hDlg, WORD wKind);
void SetTTInstanceIndex(WORD wKind);
LRESULT TTGetMsgProc(int nCode, WPARAM wParam, LPARAM lParam, WORD wKind);
void TTWMNotify(PUIDATA pData, NMTTDISPINFOW *pInfo);

// A tool tip's request for its text (WM_NOTIFY with TTN_GETDISPINFOW),
// answered from the record's tip table; TRUE when the message was one.
BOOL ZVDlgTipRequest(UINT uMsg, LPARAM lParam, PUIDATA pData);

// Context help.
void vHelpInit(void);
void vHelpDone(HWND hwnd, PUIDATA pData);
void vShowHelp(HWND hwnd, PUIDATA pData, UINT uCommand, ULONG_PTR dwData);
// The help table of a page or dialog (HELPIDS_ of include/uires.h) in the
// UI resource module; NULL when it has none.
const DWORD *ZVHelpTable(PUIDATA pData, WORD wTable);
// The help requests of a page or dialog: WM_HELP shows the help of the
// control it names, WM_CONTEXTMENU that of the control clicked, both with
// the help table wTable. TRUE when the message was one of them.
BOOL ZVDlgHelpRequest(UINT uMsg, WPARAM wParam, LPARAM lParam, PUIDATA pData, WORD wTable);
// A page or dialog going: its tool tips of a kind and its share of help end,
// and the record leaves its user word.
void ZVDlgEndFrame(HWND hDlg, PUIDATA pData, WORD wTipKind);
// Number of pages and dialogs that use help now.
extern LONG cHelpInit;
