// Mutexes: owned by one thread at a time, recursively; a wait takes it. A
// named mutex is shared by the machine's processes.
#include "shared_object.h"
#include "waitable.h"
#include "win/threads.h"
#include "base/entry.h"

using namespace zvplat::threads;

namespace {

class MutexObject : public Waitable
{
  public:
    bool Signaled(DWORD tid) const override { return owner == 0 || owner == tid; }
    void Take(DWORD tid) override
    {
        owner = tid;
        count++;
    }
    DWORD owner = 0;
    LONG count = 0;
};

} // namespace

ZVAPI HANDLE WINAPI CreateMutexA(SECURITY_ATTRIBUTES *, BOOL bInitialOwner, LPCSTR lpName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HANDLE {
        if (lpName != NULL && *lpName) {
            SharedInit init;
            init.owned = bInitialOwner != FALSE;
            return SharedCreateHandle(SHARED_MUTEX, lpName, init);
        }
        auto object = std::make_shared<MutexObject>();
        if (bInitialOwner)
            object->Take(GetCurrentThreadId());
        HANDLE h = zvplat::NewHandle(object);
        if (h != NULL)
            SetLastError(ERROR_SUCCESS);
        return h;
    });
}

ZVAPI HANDLE WINAPI OpenMutexA(DWORD, BOOL, LPCSTR lpName) noexcept
{
    return zvplat::Entry(__func__, (HANDLE)NULL,
                         [&]() -> HANDLE { return SharedOpenHandle(SHARED_MUTEX, lpName); });
}

ZVAPI BOOL WINAPI ReleaseMutex(HANDLE hMutex) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        if (auto shared = zvplat::LookupHandle<SharedObject>(hMutex);
            shared && shared->Kind() == SHARED_MUTEX) {
            DWORD dwError = shared->ReleaseMutexBy(GetCurrentThreadId());
            if (dwError != ERROR_SUCCESS)
                SetLastError(dwError);
            return dwError == ERROR_SUCCESS;
        }
        auto object = zvplat::LookupHandle<MutexObject>(hMutex);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        DWORD tid = GetCurrentThreadId();
        std::lock_guard<std::mutex> lock(WaitLock());
        if (object->owner != tid || object->count == 0) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        if (--object->count == 0) {
            object->owner = 0;
            NotifyWaiters();
        }
        return TRUE;
    });
}
