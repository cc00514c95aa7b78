// Per-user data protection of the Windows stand-in: a byte blob sealed so that
// only the same user on the same machine can open it again.
#pragma once

#include "win/base.h"

// A counted byte buffer. Output buffers are allocated with LocalAlloc; the
// caller frees them with LocalFree.
struct DATA_BLOB
{
    DWORD cbData;
    BYTE *pbData;
};
typedef DATA_BLOB *PDATA_BLOB;

// The only flag taken: never ask the user anything.
#define CRYPTPROTECT_UI_FORBIDDEN 0x1

// Seals pDataIn for the current user into *pDataOut. The description, extra
// entropy, reserved and prompt arguments must be NULL (ERROR_CALL_NOT_IMPLEMENTED
// otherwise). FALSE with the last error on failure.
ZVAPI BOOL WINAPI CryptProtectData(DATA_BLOB *pDataIn, LPCWSTR szDataDescr,
                                   DATA_BLOB *pOptionalEntropy, PVOID pvReserved,
                                   PVOID pPromptStruct, DWORD dwFlags,
                                   DATA_BLOB *pDataOut) noexcept;
// Opens a blob sealed by CryptProtectData for the current user. A blob of
// another user, a changed blob or a missing key fails with ERROR_INVALID_DATA.
// *ppszDataDescr, when asked for, becomes NULL: no description is kept.
ZVAPI BOOL WINAPI CryptUnprotectData(DATA_BLOB *pDataIn, LPWSTR *ppszDataDescr,
                                     DATA_BLOB *pOptionalEntropy, PVOID pvReserved,
                                     PVOID pPromptStruct, DWORD dwFlags,
                                     DATA_BLOB *pDataOut) noexcept;
