// Code pages, character conversion, string helpers, formatting and the
// locale identifiers of the Windows stand-in.
#pragma once

#include <cstdarg>

#include "win/base.h"

// Code pages.
#define CP_ACP        0
#define CP_OEMCP      1
#define CP_MACCP      2
#define CP_THREAD_ACP 3
#define CP_SYMBOL     42
#define CP_UTF7       65000
#define CP_UTF8       65001

// Bits for the dwFlags argument of MultiByteToWideChar. win/user.h uses the same MB_ prefix for
// message boxes, so 0x00000001 is MB_PRECOMPOSED here and MB_OKCANCEL there; the compiler does not
// catch a mix-up.
#define MB_PRECOMPOSED       0x00000001
#define MB_COMPOSITE         0x00000002
#define MB_USEGLYPHCHARS     0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

// A flag that the code page does not allow (UTF-8 takes only the error flags).
#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

// Bits for WideCharToMultiByte. The error flag is 0x80 here but 0x08 in the MB_ set, so the two
// cannot be exchanged.
#define WC_COMPOSITECHECK    0x00000200
#define WC_DISCARDNS         0x00000010
#define WC_SEPCHARS          0x00000020
#define WC_DEFAULTCHAR       0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// The two lengths use different units: cbMultiByte counts bytes, cchWideChar counts wide
// characters. Passing the sizeof of a wide buffer as cchWideChar overstates its room.
ZVAPI int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                                     int cbMultiByte, LPWSTR lpWideCharStr,
                                     int cchWideChar) noexcept;
ZVAPI int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                     int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                     LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) noexcept;
ZVAPI UINT WINAPI GetACP(void) noexcept;
ZVAPI UINT WINAPI GetOEMCP(void) noexcept;
ZVAPI BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) noexcept;
ZVAPI BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) noexcept;

// Character stepping and case. CharUpper/CharLower take either a string,
// changed in place, or a single character in the low word of the pointer.
ZVAPI LPSTR WINAPI CharNextA(LPCSTR lpsz) noexcept;
ZVAPI LPSTR WINAPI CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent) noexcept;
ZVAPI LPSTR WINAPI CharUpperA(LPSTR lpsz) noexcept;
ZVAPI LPWSTR WINAPI CharUpperW(LPWSTR lpsz) noexcept;
ZVAPI LPSTR WINAPI CharLowerA(LPSTR lpsz) noexcept;
ZVAPI LPWSTR WINAPI CharLowerW(LPWSTR lpsz) noexcept;
// The plain names map to the A forms with no UNICODE switch, so wide text needs the W name spelled
// out.
#define CharNext  CharNextA
#define CharPrev  CharPrevA
#define CharUpper CharUpperA
#define CharLower CharLowerA

// String helpers.
ZVAPI int WINAPI lstrlenA(LPCSTR lpString) noexcept;
ZVAPI int WINAPI lstrlenW(LPCWSTR lpString) noexcept;
ZVAPI LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2) noexcept;
ZVAPI LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) noexcept;
// By the Win32 contract iMaxLength counts the terminating NUL: a limit of 4 copies at most 3
// characters of text.
ZVAPI LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) noexcept;
ZVAPI LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) noexcept;
ZVAPI LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2) noexcept;
ZVAPI LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) noexcept;
ZVAPI int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) noexcept;
ZVAPI int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) noexcept;
ZVAPI int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) noexcept;
ZVAPI int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) noexcept;
#define lstrlen  lstrlenA
#define lstrcpy  lstrcpyA
#define lstrcpyn lstrcpynA
#define lstrcat  lstrcatA
#define lstrcmp  lstrcmpA
#define lstrcmpi lstrcmpiA

// Formatting: %c %d %i %u %x %X %s %S with h, l and I64 sizes, flags - 0 #,
// width and precision. The output holds at most 1024 characters with its NUL.
ZVAPI int CDECL wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) noexcept;
ZVAPI int CDECL wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) noexcept;
// The caller starts arglist before the call and must not read on from it afterwards without a
// fresh va_start or a va_copy made earlier.
ZVAPI int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) noexcept;
ZVAPI int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) noexcept;
#define wsprintf  wsprintfA
#define wvsprintf wvsprintfA

// Language and locale identifiers.
#define MAKELANGID(p, s)      ((((WORD)(s)) << 10) | (WORD)(p))
// The cast to WORD comes before the mask, so an LCID may be passed too and its sort id drops out.
// For 0x0409 the low ten bits give 0x09, LANG_ENGLISH.
#define PRIMARYLANGID(lgid)   ((WORD)(lgid)&0x3ff)
// Takes the upper six bits: 0x0804 >> 10 is 2, the simplified form of LANG_CHINESE. A sublanguage
// given to MAKELANGID must be below 64 to fit a LANGID.
#define SUBLANGID(lgid)       ((WORD)(lgid) >> 10)
// The sort id fills the upper word and the language the lower: language 0x0411 with sort 1 gives
// 0x00010411, and LANGIDFROMLCID takes 0x0411 back out.
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LANGIDFROMLCID(lcid)  ((WORD)(lcid))
#define SORT_DEFAULT          0x0

#define LANG_NEUTRAL  0x00
#define LANG_CHINESE  0x04
#define LANG_GERMAN   0x07
#define LANG_ENGLISH  0x09
#define LANG_FRENCH   0x0c
#define LANG_ITALIAN  0x10
#define LANG_JAPANESE 0x11
#define LANG_KOREAN   0x12
#define LANG_SPANISH  0x0a

// A sublanguage number means something only together with its primary language: 0x01 is English
// US, traditional Chinese and Korean alike.
#define SUBLANG_NEUTRAL             0x00
#define SUBLANG_DEFAULT             0x01
#define SUBLANG_SYS_DEFAULT         0x02
#define SUBLANG_ENGLISH_US          0x01
#define SUBLANG_CHINESE_TRADITIONAL 0x01
#define SUBLANG_CHINESE_SIMPLIFIED  0x02
#define SUBLANG_KOREAN              0x01

// These work out as 0x0800 and 0x0400: the primary part is neutral in both, and the sublanguage
// alone tells system from user.
#define LANG_SYSTEM_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT)
#define LANG_USER_DEFAULT   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)

ZVAPI LANGID WINAPI GetUserDefaultLangID(void) noexcept;
ZVAPI LANGID WINAPI GetSystemDefaultLangID(void) noexcept;
ZVAPI LCID WINAPI GetUserDefaultLCID(void) noexcept;
ZVAPI LCID WINAPI GetSystemDefaultLCID(void) noexcept;
