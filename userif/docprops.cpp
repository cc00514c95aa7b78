// The old-style document-properties entries: answered without user
// interface, or through the document property sheet.
#include <cstring>

#include "userif.h"
#include "win/loader.h"

// Answers document-properties calls for a printer, either silently or by showing a property sheet.
// Both Drv entries go through ZVDocumentProperties, which packs the arguments into a header and
// picks the path: without DM_IN_PROMPT SimpleDocumentProperties fills the output, otherwise
// CallComPstUI runs the sheet. A positive result means done, 0 cancelled and a negative one
// failed; each entry turns that into its own return values.
LONG DrvDocumentPropertySheetsImpl(PPROPSHEETUI_INFO pSheetInfo, LPARAM lParam);

// plResult works both ways: its value seeds the call, and the sheet's result comes back in it. The
// return is -1 when compstui.dll or its entry cannot be found.
LONG CallComPstUI(HWND hwnd, PFN_DrvPropertySheets pfnSheet, LPARAM lParam, LONG *plResult)
{
    HMODULE hLib = LoadLibraryA("compstui.dll");
    if (hLib == NULL)
        return -1;
    LONG lRet = -1;
    PFN_CommonPropertySheetUIW pfn =
        (PFN_CommonPropertySheetUIW)GetProcAddress(hLib, "CommonPropertySheetUIW");
    if (pfn != NULL) {
        DWORD dwResult = plResult ? (DWORD)*plResult : 0;
        lRet = pfn(hwnd, pfnSheet, lParam, &dwResult);
        if (plResult != NULL)
            *plResult = (LONG)dwResult;
    }
    FreeLibrary(hLib);
    return lRet;
}

LONG SimpleDocumentProperties(PDOCUMENTPROPERTYHEADER pHeader)
{
    if (pHeader == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    pHeader->cbOut = ZV_DEVMODE_SIZE;
    if (pHeader->fMode == 0 || pHeader->pdmOut == NULL)
        return ZV_DEVMODE_SIZE;
    PUIDATA p =
        FillUiData(pHeader->hPrinter, (pHeader->fMode & DM_IN_BUFFER) ? pHeader->pdmIn : NULL,
                   UIMODE_DEVMODE, pHeader->pszPrinterName);
    if (p == NULL)
        return -1;
    // Copies the public part and the driver's extra data, so pdmOut must have room for dmSize +
    // dmDriverExtra bytes. The copy has to come before FreeUiData gives up the record.
    if (pHeader->fMode & (DM_OUT_BUFFER | DM_OUT_DEFAULT))
        memcpy(pHeader->pdmOut, p->pDevmode,
               (size_t)p->pDevmode->dm.dmSize + p->pDevmode->dm.dmDriverExtra);
    FreeUiData(p);
    return 1;
}

LONG ZVDocumentProperties(HWND hwnd, HANDLE hPrinter, LPWSTR pszDeviceName, DEVMODEW *pdmOut,
                          DEVMODEW *pdmIn, DWORD fMode)
{
    DOCUMENTPROPERTYHEADER header;
    memset(&header, 0, sizeof(header));
    header.cbSize = DOCUMENTPROPERTYHEADER_SIZE;
    header.hPrinter = hPrinter;
    header.pszPrinterName = pszDeviceName;
    header.pdmIn = pdmIn;
    header.pdmOut = pdmOut;
    header.cbOut = 0;
    header.fMode = fMode;
    if (!(fMode & DM_IN_PROMPT))
        return SimpleDocumentProperties(&header);
    // Stays 0 if the sheet sets no result, which the callers read as Cancel.
    LONG lResult = 0;
    if (CallComPstUI(hwnd, DrvDocumentPropertySheetsImpl, (LPARAM)&header, &lResult) < 0)
        return -1;
    return lResult;
}

LONG DrvDocumentPropertiesImpl(HWND hwnd, HANDLE hPrinter, LPWSTR pszDeviceName, DEVMODEW *pdmOut,
                               DEVMODEW *pdmIn, DWORD fMode)
{
    if (fMode == 0 || pdmOut == NULL)
        return ZV_DEVMODE_SIZE;
    LONG lResult = ZVDocumentProperties(hwnd, hPrinter, pszDeviceName, pdmOut, pdmIn, fMode);
    // So 1 becomes IDOK (1), 0 becomes IDCANCEL (2), and -1 passes through unchanged.
    if (lResult > 0)
        return IDOK;
    if (lResult == 0)
        return IDCANCEL;
    return lResult;
}

LONG DrvAdvancedDocumentPropertiesImpl(HWND hwnd, HANDLE hPrinter, LPWSTR pszDeviceName,
                                       DEVMODEW *pdmOut, DEVMODEW *pdmIn)
{
    if (pdmOut == NULL)
        return ZV_DEVMODE_SIZE;
    // Cancel (0) and failure (-1) both come out as 0 here.
    return ZVDocumentProperties(hwnd, hPrinter, pszDeviceName, pdmOut, pdmIn,
                                DM_ADVANCED | DM_IN_PROMPT | DM_OUT_BUFFER) > 0;
}
