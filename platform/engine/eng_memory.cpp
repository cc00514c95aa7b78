// The engine's pool allocator and its last-error service.
#include <atomic>
#include <cstring>

#include "win/engine.h"
#include "zvplat/engine.h"
#include "zvplat/machine.h"
#include "base/entry.h"

// Serves pool blocks from the global heap, remembering only the latest request's tag for
// LastEngAllocTag, and forwards last-error calls.
static std::atomic<ULONG> g_ulLastTag{0};

ZVAPI PVOID APIENTRY EngAllocMem(ULONG fl, ULONG cj, ULONG ulTag)
{
    // Stored before the size check, so even a zero-byte or failing request changes the tag.
    g_ulLastTag = ulTag;
    if (cj == 0)
        return NULL;
    return zvplat::Entry(__func__, (PVOID)NULL, [&]() -> PVOID {
        // Both flags give fixed memory, so the handle is the pointer EngFreeMem later releases.
        return GlobalAlloc((fl & FL_ZERO_MEMORY) ? GPTR : GMEM_FIXED, cj);
    });
}

ZVAPI void APIENTRY EngFreeMem(PVOID pv)
{
    if (pv != NULL)
        GlobalFree(pv);
}

ZVAPI void APIENTRY EngSetLastError(ULONG iError)
{
    SetLastError(iError);
}
ZVAPI ULONG APIENTRY EngGetLastError(void)
{
    return GetLastError();
}

namespace zvplat {
ULONG LastEngAllocTag()
{
    return g_ulLastTag;
}
} // namespace zvplat
