// The device sheet procedure, the device-properties entry and the document
// events. The sheet reasons need the property-sheet host and the pages; until
// they are there the sheet procedures refuse them as a missing facility.
#include <cstring>

#include "userif/userif.h"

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
    default:
        // Start document (temporary path) and after start document (status
        // monitor) never fail the event.
        return DOCUMENTEVENT_SUCCESS;
    }
}
