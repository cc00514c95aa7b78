// Waits on one or several waitable handles, with or without a time limit.
#include <chrono>
#include <vector>

#include "waitable.h"
#include "win/threads.h"
#include "base/entry.h"

namespace zvplat::threads {

std::mutex &WaitLock()
{
    static std::mutex lock;
    return lock;
}

std::condition_variable &WaitChanged()
{
    static std::condition_variable cv;
    return cv;
}

} // namespace zvplat::threads

using namespace zvplat::threads;

namespace {

DWORD waitFor(DWORD nCount, const HANDLE *lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || lpHandles == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Waitable>> objects;
    for (DWORD i = 0; i < nCount; i++) {
        auto object = zvplat::LookupHandle<Waitable>(lpHandles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    DWORD tid = GetCurrentThreadId();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    std::unique_lock<std::mutex> lock(WaitLock());
    bool timedOut = false;
    for (;;) {
        if (bWaitAll) {
            bool all = true;
            for (auto &o : objects)
                all = all && o->Signaled(tid);
            if (all) {
                for (auto &o : objects)
                    o->Take(tid);
                return WAIT_OBJECT_0;
            }
        } else {
            for (DWORD i = 0; i < nCount; i++)
                if (objects[i]->Signaled(tid)) {
                    objects[i]->Take(tid);
                    return WAIT_OBJECT_0 + i;
                }
        }
        if (timedOut)
            return WAIT_TIMEOUT;
        if (dwMilliseconds == INFINITE)
            WaitChanged().wait(lock);
        else if (WaitChanged().wait_until(lock, deadline) == std::cv_status::timeout &&
                 std::chrono::steady_clock::now() >= deadline)
            timedOut = true; // one last look: the change may have come with the timeout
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
