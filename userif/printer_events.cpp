// Printer events and the driver upgrade: the device property record and the
// user-mode despooler's name put into the printer's data, a connection's
// provider key told the same name, the status monitor's programs (and, at
// initialisation, the driver's updater) started for models of the current
// monitor, and the tag data merged after each event.
#include <cstring>

#include "bidi.h"
#include "frame.h"
#include "modulekey.h"
#include "page_utility.h"
#include "userif.h"
#include "tag_library.h"
#include "win/registry.h"
#include "win/strings.h"

namespace {

#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_INITIALIZE     3

// Shared by both writers of the name: TellConnection puts it under the connection's registry key,
// UpgradePrinterProperties into the printer's own data.
const CHAR s_szUmdValue[] = "SPLUserModePrinterDriver";

// The file name, without its folder, of a module key; FALSE when it does not resolve.
BOOL ModuleFileName(HANDLE hPrinter, int iKey, CHAR *pszName, size_t cb)
{
    CHAR szPath[MAX_PATH];
    if (!ZVGetModuleName(hPrinter, iKey, szPath))
        return FALSE;
    // A path without a backslash is taken whole as the name.
    const CHAR *pSlash = strrchr(szPath, '\\');
    const CHAR *pName = pSlash ? pSlash + 1 : szPath;
    // Equality is refused too, because the terminator needs a byte: a 260-byte buffer takes names
    // of up to 259 characters.
    if (strlen(pName) >= cb)
        return FALSE;
    memcpy(pszName, pName, strlen(pName) + 1);
    return TRUE;
}

// NULL passes through as NULL. Any other result is a converted copy that the caller releases with
// ZVMemFree.
LPSTR AnsiOf(LPCWSTR psz)
{
    return psz ? ZVUnicodeToMultiByte(psz) : NULL;
}

// The part of a name behind its last backslash.
LPCWSTR AfterLastBackslash(LPCWSTR psz)
{
    // The result points into the argument, so nothing is allocated and it lives only as long as
    // that string. "\\srv\Laser" gives "Laser"; a name without a backslash comes back whole.
    LPCWSTR pAfter = psz;
    for (LPCWSTR q = psz; *q; q++)
        if (*q == u'\\')
            pAfter = q + 1;
    return pAfter;
}

// Event 1: the connection's provider key learns the despooler's name.
void TellConnection(HANDLE hPrinter, const PRINTER_INFO_2W *pInfo)
{
    CHAR szUmd[MAX_PATH];
    if (pInfo->pServerName == NULL || pInfo->pPrinterName == NULL ||
        !ModuleFileName(hPrinter, MK_UMD, szUmd, sizeof(szUmd)))
        return;
    LPCWSTR pszServer = pInfo->pServerName;
    // The server name becomes one component of a registry path, where leading backslashes would
    // add separators: "\\srv" is used as "srv".
    while (*pszServer == u'\\')
        pszServer++;
    LPSTR pszServerA = AnsiOf(pszServer);
    LPSTR pszQueueA = AnsiOf(AfterLastBackslash(pInfo->pPrinterName));
    static const CHAR szBase[] =
        "SYSTEM\\CurrentControlSet\\Control\\Print\\Providers\\LanMan Print Services\\Servers\\";
    CHAR szKey[512];
    // The two literals appended below, "\Printers\" and "\PrinterDriverData", take 10 + 18 = 28
    // characters, which the 32 covers; sizeof(szBase) already counts the terminator. A longer
    // literal needs a larger allowance, since the strcat calls check nothing. Names that do not
    // fit leave the key unwritten.
    if (pszServerA != NULL && pszQueueA != NULL &&
        sizeof(szBase) + strlen(pszServerA) + strlen(pszQueueA) + 32 < sizeof(szKey)) {
        strcpy(szKey, szBase);
        strcat(szKey, pszServerA);
        strcat(szKey, "\\Printers\\");
        strcat(szKey, pszQueueA);
        strcat(szKey, "\\PrinterDriverData");
        HKEY hKey = NULL;
        // The key is opened, not created, so a connection without this key is passed over
        // silently.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, szKey, 0, KEY_SET_VALUE, &hKey) == ERROR_SUCCESS) {
            RegSetValueExA(hKey, s_szUmdValue, 0, REG_SZ, (const BYTE *)szUmd,
                           (DWORD)strlen(szUmd) + 1);
            RegCloseKey(hKey);
        }
    }
    ZVMemFree(pszServerA);
    ZVMemFree(pszQueueA);
}

// The printer's level-2 record (wide) in a new block, or NULL.
PRINTER_INFO_2W *PrinterInfo(HANDLE hPrinter)
{
    DWORD cb = 0;
    // This call has no buffer and serves only to learn the size. If it fails for another reason,
    // cb stays 0 and the next test ends the function.
    GetPrinterW(hPrinter, 2, NULL, 0, &cb);
    if (cb < sizeof(PRINTER_INFO_2W))
        return NULL;
    // The block is larger than the structure because the strings its members point to lie behind
    // it. They become invalid when the block is freed, so the caller must finish with the names
    // first.
    PRINTER_INFO_2W *pInfo = (PRINTER_INFO_2W *)ZVMemAlloc(cb);
    if (pInfo != NULL && !GetPrinterW(hPrinter, 2, (LPBYTE)pInfo, cb, &cb)) {
        ZVMemFree(pInfo);
        pInfo = NULL;
    }
    return pInfo;
}

} // namespace

// On success the caller owns both results and frees the model record with ZVFreeResource, then the
// module with ZVFreeResDLL. On NULL the module handle is NULL as well and nothing is left to free.
PMODELINFO GetLogPrinter(HANDLE hPrinter, HANDLE *phResource)
{
    *phResource = ZVLoadResDLL(hPrinter);
    if (*phResource == NULL)
        return NULL;
    WCHAR szDriver[64];
    DWORD cb = 0;
    PMODELINFO pmi = NULL;
    // The first call asks for the size, the second fetches the name only if it fits the
    // 64-character buffer.
    if (ZVGetSplData(hPrinter, NULL, SPL_DRIVERNAME, &cb) && cb <= sizeof(szDriver) &&
        ZVGetSplData(hPrinter, szDriver, SPL_DRIVERNAME, &cb)) {
        LPSTR pszModel = ZVUnicodeToMultiByte(szDriver);
        int iModel = pszModel ? ZVGetPrinterID(*phResource, pszModel) : 0;
        ZVMemFree(pszModel);
        // The id is narrowed to a WORD for the lookup; without the upper limit 0x10001 would fetch
        // the record of model 1.
        if (iModel > 0 && iModel <= 0xFFFF)
            pmi = (PMODELINFO)ZVGetResource(*phResource, (WORD)iModel, RES_MODELINFO);
    }
    if (pmi == NULL) {
        ZVFreeResDLL(*phResource);
        *phResource = NULL;
    }
    return pmi;
}

// Answers 0 when the printer's model record cannot be found. The value is copied out before the
// record and its module are released.
WORD GetZVWVersion(HANDLE hPrinter)
{
    HANDLE hResource = NULL;
    PMODELINFO pmi = GetLogPrinter(hPrinter, &hResource);
    if (pmi == NULL)
        return 0;
    WORD wGen = MIWord(pmi, MI_STATUSMON_GEN);
    ZVFreeResource(pmi);
    ZVFreeResDLL(hResource);
    return wGen;
}

BOOL TagDataMerge(HANDLE hPrinter, LPCSTR pszPrinter)
{
    TAGLIBRARY lib;
    if (!ZVLoadTagLibrary(hPrinter, &lib))
        return FALSE;
    HANDLE hResource = NULL;
    PMODELINFO pmi = GetLogPrinter(hPrinter, &hResource);
    if (pmi == NULL || lib.pfnMergeDat == NULL || lib.pfnGetVersion == NULL ||
        lib.pfnSetVersion == NULL) {
        ZVFreeTagLibrary(&lib);
        return FALSE;
    }
    HANDLE hTag = NULL;
    // The merges run only on an opened tag, but a failed open does not change the function's
    // result: TRUE says that the library and the model record were found.
    if (lib.pfnOpenTag(&hTag, pszPrinter, ZVBaseIds(pmi) ? 0 : 1) != 0) {
        lib.pfnMergeDat(hTag, TAGCAT_MERGEONLY);
        lib.pfnMergeDat(hTag, TAGCAT_WATERMARK);
        lib.pfnMergeDat(hTag, TAGCAT_USERPAPER);
        lib.pfnCloseTag(hTag);
    }
    ZVFreeResource(pmi);
    ZVFreeResDLL(hResource);
    ZVFreeTagLibrary(&lib);
    return TRUE;
}

BOOL UpgradePrinterProperties(HANDLE hPrinter)
{
    DEVICEPROPERTY dp;
    if (ZVGetPrinterData(hPrinter, ZV_DEVPROP_VALUE, &dp, ZV_DEVPROP_SIZE) == 0)
        return TRUE; // a record of its exact size stays as it is
    HANDLE hResource = NULL;
    PMODELINFO pmi = GetLogPrinter(hPrinter, &hResource);
    if (pmi == NULL)
        return FALSE;
    // The default record is built for the printer's model, whose id comes from its model record.
    // This runs only when no record of the expected size could be read.
    if (ZVGetDefProperty(hResource, &dp, MIWord(pmi, MI_MODELID))) {
        DWORD dwError = ZVSetPrinterData(hPrinter, ZV_DEVPROP_VALUE, &dp, ZV_DEVPROP_SIZE);
        if (dwError != ERROR_SUCCESS)
            SetLastError(dwError);
    }
    ZVFreeResource(pmi);
    ZVFreeResDLL(hResource);
#if defined(ZV_PROPS7)
    // The build decides which module's file name is stored as the despooler.
    const int iUmdKey = MK_UMDNT4;
#else
    const int iUmdKey = MK_UMD;
#endif
    CHAR szUmd[MAX_PATH];
    // ModuleFileName answers only FALSE, so the error code for the caller is set here.
    if (!ModuleFileName(hPrinter, iUmdKey, szUmd, sizeof(szUmd))) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    DWORD dwError = SetPrinterDataA(hPrinter, (LPSTR)s_szUmdValue, REG_SZ, (LPBYTE)szUmd,
                                    (DWORD)strlen(szUmd) + 1);
    if (dwError != ERROR_SUCCESS) {
        SetLastError(dwError);
        return FALSE;
    }
    return TRUE;
}

BOOL DrvUpgradePrinterImpl(DWORD dwLevel, LPBYTE pUpgrade)
{
    LPWSTR pszPrinter = NULL;
    // A level 1 record begins with the pointer to the printer's name. Only that pointer is copied;
    // the string stays the caller's.
    if (dwLevel == 1 && pUpgrade != NULL)
        memcpy(&pszPrinter, pUpgrade, sizeof(pszPrinter));
    if (pszPrinter == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PRINTER_DEFAULTSW defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
    HANDLE hPrinter = NULL;
    if (!OpenPrinterW(pszPrinter, &hPrinter, &defaults))
        return FALSE;
    BOOL bResult = UpgradePrinterProperties(hPrinter);
    ClosePrinter(hPrinter);
    return bResult;
}

// Every path that gets as far as the end answers TRUE; the printer opened here
// is closed on every path.
BOOL DrvPrinterEventImpl(LPWSTR pszPrinter, int iEvent, DWORD, LPARAM)
{
    // Other events are answered with TRUE before any printer is opened.
    if (iEvent != PRINTER_EVENT_ADD_CONNECTION && iEvent != PRINTER_EVENT_INITIALIZE)
        return TRUE;
    if (pszPrinter == NULL)
        return TRUE;
    DWORD dwAccess = iEvent == PRINTER_EVENT_ADD_CONNECTION ? (DWORD)SERVER_ALL_ACCESS
                                                            : (DWORD)PRINTER_ALL_ACCESS;
    PRINTER_DEFAULTSW defaults = {NULL, NULL, dwAccess};
    HANDLE hPrinter = NULL;
    if (!OpenPrinterW(pszPrinter, &hPrinter, &defaults))
        return TRUE;
    // The monitor's starts are the machine's business: whether they start
    // or not, the event goes on.
    if (iEvent == PRINTER_EVENT_ADD_CONNECTION) {
        PRINTER_INFO_2W *pInfo = PrinterInfo(hPrinter);
        if (pInfo == NULL) {
            ClosePrinter(hPrinter);
            return FALSE;
        }
        TellConnection(hPrinter, pInfo);
        ZVMemFree(pInfo);
        // Only models whose record carries this monitor generation get the start; a model that is
        // not found gives 0.
        if (GetZVWVersion(hPrinter) == ZV_MONITOR_GEN3)
            ZVBIDIExecute(hPrinter, NULL, NULL, NULL, NULL, NULL, NULL, 0, ZVW_CONNECT);
    } else {
        // The result is not used, so a failed upgrade holds back neither the monitor nor the tag
        // merge.
        UpgradePrinterProperties(hPrinter);
        if (GetZVWVersion(hPrinter) == ZV_MONITOR_GEN3) {
            ZVBIDIExecute(hPrinter, NULL, NULL, NULL, NULL, NULL, NULL, 0, ZVW_INIT);
#if !defined(ZV_PROPS7)
            // The updater is started by the NT 4.0 build only.
            LPSTR pszDriver = ZVGetSplNameA(hPrinter, SPL_DRIVERNAME);
            // Without the driver's name the event fails here, and the tag merge below is skipped.
            if (pszDriver == NULL) {
                ClosePrinter(hPrinter);
                return FALSE;
            }
            ZVBIDIExecute(hPrinter, NULL, pszDriver, NULL, NULL, NULL, NULL, 0, ZVW_UPDATE);
            ZVMemFree(pszDriver);
#endif
        }
    }
    // Both events end here. The tag library takes an ANSI name, so a failed conversion skips the
    // merge and the event still succeeds.
    LPSTR pszAnsi = AnsiOf(pszPrinter);
    if (pszAnsi != NULL)
        TagDataMerge(hPrinter, pszAnsi);
    ZVMemFree(pszAnsi);
    ClosePrinter(hPrinter);
    return TRUE;
}
