// Module loader of the Windows stand-in. The resources of loaded modules are
// in win/resources.h, included here as the loader's family.
#pragma once

#include "win/base.h"
#include "win/resources.h"

// Exports by ordinal. A module that exports entries by ordinal defines, beside
// its exported functions, a table named ZvOrdinalExports that ends with {0, NULL}:
//   ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {{1, "ZVGetCompressBufferSize"}, ..., {0, NULL}};
// GetProcAddress with an ordinal (a value below 0x10000 in place of the name)
// looks the ordinal up in that table and resolves the name it gives.
struct ZVORDINALEXPORT
{
    WORD wOrdinal;
    const char *pszName;
};
#define ZV_ORDINAL_TABLE_NAME "ZvOrdinalExports"

#define DONT_RESOLVE_DLL_REFERENCES    0x00000001
#define LOAD_LIBRARY_AS_DATAFILE       0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH  0x00000008
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020

ZVAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) noexcept;
ZVAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) noexcept;
ZVAPI HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) noexcept;
ZVAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) noexcept;
ZVAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule) noexcept;
ZVAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) noexcept;
ZVAPI DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) noexcept;
ZVAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) noexcept;
ZVAPI HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) noexcept;
#define LoadLibrary       LoadLibraryA
#define LoadLibraryEx     LoadLibraryExA
#define GetModuleFileName GetModuleFileNameA
#define GetModuleHandle   GetModuleHandleA
