// The status monitor's start and the two utility pages: the monitor programs
// that the status-monitor library names, started with a command file, and
// the machine-wide switch of the per-job monitor call.
#pragma once

#include <initializer_list>

#include "uidata.h"
#include "win/user.h"

// Program kinds of _GetZVWName and ZVBIDIExecute.
#define ZVW_DISPLAY    1 // the monitor
#define ZVW_SETTINGS   2 // the monitor's settings
#define ZVW_JOB        3 // the monitor for one print job
#define ZVW_INIT       4 // the printer was initialised
#define ZVW_CONNECT    5 // a connection was added
#define ZVW_UPDATE     6 // the driver's updater, zvupdate.exe
#define ZVW_INSTANCE   7 // the monitor's instance string
#define ZVW_SIXTH      8
#define ZVW_BIDLIBRARY 9 // the bidirectional library, in the system folder

#define ZVW_PATH_CCH 260

// Device mode paper flag: no monitor call for the job.
#define PAPERF_NOMONITOR 0x0400

// The program or string of a kind for the printer (its name, else the
// spooler's); 1 with it in pszPath (ZVW_PATH_CCH bytes), 0 when the library,
// its block, the entry or the folder is not available.
int _GetZVWName(HANDLE hPrinter, LPCSTR pszPrinterName, DWORD dwReserved, LPSTR pszPath,
                WORD wKind);

// Starts the program of a kind with its command file; 1 when the process was
// started, 0 otherwise (nothing is shown). Host, user and document are
// used by kind 3 only, and only when all three are given.
int ZVBIDIExecute(HANDLE hPrinter, LPCSTR pszPrinterName, LPCSTR pszDriver, LPCSTR pszPort,
                  LPCSTR pszHost, LPCSTR pszUser, LPCSTR pszDocument, DWORD dwJobId, WORD wKind);

// A name of the printer from the spooler (SPL_PRINTERNAME, SPL_DRIVERNAME,
// SPL_PORTNAME), ANSI, in a new allocation (ZVMemFree); NULL when it cannot
// be read.
LPSTR ZVGetSplNameA(HANDLE hPrinter, int iKind);

// A utility page's monitor controls by the model's monitor generation and
// whether the monitor answers: generation 2 hides `hidden2` and changes
// nothing more; generation 3 hides idHidden3 and enables idFirst3..idLast3
// only when the monitor answers; then `tied` are enabled only when it answers.
void ZVShowMonitorControls(HWND hDlg, PUIDATA p, std::initializer_list<int> hidden2, int idHidden3,
                           int idFirst3, int idLast3, std::initializer_list<int> tied);

// The utility pages' monitor buttons: kinds 1 and 2 for the record's printer.
int OnZVWDisplay(HWND hDlg, PUIDATA pData);
int OnPushSetMonitor(HWND hDlg, PUIDATA pData);

// Stores the per-job monitor call of the record's device mode as the
// machine's "MONITER_CALL_MODE" of the model; FALSE when it was not written.
BOOL WriteMoniterMode(PUIDATA pData);
// The machine's per-job monitor call for the model: the stored value, 1
// when the key or the value is missing or empty.
DWORD ReadMoniterMode(PCMODELINFO pmi);

// The model record of the printer's driver, with the resource module it came
// from in *phResource (both freed by the caller); NULL when the driver name or
// the model cannot be read.
PMODELINFO GetLogPrinter(HANDLE hPrinter, HANDLE *phResource);
// The model's status-monitor generation; 0 when the model cannot be read.
WORD GetZVWVersion(HANDLE hPrinter);

// Starts the monitor for one print job (kind 3) when the model has the
// current monitor and the machine's per-job call is on. FALSE only when the
// printer's record cannot be read; TRUE otherwise, started or not.
BOOL ZVWCall(HANDLE hPrinter, DWORD dwJobId);
