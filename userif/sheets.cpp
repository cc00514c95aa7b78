// The device sheet procedure, the device-properties entry and the document
// events. The sheet reasons need the property-sheet host and the pages; until
// they are there the sheet procedures refuse them as a missing facility.
#include <cstring>

#include "userif.h"
#include "win/files.h"
#include "win/registry.h"

LONG DrvDevicePropertySheetsImpl(PVOID pSheetInfo, LPARAM /*lParam*/)
{
    if (pSheetInfo == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return -1;
}

BOOL PrinterPropertiesImpl(HWND hwnd, HANDLE hPrinter)
{
    DEVICEPROPERTYHEADER header;
    memset(&header, 0, sizeof(header));
    header.cbSize = DEVICEPROPERTYHEADER_SIZE;
    header.Flags = 0;
    header.hPrinter = hPrinter;
    header.pszPrinterName = NULL;
    LONG lResult = 1;
    // A sheet that could not be shown is a failure, not a sheet that was left open.
    if (CallComPstUI(hwnd, DrvDevicePropertySheetsImpl, (LPARAM)&header, &lResult) < 0)
        return FALSE;
    return lResult != 0;
}

namespace {

// Events 1 and 3: a checked copy of the device mode, handed out through pvOut.
int CheckedDevmode(HANDLE hPrinter, const DEVMODEW *pdm, ULONG cbOut, PVOID pvOut)
{
    if (pvOut == NULL || cbOut < sizeof(PVOID)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return DOCUMENTEVENT_FAILURE;
    }
    PDRIVERDEVMODE pBlock = (PDRIVERDEVMODE)ZVMemAlloc(ZV_DEVMODE_SIZE);
    if (pBlock == NULL || !ZVCheckDevmode(hPrinter, pdm, pBlock)) {
        ZVMemFree(pBlock);
        return DOCUMENTEVENT_FAILURE;
    }
    memcpy(pvOut, &pBlock, sizeof(pBlock));
    return DOCUMENTEVENT_SUCCESS;
}

// Events 2 and 4: the block handed out before; pvIn holds its address.
void FreeChecked(PVOID pvIn)
{
    if (pvIn == NULL)
        return;
    PVOID pBlock = NULL;
    memcpy(&pBlock, pvIn, sizeof(pBlock));
    ZVMemFree(pBlock);
}

} // namespace

BOOL ZVWriteTempPathToReg(HANDLE hPrinter)
{
    WCHAR szDriver[64];
    DWORD cb = 0;
    if (!ZVGetSplData(hPrinter, NULL, SPL_DRIVERNAME, &cb) || cb > sizeof(szDriver) ||
        !ZVGetSplData(hPrinter, szDriver, SPL_DRIVERNAME, &cb))
        return FALSE;
    LPSTR pszDriver = ZVUnicodeToMultiByte(szDriver);
    if (pszDriver == NULL)
        return FALSE;
    static const CHAR szBase[] = "SOFTWARE\\ZORVA\\PRINTER\\";
    CHAR szKey[sizeof(szBase) + 64];
    BOOL bFits = strlen(pszDriver) < 64;
    if (bFits) {
        memcpy(szKey, szBase, sizeof(szBase));
        strcat(szKey, pszDriver);
    }
    ZVMemFree(pszDriver);
    if (!bFits)
        return FALSE;
    HKEY hKey = NULL;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, szKey, 0, NULL, 0, KEY_READ | KEY_WRITE, NULL, &hKey,
                        NULL) != ERROR_SUCCESS)
        return FALSE;
    // The despooler keeps its temporary files where this value points; an
    // empty or missing value becomes the user's temporary folder.
    BYTE abValue[256];
    DWORD dwType = 0, cbValue = sizeof(abValue);
    if (RegQueryValueExA(hKey, "TempFilePath", NULL, &dwType, abValue, &cbValue) != ERROR_SUCCESS ||
        cbValue < 2) {
        CHAR szTemp[MAX_PATH];
        DWORD cch = GetTempPathA(MAX_PATH, szTemp);
        if (cch > 0 && cch < MAX_PATH)
            RegSetValueExA(hKey, "TempFilePath", 0, REG_SZ, (const BYTE *)szTemp, cch + 1);
    }
    RegCloseKey(hKey);
    return TRUE;
}

int DrvDocumentEventImpl(HANDLE hPrinter, HDC /*hdc*/, int iEsc, ULONG cbIn, PVOID pvIn,
                         ULONG cbOut, PVOID pvOut)
{
    switch (iEsc) {
    case DOCUMENTEVENT_CREATEDCPRE: {
        const DEVMODEW *pdm = NULL;
        if (pvIn != NULL && cbIn >= sizeof(DOCEVENT_CREATEDCPRE))
            pdm = ((const DOCEVENT_CREATEDCPRE *)pvIn)->pdm;
        return CheckedDevmode(hPrinter, pdm, cbOut, pvOut);
    }
    case DOCUMENTEVENT_RESETDCPRE:
        return CheckedDevmode(hPrinter, (const DEVMODEW *)pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST: FreeChecked(pvIn); return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTDOC:
        // The 2000 build's despooler finds its folder on its own.
#if !defined(ZV_PROPS7)
        ZVWriteTempPathToReg(hPrinter);
#endif
        return DOCUMENTEVENT_SUCCESS;
    default:
        // After start document the status monitor is started for the job once
        // the status-monitor programs are served; it never fails the event.
        return DOCUMENTEVENT_SUCCESS;
    }
}
