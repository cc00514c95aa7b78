// The spooler's printers: opening them, their records, their driver files
// and their printer data. Records that hold pointers are in-memory records
// with the natural 64-bit layout; strings and device modes they point to are
// copied into the caller's buffer after the record.
#pragma once

#include "win/base.h"

struct DEVMODEA;
struct DEVMODEW;

// Access rights (0x000F0000: the standard rights every object needs).
#define SERVER_ACCESS_ADMINISTER  0x00000001
#define SERVER_ACCESS_ENUMERATE   0x00000002
#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE        0x00000008
#define SERVER_ALL_ACCESS         (0x000F0000 | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)
#define PRINTER_ALL_ACCESS        (0x000F0000 | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)

// Printer attributes.
#define PRINTER_ATTRIBUTE_QUEUED  0x00000001
#define PRINTER_ATTRIBUTE_DIRECT  0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_SHARED  0x00000008
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_ATTRIBUTE_HIDDEN  0x00000020
#define PRINTER_ATTRIBUTE_LOCAL   0x00000040

// Printer data value types (the registry's).
#ifndef REG_NONE
#define REG_NONE      0
#define REG_SZ        1
#define REG_EXPAND_SZ 2
#define REG_BINARY    3
#define REG_DWORD     4
#define REG_MULTI_SZ  7
#endif

struct PRINTER_DEFAULTSA
{
    LPSTR pDatatype;
    DEVMODEA *pDevMode;
    DWORD DesiredAccess;
};
struct PRINTER_DEFAULTSW
{
    LPWSTR pDatatype;
    DEVMODEW *pDevMode;
    DWORD DesiredAccess;
};
typedef PRINTER_DEFAULTSA *PPRINTER_DEFAULTSA, *LPPRINTER_DEFAULTSA;
typedef PRINTER_DEFAULTSW *PPRINTER_DEFAULTSW, *LPPRINTER_DEFAULTSW;

struct PRINTER_INFO_2A
{
    LPSTR pServerName; // NULL for a printer of this machine
    LPSTR pPrinterName;
    LPSTR pShareName;
    LPSTR pPortName;
    LPSTR pDriverName;
    LPSTR pComment;
    LPSTR pLocation;
    DEVMODEA *pDevMode; // the stored device mode, NULL when there is none
    LPSTR pSepFile;
    LPSTR pPrintProcessor;
    LPSTR pDatatype;
    LPSTR pParameters;
    PVOID pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
struct PRINTER_INFO_2W
{
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    DEVMODEW *pDevMode;
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    PVOID pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
typedef PRINTER_INFO_2A *PPRINTER_INFO_2A, *LPPRINTER_INFO_2A;
typedef PRINTER_INFO_2W *PPRINTER_INFO_2W, *LPPRINTER_INFO_2W;

struct DRIVER_INFO_2A
{
    DWORD cVersion;
    LPSTR pName;
    LPSTR pEnvironment;
    LPSTR pDriverPath; // full paths in the driver folder
    LPSTR pDataFile;
    LPSTR pConfigFile;
};
struct DRIVER_INFO_2W
{
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
};
typedef DRIVER_INFO_2A *PDRIVER_INFO_2A, *LPDRIVER_INFO_2A;
typedef DRIVER_INFO_2W *PDRIVER_INFO_2W, *LPDRIVER_INFO_2W;

ZVAPI BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter,
                               LPPRINTER_DEFAULTSA pDefault) noexcept;
ZVAPI BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter,
                               LPPRINTER_DEFAULTSW pDefault) noexcept;
ZVAPI BOOL WINAPI ClosePrinter(HANDLE hPrinter) noexcept;

// Printer documents: StartDocPrinter makes a job of the printer (its id, or
// 0) that GetJob reads until EndDocPrinter ends it; one at a time per handle.
struct DOC_INFO_1A
{
    LPSTR pDocName;
    LPSTR pOutputFile;
    LPSTR pDatatype;
};
struct DOC_INFO_2A
{
    LPSTR pDocName;
    LPSTR pOutputFile;
    LPSTR pDatatype;
    DWORD dwMode;
    DWORD JobId;
};
struct DOC_INFO_1W
{
    LPWSTR pDocName;
    LPWSTR pOutputFile;
    LPWSTR pDatatype;
};
#define DI_CHANNEL 1
ZVAPI DWORD WINAPI StartDocPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) noexcept;
ZVAPI DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) noexcept;
ZVAPI BOOL WINAPI EndDocPrinter(HANDLE hPrinter) noexcept;
// Raw data of the open document, appended to the printer's port file as it
// stands; FALSE without an open document or when the file cannot be written.
ZVAPI BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf,
                               LPDWORD pcWritten) noexcept;
#define StartDocPrinter StartDocPrinterA

// Level 2 only. cbBuf too small: FALSE, ERROR_INSUFFICIENT_BUFFER and the
// size needed in *pcbNeeded.
ZVAPI BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                              LPDWORD pcbNeeded) noexcept;
ZVAPI BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                              LPDWORD pcbNeeded) noexcept;
ZVAPI BOOL WINAPI GetPrinterDriverA(HANDLE hPrinter, LPSTR pEnvironment, DWORD Level,
                                    LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded) noexcept;
ZVAPI BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level,
                                    LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded) noexcept;

// Printer data: the result is ERROR_SUCCESS or an error code. A buffer smaller
// than the value gives ERROR_MORE_DATA with the value's size in *pcbNeeded.
ZVAPI DWORD WINAPI GetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, LPDWORD pType, LPBYTE pData,
                                   DWORD nSize, LPDWORD pcbNeeded) noexcept;
ZVAPI DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                   DWORD nSize, LPDWORD pcbNeeded) noexcept;
ZVAPI DWORD WINAPI SetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, DWORD Type, LPBYTE pData,
                                   DWORD cbData) noexcept;
ZVAPI DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData,
                                   DWORD cbData) noexcept;
ZVAPI DWORD WINAPI DeletePrinterDataA(HANDLE hPrinter, LPSTR pValueName) noexcept;
ZVAPI DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) noexcept;

#define PRINTER_DEFAULTS   PRINTER_DEFAULTSA
#define PPRINTER_DEFAULTS  PPRINTER_DEFAULTSA
#define LPPRINTER_DEFAULTS LPPRINTER_DEFAULTSA
#define PRINTER_INFO_2     PRINTER_INFO_2A
#define PPRINTER_INFO_2    PPRINTER_INFO_2A
#define DRIVER_INFO_2      DRIVER_INFO_2A
#define PDRIVER_INFO_2     PDRIVER_INFO_2A
#define OpenPrinter        OpenPrinterA
#define GetPrinter         GetPrinterA
#define GetPrinterDriver   GetPrinterDriverA
#define GetPrinterData     GetPrinterDataA
#define SetPrinterData     SetPrinterDataA
#define DeletePrinterData  DeletePrinterDataA

// ---- Forms ------------------------------------------------------------------
// The spooler's form database, shared by all printers: the built-in forms in
// their fixed order, then the forms that were added. Sizes in 0.001 mm; names
// are matched ignoring case. Level 1 only.
#include "win/engine.h"

#define FORM_USER    0x00000000
#define FORM_BUILTIN 0x00000001
#define FORM_PRINTER 0x00000002

struct FORM_INFO_1A
{
    DWORD Flags;
    LPSTR pName;
    SIZEL Size;
    RECTL ImageableArea;
};
struct FORM_INFO_1W
{
    DWORD Flags;
    LPWSTR pName;
    SIZEL Size;
    RECTL ImageableArea;
};
typedef FORM_INFO_1A *PFORM_INFO_1A, *LPFORM_INFO_1A;
typedef FORM_INFO_1W *PFORM_INFO_1W, *LPFORM_INFO_1W;

// cbBuf too small: FALSE, ERROR_INSUFFICIENT_BUFFER and the size in *pcbNeeded.
ZVAPI BOOL WINAPI EnumFormsA(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                             LPDWORD pcbNeeded, LPDWORD pcReturned) noexcept;
ZVAPI BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                             LPDWORD pcbNeeded, LPDWORD pcReturned) noexcept;
// Unknown name: ERROR_INVALID_FORM_NAME.
ZVAPI BOOL WINAPI GetFormA(HANDLE hPrinter, LPSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                           LPDWORD pcbNeeded) noexcept;
ZVAPI BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm,
                           DWORD cbBuf, LPDWORD pcbNeeded) noexcept;
// A name already there: ERROR_FILE_EXISTS; an empty size: ERROR_INVALID_FORM_SIZE.
// Changing the database needs a handle opened with administer rights.
ZVAPI BOOL WINAPI AddFormA(HANDLE hPrinter, DWORD Level, LPBYTE pForm) noexcept;
ZVAPI BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) noexcept;
// Built-in forms cannot be changed or deleted (ERROR_INVALID_PARAMETER).
ZVAPI BOOL WINAPI SetFormA(HANDLE hPrinter, LPSTR pFormName, DWORD Level, LPBYTE pForm) noexcept;
ZVAPI BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm) noexcept;
ZVAPI BOOL WINAPI DeleteFormA(HANDLE hPrinter, LPSTR pFormName) noexcept;
ZVAPI BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) noexcept;

#define FORM_INFO_1  FORM_INFO_1A
#define PFORM_INFO_1 PFORM_INFO_1A
#define EnumForms    EnumFormsA
#define GetForm      GetFormA
#define AddForm      AddFormA
#define SetForm      SetFormA
#define DeleteForm   DeleteFormA
// ---- End of forms -------------------------------------------------------------
