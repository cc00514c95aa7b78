// The settings library's functions: resource module, device mode, forms,
// device property record, validation and helpers. One source tree serves four
// builds (see settings/build.h); the few signatures that differ are marked.
#pragma once

#include "devmode.h"
#include "devprop.h"
#include "formbase.h"
#include "modelinfo.h"
#include "papertable.h"
#include "resource_types.h"
#include "ttsubst.h"
#include "win/engine.h"
#include "win/spooler.h"

// ---- Memory, strings and units ------------------------------------------

// Zeroed allocation: the engine's pool in the kernel build, global memory otherwise.
PVOID ZVMemAlloc(SIZE_T cb);
void ZVMemFree(PVOID pv);

void ZVMemcpy(PVOID pDst, LPCVOID pSrc, SIZE_T cb);
void ZVMemset(PVOID pDst, BYTE b, SIZE_T cb);
int ZVStrlen(LPCSTR psz);
int ZVStrcpy(LPSTR pszDst, LPCSTR pszSrc);      // characters copied with the NUL
int ZVStrcmp(LPCSTR psz1, LPCSTR psz2);         // 0 equal, else 1
int ZVStrcmpn(LPCSTR psz1, LPCSTR psz2, int n); // count left, 0 = first n agree
int ZVWStrlen(LPCWSTR psz);                     // bytes
int ZVWStrcpy(LPWSTR pszDst, LPCWSTR pszSrc);
int ZVWStrncpy(LPWSTR pszDst, LPCWSTR pszSrc, int n); // not terminated when cut
int ZVWStrcmp(LPCWSTR psz1, LPCWSTR psz2);
LPSTR ZVUnicodeToMultiByte(LPCWSTR psz); // new copy (ZVMemFree), NULL on failure or ""
LPWSTR ZVMultiByteToUnicode(LPCSTR psz);

int Convertmminch(WORD v, BOOL bToInch);
LONG ConvertmmDot(LONG v, LONG lDpi, int iDirection); // 1: 0.1 mm to dots, else dots to 0.1 mm
LONG ZVHypot(LONG a, LONG b);

// Printer information by kind (1 device mode, 2 driver, 3 printer, 4 port,
// 5 server, 6 share name); the kernel build knows kinds 1 to 3.
#define SPL_DEVMODE     1
#define SPL_DRIVERNAME  2
#define SPL_PRINTERNAME 3
#define SPL_PORTNAME    4
#define SPL_SERVERNAME  5
#define SPL_SHARENAME   6
BOOL ZVGetSplData(HANDLE hPrinter, PVOID pBuf, int iKind, PDWORD pcbData);
UINT GETACP(void);

#if !defined(ZV_KERNEL_MODE)
// Starts a program, not waited for, its window shown as wShow (SW_...):
// pszProgram is the program to start (NULL: the line's first item), pszLine
// its whole command line, the program's path first and quoted by the caller
// where it holds a blank. With phProcess the process's handle is handed over
// (CloseHandle), else closed at once. FALSE with the start's last error.
BOOL ZVStartProgram(LPCSTR pszProgram, LPSTR pszLine, WORD wShow, HANDLE *phProcess);
// Appends one item to a command line of cchLine characters, quoted when it
// is empty or holds a blank, so that the program receives it as one
// argument. FALSE, the line unchanged but for a cut item, when the item holds
// a quote (it cannot be passed) or does not fit.
BOOL ZVAppendCommandItem(LPSTR pszLine, size_t cchLine, LPCSTR pszItem);
#endif

// ---- Resource module -------------------------------------------------------

#if defined(ZV_KERNEL_MODE)
HANDLE ZVLoadResDLL(HDEV hdev);
#elif defined(ZV_DESPOOLER_SIDE)
HANDLE ZVLoadResDLL(LPCSTR pszDataFile);
#else
HANDLE ZVLoadResDLL(HANDLE hPrinter);
#endif
void ZVFreeResDLL(HANDLE hModule);
PVOID ZVGetResource(HANDLE hModule, WORD wId, WORD wType);
void ZVFreeResource(PVOID pv);
// TRUE when every count and offset of a model record, or the paper table's row
// count, stays inside the resource's cb bytes. ZVGetResource refuses a record
// that fails, with the last error ERROR_INVALID_DATA.
BOOL ZVCheckModelInfo(PCMODELINFO pmi, DWORD cb);
BOOL ZVCheckPaperTable(const PAPERTABLE *pTable, DWORD cb);
int ZVGetPrinterID(HANDLE hModule, LPCSTR pszModelName);
// The number of a printer's model in the resource module, looked up by the
// printer's driver name; -1 when the name cannot be read (or is longer than 63
// characters), else what ZVGetPrinterID answers.
int ZVGetPrinterModelID(HANDLE hPrinter, HANDLE hModule);
ULONG_PTR ZVGetPaperInfo(const PAPERTABLE *pTable, SHORT sPaperId, int iKind, int iResolution);
SHORT ZVGetPaperID(HANDLE hModule, const PAPERTABLE *pTable, LPCWSTR pszName, BOOL bBaseIds);
int ZVLoadString(HANDLE hModule, UINT uId, LPWSTR pBuf, int cchBuf, BOOL bBaseIds);
BOOL IsMotherLang(WORD wLanguage);
// The base-ids flag of a model under the two-language rule.
BOOL ZVBaseIds(PCMODELINFO pmi);
PTTSUBSTTABLE ZVConvertSubstTblRes(const TTSUBSTTABLERES *pRes);
// The printer's substitution table: printer data, else resource 515 of the id.
// TRUE with NULL: the stored table is unusable (substitution off).
BOOL ZVLoadTTSubstTable(HANDLE hPrinter, HANDLE hModule, WORD wSubstId, PTTSUBSTTABLE *ppTable);

// ---- Device mode -------------------------------------------------------------

BOOL IsMyDevmode(const DEVMODEW *pdm);
BOOL ZVGetDefDevmode(HANDLE hModule, int iModelId, PDRIVERDEVMODE pdmOut);
BOOL ZVMergeDevmode(PDRIVERDEVMODE pdmDst, const DEVMODEW *pdmSrc, BOOL bPublicOnly);
BOOL MergeOldDevmode(PDRIVERDEVMODE pdmDst, const DEVMODEW *pdmSrc);
BOOL MergeFrom100to110(PDRIVERDEVMODE pdmDst, const DEVMODEW *pdmSrc);

// ---- Forms -------------------------------------------------------------------

struct FORM_INFO_1W;
PFORMBASE ZVGetFormBase(HANDLE hModule, HANDLE hPrinter, PCMODELINFO pmi);
BOOL ZVIsUsableForm(const FORM_INFO_1W *pForm, PCMODELINFO pmi);
// Places one usable spooler form. While a FORMBASE is built its count holds
// the entries allocated, and no form is placed at or past it.
BOOL ZVFillForm(HANDLE hModule, const FORM_INFO_1W *pForm, PFORMBASE pfb, PCMODELINFO pmi,
                WORD wFormId, const PAPERTABLE *pTable, int cFilled, int *pcModelPlaced,
                BOOL *pbAdded);
void ZVAddForms(HANDLE hModule, HANDLE hPrinter, PCMODELINFO pmi, const PAPERTABLE *pTable);
PFORMBASE ZVCheckUserDefinePaperSize(PFORMBASE pfb, const DRIVERDEVMODE *pdm);
WORD ZVGetPrnFormId(const FORMBASE *pfb, WORD wFormId);
BOOL ZVGetFormMMSize(const FORMBASE *pfb, WORD wFormId, PLONG plWidth, PLONG plLength);
BOOL ZVGetFormImageArea(const FORMBASE *pfb, WORD wFormId, PRECTL prcl);
LPCWSTR ZVGetFormName(const FORMBASE *pfb, WORD wFormId);
BOOL ZVGetFormCapDuplex(const FORMBASE *pfb, WORD wFormId);
WORD ZVGetFormId(const FORMBASE *pfb, LPCWSTR pszName);
BOOL ZVGetZoomRatio(const FORMBASE *pfb, WORD wOutputId, WORD wPageId, PWORD pwRatios);
// The entry of a form id, NULL when the base has none.
const FORMBASEENTRY *ZVFindFormEntry(const FORMBASE *pfb, WORD wFormId);

// ---- Device property record ------------------------------------------------

LONG ZVGetPrinterData(HANDLE hPrinter, LPCSTR pszValue, PVOID pBuf, DWORD cbBuf);
DWORD ZVSetPrinterData(HANDLE hPrinter, LPCSTR pszValue, LPCVOID pData, DWORD cbData);
BOOL ZVGetDefProperty(HANDLE hModule, PDEVICEPROPERTY pdpOut, int iModelId);
void ZVValidateOPSList(PCMODELINFO pmi, PDEVICEPROPERTY pdp);
void ZVValidateOptionSlot(PCMODELINFO pmi, PDEVICEPROPERTY pdp);
void ZVValidateMemory(PCMODELINFO pmi, PDEVICEPROPERTY pdp);
void ZVValidateProperty(HANDLE hModule, PCMODELINFO pmi, PDEVICEPROPERTY pdp, HANDLE hPrinter,
                        const FORMBASE *pfb);

// ---- Validation ----------------------------------------------------------------

// Repairs the device mode in place against the model, the installed options
// and the forms. FALSE (nothing changed) when the model default cannot be read.
BOOL ZVValidateDevMode(HANDLE hModule, PCMODELINFO pmi, PDRIVERDEVMODE pdm, PDEVICEPROPERTY pdp,
                       HANDLE hPrinter, PFORMBASE pfb, const PAPERTABLE *pTable);
BOOL SupportSource(PCMODELINFO pmi, SHORT sSource, const DEVICEPROPERTY *pdp);
BOOL SupportDestination(PCMODELINFO pmi, SHORT sTray);
BOOL SupportPaper(SHORT sPaper, const FORMBASE *pfb, BOOL bFullSizeOnly);
int ZVGetMailboxRange(PCMODELINFO pmi, const DEVICEPROPERTY *pdp, BOOL bLast);
