// Mutexes: owned by one thread at a time, recursively; a wait takes it. A
// named mutex is shared by the machine's processes.
#include <algorithm>
#include <memory>
#include <vector>

#include "shared_object.h"
#include "waitable.h"
#include "win/threads.h"
#include "base/entry.h"

using namespace zvplat::threads;

namespace {

// Implements recursive mutexes, with unnamed ones held in this object and named ones passed to
// SharedObject. The first Take by a thread records the mutex in that thread's t_owned list. When
// the thread ends, the list's destructor calls OwnerEnded, which frees a mutex still held and
// marks it abandoned for the next TakeAbandoned to report. Owner and count change under WaitLock
// once other threads can reach the object.
class MutexObject : public Waitable, public std::enable_shared_from_this<MutexObject>
{
  public:
    bool Signaled(DWORD tid) const override { return owner == 0 || owner == tid; }
    void Take(DWORD tid) override
    {
        owner = tid;
        // Only the step from 0 to 1 is recorded; recursive takes just raise the count.
        // shared_from_this needs an object held by a shared_ptr, which CreateMutexA provides.
        if (count++ == 0)
            NoteOwnedMutex(shared_from_this(), tid);
    }
    bool TakeAbandoned(DWORD tid) override
    {
        bool was = abandoned;
        abandoned = false;
        Take(tid);
        return was;
    }
    void OwnerEnded(DWORD tid) override
    {
        // Takes WaitLock itself, so the caller must not hold it. The test below skips a mutex that
        // was released, or taken by another thread, since it was recorded.
        std::lock_guard<std::mutex> lock(WaitLock());
        if (owner == tid && count > 0) {
            owner = 0;
            count = 0;
            abandoned = true;
            NotifyWaiters();
        }
    }
    DWORD owner = 0;
    LONG count = 0;
    bool abandoned = false; // the owner ended without releasing it
};

// The mutexes a thread has taken, each with the thread's id: when the
// thread ends, those it still owns are abandoned.
struct OwnedMutexes
{
    // Weak references, so the list does not keep a mutex alive after its last handle is gone.
    std::vector<std::pair<std::weak_ptr<Waitable>, DWORD>> owned;
    ~OwnedMutexes()
    {
        for (auto &entry : owned)
            if (auto mutex = entry.first.lock())
                mutex->OwnerEnded(entry.second);
    }
};

thread_local OwnedMutexes t_owned;

} // namespace

namespace zvplat::threads {

void NoteOwnedMutex(const std::shared_ptr<Waitable> &mutex, DWORD tid)
{
    // This is the calling thread's own list, so tid must be the caller's id; otherwise the entry
    // would be acted on when the wrong thread ends.
    auto &owned = t_owned.owned;
    // One entry per mutex, none for a mutex that has gone.
    owned.erase(std::remove_if(owned.begin(), owned.end(),
                               [&](const std::pair<std::weak_ptr<Waitable>, DWORD> &entry) {
                                   auto held = entry.first.lock();
                                   return !held || held == mutex;
                               }),
                owned.end());
    owned.emplace_back(mutex, tid);
}

} // namespace zvplat::threads

ZVAPI HANDLE WINAPI CreateMutexA(SECURITY_ATTRIBUTES *, BOOL bInitialOwner, LPCSTR lpName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HANDLE {
        if (lpName != NULL && *lpName) {
            SharedInit init;
            init.owned = bInitialOwner != FALSE;
            return SharedCreateHandle(SHARED_MUTEX, lpName, init);
        }
        auto object = std::make_shared<MutexObject>();
        // Taken without WaitLock because no other thread can reach the object before it has a
        // handle.
        if (bInitialOwner)
            object->Take(GetCurrentThreadId());
        return UnnamedCreateHandle(object);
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
        // Only the outermost release frees the mutex and wakes waiters: after three takes, the
        // third release does it. The thread's list entry stays, and OwnerEnded's owner test makes
        // it harmless.
        if (--object->count == 0) {
            object->owner = 0;
            NotifyWaiters();
        }
        return TRUE;
    });
}
