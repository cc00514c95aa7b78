// Reading the installed options: the bidirectional library bound by name
// for one reading, the query that brackets every call with its initialise
// and release, the older monitor's record in the user's registry, and the
// entry that shows the messages and takes the result into the record.
#include <cstdio>
#include <cstring>

#include "bidi.h"
#include "settings.h"
#include "userif.h"
#include "win/files.h"
#include "win/loader.h"
#include "win/registry.h"
#include "zvcmsg.h"

namespace {

const DWORD kMaxAnswer = 0x10000; // larger answers of the library are refused
const char *const kEntryNames[UI_BIDI_ENTRIES] = {
    "ZBInitialize",  "ZBRelease",      "ZBGetDeviceID", "ZBGetAvailableChannel",
    "ZBOpenChannel", "ZBCloseChannel", "ZBGetStatus"};

template <typename T>
T Entry(PUIDATA p, int i)
{
    return (T)p->apfnBidi[i];
}

// The library: the file the status monitor names, in the system folder,
// else DOVER.DLL there. A name with a folder in it is not taken.
HMODULE GetDoverDll(PUIDATA p)
{
    CHAR szSystem[MAX_PATH];
    UINT cch = GetSystemDirectoryA(szSystem, sizeof szSystem);
    if (cch == 0 || cch >= sizeof szSystem)
        return NULL;
    CHAR szPath[MAX_PATH];
    DWORD dwPresent = 0, cbBlock = 0;
    PBYTE pBlock = NULL;
    HMODULE hLib = NULL;
    if (ZVQueryStatusMonitor(p->hPrinter, NULL, 0, &dwPresent, &pBlock, &cbBlock) && pBlock &&
        cbBlock >= 8 * sizeof(LPSTR)) {
        LPCSTR pszName = ((LPCSTR *)pBlock)[7];
        // The name must lie inside the block, end there and be a bare file name.
        if (pszName >= (LPCSTR)pBlock && pszName < (LPCSTR)pBlock + cbBlock) {
            size_t cchMax = (size_t)((LPCSTR)pBlock + cbBlock - pszName);
            size_t cchName = strnlen(pszName, cchMax);
            if (cchName > 0 && cchName < cchMax && strpbrk(pszName, "\\/:") == NULL &&
                strcmp(pszName, "..") != 0 &&
                snprintf(szPath, sizeof szPath, "%s\\%s", szSystem, pszName) < (int)sizeof szPath)
                hLib = LoadLibraryA(szPath);
        }
    }
    ZVMemFree(pBlock);
    if (hLib == NULL &&
        snprintf(szPath, sizeof szPath, "%s\\DOVER.DLL", szSystem) < (int)sizeof szPath)
        hLib = LoadLibraryA(szPath);
    return hLib;
}

// A size query and then the data, the answer NUL-terminated; the data
// call's result must be 0 (or, bAny, not negative). NULL on failure.
template <typename Call>
LPSTR QueryText(Call call, DWORD *pcb, LONG *plResult, bool bAny)
{
    DWORD cb = 0;
    LONG l = call(NULL, &cb);
    if ((l < 0 && l != ZB_MORE_DATA && l != ZB_BUFFER_SMALL) || cb == 0 || cb > kMaxAnswer)
        return NULL;
    LPSTR psz = (LPSTR)ZVMemAlloc(cb + 1);
    if (psz == NULL)
        return NULL;
    DWORD cbGot = cb;
    l = call(psz, &cbGot);
    if (bAny ? l < 0 : l != 0) {
        ZVMemFree(psz);
        return NULL;
    }
    psz[cb] = 0;
    *pcb = cb;
    if (plResult)
        *plResult = l;
    return psz;
}

// The query itself, between ZBInitialize and ZBRelease.
int QueryPrinter(PDEVICEPROPERTY pOut, PUIDATA p, LPCSTR pszPrinter)
{
    DWORD cb = 0;
    LPSTR pszId = QueryText(
        [&](LPSTR buf, LPDWORD pcb) {
            return Entry<PFN_ZBGetDeviceID>(p, BIDI_GETDEVICEID)(1, pszPrinter, buf, pcb);
        },
        &cb, NULL, false);
    if (pszId == NULL)
        return 0;
    BOOL bModel = ZVDeviceIdMatches(p->pModelInfo, pszId);
    ZVMemFree(pszId);
    if (!bModel)
        return 0;

    LONG cEntries = 0;
    LPSTR pbChannels = QueryText(
        [&](LPSTR buf, LPDWORD pcb) {
            return Entry<PFN_ZBGetAvailableChannel>(p, BIDI_GETCHANNELS)(1, pszPrinter, (LPBYTE)buf,
                                                                         pcb);
        },
        &cb, &cEntries, true);
    if (pbChannels == NULL)
        return 0;
    DWORD dwType = 0;
    bool bFound = false;
    for (DWORD i = 0; !bFound && i < (DWORD)cEntries && (i + 1) * 8 <= cb; i++) {
        DWORD dwEntryType, dwFlags;
        memcpy(&dwEntryType, pbChannels + 8 * i, 4);
        memcpy(&dwFlags, pbChannels + 8 * i + 4, 4);
        if ((dwEntryType == 0x10010002 || dwEntryType == 4 || dwEntryType == 0x10000003) &&
            (dwFlags & 0x04)) {
            dwType = dwEntryType;
            bFound = true;
        }
    }
    ZVMemFree(pbChannels);
    if (!bFound)
        return 0;

    LONG lChannel = Entry<PFN_ZBOpenChannel>(p, BIDI_OPENCHANNEL)(1, pszPrinter, dwType);
    if (lChannel < 0)
        return 0;
    int iResult = 0;
    LPSTR pszStatus = QueryText(
        [&](LPSTR buf, LPDWORD pcb) {
            return Entry<PFN_ZBGetStatus>(p, BIDI_GETSTATUS)(lChannel, buf, pcb);
        },
        &cb, NULL, true);
    if (pszStatus != NULL) {
        memcpy(pOut, p->pDevProp, ZV_DEVPROP_SIZE);
        size_t cch = strlen(pszStatus);
        if (cch > 17)
            iResult = ZVDecodeStatus(p, pszStatus + 17, cch - 17, pOut);
        ZVMemFree(pszStatus);
    }
    Entry<PFN_ZBCloseChannel>(p, BIDI_CLOSECHANNEL)(lChannel);
    return iResult;
}

// The older monitor's record of the printer in the user's registry.
int ReadMonitorRecord(PDEVICEPROPERTY pOut, PUIDATA p)
{
    LPSTR pszName = ZVGetFriendlyNameA(p->hPrinter);
    if (pszName == NULL)
        return 0;
    for (char *pc = pszName; *pc; pc++)
        if (*pc == '\\')
            *pc = ',';
    CHAR szKey[MAX_PATH + 64];
    int cch =
        snprintf(szKey, sizeof szKey, "Software\\ZORVA\\Printers\\%s\\PrinterDriverData", pszName);
    ZVMemFree(pszName);
    if (cch < 0 || cch >= (int)sizeof szKey)
        return 0;
    HKEY hKey = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, szKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return 0;
    int iResult = 0;
    DWORD dwType = 0, cb = 0;
    if (RegQueryValueExA(hKey, "ZVPrinterInfo", NULL, &dwType, NULL, &cb) == ERROR_SUCCESS &&
        cb > 0 && cb <= kMaxAnswer) {
        PBYTE pb = (PBYTE)ZVMemAlloc(cb);
        DWORD cbGot = cb;
        if (pb != NULL &&
            RegQueryValueExA(hKey, "ZVPrinterInfo", NULL, &dwType, pb, &cbGot) == ERROR_SUCCESS &&
            cbGot <= cb)
            iResult = ZVDecodeMonitorRecord(p, pb, cbGot, pOut);
        ZVMemFree(pb);
    }
    RegCloseKey(hKey);
    return iResult;
}

} // namespace

BOOL InitializeDover(PUIDATA p)
{
    if (p->hBidi == NULL)
        p->hBidi = GetDoverDll(p);
    if (p->hBidi == NULL)
        return FALSE;
    for (int i = 0; i < UI_BIDI_ENTRIES; i++) {
        p->apfnBidi[i] = GetProcAddress(p->hBidi, kEntryNames[i]);
        if (p->apfnBidi[i] == NULL)
            return FALSE;
    }
    if (p->pBidiProperty == NULL)
        p->pBidiProperty = (PDEVICEPROPERTY)ZVMemAlloc(ZV_DEVPROP_SIZE);
    return p->pBidiProperty != NULL;
}

void FreeDover(PUIDATA p)
{
    if (p->hBidi != NULL)
        FreeLibrary(p->hBidi);
    p->hBidi = NULL;
    memset(p->apfnBidi, 0, sizeof p->apfnBidi);
    ZVMemFree(p->pBidiProperty);
    p->pBidiProperty = NULL;
}

// Every query releases the library it initialised before it returns, so
// nothing is left to release here but the module and the buffer.
void ZVBIDIRelease(PUIDATA p)
{
    if (p != NULL)
        FreeDover(p);
}

int _GetPrinterInfo(PDEVICEPROPERTY pOut, PUIDATA p)
{
    if (Entry<PFN_ZBInitialize>(p, BIDI_INITIALIZE)() == ZB_INIT_FAILED)
        return 0;
    int iResult = 0;
    LPSTR pszPrinter = ZVGetFriendlyNameA(p->hPrinter);
    if (pszPrinter != NULL)
        iResult = QueryPrinter(pOut, p, pszPrinter);
    ZVMemFree(pszPrinter);
    Entry<PFN_ZBRelease>(p, BIDI_RELEASE)();
    return iResult;
}

int _GetZVW2PrinterInfo(PDEVICEPROPERTY pOut, PUIDATA p)
{
    return ReadMonitorRecord(pOut, p);
}

int ZVBIDIModify(PUIDATA p)
{
    if (p == NULL || p->pModelInfo == NULL || p->pDevProp == NULL)
        return BIDI_FAILED;
    switch (MIWord(p->pModelInfo, MI_STATUSMON_GEN)) {
    case ZV_MONITOR_GEN2: {
        PDEVICEPROPERTY pBuf = (PDEVICEPROPERTY)ZVMemAlloc(ZV_DEVPROP_SIZE);
        if (pBuf == NULL)
            return BIDI_FAILED;
        memcpy(pBuf, p->pDevProp, ZV_DEVPROP_SIZE);
        ShowZVCMsg(p, ZVCMSG_READING, 1);
        int iRead = _GetZVW2PrinterInfo(pBuf, p);
        DeleteZVCMsg();
        if (iRead) {
            // The sheet writes the printer data when it applies.
            ZVMemFree(p->pDevProp);
            p->pDevProp = pBuf;
            return BIDI_DONE;
        }
        ZVMemFree(pBuf);
        break;
    }
    case ZV_MONITOR_GEN3: {
        if (!(p->pDevProp->dwUnitFlags & DPU_BIDI) || !(p->dwFlags & UIF_STATUSMON))
            return BIDI_DONE;
        if (!InitializeDover(p)) {
            FreeDover(p);
            return BIDI_FAILED;
        }
        ShowZVCMsg(p, ZVCMSG_READING, 1);
        int iRead = _GetPrinterInfo(p->pBidiProperty, p);
        DeleteZVCMsg();
        if (iRead) {
            ZVMemFree(p->pDevProp);
            p->pDevProp = p->pBidiProperty;
            p->pBidiProperty = NULL;
            ZVSetPrinterData(p->hPrinter, ZV_DEVPROP_VALUE, p->pDevProp, ZV_DEVPROP_SIZE);
            FreeDover(p);
            return BIDI_DONE;
        }
        // The module stays bound until the record goes; its buffer, which
        // another dialog may use for its own copy, is given up now.
        ZVMemFree(p->pBidiProperty);
        p->pBidiProperty = NULL;
        break;
    }
    default: return BIDI_DONE;
    }
    ShowZVCMsg(p, ZVCMSG_READFAILED, 0);
    return BIDI_NOTREAD;
}
