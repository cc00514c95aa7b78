// The resource module: loading it by module key, copying typed resources out
// of it, and finding a model by its driver name.
#include "build.h"
#include "internal.h"
#include "settings.h"
#include "zvlasterr.h"
#include "win/loader.h"

#if defined(ZV_KERNEL_MODE)
// Each build has its own signature for this loader, but all return NULL when the module path
// cannot be made. The kernel build keeps the path wide because EngLoadModule takes a wide name.
HANDLE ZVLoadResDLL(HDEV hdev)
{
    WCHAR wszPath[MAX_PATH];
    if (!ZVGetModuleName(hdev, MK_RESOURCE, wszPath))
        return NULL;
    return EngLoadModule(wszPath);
}
#elif defined(ZV_DESPOOLER_SIDE)
HANDLE ZVLoadResDLL(LPCSTR pszDataFile)
{
    CHAR szPath[MAX_PATH];
    if (pszDataFile == NULL || !ZVGetModuleName(NULL, MK_RESOURCE, szPath, pszDataFile))
        return NULL;
    // Mapped as a data file: its resources can be found, but no entry point runs and no code in it
    // can be called.
    return LoadLibraryExA(szPath, NULL, LOAD_LIBRARY_AS_DATAFILE);
}
#else
HANDLE ZVLoadResDLL(HANDLE hPrinter)
{
    CHAR szPath[MAX_PATH];
    if (!ZVGetModuleName(hPrinter, MK_RESOURCE, szPath))
        return NULL;
    return LoadLibraryExA(szPath, NULL, LOAD_LIBRARY_AS_DATAFILE);
}
#endif

// Must match the loader of the same build, EngLoadModule here and LoadLibraryExA otherwise.
// Pointers from ZVFindResourceData die with the module, while copies from ZVGetResource live on.
void ZVFreeResDLL(HANDLE hModule)
{
    if (hModule == NULL)
        return;
#ifdef ZV_KERNEL_MODE
    EngFreeModule(hModule);
#else
    FreeLibrary((HMODULE)hModule);
#endif
}

// Gives a pointer into the loaded module, not a copy, so the caller must not free or write it.
// *pcb is set before any check, so pcb may not be NULL, and it is 0 whenever nothing is found.
LPCVOID ZVFindResourceData(HANDLE hModule, WORD wId, WORD wType, DWORD *pcb)
{
    *pcb = 0;
    if (hModule == NULL)
        return NULL;
#ifdef ZV_KERNEL_MODE
    ULONG cb = 0;
    PVOID pv = EngFindResource(hModule, wId, wType, &cb);
    *pcb = pv ? cb : 0;
    return pv;
#else
    HMODULE hMod = (HMODULE)hModule;
    HRSRC hrsrc = FindResourceW(hMod, MAKEINTRESOURCEW(wId), MAKEINTRESOURCEW(wType));
    if (hrsrc == NULL)
        return NULL;
    HGLOBAL hData = LoadResource(hMod, hrsrc);
    LPCVOID pv = hData ? LockResource(hData) : NULL;
    if (pv != NULL)
        *pcb = SizeofResource(hMod, hrsrc);
    return pv;
#endif
}

// The result is the caller's own allocation, to be released with ZVFreeResource. A resource of 0
// bytes counts as not found.
PVOID ZVGetResource(HANDLE hModule, WORD wId, WORD wType)
{
    DWORD cb = 0;
    LPCVOID pv = ZVFindResourceData(hModule, wId, wType, &cb);
    if (pv == NULL || cb == 0)
        return NULL;
    if (wType == RES_DEFAULTS && cb < RES_DEFAULTS_MIN)
        return NULL;
    // A model record or paper table whose tables reach past its own bytes is
    // damaged; no reader gets a copy of it.
    if ((wType == RES_MODELINFO && !ZVCheckModelInfo((PCMODELINFO)pv, cb)) ||
        (wType == RES_PAPERTABLE && !ZVCheckPaperTable((const PAPERTABLE *)pv, cb))) {
        ZVSetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    // In the ZVKB_S76 build this branch is skipped and the caller gets a plain copy of the ANSI
    // rows, so the layout of a RES_TTSUBST result depends on the build.
    if (wType == RES_TTSUBST && kZvBuild != ZVKB_S76) {
        // Converted to the wide form; a table shorter than its count is refused.
        const TTSUBSTTABLERES *pRes = (const TTSUBSTTABLERES *)pv;
        if (cb < sizeof(WORD) || cb < sizeof(WORD) + (SIZE_T)pRes->cRows * sizeof(TTSUBSTROWRES))
            return NULL;
        return ZVConvertSubstTblRes(pRes);
    }
    PVOID pCopy = ZVMemAlloc(cb);
    if (pCopy != NULL)
        ZVMemcpy(pCopy, pv, cb);
    return pCopy;
}

void ZVFreeResource(PVOID pv)
{
    ZVMemFree(pv);
}

// Returns the id held in the matching record, not its resource id. 0 means every record in the
// range was read and none matched; -1 means the answer is unknown, because an input was unusable
// or a record was missing and might have held the name.
int ZVGetPrinterID(HANDLE hModule, LPCSTR pszModelName)
{
    if (pszModelName == NULL)
        return -1;
    DWORD cb = 0;
    const BYTE *pbRange =
        (const BYTE *)ZVFindResourceData(hModule, RESID_MODELRANGE, RES_MODELRANGE, &cb);
    if (pbRange == NULL || cb < 2 * sizeof(WORD))
        return -1;
    WORD wFirst = MIWord(pbRange, 0), wLast = MIWord(pbRange, 2);

    BOOL bMissing = FALSE;
    // The counter is wider than the WORD limits: with wLast at 0xFFFF a WORD counter would wrap to
    // 0 and never end the loop.
    for (DWORD id = wFirst; id <= wLast; id++) {
        PCMODELINFO pmi = (PCMODELINFO)ZVFindResourceData(hModule, (WORD)id, RES_MODELINFO, &cb);
        if (pmi == NULL || cb < MI_LANGUAGE) {
            bMissing = TRUE;
            continue;
        }
        // The name field ends before the language word; compare within it.
        CHAR szName[MI_NAME_SIZE];
        ZVMemcpy(szName, pmi + MI_NAME, MI_NAME_SIZE);
        szName[MI_NAME_SIZE - 1] = 0;
        if (ZVStrcmp(szName, pszModelName) == 0)
            return MIWord(pmi, MI_MODELID);
    }
    return bMissing ? -1 : 0;
}
