// Critical sections over a recursive host mutex; the record's owner and
// recursion fields mirror the lock's state for readers of the record.
#include <mutex>

#include "win/threads.h"

namespace {
// Each critical section owns a heap-allocated recursive mutex through pvLock, made by Initialize
// and freed by Delete. The other calls reach it through lockOf, which gives null for a NULL record
// or one without a lock; Enter and Leave then do nothing.
std::recursive_mutex *lockOf(LPCRITICAL_SECTION cs)
{
    return cs ? static_cast<std::recursive_mutex *>(cs->pvLock) : nullptr;
}
} // namespace

ZVAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept
{
    if (lpCriticalSection == NULL)
        return;
    lpCriticalSection->pvLock = new (std::nothrow) std::recursive_mutex;
    lpCriticalSection->dwOwner = 0;
    lpCriticalSection->lRecursion = 0;
}

ZVAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept
{
    if (lpCriticalSection == NULL)
        return;
    // No thread may hold or be waiting for the lock at this point, as a mutex in use must not be
    // destroyed.
    delete lockOf(lpCriticalSection);
    lpCriticalSection->pvLock = nullptr;
}

ZVAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept
{
    if (auto *lock = lockOf(lpCriticalSection)) {
        lock->lock();
        // Written only once the lock is held, so threads entering never write these fields at the
        // same time.
        lpCriticalSection->dwOwner = GetCurrentThreadId();
        lpCriticalSection->lRecursion++;
    }
}

ZVAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept
{
    auto *lock = lockOf(lpCriticalSection);
    if (lock == nullptr || !lock->try_lock())
        return FALSE;
    lpCriticalSection->dwOwner = GetCurrentThreadId();
    lpCriticalSection->lRecursion++;
    return TRUE;
}

ZVAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept
{
    if (auto *lock = lockOf(lpCriticalSection)) {
        // Updated before unlock, since the next owner may write its own id right after it. After
        // two enters, the first leave keeps the owner and the second clears it.
        if (--lpCriticalSection->lRecursion == 0)
            lpCriticalSection->dwOwner = 0;
        lock->unlock();
    }
}
