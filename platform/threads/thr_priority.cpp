// Thread priorities. The stand-in leaves scheduling to the host system: a
// priority is checked and has no effect.

#include "waitable.h"
#include "win/threads.h"
#include "base/entry.h"

using namespace zvplat::threads;

ZVAPI BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        auto object = zvplat::LookupHandle<Waitable>(hThread);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        bool valid =
            (nPriority >= THREAD_PRIORITY_LOWEST && nPriority <= THREAD_PRIORITY_HIGHEST) ||
            nPriority == THREAD_PRIORITY_IDLE || nPriority == THREAD_PRIORITY_TIME_CRITICAL;
        if (!valid) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return TRUE;
    });
}
