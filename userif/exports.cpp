// The printer interface DLL's exports, by name and by ordinal; the same set
// in zvprops4 and zvprops7.
#include <cstring>

#include "userif.h"
#include "win/loader.h"

// Gives the DLL its outside entry points. Most are thin wrappers that hand their arguments on
// unchanged to a function of the same name with Impl added and return its result as it is, so
// success and failure are decided there. DevQueryPrintEx, DllInitialize and ZVDD_GetOrgDevMode do
// their small work on the spot. Apart from hModule, set at process attach, the code here changes
// no state of its own. The closing table pairs an ordinal with each exported name.
BOOL DrvConvertDevModeImpl(LPWSTR pszPrinterName, DEVMODEW *pdmIn, DEVMODEW *pdmOut,
                           LONG *pcbNeeded, DWORD fMode);
// Written out by hand to match the definition in docprops.cpp, as is the advanced variant below; a
// changed signature has to be changed in both places.
LONG DrvDocumentPropertiesImpl(HWND hwnd, HANDLE hPrinter, LPWSTR pszDeviceName, DEVMODEW *pdmOut,
                               DEVMODEW *pdmIn, DWORD fMode);
LONG DrvAdvancedDocumentPropertiesImpl(HWND hwnd, HANDLE hPrinter, LPWSTR pszDeviceName,
                                       DEVMODEW *pdmOut, DEVMODEW *pdmIn);
LONG DrvDocumentPropertySheetsImpl(PPROPSHEETUI_INFO pSheetInfo, LPARAM lParam);
LONG DrvDevicePropertySheetsImpl(PPROPSHEETUI_INFO pSheetInfo, LPARAM lParam);
int DrvDocumentEventImpl(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                         PVOID pvOut);
BOOL PrinterPropertiesImpl(HWND hwnd, HANDLE hPrinter);
BOOL DrvPrinterEventImpl(LPWSTR pszPrinter, int iEvent, DWORD dwFlags, LPARAM lParam);
BOOL DrvUpgradePrinterImpl(DWORD dwLevel, LPBYTE pUpgrade);
LONG ZVDD_GetCmdLevelImpl(PVOID pBlock, LONG lId);
LONG ZVDD_GetDataImpl(PVOID pBlock, LONG lId, PVOID pOut);
LONG ZVDD_GetDrivInfoImpl(PVOID pBlock, PVOID pOut);
LONG ZVDD_GetRangeImpl(PVOID pBlock, LONG lId, PVOID pOut);
LONG ZVDD_SetDataImpl(PVOID pBlock, LONG lId, PVOID pIn);
LONG ZVFormFitMagnificationImpl(PVOID pSize, PVOID pSecond, LONG lKind);
// The ZVForm entries take narrow printer names (LPSTR), while the Drv entries that take a name
// want a wide one.
BOOL ZVFormHelpFileImpl(LPSTR pszPrinter, LONG lSelector, LPSTR pszPath);
WORD ZVFormServiceImpl(LONG lKind, LPSTR pszPrinter, LPSTR pszFace);
BOOL ZVFormDrvSupportCapabilitiesImpl(LPSTR pszPrinter, LONG lKind, PVOID pOut1, PVOID pOut2);
BOOL ZVFormPrinterSpecImpl(LPSTR pszPrinter, LONG lKind, LONG lModel, PVOID pOut);
DWORD DrvDeviceCapabilitiesImpl(HANDLE hPrinter, LPWSTR pszDeviceName, WORD wIndex, PVOID pOut,
                                DEVMODEW *pdmIn);

// TRUE tells the spooler that the job can be printed; the info block is not read, so no job is
// turned down here.
ZVEXPORT BOOL DevQueryPrintEx(PVOID /*pInfo*/)
{
    return TRUE;
}

ZVEXPORT BOOL DllInitialize(HINSTANCE hInstance, ULONG ulReason, PVOID /*pvReserved*/)
{
    // Thread attach, thread detach and process detach change nothing and still report success.
    if (ulReason == 1) // process attach
        hModule = hInstance;
    return TRUE;
}

// Returns ZV_DEVMODE_SIZE when pdmOut is NULL, otherwise 1 after OK and 0 after Cancel or a
// failure. The Impl sets the mode bits itself, so callers have none to pass.
ZVEXPORT LONG DrvAdvancedDocumentProperties(HWND hwnd, HANDLE hPrinter, LPWSTR pszDeviceName,
                                            DEVMODEW *pdmOut, DEVMODEW *pdmIn)
{
    return DrvAdvancedDocumentPropertiesImpl(hwnd, hPrinter, pszDeviceName, pdmOut, pdmIn);
}

ZVEXPORT BOOL DrvConvertDevMode(LPWSTR pszPrinterName, DEVMODEW *pdmIn, DEVMODEW *pdmOut,
                                LONG *pcbNeeded, DWORD fMode)
{
    return DrvConvertDevModeImpl(pszPrinterName, pdmIn, pdmOut, pcbNeeded, fMode);
}

ZVEXPORT DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pszDeviceName, WORD wIndex, PVOID pOut,
                                     DEVMODEW *pdmIn)
{
    return DrvDeviceCapabilitiesImpl(hPrinter, pszDeviceName, wIndex, pOut, pdmIn);
}

ZVEXPORT LONG DrvDevicePropertySheets(PPROPSHEETUI_INFO pSheetInfo, LPARAM lParam)
{
    return DrvDevicePropertySheetsImpl(pSheetInfo, lParam);
}

ZVEXPORT int DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn,
                              ULONG cbOut, PVOID pvOut)
{
    return DrvDocumentEventImpl(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut);
}

// The return has three meanings: ZV_DEVMODE_SIZE when fMode is 0 or pdmOut is NULL, IDOK or
// IDCANCEL for a call that was carried out, and a negative value on failure. The sheet is shown
// only with DM_IN_PROMPT in fMode.
ZVEXPORT LONG DrvDocumentProperties(HWND hwnd, HANDLE hPrinter, LPWSTR pszDeviceName,
                                    DEVMODEW *pdmOut, DEVMODEW *pdmIn, DWORD fMode)
{
    return DrvDocumentPropertiesImpl(hwnd, hPrinter, pszDeviceName, pdmOut, pdmIn, fMode);
}

// The same Impl is also passed by address to CommonPropertySheetUIW when DrvDocumentProperties has
// to prompt, so a change in it reaches both routes.
ZVEXPORT LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO pSheetInfo, LPARAM lParam)
{
    return DrvDocumentPropertySheetsImpl(pSheetInfo, lParam);
}

ZVEXPORT BOOL PrinterProperties(HWND hwnd, HANDLE hPrinter)
{
    return PrinterPropertiesImpl(hwnd, hPrinter);
}

// Entries whose work this build does not carry yet: each fails as an absent
// facility does, with its failure result and the last error
// ERROR_CALL_NOT_IMPLEMENTED.
namespace {
template <typename T>
T NotThere(T result)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return result;
}
} // namespace

ZVEXPORT BOOL DrvPrinterEvent(LPWSTR pszPrinter, int iEvent, DWORD dwFlags, LPARAM lParam)
{
    return DrvPrinterEventImpl(pszPrinter, iEvent, dwFlags, lParam);
}
ZVEXPORT BOOL DrvUpgradePrinter(DWORD dwLevel, LPBYTE pUpgrade)
{
    return DrvUpgradePrinterImpl(dwLevel, pUpgrade);
}
ZVEXPORT LONG ZVDD_GetCmdLevel(PVOID pBlock, LONG lId)
{
    return ZVDD_GetCmdLevelImpl(pBlock, lId);
}
// No length comes with pOut: the caller must supply enough room for the value that lId selects.
// The same goes for ZVDD_GetRange.
ZVEXPORT LONG ZVDD_GetData(PVOID pBlock, LONG lId, PVOID pOut)
{
    return ZVDD_GetDataImpl(pBlock, lId, pOut);
}
ZVEXPORT LONG ZVDD_GetDrivInfo(PVOID pBlock, PVOID pOut)
{
    return ZVDD_GetDrivInfoImpl(pBlock, pOut);
}
// Answers a fixed 1 and ignores its argument, so the caller gets no data back through the pointer.
ZVEXPORT LONG ZVDD_GetOrgDevMode(PVOID)
{
    return 1;
}
ZVEXPORT LONG ZVDD_GetRange(PVOID pBlock, LONG lId, PVOID pOut)
{
    return ZVDD_GetRangeImpl(pBlock, lId, pOut);
}
ZVEXPORT LONG ZVDD_SetData(PVOID pBlock, LONG lId, PVOID pIn)
{
    return ZVDD_SetDataImpl(pBlock, lId, pIn);
}
ZVEXPORT BOOL ZVFormDrvSupportCapabilities(LPSTR pszPrinter, LONG lKind, PVOID pOut1, PVOID pOut2)
{
    return ZVFormDrvSupportCapabilitiesImpl(pszPrinter, lKind, pOut1, pOut2);
}
ZVEXPORT LONG ZVFormFitMagnification(PVOID pSize, PVOID pSecond, LONG lKind)
{
    return ZVFormFitMagnificationImpl(pSize, pSecond, lKind);
}
ZVEXPORT BOOL ZVFormHelpFile(LPSTR pszPrinter, LONG lSelector, LPSTR pszPath)
{
    return ZVFormHelpFileImpl(pszPrinter, lSelector, pszPath);
}
ZVEXPORT BOOL ZVFormPrinterSpec(LPSTR pszPrinter, LONG lKind, LONG lModel, PVOID pOut)
{
    return ZVFormPrinterSpecImpl(pszPrinter, lKind, lModel, pOut);
}
ZVEXPORT WORD ZVFormService(LONG lKind, LPSTR pszPrinter, LPSTR pszFace)
{
    return ZVFormServiceImpl(lKind, pszPrinter, pszFace);
}

// Each row must pair an ordinal with the exact name of an export above. The names are plain
// strings, so renaming a function or dropping a row still compiles and leaves the table out of
// step. A new export needs its row before {0, NULL}, which marks the end: a reader can walk the
// rows until the NULL name and needs no count.
ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {
    {ZVPROPS_ORD_DEVQUERYPRINTEX, "DevQueryPrintEx"},
    {ZVPROPS_ORD_DLLINITIALIZE, "DllInitialize"},
    {ZVPROPS_ORD_DRVADVANCEDDOCUMENTPROPERTIES, "DrvAdvancedDocumentProperties"},
    {ZVPROPS_ORD_DRVCONVERTDEVMODE, "DrvConvertDevMode"},
    {ZVPROPS_ORD_DRVDEVICECAPABILITIES, "DrvDeviceCapabilities"},
    {ZVPROPS_ORD_DRVDEVICEPROPERTYSHEETS, "DrvDevicePropertySheets"},
    {ZVPROPS_ORD_DRVDOCUMENTEVENT, "DrvDocumentEvent"},
    {ZVPROPS_ORD_DRVDOCUMENTPROPERTIES, "DrvDocumentProperties"},
    {ZVPROPS_ORD_DRVDOCUMENTPROPERTYSHEETS, "DrvDocumentPropertySheets"},
    {ZVPROPS_ORD_DRVPRINTEREVENT, "DrvPrinterEvent"},
    {ZVPROPS_ORD_DRVUPGRADEPRINTER, "DrvUpgradePrinter"},
    {ZVPROPS_ORD_ZVDD_GETCMDLEVEL, "ZVDD_GetCmdLevel"},
    {ZVPROPS_ORD_ZVDD_GETDATA, "ZVDD_GetData"},
    {ZVPROPS_ORD_ZVDD_GETDRIVINFO, "ZVDD_GetDrivInfo"},
    {ZVPROPS_ORD_ZVDD_GETORGDEVMODE, "ZVDD_GetOrgDevMode"},
    {ZVPROPS_ORD_ZVDD_GETRANGE, "ZVDD_GetRange"},
    {ZVPROPS_ORD_ZVDD_SETDATA, "ZVDD_SetData"},
    {ZVPROPS_ORD_ZVFORMDRVSUPPORTCAPABILITIES, "ZVFormDrvSupportCapabilities"},
    {ZVPROPS_ORD_ZVFORMFITMAGNIFICATION, "ZVFormFitMagnification"},
    {ZVPROPS_ORD_ZVFORMHELPFILE, "ZVFormHelpFile"},
    {ZVPROPS_ORD_ZVFORMPRINTERSPEC, "ZVFormPrinterSpec"},
    {ZVPROPS_ORD_ZVFORMSERVICE, "ZVFormService"},
    {ZVPROPS_ORD_PRINTERPROPERTIES, "PrinterProperties"},
    {0, NULL},
};
