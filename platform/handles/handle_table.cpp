// The kernel-object handle table and CloseHandle.
#include <mutex>
#include <unordered_map>

#include "win/handles.h"
#include "zvplat/handles.h"
#include "zvplat/machine.h"
#include "base/entry.h"

namespace zvplat {
namespace {

struct HandleTable
{
    std::mutex lock;
    std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>> objects;
    ULONG_PTR next = 0x100;
};

HandleTable &table()
{
    static HandleTable *t = new HandleTable; // never destroyed: handles may be closed during exit
    return *t;
}

} // namespace

HANDLE NewHandle(std::shared_ptr<KernelObject> object) noexcept
{
    if (!object) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    try {
        HandleTable &t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        ULONG_PTR value = t.next;
        t.next += 4;
        t.objects.emplace(value, std::move(object));
        return (HANDLE)value;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
}

std::shared_ptr<KernelObject> LookupObject(HANDLE h) noexcept
{
    HandleTable &t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find((ULONG_PTR)h);
    return it == t.objects.end() ? nullptr : it->second;
}

std::shared_ptr<KernelObject> ReleaseHandle(HANDLE h) noexcept
{
    HandleTable &t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find((ULONG_PTR)h);
    if (it == t.objects.end())
        return nullptr;
    std::shared_ptr<KernelObject> object = std::move(it->second);
    t.objects.erase(it);
    return object;
}

} // namespace zvplat

// The object goes when its last owner lets go, outside the table's lock, so
// that a destructor may itself close or look up handles.
ZVAPI BOOL WINAPI CloseHandle(HANDLE hObject) noexcept
{
    return zvplat::Entry(__func__, FALSE, [&]() -> BOOL {
        std::shared_ptr<zvplat::KernelObject> object = zvplat::ReleaseHandle(hObject);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object.reset();
        return TRUE;
    });
}
