// Resources of an engine data module: a pointer into the module's resource
// data and its size.
#include "win/engine.h"
#include "win/resources.h"
#include "zvplat/machine.h"
#include "zvplat/resources.h"
#include "base/entry.h"

namespace zvplat {
// Finds a resource in an engine data module by integer name and type and returns a pointer to its
// bytes, with the size through an optional out parameter.
HMODULE EngineDataModuleResources(HANDLE h); // eng_modules.cpp
}

ZVAPI PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize)
{
    // Zeroed ahead of the checks, so the size reads 0 after a NULL return.
    if (pulSize)
        *pulSize = 0;
    if (h == NULL)
        return NULL;
    return zvplat::Entry(__func__, (PVOID)NULL, [&]() -> PVOID {
        // MAKEINTRESOURCEW keeps only 16 bits: without the upper bound 0x10001 would find resource
        // 1.
        if (iName <= 0 || iName > 0xFFFF || iType <= 0 || iType > 0xFFFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        HMODULE hRes = zvplat::EngineDataModuleResources(h);
        if (hRes == NULL) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return NULL;
        }
        HRSRC hrsrc =
            zvplat::FindModuleResource(hRes, MAKEINTRESOURCEW(iType), MAKEINTRESOURCEW(iName), 0);
        if (hrsrc == NULL)
            return NULL;
        HGLOBAL hData = LoadResource(hRes, hrsrc);
        PVOID pv = hData ? LockResource(hData) : NULL;
        if (pv != NULL && pulSize)
            *pulSize = SizeofResource(hRes, hrsrc);
        return pv;
    });
}
