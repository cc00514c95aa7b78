// Waitable kernel objects of the threads and process areas: one lock and one
// condition for all of them, so that a wait on several objects of different
// kinds sees every change. Internal to the platform.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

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
};

// Wakes every waiter; call after changing a state under WaitLock.
inline void NotifyWaiters()
{
    WaitChanged().notify_all();
}

// A named object that still lives, opened again as a new handle (last error
// ERROR_ALREADY_EXISTS): true with *ph set. false when there is none by that
// name. Called with WaitLock held.
template <typename T>
bool OpenExistingNamed(std::map<std::string, std::weak_ptr<T>> &named, LPCSTR lpName, HANDLE *ph)
{
    if (lpName == NULL || *lpName == 0)
        return false;
    auto it = named.find(lpName);
    if (it == named.end())
        return false;
    auto existing = it->second.lock();
    if (!existing)
        return false;
    *ph = NewHandle(existing);
    if (*ph)
        SetLastError(ERROR_ALREADY_EXISTS);
    return true;
}

// A new named object (or one without a name) as a new handle, kept under
// its name, with last error ERROR_SUCCESS; NULL when no handle could be
// made. Called with WaitLock held.
template <typename T>
HANDLE PublishNamed(std::map<std::string, std::weak_ptr<T>> &named, LPCSTR lpName,
                    const std::shared_ptr<T> &object)
{
    HANDLE h = NewHandle(object);
    if (h == NULL)
        return NULL;
    if (lpName != NULL && *lpName)
        named[lpName] = object;
    SetLastError(ERROR_SUCCESS);
    return h;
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
