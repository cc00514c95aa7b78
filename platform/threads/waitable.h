// Waitable kernel objects of the threads and process areas: one lock and one
// condition for all of them, so that a wait on several objects of different
// kinds sees every change. Internal to the platform.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "zvplat/handles.h"

namespace zvplat::threads {

std::mutex &WaitLock();
std::condition_variable &WaitChanged();

// Called with WaitLock held.
class Waitable : public KernelObject
{
  public:
    virtual bool Signaled(DWORD tid) const = 0;
    // Taking a signaled object: resets an auto-reset event, owns a mutex.
    virtual void Take(DWORD tid) { (void)tid; }
    // Taking it as Take does; true when it is a mutex that a thread ending
    // without releasing it left abandoned.
    virtual bool TakeAbandoned(DWORD tid)
    {
        Take(tid);
        return false;
    }
    // Called without WaitLock when the thread tid has ended: a mutex it
    // still owns is abandoned to the next waiter.
    virtual void OwnerEnded(DWORD tid) { (void)tid; }
};

// Notes that the calling thread, tid, owns the mutex, so that it is
// abandoned when the thread ends without releasing it.
void NoteOwnedMutex(const std::shared_ptr<Waitable> &mutex, DWORD tid);

// Wakes every waiter; call after changing a state under WaitLock.
inline void NotifyWaiters()
{
    WaitChanged().notify_all();
}

// The exit code of a thread or process object (its exitCode, read under
// WaitLock): GetExitCodeThread and GetExitCodeProcess.
template <typename T>
BOOL ExitCodeOf(HANDLE h, LPDWORD lpExitCode)
{
    auto object = LookupHandle<T>(h);
    if (!object || lpExitCode == NULL) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(WaitLock());
    *lpExitCode = object->exitCode;
    return TRUE;
}

} // namespace zvplat::threads
