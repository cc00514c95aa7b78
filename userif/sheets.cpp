// The document and device sheet procedures, the page descriptors, the
// device-properties entry and the document events.
#include <cstring>

#include "bidi.h"
#include "frame.h"
#include "page_utility.h"
#include "userif.h"
#include "win/files.h"
#include "win/registry.h"

namespace {

struct PAGEROW
{
    DLGPROC pfnPage;
    WORD wDialog; // first-language id; 1000 higher in the second language
};

// Page numbers 1 to 9.
const PAGEROW s_aPages[] = {
    {fnBasePage, 1000},       {fnLayoutPage, 1001},     {fnOptionPage, 1003},
    {fnDecorPage, 1005},      {fnUtilityDocPage, 1004}, {fnEquipPage, 1101},
    {fnSubstitutePage, 1102}, {fnPrinterPage, 1100},    {fnUtilityPrnPage, 1103},
};

HANDLE AddPage(PUIDATA p, PROPSHEETPAGEW *psp)
{
    if (psp == NULL || p->pfnSheetCallback == NULL)
        return NULL;
    return (HANDLE)p->pfnSheetCallback(p->hSheet, CPSFUNC_ADD_PROPSHEETPAGEW, (LPARAM)psp, 0);
}

void KeepSheet(PUIDATA p, PPROPSHEETUI_INFO pInfo)
{
    p->hSheet = pInfo->hComPropSheet;
    p->pfnSheetCallback = (PFN_UISHEETCALLBACK)pInfo->pfnComPropSheet;
}

// Header reason: no apply button, the printer's name as the title.
LONG SheetHeader(LPARAM lParam, LPWSTR pszTitle)
{
    PPROPSHEETUI_INFO_HEADER pHdr = (PPROPSHEETUI_INFO_HEADER)lParam;
    if (pHdr == NULL)
        return -1;
    pHdr->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
    pHdr->pTitle = pszTitle;
    pHdr->hInst = hModule;
    pHdr->IconID = 0;
    return 1;
}

LONG DocumentSheetInit(PPROPSHEETUI_INFO pInfo, PDOCUMENTPROPERTYHEADER pHeader)
{
    if (pHeader == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    DWORD fMode = pHeader->fMode;
    PUIDATA p = FillUiData(pHeader->hPrinter, (fMode & DM_IN_BUFFER) ? pHeader->pdmIn : NULL,
                           (fMode & DM_ADVANCED) ? UIMODE_ADVANCEDDOC : UIMODE_DOCUMENT,
                           pHeader->pszPrinterName);
    if (p == NULL)
        return -1;
    p->wSheetKind = UISHEET_DOCUMENT;
    p->dwMayChange = (fMode & DM_NOPERMISSION) ? 0 : 1;
    KeepSheet(p, pInfo);
    p->dwDocApplyBits = UI_DOCAPPLY_ALL;
    // Basic, layout, decoration, environment, document utility.
    static const WORD awOrder[UI_DOC_PAGES] = {PAGE_BASIC, PAGE_LAYOUT, PAGE_DECOR, PAGE_OPTION,
                                               PAGE_UTILITYDOC};
    int cAdded = 0;
    for (int i = 0; i < UI_DOC_PAGES; i++) {
        p->ahDocPages[i] = AddPage(p, PrepareDataForCommonUi(p, awOrder[i]));
        if (p->ahDocPages[i] != NULL)
            cAdded++;
    }
    if (cAdded == 0) {
        FreeUiData(p);
        return -1;
    }
    pInfo->UserData = (ULONG_PTR)p;
    pInfo->Result = 0;
    return 1;
}

LONG DeviceSheetInit(PPROPSHEETUI_INFO pInfo, PDEVICEPROPERTYHEADER pHeader)
{
    PUIDATA p = FillUiData(pHeader->hPrinter, NULL, UIMODE_DEVICE, pHeader->pszPrinterName);
    if (p == NULL) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    p->dwMayChange = (pHeader->Flags & DPS_NOPERMISSION) ? 0 : 1;
    p->wSheetKind = p->dwMayChange ? UISHEET_DEVICE : UISHEET_DEVICE_NOCHG;
    KeepSheet(p, pInfo);
    p->dwDevApplyBits = UI_DEVAPPLY_ALL;
    PROPSHEETPAGEW *pspPrinter = PrepareDataForCommonUi(p, PAGE_PRINTER);
    PROPSHEETPAGEW *pspEquip = PrepareDataForCommonUi(p, PAGE_EQUIP);
    PROPSHEETPAGEW *pspSubst = PrepareDataForCommonUi(p, PAGE_SUBSTITUTE);
    PROPSHEETPAGEW *pspUtility = PrepareDataForCommonUi(p, PAGE_UTILITYPRN);
    BOOL bOk = pspPrinter && pspEquip && pspSubst && pspUtility;
    // The printer page (paper sources and their forms) only for models with a tray table.
    BOOL bPrinterPage = (MIByte(p->pModelInfo, MI_CAPS85) & MI85_SOURCE_TRAYTABLE) != 0;
    if (bOk && bPrinterPage) {
        p->ahDevPages[DEVPAGE_PRINTER] = AddPage(p, pspPrinter);
        bOk = p->ahDevPages[DEVPAGE_PRINTER] != NULL;
    }
    if (bOk) {
        p->ahDevPages[DEVPAGE_EQUIP] = AddPage(p, pspEquip);
        p->ahDevPages[DEVPAGE_SUBST] = AddPage(p, pspSubst);
        p->ahDevPages[DEVPAGE_UTILITY] = AddPage(p, pspUtility);
        bOk = p->ahDevPages[DEVPAGE_EQUIP] && p->ahDevPages[DEVPAGE_SUBST] &&
              p->ahDevPages[DEVPAGE_UTILITY];
    }
    if (!bOk) {
        FreeUiData(p);
        return -1;
    }
    pInfo->UserData = (ULONG_PTR)p;
    pInfo->Result = 0;
    // The installed options are read from the printer before the pages show
    // them: always through the older status monitor's record, and through
    // the bidirectional library when the status monitor answers.
    WORD wGen = MIWord(p->pModelInfo, MI_STATUSMON_GEN);
    if (wGen == ZV_MONITOR_GEN2 || (wGen == ZV_MONITOR_GEN3 && (p->dwFlags & UIF_STATUSMON)))
        ZVBIDIModify(p);
    return 1;
}

// The sheet closed: the pages are gone, so the thread's tool-tip row is free
// again, and the UI data goes with them.
LONG SheetDestroy(PPROPSHEETUI_INFO pInfo, PUIDATA p)
{
    SetTTInstanceIndex(TTKIND_ALL);
    FreeUiData(p);
    pInfo->UserData = 0;
    return 1;
}

} // namespace

PROPSHEETPAGEW *PrepareDataForCommonUi(PUIDATA p, WORD wPage)
{
    if (p == NULL || wPage < PAGE_BASIC || wPage > PAGE_UTILITYPRN)
        return NULL;
    PROPSHEETPAGEW *psp = (PROPSHEETPAGEW *)HeapAlloc(p->hHeap, HEAP_ZERO_MEMORY, sizeof(*psp));
    if (psp == NULL)
        return NULL;
    const PAGEROW &row = s_aPages[wPage - 1];
    psp->dwSize = PAGE_DESCRIPTOR_SIZE;
    psp->dwFlags = PAGE_DESCRIPTOR_FLAGS;
    psp->hInstance = p->hUIResource;
    psp->pszTemplate = MAKEINTRESOURCEW(row.wDialog + (p->dwLangFlag ? 0 : 1000));
    psp->pfnDlgProc = row.pfnPage;
    psp->lParam = (LPARAM)p;
    return psp;
}

LONG DrvDocumentPropertySheetsImpl(PPROPSHEETUI_INFO pSheetInfo, LPARAM lParam)
{
    PPROPSHEETUI_INFO pInfo = (PPROPSHEETUI_INFO)pSheetInfo;
    if (pInfo == NULL)
        return SimpleDocumentProperties((PDOCUMENTPROPERTYHEADER)lParam);
    PDOCUMENTPROPERTYHEADER pHeader = (PDOCUMENTPROPERTYHEADER)pInfo->lParamInit;
    PUIDATA p = (PUIDATA)pInfo->UserData;
    switch (pInfo->Reason) {
    case PROPSHEETUI_REASON_INIT: return DocumentSheetInit(pInfo, pHeader);
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
        return SheetHeader(lParam, pHeader ? pHeader->pszPrinterName : NULL);
    case PROPSHEETUI_REASON_DESTROY: return SheetDestroy(pInfo, p);
    case PROPSHEETUI_REASON_SET_RESULT: {
        PSETRESULT_INFO pResult = (PSETRESULT_INFO)lParam;
        if (pResult == NULL)
            return -1;
        // The device mode goes back only once every page that was opened has applied.
        if (p != NULL && pHeader != NULL && p->dwDocApplyBits == UI_DOCAPPLY_ALL &&
            (pHeader->fMode & (DM_OUT_BUFFER | DM_OUT_DEFAULT)) && pHeader->pdmOut != NULL)
            memcpy(pHeader->pdmOut, p->pDevmode,
                   (size_t)p->pDevmode->dm.dmSize + p->pDevmode->dm.dmDriverExtra);
        pInfo->Result = (ULONG_PTR)pResult->Result;
        return 1;
    }
    }
    return -1;
}

LONG DrvDevicePropertySheetsImpl(PPROPSHEETUI_INFO pSheetInfo, LPARAM lParam)
{
    PPROPSHEETUI_INFO pInfo = (PPROPSHEETUI_INFO)pSheetInfo;
    PDEVICEPROPERTYHEADER pHeader = pInfo ? (PDEVICEPROPERTYHEADER)pInfo->lParamInit : NULL;
    if (pHeader == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    PUIDATA p = (PUIDATA)pInfo->UserData;
    switch (pInfo->Reason) {
    case PROPSHEETUI_REASON_INIT: return DeviceSheetInit(pInfo, pHeader);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: return SheetHeader(lParam, pHeader->pszPrinterName);
    case PROPSHEETUI_REASON_DESTROY: return SheetDestroy(pInfo, p);
    case PROPSHEETUI_REASON_SET_RESULT: {
        PSETRESULT_INFO pResult = (PSETRESULT_INFO)lParam;
        if (pResult == NULL)
            return -1;
        pInfo->Result = (ULONG_PTR)pResult->Result;
        // The record reaches the printer once every device page has applied.
        if (p != NULL && p->dwDevApplyBits == UI_DEVAPPLY_ALL)
            ZVSetPrinterData(p->hPrinter, ZV_DEVPROP_VALUE, p->pDevProp, ZV_DEVPROP_SIZE);
        return 1;
    }
    }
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
    case DOCUMENTEVENT_STARTDOCPOST: {
        // The job has its id: the status monitor is started for it. Whether
        // it starts or not, the document goes on.
        DWORD dwJobId = 0;
        if (pvIn != NULL && cbIn >= sizeof(dwJobId)) {
            memcpy(&dwJobId, pvIn, sizeof(dwJobId));
            ZVWCall(hPrinter, dwJobId);
        }
        return DOCUMENTEVENT_SUCCESS;
    }
    default: return DOCUMENTEVENT_SUCCESS;
    }
}
