// Events, manual or automatic reset; a named event is shared by the
// machine's processes.
#include "shared_object.h"
#include "waitable.h"
#include "win/threads.h"
#include "zvplat/machine.h"
#include "base/entry.h"

using namespace zvplat::threads;

namespace {

// Creates, opens, sets and resets events of two sorts. An unnamed event is an EventObject, whose
// flag setState changes under WaitLock; a named one is a SharedObject that makes its own changes.
// A wait that Take completes clears an automatic event, while a manual one stays set until
// ResetEvent.
class EventObject : public Waitable
{
  public:
    bool Signaled(DWORD) const override { return set; }
    void Take(DWORD) override
    {
        if (!manual)
            set = false;
    }
    bool manual = false;
    bool set = false;
};

} // namespace

ZVAPI HANDLE WINAPI CreateEventA(SECURITY_ATTRIBUTES *, BOOL bManualReset, BOOL bInitialState,
                                 LPCSTR lpName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HANDLE {
        // An empty name counts as no name.
        if (lpName != NULL && *lpName) {
            SharedInit init;
            init.manual = bManualReset != FALSE;
            init.set = bInitialState != FALSE;
            return SharedCreateHandle(SHARED_EVENT, lpName, init);
        }
        auto object = std::make_shared<EventObject>();
        object->manual = bManualReset != FALSE;
        object->set = bInitialState != FALSE;
        return UnnamedCreateHandle(object);
    });
}

ZVAPI HANDLE WINAPI OpenEventA(DWORD, BOOL, LPCSTR lpName) noexcept
{
    return zvplat::Entry(__func__, (HANDLE)NULL,
                         [&]() -> HANDLE { return SharedOpenHandle(SHARED_EVENT, lpName); });
}

namespace {
BOOL setState(HANDLE hEvent, bool state)
{
    // SharedObject also stands for named mutexes and semaphores, so the kind is checked before the
    // state is changed.
    if (auto shared = zvplat::LookupHandle<SharedObject>(hEvent);
        shared && shared->Kind() == SHARED_EVENT) {
        shared->SetEventState(state);
        return TRUE;
    }
    auto object = zvplat::LookupHandle<EventObject>(hEvent);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The flag changes under the lock and before the notification, so a waiter that wakes and
    // takes the lock sees the new state.
    std::lock_guard<std::mutex> lock(WaitLock());
    object->set = state;
    NotifyWaiters();
    return TRUE;
}
} // namespace

ZVAPI BOOL WINAPI SetEvent(HANDLE hEvent) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL { return setState(hEvent, true); });
}
ZVAPI BOOL WINAPI ResetEvent(HANDLE hEvent) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL { return setState(hEvent, false); });
}
