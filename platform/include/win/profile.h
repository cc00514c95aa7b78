// Initialization (profile) files of the Windows stand-in. A file name without
// a folder is looked for in the Windows folder, as on Windows.
#pragma once

#include "win/base.h"

// Reads and writes section/key/value text in initialization files; each call names the file
// itself, so there is no handle to open or close. By the Windows contract a string read returns
// the characters copied without the NUL, and nSize - 1 signals a cut value.
ZVAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                            LPSTR lpReturnedString, DWORD nSize,
                                            LPCSTR lpFileName) noexcept;
ZVAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                            LPWSTR lpReturnedString, DWORD nSize,
                                            LPCWSTR lpFileName) noexcept;
// The default is signed but the result is unsigned, so a default of -1 comes back as 0xFFFFFFFF;
// cast to INT before testing for a negative.
ZVAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault,
                                        LPCSTR lpFileName) noexcept;
ZVAPI UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault,
                                        LPCWSTR lpFileName) noexcept;
ZVAPI DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize,
                                             LPCSTR lpFileName) noexcept;
// By the Windows contract a NULL lpString deletes the key, and a NULL lpKeyName deletes the whole
// section.
ZVAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                             LPCSTR lpFileName) noexcept;
ZVAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                             LPCWSTR lpFileName) noexcept;
#define GetPrivateProfileString   GetPrivateProfileStringA
#define GetPrivateProfileInt      GetPrivateProfileIntA
#define GetPrivateProfileSection  GetPrivateProfileSectionA
#define WritePrivateProfileString WritePrivateProfileStringA
