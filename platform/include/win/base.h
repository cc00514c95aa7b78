// Base types, constants, last error and memory of the Windows stand-in.
// Sizes follow the 32-bit driver model: DWORD and LONG are 32 bits, WCHAR is char16_t.
#pragma once

#include <cstddef>
#include <cstdint>

// C linkage keeps the plain function name as the symbol, so these entry points cannot be
// overloaded.
#define ZVAPI    extern "C"
// An entry point that a driver module exports (modules are built with hidden visibility).
#define ZVEXPORT extern "C" __attribute__((visibility("default")))
#define WINAPI
#define APIENTRY
#define CALLBACK
#define STDCALL
#define CDECL
#define FAR
#define NEAR
#define CONST const

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// A fixed 32-bit type and not the language's long, which is 64 bits on 64-bit Linux and would
// change the layout of structures.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
// Four bytes wide, unlike C++ bool, and able to hold values other than 0 and 1; test it against
// zero rather than comparing it with TRUE.
typedef int32_t BOOL;
typedef uint8_t BOOLEAN;
typedef int INT;
typedef unsigned int UINT;
typedef char CHAR;
typedef unsigned char UCHAR;
// Matches u"" literals. An L"" literal does not fit, because wchar_t is 32 bits on Linux.
typedef char16_t WCHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORDLONG;
typedef float FLOAT;
typedef void VOID;
// The _PTR types are as wide as a pointer. A handle or pointer kept as an integer needs one of
// them, since a DWORD would cut off its upper half in a 64-bit build.
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef size_t SIZE_T;
typedef ULONG_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
// Signed, so that a failure code, which has its top bit set, reads as negative.
typedef LONG HRESULT;

// The P and LP forms are the same type, since near and far pointers do not differ here.
typedef BYTE *PBYTE, *LPBYTE;
typedef WORD *PWORD, *LPWORD;
typedef DWORD *PDWORD, *LPDWORD;
typedef LONG *PLONG, *LPLONG;
typedef ULONG *PULONG;
typedef SHORT *PSHORT;
typedef USHORT *PUSHORT;
typedef BOOL *PBOOL, *LPBOOL;
typedef INT *PINT, *LPINT;
typedef UINT *PUINT;
typedef CHAR *PCHAR, *PSTR, *LPSTR;
typedef const CHAR *PCSTR, *LPCSTR;
typedef WCHAR *PWCHAR, *PWSTR, *LPWSTR;
typedef const WCHAR *PCWSTR, *LPCWSTR;
typedef void *PVOID, *LPVOID;
typedef const void *PCVOID, *LPCVOID;
typedef SIZE_T *PSIZE_T;

// HWND, HDC, HGLOBAL and the other names defined from HANDLE are all this one type, so the
// compiler does not catch one passed in place of another.
typedef void *HANDLE;
typedef HANDLE *PHANDLE, *LPHANDLE;
// Declared but not defined here, which makes HINSTANCE a pointer type of its own, distinct from
// the void pointer behind HANDLE.
struct HINSTANCE__;
typedef HINSTANCE__ *HINSTANCE;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HRSRC;
typedef HANDLE HKEY;
typedef HKEY *PHKEY;
typedef HANDLE HWND;
typedef HANDLE HDC;
typedef DWORD LCID;
typedef WORD LANGID;
// Laid out as 0x00BBGGRR with red in the lowest byte, so pure red is 0x000000FF.
typedef DWORD COLORREF;
// Generic entry address; void (*)(void) converts to any entry type without warnings.
typedef void (*FARPROC)(void);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAX_PATH             260
// All bits set, at full pointer width. It is not NULL, so a check for one does not catch the
// other.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// The first argument is the low byte: MAKEWORD(0x34, 0x12) is 0x1234.
#define MAKEWORD(a, b)      ((WORD)(((BYTE)((a)&0xff)) | ((WORD)((BYTE)((b)&0xff))) << 8))
// The low word comes first: MAKELONG(0x5678, 0x1234) is 0x12345678. The high word is widened to an
// unsigned DWORD before the shift, so a set top bit does not overflow a signed int.
#define MAKELONG(a, b)      ((LONG)(((WORD)((a)&0xffff)) | ((DWORD)((WORD)((b)&0xffff))) << 16))
#define LOWORD(l)           ((WORD)(((DWORD_PTR)(l)) & 0xffff))
// Takes bits 16 to 31 only, so HIWORD(0x12345678) is 0x1234 and anything above bit 31 in a
// pointer-sized value is ignored.
#define HIWORD(l)           ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w)           ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w)           ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// Carries a 16-bit number in a string pointer. The result must not be dereferenced, and the WORD
// cast drops any higher bits of the number.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE     MAKEINTRESOURCEA
// Tells such a number from a real string by its value being below 0x10000: 0xFFFF passes and
// 0x10000 does not. NULL passes too.
#define IS_INTRESOURCE(p)   ((((ULONG_PTR)(p)) >> 16) == 0)

// Error codes the driver and the platform report.
#define ERROR_SUCCESS                 0L
// The same value as ERROR_SUCCESS, so the two are interchangeable.
#define NO_ERROR                      0L
#define ERROR_INVALID_FUNCTION        1L
#define ERROR_FILE_NOT_FOUND          2L
#define ERROR_PATH_NOT_FOUND          3L
#define ERROR_TOO_MANY_OPEN_FILES     4L
#define ERROR_ACCESS_DENIED           5L
#define ERROR_INVALID_HANDLE          6L
#define ERROR_NOT_ENOUGH_MEMORY       8L
#define ERROR_BAD_FORMAT              11L
#define ERROR_INVALID_DATA            13L
#define ERROR_OUTOFMEMORY             14L
#define ERROR_NO_MORE_FILES           18L
#define ERROR_WRITE_FAULT             29L
#define ERROR_READ_FAULT              30L
#define ERROR_SHARING_VIOLATION       32L
#define ERROR_HANDLE_EOF              38L
#define ERROR_NOT_SUPPORTED           50L
#define ERROR_FILE_EXISTS             80L
#define ERROR_INVALID_PARAMETER       87L
#define ERROR_DISK_FULL               112L
#define ERROR_CALL_NOT_IMPLEMENTED    120L
#define ERROR_INSUFFICIENT_BUFFER     122L
#define ERROR_INVALID_NAME            123L
#define ERROR_MOD_NOT_FOUND           126L
#define ERROR_PROC_NOT_FOUND          127L
#define ERROR_DIR_NOT_EMPTY           145L
#define ERROR_ALREADY_EXISTS          183L
#define ERROR_ENVVAR_NOT_FOUND        203L
#define ERROR_MORE_DATA               234L
#define WAIT_TIMEOUT                  258L
#define ERROR_NO_MORE_ITEMS           259L
#define ERROR_INVALID_ADDRESS         487L
#define ERROR_NO_UNICODE_TRANSLATION  1113L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L
#define ERROR_INVALID_USER_BUFFER     1784L
#define ERROR_BADKEY                  1010L
#define ERROR_CANTOPEN                1011L
#define ERROR_CANTREAD                1012L
#define ERROR_CANTWRITE               1013L
#define ERROR_UNKNOWN_PRINTER_DRIVER  1797L
#define ERROR_INVALID_PRINTER_NAME    1801L
#define ERROR_PRINTER_ALREADY_EXISTS  1802L
#define ERROR_INVALID_PRINTER_COMMAND 1803L
#define ERROR_INVALID_DATATYPE        1804L
#define ERROR_INVALID_ENVIRONMENT     1805L
#define ERROR_INVALID_LEVEL           124L
#define ERROR_INVALID_FORM_NAME       1902L
#define ERROR_INVALID_FORM_SIZE       1903L
#define ERROR_PRINTER_DRIVER_IN_USE   3001L
#define ERROR_INVALID_PRINTER_STATE   1906L

// Last error, one per thread.
ZVAPI DWORD WINAPI GetLastError(void);
// The value is the calling thread's own, so an error set on one thread is not seen by another.
ZVAPI void WINAPI SetLastError(DWORD dwErrCode);

// Global and local allocations. Handles are the memory itself (fixed memory).
#define GMEM_FIXED    0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
// The combined flags add zero filling: GPTR is 0x0040 and GHND is 0x0042.
#define GPTR          (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND          (GMEM_MOVEABLE | GMEM_ZEROINIT)
// The LMEM flags used here have the same values as their GMEM counterparts.
#define LMEM_FIXED    0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR          (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND          (LMEM_MOVEABLE | LMEM_ZEROINIT)

ZVAPI HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// As the handle is the address itself, a block that moves gets a new handle, so callers must go on
// with the returned one. The size comes before the flags here, while HeapReAlloc takes the flags
// first.
ZVAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
ZVAPI HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
ZVAPI LPVOID WINAPI GlobalLock(HGLOBAL hMem);
ZVAPI BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
ZVAPI SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
ZVAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
ZVAPI HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
ZVAPI HLOCAL WINAPI LocalFree(HLOCAL hMem);
ZVAPI SIZE_T WINAPI LocalSize(HLOCAL hMem);

// Private heaps.
#define HEAP_NO_SERIALIZE        0x00000001
#define HEAP_GENERATE_EXCEPTIONS 0x00000004
#define HEAP_ZERO_MEMORY         0x00000008
ZVAPI HANDLE WINAPI HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize);
ZVAPI BOOL WINAPI HeapDestroy(HANDLE hHeap);
ZVAPI LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
ZVAPI LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes);
ZVAPI BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
ZVAPI SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);
ZVAPI HANDLE WINAPI GetProcessHeap(void);

// These expand to the C memory functions, which this header does not include, so a file using them
// needs <cstring> or <string.h>.
#define ZeroMemory(p, n)    memset((p), 0, (n))
// The length comes before the value, the reverse of memset, so the macro swaps them.
#define FillMemory(p, n, v) memset((p), (v), (n))
#define CopyMemory(d, s, n) memcpy((d), (s), (n))
// Allows the two ranges to overlap; CopyMemory, being memcpy, does not.
#define MoveMemory(d, s, n) memmove((d), (s), (n))
