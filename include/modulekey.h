// Module keys: indexes that name a key of the driver data file's module
// section, whose value is the file name of one of the driver's modules.
#pragma once

#include "win/engine.h"

// Key indexes looked up with a fixed index somewhere in the driver set.
#define MK_RESOURCE    1 // ResourceModule; SplResourceModule on the despooler side
#define MK_USERIF      2
#define MK_IMAGEPAGE   3
#define MK_PRINTERPAGE 4
#define MK_JOURNAL     5
#define MK_COMPRESS    6
#define MK_OUTPUT      7
#define MK_COLORMANAGE 8
#define MK_OUTPUT95    10
#define MK_ZJLGEN      11
#define MK_PTNGEN      12
#define MK_UIRESOURCE                                                                              \
    22 // UIResourceModule in the interface builds, DrvMonoModule on the despooler side
#define MK_TAGFILE       23
#define MK_FORM3         24
#define MK_HELPFILE      25
#define MK_HELPFILES     26
#define MK_JOBCON        28
#define MK_DISPMSG       39
#define MK_UMD           43
#define MK_KMOUTPUT      78
#define MK_UMD95         79
#define MK_UMDNT4        83
#define MK_STAMPRESOURCE 85
#define MK_STAMPMARKDLL  86
#define MK_USERIFHE      82 // UserIFModuleHighEnd
#define MK_UIRESOURCEHE  84 // UIResourceModuleHighend
#define MK_HELPFILEHE    91
#define MK_HELPFILEHES   92

// The builds of the lookup, each with a key table of its own.
enum ZVKEYBUILD
{
    ZVKB_U28, // printer interface DLL (NT 4.0) and watermark module
    ZVKB_U34, // printer interface DLL (2000) and user-mode graphics DLL
    ZVKB_S76, // despooler side: despoolers, page command generator, despool host
    ZVKB_K8,  // kernel-mode graphics DLL, kernel section of the data file
    ZVKB_MAX
};

// The key name of an index in one build's table, NULL when the build lacks it.
LPCSTR ZVModuleKeyName(ZVKEYBUILD build, int iIndex);

#define ZV_USER_SECTION     "User Mode Printer Driver Information"
#define ZV_KERNEL_SECTION   "[Kernel Mode Printer Driver Information]"
#define ZV_KERNEL_VALUE_MAX 15 // characters of a kernel-section value

// User-mode lookup through the printer's driver information; the table is
// the build's own (U28 or U34, fixed when the library is compiled).
// szOut receives the full ANSI path (room for MAX_PATH). 1 found, else 0.
int ZVGetModuleName(HANDLE hPrinter, int iIndex, LPSTR szOut);

// Despooler-side lookup on the data file path the caller names (S76 table).
int ZVGetModuleName(HANDLE hIgnored, int iIndex, LPSTR szOut, LPCSTR pszDataFile);

// Kernel lookup in the kernel section of the engine device's data file
// (K8 table). wszOut receives the full path (room for MAX_PATH WCHARs).
int ZVGetModuleName(HDEV hdev, int iIndex, LPWSTR wszOut);

// Kernel helpers: the data file's folder and a copy of its text, and the
// scan of that text for one key. Exposed for the graphics DLL's own use.
PBYTE GetDataFile(HDEV hdev, PULONG pcbText, LPWSTR wszFolder);
BOOL GetModuleName(const BYTE *pbText, ULONG cbText, int iIndex, LPSTR szValue);
