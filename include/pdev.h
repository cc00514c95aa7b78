// The graphics DLL's per-device record. One zeroed allocation from
// DrvEnablePDEV to DrvDisablePDEV; the page module's tail follows it.
#pragma once

#include "devmode.h"
#include "kernelmodule.h"
#include "win/engine.h"

#define PDEV_SIGNATURE 0xCCCC

// Driver mode: the low word picks the page slot.
#define DRVMODE_IMAGEPAGE     1
#define DRVMODE_PRINTERPAGE   2
#define DRVMODE_JOURNAL       3
#define DRVMODE_PAGEMASK      0x0000FFFF
#define DRVMODE_COLOR         0x00010000
#define DRVMODE_DEVICEFONTS   0x00020000
#define DRVMODE_PERPAGEGLYPHS 0x00040000 // booklet or reverse order: glyphs do not outlive a page

// PDEV flags.
#define PDEVF_GRAPHICS02      0x00000004
#define PDEVF_DBCSBASELINE    0x00000008
#define PDEVF_GLYPHCACHE      0x00000010
#define PDEVF_TTSUBST         0x00000020
#define PDEVF_FITZOOM         0x00000040
#define PDEVF_UPSIDEDOWN      0x00000100
#define PDEVF_PAGEMERGE       0x00001000
#define PDEVF_ZOOMRATIO       0x00002000
#define PDEVF_MODEL79_04CLEAR 0x00004000
#define PDEVF_COLLATEDEVMODE  0x00010000
#define PDEVF_DOCOPEN         0x20000000
#define PDEVF_RESETREPLACED   0x80000000

struct TTSUBSTTABLE;
struct DEVFONTENTRY;

struct PDEV
{
    DWORD dwSignature;         // PDEV_SIGNATURE
    HANDLE hOwnModule;         // the graphics DLL's own file as a data module
    HDEV hdev;                 // the engine's device
    CHAR szDataFile[MAX_PATH]; // ANSI path of the driver data file
    CHAR szPrinterName[MAX_PATH];
    HPALETTE hpal; // default palette, made by the page module
    DWORD dwPrinterCodePage;
    BYTE bPrinterCharSet;
    PVOID pOutputContext; // the output module's context
    HANDLE hPrinter;
    DWORD dwDriverMode;
    DWORD dwFlags;
    KERNELMODULE aModules[KMSLOT_COUNT];
    DRIVERDEVMODE dm; // the validated device mode
    DWORD dwModelId;
    DWORD dwOrientation;
    DWORD dwPaperSource;
    DWORD dwPaper;
    LONG lPageWidth, lPageLength;
    LONG lPaperWidth, lPaperLength;
    LONG lMarginX, lMarginY;
    LONG lPrintableWidth, lPrintableLength;
    DWORD dwOutputPaper;
    DWORD dwOutputPaperCode;
    LONG lZoomX, lZoomY;
    DWORD dwBaseResX, dwBaseResY;
    DWORD dwDeviceResX, dwDeviceResY;
    LONG lCopies;
    LONG lMaxCopies;
    LONG lScale;
    LONG lInstalledMemory;
    LONG lGlyphCacheCapacity;
    DWORD adwReserved[3];
    DWORD dwImageSubModeHigh, dwImageSubModeLow;
    DWORD dwColorPath;
    LONG lOutPrintableWidth, lOutPrintableLength;
    DWORD cOptionFonts;
    DWORD adwOptionFontIds[5];
    DWORD dwSubstTableId;
    TTSUBSTTABLE *pSubstTable;
    DWORD cDevFonts;
    DEVFONTENTRY *pDevFonts;
    CHAR szDocName[64];
    HSURF hsurf; // the device surface the page module made
    // User-mode build: the despooler's job of the open document, as its
    // DrvSplStartDoc answered; NULL when there is none. Whoever closes the
    // job clears it, so that nothing calls a closed job.
    HANDLE hSplJob;
};
