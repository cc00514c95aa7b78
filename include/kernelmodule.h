// Module slots of the PDEV, the rows a module's ZvEnable copies into a slot's
// table, and the page-module index set that every page module fills.
#pragma once

#include "win/base.h"

#define KM_TABLE_SIZE 64 // entries in a slot's function table

typedef void (*ZVPFN)(void); // any entry, cast to its own type before the call

// A module slot: the loaded module and the entries its ZvEnable filled.
struct KERNELMODULE
{
    HANDLE hModule;
    DWORD dwReserved;
    ZVPFN apfn[KM_TABLE_SIZE];
};

// One row of a module's export table: table[wIndex] = pfn.
struct INDEXADDRESS
{
    WORD wIndex;
    WORD wReserved;
    ZVPFN pfn;
};

// A module's enable entry: fills the caller's table and returns the size of
// the PDEV tail the module needs.
typedef ULONG (*PFN_ZvEnable)(ZVPFN *apfnTable);

// Page-module index set.
#define IDX_ENABLEPDEV        0
#define IDX_DISABLEPDEV       1
#define IDX_ENABLESURFACE     2
#define IDX_DISABLESURFACE    3
#define IDX_RESETPDEV         4
#define IDX_STARTDOC          5
#define IDX_ENDDOC            6
#define IDX_STARTPAGE         7
#define IDX_STARTBANDING      8
#define IDX_NEXTBAND          9
#define IDX_TEXTOUT           10
#define IDX_BITBLT            11
#define IDX_STRETCHBLT        12
#define IDX_STROKEPATH        13
#define IDX_FILLPATH          14
#define IDX_STROKEANDFILLPATH 15
#define IDX_LINETO            16
#define IDX_COPYBITS          17
#define IDX_REALIZEBRUSH      18
#define IDX_SENDPAGE          19
#define IDX_DITHERCOLOR       20
#define IDX_STRETCHBLTROP     21
#define IDX_MAX               22

// Module types of InitKernelModule, and the PDEV slots they fill.
#define KMTYPE_IMAGEPAGE   1
#define KMTYPE_PRINTERPAGE 2
#define KMTYPE_JOURNAL     3
#define KMTYPE_RESOURCE    4
#define KMTYPE_COMPRESS    5
#define KMTYPE_COLORMANAGE 6
#define KMTYPE_OUTPUT      7
#define KMTYPE_DESPOOLER   9 // user-mode build only: the despooler in the graphics DLL's process

#define KMSLOT_RESOURCE    0
#define KMSLOT_OUTPUT      1
#define KMSLOT_COMPRESS    2
#define KMSLOT_COLORMANAGE 3
#define KMSLOT_IMAGEPAGE   4
#define KMSLOT_PRINTERPAGE 5
#define KMSLOT_JOURNAL     6
#define KMSLOT_DESPOOLER   7 // filled by the user-mode build only; empty in the kernel build
#define KMSLOT_COUNT       8

// Entries of the compression slot, bound by name.
#define KMCOMPRESS_BUFFERSIZE 0
#define KMCOMPRESS_IMAGE      1

// Despooler index set: the rows of the despooler's ZvEnable, which the
// user-mode graphics DLL binds into its despooler slot.
#define IDX_SPLABORT        0
#define IDX_SPLCLOSE        1
#define IDX_SPLENDDOC       2
#define IDX_SPLENDPAGE      3
#define IDX_SPLSTARTDOC     4
#define IDX_SPLSTARTPAGE    5
#define IDX_SPLWRITEPRINTER 6
#define IDX_SPL_COUNT       7

typedef HANDLE (*PFN_DrvSplStartDoc)(HANDLE hPrinter, DWORD dwJobId);
typedef BOOL (*PFN_DrvSplWritePrinter)(HANDLE hDriver, LPVOID pBuf, DWORD cbBuf,
                                       LPDWORD pcbWritten);
typedef BOOL (*PFN_DrvSplStartPage)(HANDLE hDriver);
typedef BOOL (*PFN_DrvSplEndPage)(HANDLE hDriver);
typedef void (*PFN_DrvSplEndDoc)(HANDLE hDriver);
typedef void (*PFN_DrvSplAbort)(HANDLE hDriver);
typedef void (*PFN_DrvSplClose)(HANDLE hDriver);
// The despooler's enable entry answers 1 once it has filled the caller's table.
typedef ULONG (*PFN_SplZvEnable)(ZVPFN *apfnTable);
