// The registry of the Windows stand-in: keys and typed values, kept in files
// under the machine's root so that every process of the machine sees them.
// Results are error codes (ERROR_SUCCESS on success), not last errors.
#pragma once

#include "win/base.h"
#include "win/files.h"

#ifndef ERROR_BADDB
// Declares access to a tree of keys holding typed values. A caller starts from a predefined root,
// opens or creates a key with the rights it needs, reads, writes or enumerates through that
// handle, and ends with RegCloseKey. Because success is zero, a plain truth test on a result is
// true on failure, the reverse of the BOOL calls elsewhere in the platform.
#define ERROR_BADDB 1009L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

typedef DWORD REGSAM;
typedef LONG LSTATUS;

// The cast through the 32-bit signed LONG sign-extends the value: on a 64-bit build this root is
// 0xFFFFFFFF80000000, not 0x80000000. Code that compares or builds root handles must use the same
// casts.
#define HKEY_CLASSES_ROOT  ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER  ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS         ((HKEY)(ULONG_PTR)((LONG)0x80000003))

#define DELETE                 0x00010000
#define READ_CONTROL           0x00020000
#define KEY_QUERY_VALUE        0x0001
#define KEY_SET_VALUE          0x0002
#define KEY_CREATE_SUB_KEY     0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY             0x0010
#define KEY_CREATE_LINK        0x0020
#define KEY_WOW64_64KEY        0x0100
#define KEY_WOW64_32KEY        0x0200
// READ_CONTROL with query (0x1), enumerate (0x8) and notify (0x10): 0x20000 + 0x19.
#define KEY_READ               0x00020019
// READ_CONTROL with set value (0x2) and create subkey (0x4); it gives no right to query, so
// reading back needs KEY_READ too.
#define KEY_WRITE              0x00020006
#define KEY_EXECUTE            KEY_READ
// The six key rights 0x01 to 0x20 add up to 0x3F; the two WOW64 view flags lie outside this mask
// and must be added separately.
#define KEY_ALL_ACCESS         0x000F003F

// Zero, so it cannot be tested with a bit mask; it is the absence of REG_OPTION_VOLATILE.
#define REG_OPTION_NON_VOLATILE   0x00000000
#define REG_OPTION_VOLATILE       0x00000001
#define REG_OPTION_CREATE_LINK    0x00000002
#define REG_OPTION_BACKUP_RESTORE 0x00000004
#define REG_OPTION_OPEN_LINK      0x00000008

#define REG_CREATED_NEW_KEY     0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

// win/spooler.h defines some of these names with the same values when REG_NONE is not yet defined,
// so the two lists must stay equal.
#define REG_NONE                0
#define REG_SZ                  1
#define REG_EXPAND_SZ           2
#define REG_BINARY              3
#define REG_DWORD               4
// Same number as REG_DWORD, so a switch cannot have a case for both.
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN    5
#define REG_MULTI_SZ            7
#define REG_QWORD               11

ZVAPI LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                PHKEY phkResult) noexcept;
ZVAPI LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                PHKEY phkResult) noexcept;
// On success lpdwDisposition tells whether the key was created or already there.
ZVAPI LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                                  DWORD dwOptions, REGSAM samDesired,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                  LPDWORD lpdwDisposition) noexcept;
ZVAPI LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                                  DWORD dwOptions, REGSAM samDesired,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                  LPDWORD lpdwDisposition) noexcept;
ZVAPI LONG WINAPI RegCloseKey(HKEY hKey) noexcept;
ZVAPI LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) noexcept;
ZVAPI LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) noexcept;
// lpcchName is room in characters including the NUL on entry and the length without it on return,
// so reset it before each call of an enumeration.
ZVAPI LONG WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                                PFILETIME lpftLastWriteTime) noexcept;
ZVAPI LONG WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                   LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen,
                                   LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                                   LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                   LPDWORD lpcbSecurityDescriptor,
                                   PFILETIME lpftLastWriteTime) noexcept;
ZVAPI LONG WINAPI RegFlushKey(HKEY hKey) noexcept;

// lpcbData counts bytes, in the wide form too: u"AB" with its NUL takes 6.
ZVAPI LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) noexcept;
ZVAPI LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved,
                                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) noexcept;
ZVAPI LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                 const BYTE *lpData, DWORD cbData) noexcept;
ZVAPI LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                                 const BYTE *lpData, DWORD cbData) noexcept;
ZVAPI LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) noexcept;
ZVAPI LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) noexcept;
ZVAPI LONG WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                                LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) noexcept;

// The plain names always mean the narrow functions, with no switch for wide builds; wide callers
// must write the W suffix.
#define RegOpenKeyEx    RegOpenKeyExA
#define RegCreateKeyEx  RegCreateKeyExA
#define RegDeleteKey    RegDeleteKeyA
#define RegEnumKeyEx    RegEnumKeyExA
#define RegQueryInfoKey RegQueryInfoKeyA
#define RegQueryValueEx RegQueryValueExA
#define RegSetValueEx   RegSetValueExA
#define RegDeleteValue  RegDeleteValueA
#define RegEnumValue    RegEnumValueA
