// Waits on one or several waitable handles, with or without a time limit.
#include <algorithm>
#include <chrono>
#include <vector>

#include "shared_object.h"
#include "waitable.h"
#include "win/threads.h"
#include "base/entry.h"

namespace zvplat::threads {

// Never destroyed: detached threads (a process's watcher, a thread's end)
// may still signal a change while the process exits.
std::mutex &WaitLock()
{
    static std::mutex *lock = new std::mutex;
    return *lock;
}

std::condition_variable &WaitChanged()
{
    static std::condition_variable *cv = new std::condition_variable;
    return *cv;
}

} // namespace zvplat::threads

using namespace zvplat::threads;

namespace {

// A look at the objects under WaitLock (and the locks of the shared ones,
// taken in address order): the wait's result when it is satisfied, with the
// objects taken, else WAIT_TIMEOUT.
DWORD lookAt(const std::vector<std::shared_ptr<Waitable>> &objects,
             const std::vector<SharedObject *> &shared, const std::vector<SharedObject *> &locks,
             BOOL bWaitAll, DWORD tid)
{
    for (SharedObject *p : locks)
        p->Lock();
    auto signaled = [&](size_t i) {
        return shared[i] ? shared[i]->SignaledLocked(tid) : objects[i]->Signaled(tid);
    };
    // Whether taking it found it abandoned.
    auto take = [&](size_t i) {
        if (shared[i])
            return shared[i]->TakeLocked(tid);
        return objects[i]->TakeAbandoned(tid);
    };
    DWORD result = WAIT_TIMEOUT;
    if (bWaitAll) {
        bool all = true;
        for (size_t i = 0; i < objects.size() && all; i++)
            all = signaled(i);
        if (all) {
            result = WAIT_OBJECT_0;
            for (size_t i = 0; i < objects.size(); i++)
                if (take(i) && result == WAIT_OBJECT_0)
                    result = WAIT_ABANDONED_0 + (DWORD)i;
        }
    } else {
        for (size_t i = 0; i < objects.size(); i++)
            if (signaled(i)) {
                result = (take(i) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + (DWORD)i;
                break;
            }
    }
    for (auto it = locks.rbegin(); it != locks.rend(); ++it)
        (*it)->Unlock();
    return result;
}

DWORD waitFor(DWORD nCount, const HANDLE *lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || lpHandles == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Waitable>> objects;
    std::vector<SharedObject *> shared; // per object: the shared one, or nullptr
    for (DWORD i = 0; i < nCount; i++) {
        auto object = zvplat::LookupHandle<Waitable>(lpHandles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        shared.push_back(dynamic_cast<SharedObject *>(object.get()));
        objects.push_back(std::move(object));
    }
    std::vector<SharedObject *> locks;
    for (SharedObject *p : shared)
        if (p)
            locks.push_back(p);
    std::sort(locks.begin(), locks.end());
    locks.erase(std::unique(locks.begin(), locks.end()), locks.end());
    // One shared object is waited for on its change count, which the other
    // processes raise; several objects of which some are shared are looked
    // at again every few milliseconds. A mutex's owner that ends changes
    // nothing, so waits on shared objects look again at least every 50 ms.
    SharedObject *pOnly = nCount == 1 ? shared[0] : nullptr;
    const auto slice = std::chrono::milliseconds(pOnly ? 50 : 5);

    DWORD tid = GetCurrentThreadId();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    std::unique_lock<std::mutex> lock(WaitLock());
    bool timedOut = false;
    for (;;) {
        uint32_t seq = pOnly ? pOnly->Sequence() : 0;
        DWORD result = lookAt(objects, shared, locks, bWaitAll, tid);
        if (result != WAIT_TIMEOUT || timedOut)
            return result;
        auto now = std::chrono::steady_clock::now();
        auto until = deadline;
        if (!locks.empty() && (dwMilliseconds == INFINITE || now + slice < deadline))
            until = now + slice;
        if (pOnly) {
            lock.unlock();
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
            pOnly->WaitChange(seq, (DWORD)(ms > 0 ? ms : 0));
            lock.lock();
        } else if (dwMilliseconds == INFINITE && locks.empty()) {
            WaitChanged().wait(lock);
        } else {
            WaitChanged().wait_until(lock, until);
        }
        // One last look once the time is up: the change may have come with it.
        if (dwMilliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline)
            timedOut = true;
    }
}

} // namespace

ZVAPI DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) noexcept
{
    return zvplat::Entry(__func__, WAIT_FAILED,
                         [&]() -> DWORD { return waitFor(1, &hHandle, FALSE, dwMilliseconds); });
}

ZVAPI DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE *lpHandles, BOOL bWaitAll,
                                          DWORD dwMilliseconds) noexcept
{
    return zvplat::Entry(__func__, WAIT_FAILED, [&]() -> DWORD {
        return waitFor(nCount, lpHandles, bWaitAll, dwMilliseconds);
    });
}
