// Resources of loaded modules: typed data, string tables and their lookups.
#pragma once

#include "win/base.h"

#define RT_BITMAP     MAKEINTRESOURCE(2)
#define RT_ICON       MAKEINTRESOURCE(3)
#define RT_DIALOG     MAKEINTRESOURCE(5)
#define RT_STRING     MAKEINTRESOURCE(6)
#define RT_RCDATA     MAKEINTRESOURCE(10)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// Type and name are a string or MAKEINTRESOURCE(id); "#123" names id 123.
ZVAPI HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) noexcept;
ZVAPI HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) noexcept;
ZVAPI HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName,
                                   WORD wLanguage) noexcept;
ZVAPI HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName,
                                   WORD wLanguage) noexcept;
ZVAPI HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) noexcept;
ZVAPI LPVOID WINAPI LockResource(HGLOBAL hResData) noexcept;
ZVAPI DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) noexcept;
ZVAPI BOOL WINAPI FreeResource(HGLOBAL hResData) noexcept;

// Copies string `uID` (at most cchBufferMax - 1 characters, then a NUL) and
// returns the characters copied; 0 when the string is missing or empty.
// LoadStringW with cchBufferMax 0 stores a read-only pointer to the string
// (not NUL-terminated) in *(LPCWSTR *)lpBuffer and returns its length.
ZVAPI int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer,
                             int cchBufferMax) noexcept;
ZVAPI int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer,
                             int cchBufferMax) noexcept;

#define FindResource   FindResourceA
#define FindResourceEx FindResourceExA
#define LoadString     LoadStringA
