// Device-mode conversion between driver versions and the driver default.
#include <cstring>

#include "userif.h"

namespace {

// A caller's record must at least reach its field mask to be a device mode.
#define DEVMODE_MIN_HEADER (offsetof(DEVMODEW, dmFields) + sizeof(DWORD))

// The model default device mode of a printer named by the caller.
BOOL GetPrinterDefault(LPWSTR pszPrinterName, PDRIVERDEVMODE pdmOut)
{
    HANDLE hPrinter = NULL;
    if (!OpenPrinterW(pszPrinterName, &hPrinter, NULL))
        return FALSE;
    BOOL bOk = FALSE;
    HANDLE hRes = ZVLoadResDLL(hPrinter);
    if (hRes != NULL) {
        int iModel = ZVGetPrinterModelID(hPrinter, hRes);
        bOk = iModel > 0 && ZVGetDefDevmode(hRes, iModel, pdmOut);
    }
    ZVFreeResDLL(hRes);
    ClosePrinter(hPrinter);
    return bOk;
}

} // namespace

BOOL DrvConvertDevModeImpl(LPWSTR pszPrinterName, DEVMODEW *pdmIn, DEVMODEW *pdmOut,
                           LONG *pcbNeeded, DWORD fMode)
{
    if (fMode == CDM_CONVERT) {
        if (pdmIn == NULL || pdmOut == NULL || pdmIn->dmSize < DEVMODE_MIN_HEADER) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The merge writes a whole current-version record: the output buffer
        // must be able to hold one.
        if (pcbNeeded == NULL || *pcbNeeded < ZV_DEVMODE_SIZE) {
            if (pcbNeeded != NULL)
                *pcbNeeded = ZV_DEVMODE_SIZE;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        DRIVERDEVMODE dm;
        memcpy(&dm, pdmOut, ZV_DEVMODE_SIZE);
        if (!ZVMergeDevmode(&dm, pdmIn, pdmIn->dmDriverVersion != pdmOut->dmDriverVersion)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        memcpy(pdmOut, &dm, ZV_DEVMODE_SIZE);
        *pcbNeeded = ZV_DEVMODE_SIZE;
        return TRUE;
    }
    if (fMode == CDM_CONVERT351 || fMode == CDM_DRIVER_DEFAULT) {
        if (pcbNeeded == NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (*pcbNeeded < ZV_DEVMODE_SIZE || pdmOut == NULL) {
            *pcbNeeded = ZV_DEVMODE_SIZE;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        DRIVERDEVMODE dm;
        if (!GetPrinterDefault(pszPrinterName, &dm))
            return FALSE;
        memcpy(pdmOut, &dm, ZV_DEVMODE_SIZE);
        *pcbNeeded = ZV_DEVMODE_SIZE;
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
