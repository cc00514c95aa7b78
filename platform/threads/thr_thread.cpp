// Threads: each runs its start routine on a host thread of its own; the
// handle becomes signaled when the routine has returned.
#include <atomic>
#include <thread>

#include "waitable.h"
#include "win/threads.h"
#include "zvplat/machine.h"
#include "base/entry.h"

using namespace zvplat::threads;

namespace {

// Ids start at 1 because 0 in t_threadId means that the thread has none yet.
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

// Take is not overridden, so a wait uses nothing up: once done is set, every later wait succeeds
// too.
class ThreadObject : public Waitable
{
  public:
    bool Signaled(DWORD) const override { return done; }
    bool done = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD threadId = 0;
};

} // namespace

ZVAPI DWORD WINAPI GetCurrentThreadId(void) noexcept
{
    // A thread not started by CreateThread gets its id here, on its first call.
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

ZVAPI HANDLE WINAPI CreateThread(SECURITY_ATTRIBUTES *, SIZE_T,
                                 LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                                 DWORD dwCreationFlags, LPDWORD lpThreadId) noexcept
{
    if (lpStartAddress == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    if (dwCreationFlags & CREATE_SUSPENDED) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return NULL;
    }
    return zvplat::Entry(__func__, (HANDLE)NULL, [&]() -> HANDLE {
        auto object = std::make_shared<ThreadObject>();
        // The id is drawn before the thread starts, so the creator can report it without waiting
        // for the thread to run.
        object->threadId = g_nextThreadId.fetch_add(1);
        HANDLE h = zvplat::NewHandle(object);
        if (h == NULL)
            return NULL;
        // The lambda keeps its own reference to the object, so the thread can still store its
        // result after the caller has closed the handle.
        std::thread([object, lpStartAddress, lpParameter] {
            // Must come before the start routine, or GetCurrentThreadId would draw a second id
            // there.
            t_threadId = object->threadId;
            DWORD rc = lpStartAddress(lpParameter);
            std::lock_guard<std::mutex> lock(WaitLock());
            // Set under the same lock as done, so a waiter that sees the thread ended also reads
            // its final exit code.
            object->exitCode = rc;
            object->done = true;
            NotifyWaiters();
        }).detach();
        if (lpThreadId)
            *lpThreadId = object->threadId;
        return h;
    });
}

ZVAPI BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) noexcept
{
    return ExitCodeOf<ThreadObject>(hThread, lpExitCode);
}
