// Semaphores: a count between 0 and a maximum; a wait takes one when the
// count is above 0. A named semaphore is shared by the machine's processes.
#include "shared_object.h"
#include "waitable.h"
#include "win/threads.h"
#include "base/entry.h"

using namespace zvplat::threads;

namespace {

// A semaphore without a name, private to this process. Signaled and Take run with WaitLock held.
// Take lowers the count without checking it, so it relies on the caller having seen Signaled
// return true under the same hold of the lock.
class SemaphoreObject : public Waitable
{
  public:
    bool Signaled(DWORD) const override { return count > 0; }
    void Take(DWORD) override { count--; }
    LONG count = 0;
    LONG maximum = 1;
};

} // namespace

ZVAPI HANDLE WINAPI CreateSemaphoreA(SECURITY_ATTRIBUTES *, LONG lInitialCount, LONG lMaximumCount,
                                     LPCSTR lpName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HANDLE {
        if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        // An empty name counts as no name. If the named semaphore already exists, its own count
        // and maximum stand and these are ignored; the handle then comes with ERROR_ALREADY_EXISTS
        // as last error.
        if (lpName != NULL && *lpName) {
            SharedInit init;
            init.count = lInitialCount;
            init.maximum = lMaximumCount;
            return SharedCreateHandle(SHARED_SEMAPHORE, lpName, init);
        }
        auto object = std::make_shared<SemaphoreObject>();
        object->count = lInitialCount;
        object->maximum = lMaximumCount;
        return UnnamedCreateHandle(object);
    });
}

ZVAPI HANDLE WINAPI OpenSemaphoreA(DWORD, BOOL, LPCSTR lpName) noexcept
{
    return zvplat::Entry(__func__, (HANDLE)NULL,
                         [&]() -> HANDLE { return SharedOpenHandle(SHARED_SEMAPHORE, lpName); });
}

ZVAPI BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount,
                                   LPLONG lpPreviousCount) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        // Named and unnamed semaphores are separate types, so the handle is tried as each in turn.
        // A shared object of another kind fails the Kind test and goes on to the second lookup.
        if (auto shared = zvplat::LookupHandle<SharedObject>(hSemaphore);
            shared && shared->Kind() == SHARED_SEMAPHORE) {
            DWORD dwError = shared->ReleaseSemaphoreBy(lReleaseCount, lpPreviousCount);
            if (dwError != ERROR_SUCCESS)
                SetLastError(dwError);
            return dwError == ERROR_SUCCESS;
        }
        auto object = zvplat::LookupHandle<SemaphoreObject>(hSemaphore);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Held over both check and addition, so two releases cannot each pass on the same old
        // count. Comparing with the room left avoids overflow in a sum: with count 2 and maximum
        // 5, releasing 3 fits and 4 fails.
        std::lock_guard<std::mutex> lock(WaitLock());
        // A release past the maximum changes nothing and fails.
        if (lReleaseCount <= 0 || lReleaseCount > object->maximum - object->count) {
            SetLastError(lReleaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
            return FALSE;
        }
        if (lpPreviousCount != NULL)
            *lpPreviousCount = object->count;
        object->count += lReleaseCount;
        // Wakes all waiters, not just lReleaseCount of them; each looks again under WaitLock, and
        // those that find the count back at 0 go on waiting.
        NotifyWaiters();
        return TRUE;
    });
}
