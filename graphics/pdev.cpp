// Enabling, completing, resetting and disabling the device.
#include <cstring>

#include "ddi.h"
#include "device_fonts.h"
#include "geometry.h"
#include "graphics.h"
#include "settings.h"
#ifndef ZV_KERNEL_MODE
#include "win/spooler.h"
#endif

typedef BOOL (*PFN_PageEnablePDEV)(PDEV *pPDev, DRIVERDEVMODE *pdm, ULONG *pdevcaps, DEVINFO *pdi);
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

// The ANSI form of a wide string, cut to the buffer.
static void ToAnsi(LPCWSTR pwsz, LPSTR psz, ULONG cch)
{
    psz[0] = 0;
    if (pwsz == NULL)
        return;
    ULONG cwch = 0;
    while (pwsz[cwch] != 0)
        cwch++;
    ULONG cb = 0;
    EngUnicodeToMultiByteN(psz, cch - 1, &cb, (PWSTR)pwsz, cwch * sizeof(WCHAR));
    psz[cb < cch ? cb : cch - 1] = 0;
}

#ifndef ZV_KERNEL_MODE
// A spooler record of the printer (GetPrinterW level 2) or its driver
// (GetPrinterDriverW level 2) in a global allocation the caller frees.
static PBYTE SpoolerRecord(HANDLE hPrinter, BOOL bDriver)
{
    DWORD cb = 0;
    if (bDriver)
        GetPrinterDriverW(hPrinter, NULL, 2, NULL, 0, &cb);
    else
        GetPrinterW(hPrinter, 2, NULL, 0, &cb);
    if (cb == 0)
        return NULL;
    PBYTE pb = (PBYTE)GlobalAlloc(GPTR, cb);
    if (pb == NULL)
        return NULL;
    BOOL bOk = bDriver ? GetPrinterDriverW(hPrinter, NULL, 2, pb, cb, &cb)
                       : GetPrinterW(hPrinter, 2, pb, cb, &cb);
    if (!bOk) {
        GlobalFree(pb);
        return NULL;
    }
    return pb;
}

// The data file from the driver information, the printer name and the model
// (driver) name from the printer information.
static BOOL UserModeNames(PDEV *pPDev, LPSTR pszModel)
{
    PBYTE pbDriver = SpoolerRecord(pPDev->hPrinter, TRUE);
    PBYTE pbPrinter = SpoolerRecord(pPDev->hPrinter, FALSE);
    BOOL bOk = pbDriver != NULL && pbPrinter != NULL;
    if (bOk) {
        const DRIVER_INFO_2W *pdi = (const DRIVER_INFO_2W *)pbDriver;
        const PRINTER_INFO_2W *ppi = (const PRINTER_INFO_2W *)pbPrinter;
        ToAnsi(pdi->pDataFile, pPDev->szDataFile, MAX_PATH);
        ToAnsi(ppi->pPrinterName, pPDev->szPrinterName, MAX_PATH);
        ToAnsi(ppi->pDriverName, pszModel, MAX_PATH);
        bOk = pPDev->szDataFile[0] != 0 && pszModel[0] != 0;
    }
    if (pbDriver)
        GlobalFree(pbDriver);
    if (pbPrinter)
        GlobalFree(pbPrinter);
    return bOk;
}
#endif

// What device setup holds while it runs; freed together on every way out.
struct SETUP
{
    PDEV *pPDev;
    PMODELINFO pmi;
    PFORMBASE pfb;
    PAPERTABLE *pTable;
};

static void FreeSetup(SETUP *ps, BOOL bFreePDev)
{
    ZVFreeResource(ps->pmi);
    ZVFreeResource(ps->pTable);
    ZVMemFree(ps->pfb);
    ps->pmi = NULL;
    ps->pTable = NULL;
    ps->pfb = NULL;
    if (bFreePDev && ps->pPDev != NULL) {
        ZVFreeDevFonts(ps->pPDev);
        FreeKernelModules(ps->pPDev);
        FreePDev(ps->pPDev);
        ps->pPDev = NULL;
    }
}

// The job's device mode: the caller's when it is ours, else its public part
// merged into the printer's stored one (or the model default).
static BOOL ChooseDevmode(PDEV *pPDev, int iModelId, DEVMODEW *pdmCaller, DRIVERDEVMODE *pdmOut)
{
    if (pdmCaller != NULL && IsMyDevmode(pdmCaller)) {
        memcpy(pdmOut, pdmCaller, sizeof(*pdmOut));
        return TRUE;
    }
    DWORD cb = 0;
    BOOL bStored = ZVGetSplData(pPDev->hPrinter, pdmOut, SPL_DEVMODE, &cb) &&
                   cb == sizeof(*pdmOut) && IsMyDevmode(&pdmOut->dm);
    if (!bStored && !ZVGetDefDevmode(pPDev->aModules[KMSLOT_RESOURCE].hModule, iModelId, pdmOut))
        return FALSE;
    if (pdmCaller != NULL)
        ZVMergeDevmode(pdmOut, pdmCaller, TRUE);
    return TRUE;
}

// Sets up the PDEV: modules by key, the model, forms, the device property
// record and the device mode validated against them, the geometry and the
// capabilities, then the page module of the driver mode, whose tail is
// appended to the PDEV (zeroed). Any failure frees everything and answers NULL.
ZVEXPORT DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *pdm, LPWSTR /*pwszLogAddress*/, ULONG cPat,
                                       HSURF *phsurfPatterns, ULONG cjCaps, ULONG *pdevcaps,
                                       ULONG cjDevInfo, DEVINFO *pdi, HDEV hdev,
                                       LPWSTR pwszDeviceName, HANDLE hDriver)
{
    SETUP setup;
    memset(&setup, 0, sizeof(setup));

    // 1 and 2. The PDEV, the driver's own file and the names.
    PDEV *pPDev = AllocPDev(sizeof(PDEV));
    if (pPDev == NULL)
        return NULL;
    setup.pPDev = pPDev;
    pPDev->dwSignature = PDEV_SIGNATURE;
    pPDev->hdev = hdev;
    pPDev->hPrinter = hDriver;
    pPDev->dwDriverMode = DRVMODE_JOURNAL; // until the device mode decides
#ifdef ZV_KERNEL_MODE
    LPWSTR pwszOwn = EngGetDriverName(hdev);
    pPDev->hOwnModule = pwszOwn ? EngLoadModule(pwszOwn) : NULL;
    if (pPDev->hOwnModule == NULL) {
        FreeSetup(&setup, TRUE);
        return NULL;
    }
    ToAnsi(EngGetPrinterDataFileName(hdev), pPDev->szDataFile, MAX_PATH);
    WCHAR wszPrinter[MAX_PATH];
    DWORD cbPrinter = 0;
    if (!ZVGetSplData(hDriver, NULL, SPL_PRINTERNAME, &cbPrinter) ||
        cbPrinter > sizeof(wszPrinter) ||
        !ZVGetSplData(hDriver, wszPrinter, SPL_PRINTERNAME, &cbPrinter)) {
        FreeSetup(&setup, TRUE);
        return NULL;
    }
    ToAnsi(wszPrinter, pPDev->szPrinterName, MAX_PATH);
    CHAR szDevice[MAX_PATH];
    ToAnsi(pwszDeviceName, szDevice, MAX_PATH);

#else
    // No own module: both leading handles hold the engine device. The data
    // file is the printer driver's; the printer and model names are the
    // printer's own, and the model is looked up by its driver name.
    pPDev->hOwnModule = (HANDLE)hdev;
    CHAR szDevice[MAX_PATH];
    if (!UserModeNames(pPDev, szDevice)) {
        FreeSetup(&setup, TRUE);
        return NULL;
    }
    (void)pwszDeviceName;
#endif

    // 3 and 4. Resource and output modules; the model.
    if (!InitKernelModule(pPDev, KMTYPE_RESOURCE, NULL) ||
        !InitKernelModule(pPDev, KMTYPE_OUTPUT, NULL)) {
        FreeSetup(&setup, TRUE);
        return NULL;
    }
    HANDLE hRes = pPDev->aModules[KMSLOT_RESOURCE].hModule;
    int iModelId = ZVGetPrinterID(hRes, szDevice);
    setup.pmi =
        iModelId > 0 ? (PMODELINFO)ZVGetResource(hRes, (WORD)iModelId, RES_MODELINFO) : NULL;
    // 5. The forms.
    setup.pfb = setup.pmi ? ZVGetFormBase(hRes, hDriver, setup.pmi) : NULL;
    if (setup.pfb == NULL) {
        FreeSetup(&setup, TRUE);
        return NULL;
    }

    // 6. The installed options, repaired, or the model's defaults.
    DEVICEPROPERTY dp;
    memset(&dp, 0, sizeof(dp));
    if (ZVGetPrinterData(hDriver, ZV_DEVPROP_VALUE, &dp, sizeof(dp)) == 0)
        ZVValidateProperty(hRes, setup.pmi, &dp, hDriver, setup.pfb);
    else if (!ZVGetDefProperty(hRes, &dp, iModelId)) {
        FreeSetup(&setup, TRUE);
        return NULL;
    }

    // 7 and 8. The device mode, validated against the model and the options.
    DRIVERDEVMODE dm;
    memset(&dm, 0, sizeof(dm));
    setup.pTable = (PAPERTABLE *)ZVGetResource(hRes, RESID_PAPERTABLE, RES_PAPERTABLE);
    if (!ChooseDevmode(pPDev, iModelId, pdm, &dm) || setup.pTable == NULL) {
        FreeSetup(&setup, TRUE);
        return NULL;
    }
    PFORMBASE pfbAdded = AddedFormBase(setup.pfb, setup.pmi, &dm, setup.pTable);
    if (pfbAdded != NULL) {
        ZVMemFree(setup.pfb);
        setup.pfb = pfbAdded;
    }
    setup.pfb = ZVCheckUserDefinePaperSize(setup.pfb, &dm);
    ZVValidateDevMode(hRes, setup.pmi, &dm, &dp, hDriver, setup.pfb, setup.pTable);

    // 9 and 10. Geometry and the device fonts, capabilities, paper ids.
    if (!ZVSetPDevice(hDriver, pPDev, setup.pmi, &dp, &dm, setup.pfb, setup.pTable) ||
        ((pPDev->dwDriverMode & DRVMODE_DEVICEFONTS) &&
         ZVLoadIFIMetrics(pPDev, setup.pmi, TRUE) == 0)) {
        FreeSetup(&setup, TRUE);
        return NULL;
    }
    ZVSetGDIINFO(pPDev, cjCaps, pdevcaps);
    ZVSetDevInfo(pPDev, cjDevInfo, pdi);
    ZVAdjustPDevice(hDriver, pPDev, setup.pmi, &dp, &dm, setup.pfb, setup.pTable);

    // 11. No patterns of the driver's own; the set-up records go.
    if (phsurfPatterns != NULL)
        memset(phsurfPatterns, 0, cPat * sizeof(HSURF));
    FreeSetup(&setup, FALSE);

    // 12. The page module of the driver mode and the compression module.
    ULONG cbTail = 0;
    if (!InitKernelModule(pPDev, (int)(pPDev->dwDriverMode & DRVMODE_PAGEMASK), &cbTail) ||
        !InitKernelModule(pPDev, KMTYPE_COMPRESS, NULL)) {
        FreeSetup(&setup, TRUE);
        return NULL;
    }

    // 13. The PDEV grows by the page module's tail, zero-filled before the copy.
    if (cbTail != 0) {
        PDEV *pBig = AllocPDev(sizeof(PDEV) + cbTail);
        if (pBig == NULL) {
            FreeSetup(&setup, TRUE);
            return NULL;
        }
        memcpy(pBig, pPDev, sizeof(PDEV));
        FreePDev(pPDev);
        pPDev = setup.pPDev = pBig;
    }
    PFN_PageEnablePDEV pfnEnable = (PFN_PageEnablePDEV)ZVPageEntry(pPDev, IDX_ENABLEPDEV);
    if (pfnEnable == NULL || !pfnEnable(pPDev, &pPDev->dm, pdevcaps, pdi)) {
        FreeSetup(&setup, TRUE);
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
#ifndef ZV_KERNEL_MODE
    ZVSplMoveJob(pOld, pNew); // the job continues across the reset
#endif
    return TRUE;
}

ZVEXPORT void APIENTRY DrvDisablePDEV(DHPDEV dhpdev)
{
    PDEV *pPDev = ZVCheckPDev(dhpdev);
    if (pPDev == NULL)
        return;
    if (pPDev->hpal != NULL) {
        EngDeletePalette(pPDev->hpal);
        pPDev->hpal = NULL;
    }
    ZVMemFree(pPDev->pSubstTable); // cleared by whoever frees it, so never twice
    pPDev->pSubstTable = NULL;
    PFN_PageDisablePDEV pfn = (PFN_PageDisablePDEV)ZVPageEntry(pPDev, IDX_DISABLEPDEV);
    if (pfn != NULL)
        pfn(pPDev);
#ifndef ZV_KERNEL_MODE
    ZVSplClose(pPDev); // a job whose surface was never disabled
#endif
    FreeKernelModules(pPDev);
    ZVFreeDevFonts(pPDev);
    pPDev->dwSignature = 0;
    FreePDev(pPDev);
}
