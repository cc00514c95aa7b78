// The machine's one table of kernel-object handles. Every area that hands out
// kernel handles (files, find handles, mappings, threads, events, ...) derives
// its object from KernelObject and registers it here, so that CloseHandle
// closes any kind. Not a Windows interface.
#pragma once

#include <memory>

#include "win/base.h"

namespace zvplat {

// An object behind a handle. It lives while a handle or another owner (a
// mapped view keeps its mapping, for instance) holds it; the destructor does
// what closing the last handle does on Windows.
class KernelObject
{
  public:
    virtual ~KernelObject() = default;
};

// A new handle for the object: never NULL nor INVALID_HANDLE_VALUE, a multiple
// of 4 as on Windows, not reused while the process runs. NULL with
// ERROR_NOT_ENOUGH_MEMORY set when the table cannot grow.
HANDLE NewHandle(std::shared_ptr<KernelObject> object) noexcept;

// The object behind an open handle, or nullptr.
std::shared_ptr<KernelObject> LookupObject(HANDLE h) noexcept;

// The object behind an open handle when it is a T, or nullptr.
template <typename T>
std::shared_ptr<T> LookupHandle(HANDLE h) noexcept
{
    return std::dynamic_pointer_cast<T>(LookupObject(h));
}

// Removes a handle from the table and hands back its object (nullptr when the
// handle was not open), so the caller decides when the object goes.
std::shared_ptr<KernelObject> ReleaseHandle(HANDLE h) noexcept;

} // namespace zvplat
