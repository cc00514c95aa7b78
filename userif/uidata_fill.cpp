// Building the UI data record for a printer: modules, model, forms, device
// property record, working device mode, substitution table and help file;
// the UI resource module in the sheet modes, the tag data and the overlay
// form module in the document modes.
#include <cstring>

#include "modulekey.h"
#include "tag_library.h"
#include "user_registry.h"
#include "userif.h"
#include "win/loader.h"
#include "zvcmsg.h"

namespace {

// The driver name into the record and the model record it names.
BOOL LoadModel(PUIDATA p)
{
    DWORD cb = 0;
    // The spooler's name may be longer than the record's field: measure first.
    if (!ZVGetSplData(p->hPrinter, NULL, SPL_DRIVERNAME, &cb) || cb > sizeof(p->szDriverName))
        return FALSE;
    if (!ZVGetSplData(p->hPrinter, p->szDriverName, SPL_DRIVERNAME, &cb))
        return FALSE;
    LPSTR pszModel = ZVUnicodeToMultiByte(p->szDriverName);
    if (pszModel == NULL)
        return FALSE;
    int iModel = ZVGetPrinterID(p->hResource, pszModel);
    ZVMemFree(pszModel);
    if (iModel <= 0 || iModel > 0xFFFF)
        return FALSE;
    p->pModelInfo = (PMODELINFO)ZVGetResource(p->hResource, (WORD)iModel, RES_MODELINFO);
    if (p->pModelInfo == NULL)
        return FALSE;
    p->wModelId = MIWord(p->pModelInfo, MI_MODELID);
    p->dwLangFlag = ZVBaseIds(p->pModelInfo) ? 0 : 1;
    return TRUE;
}

BOOL LoadForms(PUIDATA p)
{
    p->pPaperTable = (PAPERTABLE *)ZVGetResource(p->hResource, RESID_PAPERTABLE, RES_PAPERTABLE);
    if (p->pPaperTable == NULL)
        return FALSE;
    ZVAddForms(p->hResource, p->hPrinter, p->pModelInfo, p->pPaperTable);
    p->pFormBase = ZVGetFormBase(p->hResource, p->hPrinter, p->pModelInfo);
    if (p->pFormBase == NULL)
        return FALSE;
    PFORMBASE pWithUser =
        ZVChangeFormBase(p->hResource, p->hPrinter, p->pModelInfo, p->pFormBase, p->dwLangFlag);
    if (pWithUser != NULL) {
        ZVMemFree(p->pFormBase);
        p->pFormBase = pWithUser;
    }
    return TRUE;
}

BOOL LoadDeviceProperty(PUIDATA p)
{
    p->pDevProp = (PDEVICEPROPERTY)ZVMemAlloc(ZV_DEVPROP_SIZE);
    if (p->pDevProp == NULL)
        return FALSE;
    // Only a stored record of exactly its size is taken.
    if (ZVGetPrinterData(p->hPrinter, ZV_DEVPROP_VALUE, p->pDevProp, ZV_DEVPROP_SIZE) == 0)
        return TRUE;
    return ZVGetDefProperty(p->hResource, p->pDevProp, p->wModelId);
}

// The working device mode: the stored one when it is the driver's own, else
// the model default, with the caller's merged in and the result validated.
BOOL BuildDevmode(PUIDATA p, const DEVMODEW *pdmIn)
{
    p->pDevmode = (PDRIVERDEVMODE)ZVMemAlloc(ZV_DEVMODE_SIZE);
    if (p->pDevmode == NULL)
        return FALSE;
    if (p->wMode == UIMODE_DEVICE)
        return TRUE; // the device sheet works without a device mode
    // A caller's record too short to reach its field mask is no device mode.
    if (pdmIn != NULL && pdmIn->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD cb = 0;
    if (!ZVGetSplData(p->hPrinter, p->pDevmode, SPL_DEVMODE, &cb) ||
        !IsMyDevmode(&p->pDevmode->dm)) {
        if (!ZVGetDefDevmode(p->hResource, p->wModelId, p->pDevmode))
            return FALSE;
    }
    if (pdmIn != NULL) {
        // The driver's own device mode brings its private part; another
        // driver's only the public fields its field mask announces.
        if (!ZVMergeDevmode(p->pDevmode, pdmIn, !IsMyDevmode(pdmIn)))
            return FALSE;
    }
    ZVCheckUserDefinePaperSize(p->pFormBase, p->pDevmode);
    if (!ZVValidateDevMode(p->hResource, p->pModelInfo, p->pDevmode, p->pDevProp, p->hPrinter,
                           p->pFormBase, p->pPaperTable))
        return FALSE;
    // The user's own mailbox choice, else the device property record's.
    if (MIWord(p->pModelInfo, MI_MAILBOX_COUNT) != 0)
        p->dwMailboxFlags = ZVUserMailboxFlags(p);
    return TRUE;
}

// The printer's table, or the model's. A stored table whose size does not
// match its stored count is treated like a missing one: failing here would
// fail every device context of the printer.
BOOL LoadSubstTable(PUIDATA p)
{
    WORD wSubstId = MIWord(p->pModelInfo, MI_TTSUBSTID);
    if (!ZVLoadTTSubstTable(p->hPrinter, p->hResource, wSubstId, &p->pSubstTable))
        return FALSE;
    if (p->pSubstTable == NULL)
        p->pSubstTable = (PTTSUBSTTABLE)ZVGetResource(p->hResource, wSubstId, RES_TTSUBST);
    if (p->pSubstTable == NULL)
        return FALSE;
    p->cSubstRows = p->pSubstTable->cRows;
    return TRUE;
}

void SetPortFlag(PUIDATA p)
{
    DWORD cb = 0;
    if (!ZVGetSplData(p->hPrinter, NULL, SPL_PORTNAME, &cb) || cb == 0) {
        p->dwFlags |= UIF_NOTFILEPORT;
        return;
    }
    LPWSTR pszPort = (LPWSTR)ZVMemAlloc(cb);
    if (pszPort != NULL && ZVGetSplData(p->hPrinter, pszPort, SPL_PORTNAME, &cb)) {
        static const WCHAR szFile[] = u"FILE:";
        BOOL bFile = TRUE;
        size_t n = cb / sizeof(WCHAR);
        for (size_t i = 0; i < sizeof(szFile) / sizeof(WCHAR); i++) {
            WCHAR c = i < n ? pszPort[i] : 0;
            if (c >= u'a' && c <= u'z')
                c = (WCHAR)(c - u'a' + u'A');
            if (c != szFile[i]) {
                bFile = FALSE;
                break;
            }
        }
        if (!bFile)
            p->dwFlags |= UIF_NOTFILEPORT;
    } else {
        p->dwFlags |= UIF_NOTFILEPORT;
    }
    ZVMemFree(pszPort);
}

// The help file of the model's kind and language; none when the key is missing.
void SetHelpFile(PUIDATA p)
{
    int iKey;
    if (ZVIsHighEnd(p->pModelInfo))
        iKey = p->dwLangFlag ? MK_HELPFILEHE : MK_HELPFILEHES;
    else
        iKey = p->dwLangFlag ? MK_HELPFILE : MK_HELPFILES;
    CHAR szPath[MAX_PATH];
    if (ZVGetModuleName(p->hPrinter, iKey, szPath))
        p->pszHelpFile = ZVMultiByteToUnicode(szPath);
}

BOOL BindTagLibrary(PUIDATA p)
{
    TAGLIBRARY lib;
    if (!ZVLoadTagLibrary(p->hPrinter, &lib))
        return FALSE;
    p->hTagLib = lib.hModule;
    p->pfnGetSubID = lib.pfnGetSubID;
    p->pfnGetSubName = lib.pfnGetSubName;
    p->pfnGetSubstance = lib.pfnGetSubstance;
    p->pfnSubChange = lib.pfnSubChange;
    p->pfnSubDelete = lib.pfnSubDelete;
    p->pfnSubInsert = lib.pfnSubInsert;
    p->pfnOpenTag = lib.pfnOpenTag;
    p->pfnCloseTag = lib.pfnCloseTag;
    p->pfnGetVersion = lib.pfnGetVersion;
    p->pfnSetVersion = lib.pfnSetVersion;
    p->pfnMergeDat = lib.pfnMergeDat;
    LPSTR pszName = ZVGetFriendlyNameA(p->hPrinter);
    if (pszName == NULL)
        return FALSE;
    HANDLE hTag = NULL;
    LONG lOpened = p->pfnOpenTag(&hTag, pszName, (LONG)p->dwLangFlag);
    ZVMemFree(pszName);
    if (lOpened == 0)
        return FALSE;
    p->hTag = hTag;
    return TRUE;
}

template <typename T>
BOOL Bind(HMODULE h, LPCSTR pszName, T *ppfn)
{
    FARPROC pfn = GetProcAddress(h, pszName);
    *ppfn = (T)pfn;
    return pfn != NULL;
}

BOOL BindFormModule(PUIDATA p)
{
    CHAR szPath[MAX_PATH];
    if (!ZVGetModuleName(p->hPrinter, MK_FORM3, szPath))
        return FALSE;
    p->hFormModule = LoadLibraryA(szPath);
    if (p->hFormModule == NULL)
        return FALSE;
    HMODULE h = p->hFormModule;
    return Bind(h, "ZVGetFormListNum", &p->pfnGetFormListNum) &&
           Bind(h, "ZVGetFormList", &p->pfnGetFormList) &&
           Bind(h, "ZVFormDetailsDlg", &p->pfnFormDetailsDlg) &&
           Bind(h, "ZVCreateFormDlg", &p->pfnCreateFormDlg) &&
           Bind(h, "ZVEntryFormEditDlg", &p->pfnEntryFormEditDlg) &&
           Bind(h, "ZVDriverFormService", &p->pfnDriverFormService) &&
           Bind(h, "ZVSetFormConfirm", &p->pfnSetFormConfirm);
}

// Reserve jobs need the printer's hard disk: without one the switch is off.
// (The per-user reserve-job values are applied with the reserve-job settings.)
void ApplyReserveJob(PUIDATA p)
{
    if (!(MIByte(p->pModelInfo, MI_CAPS81) & MI81_RESERVE))
        return;
    if (!(p->pDevProp->dwUnitFlags & DPU_HARDDISK))
        p->pDevmode->ex.dwJobFlags &= ~(DWORD)JOB_RESERVE;
    ZVApplyUserReserveJob(p);
}

BOOL FillSteps(PUIDATA p, const DEVMODEW *pdmIn)
{
    p->hResource = ZVLoadResDLL(p->hPrinter);
    if (p->hResource == NULL || !LoadModel(p) || !LoadForms(p) || !LoadDeviceProperty(p) ||
        !BuildDevmode(p, pdmIn) || !LoadSubstTable(p))
        return FALSE;
    p->dwFlags = UIF_CREATED;
    SetPortFlag(p);
    ZVCheckCapableUserDefineData(p->hPrinter);
    p->dwFlags |= UIF_USERDATA;
    SetHelpFile(p);
    if (p->wMode == UIMODE_DEVMODE)
        return TRUE;
    p->hUIResource = GetUIResource(p->hPrinter, p->pModelInfo);
    if (p->hUIResource == NULL)
        return FALSE;
    // The flag says whether the status monitor answers for this printer:
    // the installed options can be read from the printer only then.
    DWORD dwPresent = 0;
    IsExistStatusMonitor(p->hPrinter, NULL, 0, &dwPresent, NULL, NULL);
    if (dwPresent)
        p->dwFlags |= UIF_STATUSMON;
    if (p->wMode == UIMODE_DEVICE)
        return TRUE;
    if (!BindTagLibrary(p) || !BindFormModule(p))
        return FALSE;
    ApplyReserveJob(p);
    return TRUE;
}

} // namespace

PUIDATA FillUiData(HANDLE hPrinter, const DEVMODEW *pdmIn, WORD wMode, LPCWSTR)
{
    if (wMode < UIMODE_DEVICE || wMode > UIMODE_DEVMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    HANDLE hHeap = HeapCreate(HEAP_NO_SERIALIZE, UI_HEAP_INITIAL, 0);
    if (hHeap == NULL)
        return NULL;
    PUIDATA p = (PUIDATA)HeapAlloc(hHeap, HEAP_ZERO_MEMORY, sizeof(UIDATA));
    if (p == NULL) {
        HeapDestroy(hHeap);
        return NULL;
    }
    p->hHeap = hHeap;
    p->hPrinter = hPrinter;
    p->wMode = wMode;
    if (!FillSteps(p, pdmIn)) {
        FreeUiData(p);
        return NULL;
    }
    return p;
}
