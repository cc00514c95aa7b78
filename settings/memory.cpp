// Memory helpers: zeroed allocations from the engine's pool in the kernel
// build and from global memory otherwise, and plain copies and fills.
#include <cstring>

#include "settings.h"
#include "zvlasterr.h"

PVOID ZVMemAlloc(SIZE_T cb)
{
    if (cb == 0 || cb > 0x7FFFFFFF)
        return NULL;
#ifdef ZV_KERNEL_MODE
    return EngAllocMem(FL_ZERO_MEMORY, (ULONG)cb, ZV_POOL_TAG);
#else
    return GlobalAlloc(GPTR, cb);
#endif
}

void ZVMemFree(PVOID pv)
{
    if (pv == NULL)
        return;
#ifdef ZV_KERNEL_MODE
    EngFreeMem(pv);
#else
    GlobalFree(pv);
#endif
}

void ZVMemcpy(PVOID pDst, LPCVOID pSrc, SIZE_T cb)
{
    if (cb)
        memcpy(pDst, pSrc, cb);
}

void ZVMemset(PVOID pDst, BYTE b, SIZE_T cb)
{
    if (cb)
        memset(pDst, b, cb);
}
