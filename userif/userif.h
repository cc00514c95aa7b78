// The printer interface DLL's own functions, shared by its sources.
#pragma once

#include "printui.h"
#include "settings.h"
#include "uidata.h"

// The DLL's instance handle, kept by the module entry.
extern HMODULE hModule;

// The UI resource module of the model: the high-end key when the model's
// high-end flag is set. NULL when the key or the module is missing.
HMODULE GetUIResource(HANDLE hPrinter, PCMODELINFO pmi);
// TRUE when the model's high-end flag (byte 81, 0x80) is set.
BOOL ZVIsHighEnd(PCMODELINFO pmi);

// TRUE when "zvuser.chk" can be created for writing in the driver's folder;
// the file is removed again unless it was there before.
BOOL ZVCheckCapableUserDefineData(HANDLE hPrinter);

// Builds a mode-4 record for the printer (stored or default device mode, the
// caller's merged, validated) and copies its device mode into pdmOut (892
// bytes) when one is given. FALSE when the record cannot be built.
BOOL ZVCheckDevmode(HANDLE hPrinter, const DEVMODEW *pdmIn, PDRIVERDEVMODE pdmOut);

// A new form base: pfb (or, without one, the model's form base) with the
// printer's user papers of the tag data placed before its last entry. NULL
// when the tag library or the tag data cannot be opened or holds no user
// papers; pfb is left as it is.
PFORMBASE ZVChangeFormBase(HANDLE hResource, HANDLE hPrinter, PCMODELINFO pmi, PFORMBASE pfb,
                           DWORD dwLangFlag);

// The printer's name as the spooler shows it to users, ANSI, in a new
// allocation (ZVMemFree); NULL on failure.
LPSTR ZVGetFriendlyNameA(HANDLE hPrinter);

// Document properties without user interface: 892, 1 or -1.
LONG SimpleDocumentProperties(PDOCUMENTPROPERTYHEADER pHeader);
// The header built and answered with or without the document sheet.
LONG ZVDocumentProperties(HWND hwnd, HANDLE hPrinter, LPWSTR pszDeviceName, DEVMODEW *pdmOut,
                          DEVMODEW *pdmIn, DWORD fMode);
// Starts the common property sheet with a sheet procedure; -1 when the
// property sheet library or its entry cannot be found.
LONG CallComPstUI(HWND hwnd, PFN_DrvPropertySheets pfnSheet, LPARAM lParam, LONG *plResult);

// The module of a module key for the printer named in ANSI: the printer is
// opened, the key's file resolved and the printer closed before the file is
// loaded. NULL on failure.
HMODULE LoadOurDll(LPCSTR pszPrinter, int iKey);

// The user's mailbox selection for the printer: the mask, or -1 when the key
// or the value is missing.
LONG ZVRegGetMailBoxNumFlag(HANDLE hPrinter);
// Stores the mask, creating the key: 1 written, 0 not written, -1 when the
// key's name cannot be built.
LONG ZVRegSetMailBoxNumFlag(HANDLE hPrinter, DWORD dwMask);

// TRUE when the printer's stored data can be written through the handle: the
// value "ZVPermission" (REG_DWORD 1) is stored.
BOOL ZVCheckPermission(HANDLE hPrinter);
