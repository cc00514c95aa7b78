// What the printer interface DLL's exports take and answer: the document and
// device property headers, the mode bits of the document-properties calls,
// the conversion modes, and the exports' ordinals (the same in zvprops4 and
// zvprops7).
#pragma once

#include "win/compstui.h"
#include "win/spooler.h"

// Mode bits of the document-properties calls.
#define DM_UPDATE       1
#define DM_COPY         2
#define DM_PROMPT       4
#define DM_MODIFY       8
#define DM_OUT_DEFAULT  DM_UPDATE
#define DM_OUT_BUFFER   DM_COPY
#define DM_IN_PROMPT    DM_PROMPT
#define DM_IN_BUFFER    DM_MODIFY
#define DM_ADVANCED     0x10
#define DM_NOPERMISSION 0x20

#define IDOK     1
#define IDCANCEL 2

// Device-mode conversion modes.
#define CDM_CONVERT        1
#define CDM_CONVERT351     2
#define CDM_DRIVER_DEFAULT 4

// Device sheet header flags.
#define DPS_NOPERMISSION 1

struct DOCUMENTPROPERTYHEADER
{
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    DEVMODEW *pdmIn;
    DEVMODEW *pdmOut;
    DWORD cbOut;
    DWORD fMode;
};
typedef DOCUMENTPROPERTYHEADER *PDOCUMENTPROPERTYHEADER;
#define DOCUMENTPROPERTYHEADER_SIZE 28 // the size the entries store in cbSize

struct DEVICEPROPERTYHEADER
{
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};
typedef DEVICEPROPERTYHEADER *PDEVICEPROPERTYHEADER;
#define DEVICEPROPERTYHEADER_SIZE 12

// The create-DC record of document events 1 and 3: the device mode is its third field.
struct DOCEVENT_CREATEDCPRE
{
    LPWSTR pszDriver;
    LPWSTR pszDevice;
    DEVMODEW *pdm;
    BOOL bIC;
};

// Document events the driver answers.
#define DOCUMENTEVENT_CREATEDCPRE  1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE   3
#define DOCUMENTEVENT_RESETDCPOST  4
#define DOCUMENTEVENT_STARTDOC     5
#define DOCUMENTEVENT_STARTDOCPOST 13
#define DOCUMENTEVENT_SUCCESS      1
#define DOCUMENTEVENT_FAILURE      (-1)

// Export ordinals of the printer interface DLL.
#define ZVPROPS_ORD_DEVQUERYPRINTEX               1
#define ZVPROPS_ORD_DLLINITIALIZE                 2
#define ZVPROPS_ORD_DRVADVANCEDDOCUMENTPROPERTIES 3
#define ZVPROPS_ORD_DRVCONVERTDEVMODE             4
#define ZVPROPS_ORD_DRVDEVICECAPABILITIES         5
#define ZVPROPS_ORD_DRVDEVICEPROPERTYSHEETS       6
#define ZVPROPS_ORD_DRVDOCUMENTEVENT              7
#define ZVPROPS_ORD_DRVDOCUMENTPROPERTIES         8
#define ZVPROPS_ORD_DRVDOCUMENTPROPERTYSHEETS     9
#define ZVPROPS_ORD_DRVPRINTEREVENT               10
#define ZVPROPS_ORD_DRVUPGRADEPRINTER             11
#define ZVPROPS_ORD_ZVDD_GETCMDLEVEL              12
#define ZVPROPS_ORD_ZVDD_GETDATA                  13
#define ZVPROPS_ORD_ZVDD_GETDRIVINFO              14
#define ZVPROPS_ORD_ZVDD_GETORGDEVMODE            15
#define ZVPROPS_ORD_ZVDD_GETRANGE                 16
#define ZVPROPS_ORD_ZVDD_SETDATA                  17
#define ZVPROPS_ORD_ZVFORMDRVSUPPORTCAPABILITIES  18
#define ZVPROPS_ORD_ZVFORMFITMAGNIFICATION        19
#define ZVPROPS_ORD_ZVFORMHELPFILE                20
#define ZVPROPS_ORD_ZVFORMPRINTERSPEC             21
#define ZVPROPS_ORD_ZVFORMSERVICE                 22
#define ZVPROPS_ORD_PRINTERPROPERTIES             23
#define ZVPROPS_EXPORTS                           23

typedef BOOL (*PFN_DrvConvertDevMode)(LPWSTR pszPrinterName, DEVMODEW *pdmIn, DEVMODEW *pdmOut,
                                      LONG *pcbNeeded, DWORD fMode);
typedef LONG (*PFN_DrvDocumentProperties)(HWND hwnd, HANDLE hPrinter, LPWSTR pszDeviceName,
                                          DEVMODEW *pdmOut, DEVMODEW *pdmIn, DWORD fMode);
typedef LONG (*PFN_DrvAdvancedDocumentProperties)(HWND hwnd, HANDLE hPrinter, LPWSTR pszDeviceName,
                                                  DEVMODEW *pdmOut, DEVMODEW *pdmIn);
typedef LONG (*PFN_DrvPropertySheets)(PPROPSHEETUI_INFO pSheetInfo, LPARAM lParam);
typedef int (*PFN_DrvDocumentEvent)(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn,
                                    ULONG cbOut, PVOID pvOut);
typedef BOOL (*PFN_PrinterProperties)(HWND hwnd, HANDLE hPrinter);
