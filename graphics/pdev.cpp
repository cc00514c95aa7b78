// Enabling, completing, resetting and disabling the device.
#include <cstring>

#include "graphics/ddi.h"
#include "graphics/graphics.h"

typedef BOOL (*PFN_PageEnablePDEV)(PDEV *pPDev, DEVMODEW *pdm, ULONG *pdevcaps, DEVINFO *pdi);
typedef void (*PFN_PageDisablePDEV)(PDEV *pPDev);

static PDEV *AllocPDev(ULONG cb)
{
#ifdef ZV_KERNEL_MODE
    return (PDEV *)EngAllocMem(FL_ZERO_MEMORY, cb, ZV_POOL_TAG);
#else
    return (PDEV *)GlobalAlloc(GPTR, cb);
#endif
}

static void FreePDev(PDEV *pPDev)
{
#ifdef ZV_KERNEL_MODE
    EngFreeMem(pPDev);
#else
    GlobalFree(pPDev);
#endif
}

// Sets up the PDEV: the modules by module key, then the page module of the
// driver mode, whose tail is appended to the PDEV (the whole allocation is
// zeroed, so the tail starts empty).
ZVEXPORT DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *pdm, LPWSTR /*pwszLogAddress*/, ULONG /*cPat*/,
                                       HSURF * /*phsurfPatterns*/, ULONG /*cjCaps*/, ULONG *pdevcaps,
                                       ULONG /*cjDevInfo*/, DEVINFO *pdi, HDEV hdev, LPWSTR pwszDeviceName,
                                       HANDLE hDriver)
{
    PDEV *pPDev = AllocPDev(sizeof(PDEV));
    if (pPDev == NULL)
        return NULL;
    pPDev->dwSignature = PDEV_SIGNATURE;
    pPDev->hdev = hdev;
    pPDev->hPrinter = hDriver;
    if (pwszDeviceName != NULL) {
        ULONG cb = 0;
        ULONG cch = 0;
        while (pwszDeviceName[cch] != 0)
            cch++;
        EngUnicodeToMultiByteN(pPDev->szPrinterName, MAX_PATH - 1, &cb, pwszDeviceName, cch * sizeof(WCHAR));
        pPDev->szPrinterName[cb] = 0;
    }
    pPDev->dwDriverMode = DRVMODE_JOURNAL;

    ULONG cbTail = 0;
    if (!InitKernelModule(pPDev, KMTYPE_OUTPUT, NULL) ||
        !InitKernelModule(pPDev, (int)(pPDev->dwDriverMode & DRVMODE_PAGEMASK), &cbTail)) {
        FreeKernelModules(pPDev);
        FreePDev(pPDev);
        return NULL;
    }

    if (cbTail != 0) {
        PDEV *pBig = AllocPDev(sizeof(PDEV) + cbTail);
        if (pBig == NULL) {
            FreeKernelModules(pPDev);
            FreePDev(pPDev);
            return NULL;
        }
        memcpy(pBig, pPDev, sizeof(PDEV));
        FreePDev(pPDev);
        pPDev = pBig;
    }

    PFN_PageEnablePDEV pfnEnable = (PFN_PageEnablePDEV)ZVPageEntry(pPDev, IDX_ENABLEPDEV);
    if (pfnEnable == NULL || !pfnEnable(pPDev, pdm, pdevcaps, pdi)) {
        FreeKernelModules(pPDev);
        FreePDev(pPDev);
        return NULL;
    }
    return (DHPDEV)pPDev;
}

ZVEXPORT void APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev)
{
    PDEV *pPDev = ZVCheckPDev(dhpdev);
    if (pPDev != NULL)
        pPDev->hdev = hdev;
}

// Carries the open document over to the PDEV that replaces a reset one.
ZVEXPORT BOOL APIENTRY DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew)
{
    PDEV *pOld = ZVCheckPDev(dhpdevOld);
    PDEV *pNew = ZVCheckPDev(dhpdevNew);
    if (pOld == NULL || pNew == NULL)
        return FALSE;
    if (pOld->dwFlags & PDEVF_DOCOPEN)
        pNew->dwFlags |= PDEVF_DOCOPEN;
    pNew->dwFlags |= PDEVF_RESETREPLACED;
    return TRUE;
}

ZVEXPORT void APIENTRY DrvDisablePDEV(DHPDEV dhpdev)
{
    PDEV *pPDev = ZVCheckPDev(dhpdev);
    if (pPDev == NULL)
        return;
    PFN_PageDisablePDEV pfn = (PFN_PageDisablePDEV)ZVPageEntry(pPDev, IDX_DISABLEPDEV);
    if (pfn != NULL)
        pfn(pPDev);
    FreeKernelModules(pPDev);
    pPDev->dwSignature = 0;
    FreePDev(pPDev);
}
