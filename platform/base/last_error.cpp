// The per-thread last-error value.
#include "win/base.h"

// Each thread reads back only the value it set itself, initially 0.
static thread_local DWORD t_dwLastError = 0;

ZVAPI DWORD WINAPI GetLastError(void)
{
    return t_dwLastError;
}
ZVAPI void WINAPI SetLastError(DWORD dwErrCode)
{
    t_dwLastError = dwErrCode;
}
