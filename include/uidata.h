// The UI data record: everything one property sheet, one dialog or one
// device-mode check of the printer interface DLL works on. It lives only in
// memory and holds modules, pointers and bound entries, so it is a named
// struct that the interface DLL and the watermark module share through this
// header; nobody reads it at byte offsets. The fields keep their order. The
// byte numbers in the comments mark the fields that the watermark module
// reads or writes (their places in the 32-bit record); this struct does not
// reproduce those offsets, and on 64 bits it is larger than 724 bytes.
#pragma once

#include "devmode.h"
#include "devprop.h"
#include "formbase.h"
#include "modelinfo.h"
#include "papertable.h"
#include "taglib.h"
#include "ttsubst.h"
#include "win/engine.h"

// Modes of FillUiData.
#define UIMODE_DEVICE      1 // device sheet
#define UIMODE_DOCUMENT    2 // document sheet
#define UIMODE_ADVANCEDDOC 3 // advanced document sheet (as 2)
#define UIMODE_DEVMODE     4 // device mode only, no user interface

// Flags.
#define UIF_CREATED     0x0001 // set at creation; the fit-to-page rule uses it
#define UIF_NOTFILEPORT 0x0002 // the printer's port is not "FILE:"
#define UIF_STATUSMON   0x0004 // the status-monitor library answers
#define UIF_USERDATA    0x1000 // user-defined data may be stored

// Apply bits as the sheets preset them.
#define UI_DEVAPPLY_ALL 7  // printer 0x01, font substitution 0x02, equipment 0x04
#define UI_DOCAPPLY_ALL 31 // basic, layout, environment, decoration, document utility

// Sheet kinds.
#define UISHEET_DEVICE       2
#define UISHEET_DEVICE_NOCHG 3
#define UISHEET_DOCUMENT     4

#define UI_DOC_PAGES    5 // basic, layout, decoration, environment, document utility
#define UI_DEV_PAGES    4 // printer, font substitution, equipment, device utility
#define UI_BIDI_ENTRIES 7

#define UI_HEAP_INITIAL 8192

// The common property sheet's callback, as the sheet procedures receive it.
typedef LONG_PTR (*PFN_UISHEETCALLBACK)(HANDLE hSheet, UINT uFunction, LPARAM lParam1,
                                        LPARAM lParam2);

// The overlay form module's entries bound by name.
typedef LONG (*PFN_ZVGetFormListNum)(void);
// ZVGetFormList: the forms from lFirst to lLast; *pcForms is the room of the
// arrays on entry and the number filled on return; names are ANSI.
typedef LONG (*PFN_ZVGetFormList)(HANDLE hwnd, LONG lFirst, LONG lLast, LONG lCurrent,
                                  LONG *pcForms, DWORD *pdwNumbers, CHAR (*pszNames)[25]);
typedef LONG (*PFN_ZVFormDetailsDlg)(HANDLE hwnd, PVOID pFrm, WORD wCaps, LPCSTR pszFriendly,
                                     LPCSTR pszDriverPath, LPCSTR pszPort, PVOID pwFormNumber);
typedef LONG (*PFN_ZVCreateFormDlg)(HANDLE hwnd, PVOID pFrm, LPCSTR pszFriendly,
                                    LPCSTR pszDriverPath, PVOID pwFormNumber, PVOID pwArg2,
                                    PVOID pwArg3);
typedef LONG (*PFN_ZVEntryFormEditDlg)(HANDLE hwnd, PVOID pFrm, LPCSTR pszFriendly,
                                       LPCSTR pszDriverPath, PVOID pwFormNumber);
typedef LONG (*PFN_ZVDriverFormService)(void);
typedef LONG (*PFN_ZVSetFormConfirm)(HANDLE hwnd, PVOID pFrm, LPCSTR pszFriendly,
                                     LPCSTR pszDriverPath, LONG lFormNumber, LONG lFormMode);

struct UIDATA
{
    HANDLE hHeap;           // 0: the private heap the record lives in
    HANDLE hResource;       // driver resource module
    HMODULE hUIResource;    // 8: UI resource module (templates, strings, bitmaps)
    HMODULE hTagLib;        // tag library
    HMODULE hBidi;          // bidirectional library, loaded on demand
    HMODULE hStampResource; // 24: set and cleared by the watermark module
    HANDLE hSheet;          // common property sheet handle
    PFN_UISHEETCALLBACK pfnSheetCallback;
    DWORD dwDevApplyBits;
    DWORD dwDocApplyBits;
    WORD wMode;
    PDEVICEPROPERTY pDevProp;     // 885 bytes
    PDRIVERDEVMODE pDevmode;      // 52: 892 bytes; the working copy during a backup
    PDRIVERDEVMODE pSavedDevmode; // put aside by a backup, else NULL
    PMODELINFO pModelInfo;        // copy of the model record
    PFORMBASE pFormBase;          // the working copy during a backup
    PFORMBASE pSavedFormBase;     // put aside by a backup, else NULL
    PAPERTABLE *pPaperTable;      // copy of the paper table
    HANDLE hPrinter;              // 76
    WCHAR szDriverName[32];       // the printer's driver name
    DWORD dwLangFlag;             // 144: 1 when the model's language is the user's
    HANDLE ahDocPages[UI_DOC_PAGES];
    HANDLE ahDevPages[UI_DEV_PAGES];
    HANDLE hLargeImages; // image list, 88 x 88
    HANDLE hSmallImages; // image list, 85 x 26
    WORD wChangeFlags;   // 0x01: the equipment lists were changed
    WORD wRefreshBits;   // 0x01 basic, 0x02 layout, 0x04 environment, 0x08 decoration
    WORD wModelId;
    PVOID pGraphicsBackup;  // the graphics dialog's copy of the graphics settings
    PBYTE pWatermark;       // 204: the 288-byte watermark block handed to the watermark module
    HBITMAP hUtilityBitmap; // the document utility page's button bitmap
    DWORD dwWatermarkListChanged;          // 220: set by the watermark module
    PFN_ZVTAGGetSubID pfnGetSubID;         // 224
    PFN_ZVTAGGetSubName pfnGetSubName;     // 228
    PFN_ZVTAGGetSubstance pfnGetSubstance; // 232
    PFN_ZVTAGSubChange pfnSubChange;       // 236
    PFN_ZVTAGSubDelete pfnSubDelete;       // 240
    PFN_ZVTAGSubInsert pfnSubInsert;       // 244
    PFN_ZVTAGOpenTag pfnOpenTag;           // 248
    PFN_ZVTAGCloseTag pfnCloseTag;         // 252
    PFN_ZVTAGGetVersion pfnGetVersion;     // 256
    PFN_ZVTAGSetVersion pfnSetVersion;     // 260
    PFN_ZVTAGMergeDat pfnMergeDat;         // 264
    HANDLE hTag;                           // 268: the printer's open tag data
    FARPROC apfnBidi[UI_BIDI_ENTRIES];     // bidirectional library entries
    PDEVICEPROPERTY pBidiProperty;         // the bidirectional library's property buffer
    LPWSTR pszHelpFile;                    // 324: help file path, NULL when none
    DWORD dwMayChange;                     // 1 unless opened without the right to change
    PVOID pDlgBackup;                      // block kept by a dialog backup
    DWORD dwFlags;                         // UIF_
    HMODULE hFormModule;                   // overlay form module
    WORD cSubstRows;                       // rows of the substitution table
    PTTSUBSTTABLE pSubstTable;             // count and 128-byte rows
    PFN_ZVGetFormListNum pfnGetFormListNum;
    PFN_ZVGetFormList pfnGetFormList;
    PFN_ZVFormDetailsDlg pfnFormDetailsDlg;
    PFN_ZVCreateFormDlg pfnCreateFormDlg;
    PFN_ZVEntryFormEditDlg pfnEntryFormEditDlg;
    PFN_ZVDriverFormService pfnDriverFormService;
    PFN_ZVSetFormConfirm pfnSetFormConfirm;
    DWORD dwFormConfirmed;
    WORD wSheetKind; // UISHEET_
    DWORD dwMailboxFlags;
    CHAR szSpoolDir[MAX_PATH]; // spool folder chosen in the spool folder dialog; empty: none
};
typedef UIDATA *PUIDATA;

// Builds the record for a printer in one of the four modes; NULL on any
// missing module, resource, entry, printer data of a wrong size or memory.
// The printer name is not used.
PUIDATA FillUiData(HANDLE hPrinter, const DEVMODEW *pdmIn, WORD wMode, LPCWSTR pszPrinterName);
// Releases the record and everything it holds; safe on a half-filled record.
void FreeUiData(PUIDATA pData);
