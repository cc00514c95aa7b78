// The message program and the status-monitor probe of the interface DLL.
#pragma once

#include "uidata.h"
#include "win/user.h"

// The title of the message program's window, also its caller tag.
#define ZVCMSG_WINDOW   "ZORVA_PrinterDriver"
// The message that closes the message program's window.
#define WM_ZVCMSG_CLOSE (WM_USER + 1)

// Messages of the installed-options reading.
#define ZVCMSG_READING    501 // shown while the options are read
#define ZVCMSG_READFAILED 502 // the reading failed

// Starts the message program with a message code. Mode 1 returns once its
// window is shown (DeleteZVCMsg closes it); mode 0 returns once the user has
// closed it again. FALSE when the program cannot be started or ends without
// ever showing its window.
BOOL ShowZVCMsg(PUIDATA pData, DWORD dwCode, DWORD dwMode);
// Tells the message window to close; TRUE when there was one.
BOOL DeleteZVCMsg(void);

// Asks the status-monitor library of the driver folder about the printer
// (its name, else the printer's name from the spooler). TRUE when the
// library, its entry and a size were found; *pdwPresent is 1 when the
// information block could be read. With ppBlock the block is handed over
// (ZVMemFree), else freed. The last argument is not used.
BOOL IsExistStatusMonitor(HANDLE hPrinter, LPCSTR pszPrinterName, DWORD dwSelector,
                          PDWORD pdwPresent, PBYTE *ppBlock, PVOID pReserved);
// The same, with the block's size handed over too (*pcbBlock, 0 without a block).
BOOL ZVQueryStatusMonitor(HANDLE hPrinter, LPCSTR pszPrinterName, DWORD dwSelector,
                          PDWORD pdwPresent, PBYTE *ppBlock, PDWORD pcbBlock);

// The status-monitor library's entry: printer name, selector, level, buffer
// or NULL, its size, the size needed; 1 when the buffer was filled. The
// library's second parameter is a string pointer, which the despooler fills
// with the driver name; this DLL passes a small selector in its place.
typedef DWORD (*PFN_ZSM_GetInfo)(LPCSTR pszPrinter, LPCSTR pszSelector, DWORD dwLevel,
                                 LPBYTE pbInfo, DWORD cbInfo, LPDWORD pcbNeeded);
