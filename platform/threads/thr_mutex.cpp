// Mutexes: owned by one thread at a time, recursively; a wait takes it.
#include <map>
#include <string>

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

std::map<std::string, std::weak_ptr<MutexObject>> g_named; // under WaitLock

} // namespace

ZVAPI HANDLE WINAPI CreateMutexA(SECURITY_ATTRIBUTES *, BOOL bInitialOwner, LPCSTR lpName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HANDLE {
        DWORD tid = GetCurrentThreadId();
        std::lock_guard<std::mutex> lock(WaitLock());
        HANDLE hExisting = NULL;
        if (OpenExistingNamed(g_named, lpName, &hExisting))
            return hExisting;
        auto object = std::make_shared<MutexObject>();
        if (bInitialOwner)
            object->Take(tid);
        return PublishNamed(g_named, lpName, object);
    });
}

ZVAPI BOOL WINAPI ReleaseMutex(HANDLE hMutex) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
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
