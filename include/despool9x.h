// The Windows 95/98 despooler's (zvspool2) entry points as its despool host
// binds them, and the values the two share.
#pragma once

#include "win/base.h"

// Output modes given to DrvSplStartDoc: the handle is the output file (1) or
// the printer (2); the top bit asks for the printer's status monitor.
#define DSP_HOSTMODE_FILE    1
#define DSP_HOSTMODE_PRINTER 2
#define DSP_HOSTMODE_MONITOR 0x80000000u

// DrvSplSetDevmode's types: the job's first settings, changed settings.
#define DSP_SETDEVMODE_FIRST   17
#define DSP_SETDEVMODE_CHANGED 18

// The host's mutex around every spooler call, its own and the despooler's.
#define DSP_SPOOL_MUTEX "hZORVASpoolMutex"

// Ordinals of the eight exports.
#define DSP9X_ORDINAL_ABORT        1
#define DSP9X_ORDINAL_CLOSE        2
#define DSP9X_ORDINAL_ENDDOC       3
#define DSP9X_ORDINAL_ENDPAGE      4
#define DSP9X_ORDINAL_SETDEVMODE   5
#define DSP9X_ORDINAL_STARTDOC     6
#define DSP9X_ORDINAL_STARTPAGE    7
#define DSP9X_ORDINAL_WRITEPRINTER 8

typedef HANDLE (*PFN_DrvSplStartDoc9x)(HANDLE hOutput, DWORD dwJobId, DWORD dwMode);
typedef BOOL (*PFN_DrvSplSetDevmode)(HANDLE hDriver, LPCSTR pszSettingsFile, DWORD dwType);
typedef BOOL (*PFN_DrvSplStartPage9x)(HANDLE hDriver, LPCSTR pszPageFile);
typedef BOOL (*PFN_DrvSplEndPage9x)(HANDLE hDriver);
typedef void (*PFN_DrvSplEndDoc9x)(HANDLE hDriver);
typedef void (*PFN_DrvSplAbort9x)(HANDLE hDriver);
typedef void (*PFN_DrvSplClose9x)(HANDLE hDriver);
