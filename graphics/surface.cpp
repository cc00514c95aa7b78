// The device surface: the output module is opened before the page module
// makes the surface, and closed after the surface is gone.
#include "ddi.h"
#include "graphics.h"

typedef HSURF (*PFN_PageEnableSurface)(PDEV *pPDev);
typedef void (*PFN_PageDisableSurface)(PDEV *pPDev);

ZVEXPORT HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev)
{
    PDEV *pPDev = ZVCheckPDev(dhpdev);
    if (pPDev == NULL)
        return NULL;
#ifndef ZV_KERNEL_MODE
    // The despooler is loaded first: the output writes into it.
    if (!InitKernelModule(pPDev, KMTYPE_DESPOOLER, NULL)) {
        ZVSetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
#endif
    if (!ZVOpenOutput(pPDev)) {
#ifndef ZV_KERNEL_MODE
        if (pPDev->hSplJob == NULL)
            FreeDespooler(pPDev); // nothing of it is in use
#endif
        return NULL;
    }
    // Without a surface from the page module the output does not stay open.
    PFN_PageEnableSurface pfn = (PFN_PageEnableSurface)ZVPageEntry(pPDev, IDX_ENABLESURFACE);
    pPDev->hsurf = pfn != NULL ? pfn(pPDev) : NULL;
    if (pPDev->hsurf == NULL) {
        ZVCloseOutput(pPDev);
#ifndef ZV_KERNEL_MODE
        if (pPDev->hSplJob == NULL)
            FreeDespooler(pPDev);
#endif
    }
#ifndef ZV_KERNEL_MODE
    else
        ZVSplUseJob(pPDev); // a job carried over by a reset writes through this output
#endif
    return pPDev->hsurf;
}

ZVEXPORT void APIENTRY DrvDisableSurface(DHPDEV dhpdev)
{
    PDEV *pPDev = ZVCheckPDev(dhpdev);
    if (pPDev == NULL)
        return;
    PFN_PageDisableSurface pfn = (PFN_PageDisableSurface)ZVPageEntry(pPDev, IDX_DISABLESURFACE);
    if (pfn != NULL)
        pfn(pPDev);
    pPDev->hsurf = NULL;
    ZVCloseOutput(pPDev);
#ifndef ZV_KERNEL_MODE
    ZVSplClose(pPDev);
    FreeDespooler(pPDev);
#endif
}
