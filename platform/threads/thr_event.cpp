// Events, manual or automatic reset; a named event is shared by name within
// the process.
#include <map>
#include <string>

#include "waitable.h"
#include "win/threads.h"
#include "zvplat/machine.h"
#include "base/entry.h"

using namespace zvplat::threads;

namespace {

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

std::map<std::string, std::weak_ptr<EventObject>> g_named; // under WaitLock

} // namespace

ZVAPI HANDLE WINAPI CreateEventA(SECURITY_ATTRIBUTES *, BOOL bManualReset, BOOL bInitialState,
                                 LPCSTR lpName) noexcept
{
    return zvplat::Entry(__func__, NULL, [&]() -> HANDLE {
        std::lock_guard<std::mutex> lock(WaitLock());
        HANDLE hExisting = NULL;
        if (OpenExistingNamed(g_named, lpName, &hExisting))
            return hExisting;
        auto object = std::make_shared<EventObject>();
        object->manual = bManualReset != FALSE;
        object->set = bInitialState != FALSE;
        return PublishNamed(g_named, lpName, object);
    });
}

namespace {
BOOL setState(HANDLE hEvent, bool state)
{
    auto object = zvplat::LookupHandle<EventObject>(hEvent);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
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
