// Recognising the driver's own device mode, and a model's default one.
#include "settings.h"

// Recognises the driver's own device mode by its version and size fields, testing the public sizes
// before reading the private one behind them, and copies a model's default out of the module's
// resources.
BOOL IsMyDevmode(const DEVMODEW *pdm)
{
    if (pdm == NULL)
        return FALSE;
    const DRIVERDEVMODE *p = (const DRIVERDEVMODE *)pdm;
    return pdm->dmDriverVersion == ZV_DRIVER_VERSION && pdm->dmSpecVersion == DM_SPECVERSION &&
           pdm->dmSize == sizeof(DEVMODEW) && pdm->dmDriverExtra == ZV_DRIVEREXTRA_SIZE &&
           p->ex.wPrivSize == ZV_DRIVEREXTRA_SIZE;
}

BOOL ZVGetDefDevmode(HANDLE hModule, int iModelId, PDRIVERDEVMODE pdmOut)
{
    // The id is cut to a WORD below; unchecked, 0x10001 would load model 1.
    if (pdmOut == NULL || iModelId <= 0 || iModelId > 0xFFFF)
        return FALSE;
    PVOID pDefaults = ZVGetResource(hModule, (WORD)iModelId, RES_DEFAULTS);
    if (pDefaults == NULL)
        return FALSE;
    ZVMemcpy(pdmOut, pDefaults, sizeof(DRIVERDEVMODE));
    ZVFreeResource(pDefaults);
    return TRUE;
}
