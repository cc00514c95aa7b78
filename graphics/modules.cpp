// Loading the driver's modules into the PDEV's slots by module key, binding
// them, and unloading them again.
#include <cstring>

#include "graphics.h"
#include "modulekey.h"
#include "win/loader.h"

namespace {

// Loads driver modules into the PDEV's slots and releases them again, for both the kernel-mode and
// the user-mode build. A module type picks a row that names its slot and its key index;
// InitKernelModule turns the index into a path, loads the file, and has BindImage fill the slot's
// entry table. The two builds supply loader helpers with the same names, so the shared code below
// needs few build switches. A non-null hModule marks a slot as loaded, and the free functions zero
// a slot after unloading so that its old entries can't be called.
struct MODULETYPE
{
    // A negative slot marks a type number that has no module; InitKernelModule refuses it.
    int iSlot;
    int iKeyIndex;
};

// Indexed by module type - 1.
const MODULETYPE s_aTypes[] = {
    {KMSLOT_IMAGEPAGE, MK_IMAGEPAGE}, {KMSLOT_PRINTERPAGE, MK_PRINTERPAGE},
    {KMSLOT_JOURNAL, MK_JOURNAL},     {KMSLOT_RESOURCE, MK_RESOURCE},
    {KMSLOT_COMPRESS, MK_COMPRESS},   {KMSLOT_COLORMANAGE, MK_COLORMANAGE},
#ifdef ZV_KERNEL_MODE
    {KMSLOT_OUTPUT, MK_OUTPUT},
#else
    {KMSLOT_OUTPUT, MK_KMOUTPUT},     {-1, 0}, // no type 8
    {KMSLOT_DESPOOLER, MK_UMD},
#endif
};
// The user-mode table has nine rows and the kernel-mode one seven, so this bound also rejects the
// despooler type in a kernel build.
const int s_cTypes = sizeof(s_aTypes) / sizeof(s_aTypes[0]);

#ifdef ZV_KERNEL_MODE
HANDLE LoadDataModule(LPCWSTR pwszPath)
{
    return EngLoadModule((LPWSTR)pwszPath);
}
HANDLE LoadImage(LPCWSTR pwszPath)
{
    return EngLoadImage((LPWSTR)pwszPath);
}
PVOID FindEntry(HANDLE h, LPCSTR pszName)
{
    return EngFindImageProcAddress(h, (LPSTR)pszName);
}
void UnloadImage(HANDLE h)
{
    EngUnloadImage(h);
}
// Handles from EngLoadModule must come back here and those from EngLoadImage go to UnloadImage;
// the kernel has a separate release call for each kind.
void FreeDataModule(HANDLE h)
{
    EngFreeModule(h);
}
#else
// Mapping as a data file gives access to resources without running the DLL's startup code, so
// entry points must not be looked up through this handle.
HANDLE LoadDataModule(LPCSTR pszPath)
{
    return LoadLibraryExA(pszPath, NULL, LOAD_LIBRARY_AS_DATAFILE);
}
HANDLE LoadImage(LPCSTR pszPath)
{
    return LoadLibraryA(pszPath);
}
PVOID FindEntry(HANDLE h, LPCSTR pszName)
{
    return (PVOID)GetProcAddress((HMODULE)h, pszName);
}
void UnloadImage(HANDLE h)
{
    FreeLibrary((HMODULE)h);
}
void FreeDataModule(HANDLE h)
{
    FreeLibrary((HMODULE)h);
}
#endif

// Binds an image into its slot; FALSE leaves the slot table as it was.
BOOL BindImage(KERNELMODULE *pSlot, int iType, ULONG *pcbTail)
{
    // The compressor has no enable call; its two exports are looked up by name. Both are found
    // before either is stored, which keeps a failed bind from leaving half a table.
    if (iType == KMTYPE_COMPRESS) {
        PVOID pfnSize = FindEntry(pSlot->hModule, "ZVGetCompressBufferSize");
        PVOID pfnImage = FindEntry(pSlot->hModule, "ZVCompressImage");
        if (pfnSize == NULL || pfnImage == NULL)
            return FALSE;
        pSlot->apfn[KMCOMPRESS_BUFFERSIZE] = (ZVPFN)pfnSize;
        pSlot->apfn[KMCOMPRESS_IMAGE] = (ZVPFN)pfnImage;
        return TRUE;
    }
#ifndef ZV_KERNEL_MODE
    if (iType == KMTYPE_DESPOOLER) {
        // The despooler answers 1 with all seven of its entries in the table;
        // anything less is no despooler this DLL can drive.
        PFN_SplZvEnable pfnSplEnable = (PFN_SplZvEnable)FindEntry(pSlot->hModule, "ZvEnable");
        if (pfnSplEnable == NULL)
            return FALSE;
        // The despooler fills a local table first, so a refusal or a missing entry never reaches
        // the slot.
        ZVPFN apfn[KM_TABLE_SIZE];
        memset(apfn, 0, sizeof(apfn));
        if (pfnSplEnable(apfn) != 1)
            return FALSE;
        for (int i = 0; i < IDX_SPL_COUNT; i++)
            if (apfn[i] == NULL)
                return FALSE;
        memcpy(pSlot->apfn, apfn, sizeof(apfn));
        return TRUE;
    }
#endif
    PFN_ZvEnable pfnEnable = (PFN_ZvEnable)FindEntry(pSlot->hModule, "ZvEnable");
    if (pfnEnable == NULL)
        return FALSE;
    // The return value is a size for the caller and not a status, so even 0 counts as bound.
    ULONG cbTail = pfnEnable(pSlot->apfn);
    if (pcbTail != NULL)
        *pcbTail = cbTail;
    return TRUE;
}

} // namespace

int InitKernelModule(PDEV *pPDev, int iType, ULONG *pcbTail)
{
    // The range test must come before the table lookup, because the type less one is the index.
    if (pPDev == NULL || iType < KMTYPE_IMAGEPAGE || iType > s_cTypes ||
        s_aTypes[iType - 1].iSlot < 0)
        return 0;
    // The page module types must have somewhere to return their tail size. It is zeroed up front
    // so that a later failure reports 0.
    if (iType <= KMTYPE_JOURNAL) {
        if (pcbTail == NULL)
            return 0;
        *pcbTail = 0;
    }
    const MODULETYPE &type = s_aTypes[iType - 1];
    KERNELMODULE *pSlot = &pPDev->aModules[type.iSlot];
    if (iType == KMTYPE_DESPOOLER && pSlot->hModule != NULL)
        return 1; // already loaded, e.g. carried over by a reset

#ifdef ZV_KERNEL_MODE
    LPWSTR pszPath = (LPWSTR)EngAllocMem(FL_ZERO_MEMORY, MAX_PATH * sizeof(WCHAR), ZV_POOL_TAG);
    if (pszPath == NULL)
        return 0;
    BOOL bFound = ZVGetModuleName(pPDev->hdev, type.iKeyIndex, pszPath);
#else
    // GPTR memory is fixed and zeroed, so the returned handle serves directly as the string
    // pointer and can go back to GlobalFree as it is.
    LPSTR pszPath = (LPSTR)GlobalAlloc(GPTR, MAX_PATH);
    if (pszPath == NULL)
        return 0;
    BOOL bFound = ZVGetModuleName(pPDev->hPrinter, type.iKeyIndex, pszPath);
#endif

    int iResult = 0;
    if (bFound) {
        // The resource module holds data only, so it gets a handle but no entry table.
        if (iType == KMTYPE_RESOURCE) {
            pSlot->hModule = LoadDataModule(pszPath);
            iResult = pSlot->hModule != NULL;
        } else {
            pSlot->hModule = LoadImage(pszPath);
            if (pSlot->hModule != NULL) {
                if (BindImage(pSlot, iType, pcbTail)) {
                    iResult = 1;
                } else {
                    // A module that can't be bound is unloaded at once and its handle cleared;
                    // otherwise the free functions would unload it a second time.
                    UnloadImage(pSlot->hModule);
                    pSlot->hModule = NULL;
                }
            }
        }
    }

#ifdef ZV_KERNEL_MODE
    EngFreeMem(pszPath);
#else
    // Every outcome after the allocation passes through here, so the path buffer is released on
    // failure too.
    GlobalFree(pszPath);
#endif
    return iResult;
}

void FreeKernelModules(PDEV *pPDev)
{
    static const int s_aiImages[] = {KMSLOT_IMAGEPAGE, KMSLOT_COMPRESS, KMSLOT_PRINTERPAGE,
                                     KMSLOT_JOURNAL,   KMSLOT_OUTPUT,   KMSLOT_DESPOOLER};
    for (int iSlot : s_aiImages) {
        KERNELMODULE *pSlot = &pPDev->aModules[iSlot];
        if (pSlot->hModule != NULL)
            UnloadImage(pSlot->hModule);
        // Clearing the whole slot, handle and entries, makes a repeated call harmless and lets
        // callers such as ZVOpenOutput see a NULL entry.
        memset(pSlot, 0, sizeof(*pSlot));
    }
    // The resource slot is handled apart from the loop because it was loaded as data and needs the
    // matching release call.
    KERNELMODULE *pRes = &pPDev->aModules[KMSLOT_RESOURCE];
    if (pRes->hModule != NULL)
        FreeDataModule(pRes->hModule);
    memset(pRes, 0, sizeof(*pRes));
#ifdef ZV_KERNEL_MODE
    if (pPDev->hOwnModule != NULL)
        EngFreeModule(pPDev->hOwnModule);
#endif
    pPDev->hOwnModule = NULL;
}

// With the handle cleared, the next InitKernelModule call for the despooler loads it afresh
// instead of returning early.
void FreeDespooler(PDEV *pPDev)
{
    KERNELMODULE *pSlot = &pPDev->aModules[KMSLOT_DESPOOLER];
    if (pSlot->hModule != NULL)
        UnloadImage(pSlot->hModule);
    memset(pSlot, 0, sizeof(*pSlot));
}
