// The driver's one way to set the last error: the engine's service in the
// kernel build, the system's in the user-mode builds.
#pragma once

#include "win/engine.h"

inline void ZVSetLastError(DWORD dwError)
{
#ifdef ZV_KERNEL_MODE
    EngSetLastError(dwError);
#else
    SetLastError(dwError);
#endif
}

// Pool tag of every engine allocation of the driver ("Dzvm" in memory).
#define ZV_POOL_TAG 0x6D767A44
