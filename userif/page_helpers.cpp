// The pages' shared helpers: modules, files and programs of the driver,
// message boxes and dialog placement, and the settings rules that several
// pages apply alike.
#include <cstring>

#include "modulekey.h"
#include "page_helpers.h"
#include "settings.h"
#include "userif.h"
#include "win/files.h"
#include "win/loader.h"
#include "win/strings.h"

namespace {

// Supplies the settings pages with common routines. Some find the driver's modules and folders, by
// module key or from the driver record; others place dialogs, show messages and switch controls.
// The rest test the device mode against the model record and form base, or correct it. Nothing is
// remembered between calls: changes go into the device mode or the caller's buffers. Returned
// paths, names and module handles are the caller's to release, while returned table rows point
// into the model record and must not be freed.
#define MI78_LONGPAPER   0x10
#define MI_INSRC_COUNT   168
#define MI_INSRC_OFF     228
#define MI_INSRC_ROW     10
#define MI_LONGLIMIT     12 // u16 of the size-limit table: longest long paper, 0.1 mm
#define TRAY_SHIFT       307
#define STAPLE_SIDE_LONG 1
#define MERGE_TWOUP      1

LPSTR ModulePath(HANDLE hPrinter, int iKey)
{
    CHAR szPath[MAX_PATH];
    // NULL can mean an unknown module or a failed allocation; callers cannot tell the two apart.
    // Otherwise the block belongs to the caller.
    if (!ZVGetModuleName(hPrinter, iKey, szPath))
        return NULL;
    size_t cb = strlen(szPath) + 1;
    LPSTR psz = (LPSTR)ZVMemAlloc(cb);
    if (psz != NULL)
        memcpy(psz, szPath, cb);
    return psz;
}

HMODULE LoadKey(HANDLE hPrinter, int iKey)
{
    CHAR szPath[MAX_PATH];
    // A successful load adds a reference to the module, which the caller gives back with
    // FreeLibrary.
    return ZVGetModuleName(hPrinter, iKey, szPath) ? LoadLibraryA(szPath) : NULL;
}

// The driver record (level 2) in a new block; NULL on failure.
DRIVER_INFO_2A *DriverInfo(HANDLE hPrinter)
{
    DWORD cb = 0;
    // The first call is meant to fail and only reports the size needed. The strings lie in the
    // same block as the structure, so pointers such as pDriverPath die with it.
    GetPrinterDriverA(hPrinter, NULL, 2, NULL, 0, &cb);
    if (cb < sizeof(DRIVER_INFO_2A))
        return NULL;
    DRIVER_INFO_2A *pInfo = (DRIVER_INFO_2A *)ZVMemAlloc(cb);
    if (pInfo != NULL && !GetPrinterDriverA(hPrinter, NULL, 2, (LPBYTE)pInfo, cb, &cb)) {
        ZVMemFree(pInfo);
        pInfo = NULL;
    }
    return pInfo;
}

// The form id in use: the output paper under fit to paper, else the paper size.
SHORT PaperInUse(const DRIVERDEVMODE *pdm)
{
    return (pdm->ex.wLayout & LAYOUT_FIT) ? pdm->ex.sOutputPaper : pdm->dm.dmPaperSize;
}

const FORMBASEENTRY *FormEntry(const FORMBASE *pfb, SHORT sForm)
{
    if (pfb == NULL)
        return NULL;
    // The result points into the form base itself, so it is valid only as long as the form base
    // is. The first entry with the id wins.
    for (WORD i = 0; i < pfb->cEntries; i++)
        if (pfb->aEntry[i].wFormId == (WORD)sForm)
            return &pfb->aEntry[i];
    return NULL;
}

} // namespace

HMODULE GetTagDll(HANDLE hPrinter)
{
    return LoadKey(hPrinter, MK_TAGFILE);
}

HMODULE GetFormDll(HANDLE hPrinter)
{
    return LoadKey(hPrinter, MK_FORM3);
}

LPSTR GetDriverPath(HANDLE hPrinter, PCMODELINFO pmi)
{
    // High-end models have a user interface module of their own.
    return ModulePath(hPrinter, ZVIsHighEnd(pmi) ? MK_USERIFHE : MK_USERIF);
}

LPSTR GetDispMsgPath(HANDLE hPrinter)
{
    return ModulePath(hPrinter, MK_DISPMSG);
}

PVOID ZVGetDriverDirectory(HANDLE hPrinter, BOOL bWide)
{
    DRIVER_INFO_2A *pInfo = DriverInfo(hPrinter);
    if (pInfo == NULL || pInfo->pDriverPath == NULL) {
        ZVMemFree(pInfo);
        return NULL;
    }
    const CHAR *pSlash = strrchr(pInfo->pDriverPath, '\\');
    // The count includes the backslash, so the folder keeps it at the end: for C:\drv\a.dll the
    // last one is at index 6 and 7 characters are copied. A path without a backslash gives NULL.
    size_t cch = pSlash ? (size_t)(pSlash - pInfo->pDriverPath) + 1 : 0;
    PVOID pOut = NULL;
    if (cch > 0) {
        LPSTR pszFolder = (LPSTR)ZVMemAlloc(cch + 1);
        if (pszFolder != NULL) {
            memcpy(pszFolder, pInfo->pDriverPath, cch);
            pszFolder[cch] = 0;
            // The result is a wide or a narrow string depending on bWide, and the caller must cast
            // it to match. The narrow copy is freed here once it has been converted.
            if (bWide) {
                pOut = ZVMultiByteToUnicode(pszFolder);
                ZVMemFree(pszFolder);
            } else
                pOut = pszFolder;
        }
    }
    ZVMemFree(pInfo);
    return pOut;
}

BOOL GetUserFriendlyName(HANDLE hPrinter, LPSTR *ppszName)
{
    if (ppszName == NULL)
        return FALSE;
    *ppszName = ZVGetFriendlyNameA(hPrinter);
    return *ppszName != NULL;
}

BOOL GetModuleDatName(HANDLE hPrinter, LPSTR *ppszName)
{
    if (ppszName == NULL)
        return FALSE;
    *ppszName = NULL;
    DRIVER_INFO_2A *pInfo = DriverInfo(hPrinter);
    if (pInfo != NULL && pInfo->pDataFile != NULL) {
        const CHAR *pSlash = strrchr(pInfo->pDataFile, '\\');
        // Takes what follows the last backslash, or the whole string if there is none. The name is
        // copied because the driver record is freed below.
        const CHAR *pName = pSlash ? pSlash + 1 : pInfo->pDataFile;
        size_t cb = strlen(pName) + 1;
        *ppszName = (LPSTR)ZVMemAlloc(cb);
        if (*ppszName != NULL)
            memcpy(*ppszName, pName, cb);
    }
    ZVMemFree(pInfo);
    return *ppszName != NULL;
}

BOOL ZVGetTempFile(LPSTR pszPath, LPCSTR pszPrefix, HANDLE *phFile)
{
    if (pszPath == NULL || phFile == NULL)
        return FALSE;
    CHAR szFolder[MAX_PATH];
    DWORD cch = GetTempPathA(MAX_PATH, szFolder);
    // The buffer for the path must hold MAX_PATH characters. With 0 as its number,
    // GetTempFileNameA also creates an empty file to reserve the name, which is why the file is
    // opened with CREATE_ALWAYS and deleted if opening fails. On success the handle and the file
    // are left to the caller.
    if (cch == 0 || cch >= MAX_PATH || GetTempFileNameA(szFolder, pszPrefix, 0, pszPath) == 0)
        return FALSE;
    *phFile =
        CreateFileA(pszPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (*phFile == INVALID_HANDLE_VALUE) {
        DeleteFileA(pszPath);
        return FALSE;
    }
    return TRUE;
}

BOOL ExecuteCmd(LPSTR pszCommandLine, WORD wShow)
{
    if (pszCommandLine == NULL)
        return FALSE;
    return ZVStartProgram(NULL, pszCommandLine, wShow, NULL);
}

int ThrowMessage(HWND hwnd, PUIDATA p, BOOL bBaseIds, UINT uCaption, UINT uText, UINT uStyle)
{
    // A result of -1 means that no box was shown because p, the resource module or one of the two
    // strings was missing. Otherwise the result is that of MessageBoxW.
    if (p == NULL || p->hUIResource == NULL)
        return -1;
    WCHAR szCaption[261], szText[261];
    if (ZVLoadString(p->hUIResource, uCaption, szCaption, 261, bBaseIds) <= 0 ||
        ZVLoadString(p->hUIResource, uText, szText, 261, bBaseIds) <= 0)
        return -1;
    return MessageBoxW(hwnd, szText, szCaption, uStyle);
}

void ZVDlgSetCenter(HWND hwnd)
{
    RECT rcDlg, rcParent;
    HWND hParent = GetParent(hwnd);
    if (hParent == NULL)
        hParent = GetWindow(hwnd, GW_OWNER);
    if (!GetWindowRect(hwnd, &rcDlg))
        return;
    // Without a usable parent or owner the dialog is centred on the primary screen.
    if (hParent == NULL || !GetWindowRect(hParent, &rcParent))
        SetRect(&rcParent, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    int cx = rcDlg.right - rcDlg.left, cy = rcDlg.bottom - rcDlg.top;
    // Half of the spare room goes on each side: a parent at 100 that is 800 wide and a dialog 300
    // wide give 100 + 500 / 2 = 350. A dialog larger than its parent gets a negative offset, so
    // the result is held at 0 or above.
    int x = rcParent.left + ((rcParent.right - rcParent.left) - cx) / 2;
    int y = rcParent.top + ((rcParent.bottom - rcParent.top) - cy) / 2;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    SetWindowPos(hwnd, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(hwnd, SW_SHOW);
}

void ZVMeasureItemToControl(HWND hDlg, MEASUREITEMSTRUCT *pmis)
{
    RECT rc;
    // Makes one item of an owner-drawn control as high as the control's client area.
    if (pmis != NULL && GetClientRect(GetDlgItem(hDlg, (int)pmis->CtlID), &rc))
        pmis->itemHeight = (UINT)(rc.bottom - rc.top);
}

INT_PTR ZVNoteDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam)
{
    switch (uMsg) {
    case WM_INITDIALOG: ZVDlgSetCenter(hDlg); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // The button's id becomes the result of the dialog call.
            EndDialog(hDlg, LOWORD(wParam));
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

void ZVDlgDispWindow(HWND hDlg, int iControl, BOOL bOn)
{
    HWND h = GetDlgItem(hDlg, iControl);
    if (h == NULL)
        return;
    ShowWindow(h, bOn ? SW_SHOW : SW_HIDE);
    // The control is disabled as well as hidden, since a hidden control that stays enabled can
    // still react to its access key.
    EnableWindow(h, bOn);
}

// Tests for equality only: 1 means different and says nothing about order. Just the letters a to z
// are folded, whatever the locale, and two NULL pointers count as equal.
int ZVPathCmp(LPCSTR pszA, LPCSTR pszB)
{
    if (pszA == NULL || pszB == NULL)
        return pszA == pszB ? 0 : 1;
    for (;; pszA++, pszB++) {
        CHAR a = *pszA, b = *pszB;
        if (a >= 'a' && a <= 'z')
            a = (CHAR)(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = (CHAR)(b - 'a' + 'A');
        if (a != b)
            return 1;
        if (a == 0)
            return 0;
    }
}

DWORD GetSQRT(DWORD dwA, DWORD dwB)
{
    // Takes the square root of the product, rounded down, one binary digit at a time. The product
    // is formed in 64 bits because it can exceed a DWORD; its root cannot. For 2 * 8 the remainder
    // n falls from 16 to 0 while r goes 16, 8, 4, and 4 is returned.
    unsigned long long n = (unsigned long long)dwA * dwB, r = 0, bit = 1ULL << 62;
    while (bit > n)
        bit >>= 2;
    while (bit != 0) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else
            r >>= 1;
        bit >>= 2;
    }
    return (DWORD)r;
}

WORD GetResStringFromSft(int iShift, int iKey, int iBaseRes)
{
    static const struct
    {
        int iRes;
        WORD awString[2];
    } wResStr[] = {{300, {1060, 1070}}, {600, {1061, 1071}}, {1200, {1062, 1072}}};
    // Keeps the shift within the width of an int and the key within the two columns of the table.
    if (iShift < 0 || iShift > 15 || iKey < 0 || iKey > 1)
        return 0;
    for (const auto &row : wResStr)
        if (row.iRes == (iBaseRes >> iShift))
            return row.awString[iKey];
    return 0;
}

WORD ZVCheckZoomRatio(const DRIVEREXTRA *pex)
{
    // Uses the smaller of the two ratios, held within 50 to 200, the same rule that GetFRMInfo
    // applies to the form record.
    WORD w = pex->wZoomX < pex->wZoomY ? pex->wZoomX : pex->wZoomY;
    return w < 50 ? 50 : w > 200 ? 200 : w;
}

BOOL ValidatePrnMode(PDRIVERDEVMODE pdm)
{
    if (pdm == NULL)
        return FALSE;
    DRIVEREXTRA &ex = pdm->ex;
    // Changes the device mode rather than just testing it, and TRUE says only that there was one.
    // Path 0 loses merging, the watermark, font flag 0x01 and the overlay; path 2 with print mode
    // 1 loses only the last two.
    if (ex.sColorPrintPath == 0) {
        ex.wLayout &= (WORD) ~(LAYOUT_MERGE | LAYOUT_WATERMARK);
        ex.wFontFlags &= (WORD)~0x01;
        ex.sOverlayMode = 0;
    } else if (ex.sColorPrintPath == 2 && ex.sPrintMode == 1) {
        ex.wFontFlags &= (WORD)~0x01;
        ex.sOverlayMode = 0;
    }
    return TRUE;
}

BOOL IsLongPaper(PUIDATA p, const DRIVERDEVMODE *pdm)
{
    if (p == NULL || pdm == NULL || p->pModelInfo == NULL ||
        !(MIByte(p->pModelInfo, MI_CAPS78) & MI78_LONGPAPER))
        return FALSE;
    SHORT sPaper = PaperInUse(pdm);
    LONG lLength;
    // Both kinds of user paper are brought to 0.1 mm before the comparison: 1700 hundredths of an
    // inch become 1700 * 254 / 100 = 4318. Ids of standard papers return FALSE without a length
    // check.
    if (sPaper == ZV_PAPER_USER) {
        lLength = pdm->ex.wUserLength;
        if (pdm->ex.sUserUnit == 0) // 0.01 inch
            lLength = lLength * 254 / 100;
    } else if (sPaper >= ZV_PAPER_FIRST_USER) {
        const FORMBASEENTRY *pEntry = FormEntry(p->pFormBase, sPaper);
        if (pEntry == NULL)
            return FALSE;
        lLength = pEntry->lLength;
    } else
        return FALSE;
    return lLength > (LONG)MIWord(MITable(p->pModelInfo, MI_LIMITS_OFF), MI_LONGLIMIT);
}

BOOL ZVIsDuplexPaper(SHORT sPaper)
{
    // This is a list of exclusions, so an id that is not in it, even an unknown one, counts as fit
    // for duplex.
    static const SHORT asNot[] = {20, 27, 28, 37, 43, 256, 517};
    for (SHORT s : asNot)
        if (s == sPaper)
            return FALSE;
    return TRUE;
}

BOOL ZVIsOverSizePaper(LONG lWidth, LONG lLength, PCMODELINFO pmi)
{
    if (pmi == NULL)
        return FALSE;
    PCMODELINFO pLimits = MITable(pmi, MI_LIMITS_OFF);
    LONG lBaseX = MIWord(pmi, MI_BASERES_X), lBaseY = MIWord(pmi, MI_BASERES_Y);
    // Also keeps the divisions below from dividing by zero; such a model then has no size limit
    // here.
    if (lBaseX == 0 || lBaseY == 0)
        return FALSE;
    // The limits are stored in dots at the base resolution and compared in 0.1 mm: 7016 dots at
    // 600 per inch give 2970, so 2970 still fits and 2971 is too large.
    LONG lMaxWidth = (LONG)MIWord(pLimits, 4) * 254 / lBaseX;
    LONG lMaxLength = (LONG)MIWord(pLimits, 6) * 254 / lBaseY;
    return lWidth > lMaxWidth || lLength > lMaxLength;
}

BOOL ZVSetwFreeSizePhy(PUIDATA p, const FORMBASE *pfb)
{
    if (p == NULL || p->pDevmode == NULL)
        return FALSE;
    const FORMBASEENTRY *pEntry = FormEntry(pfb, p->pDevmode->ex.sOutputPaper);
    if (pEntry == NULL)
        return FALSE;
    DRIVEREXTRA &ex = p->pDevmode->ex;
    if (pEntry->wFlags & FBF_USER_MM) {
        ex.sUserUnit2 = 1;
        ex.wUserWidth2 = (WORD)pEntry->lWidth;
        ex.wUserLength2 = (WORD)pEntry->lLength;
    } else {
        ex.sUserUnit2 = 0;
        // Adding 127, half the divisor, rounds to the nearest hundredth of an inch: 2793 becomes
        // 1100, where plain division would give 1099.
        ex.wUserWidth2 = (WORD)((pEntry->lWidth * 100 + 127) / 254);
        ex.wUserLength2 = (WORD)((pEntry->lLength * 100 + 127) / 254);
    }
    return TRUE;
}

LONG SetStampmark(LONG lSubId, PUIDATA p)
{
    if (p == NULL || p->pfnGetSubName == NULL || p->pfnGetSubstance == NULL || p->pDevmode == NULL)
        return -1;
    CHAR szName[TAG_NAME_MAX + 1] = {0};
    // The block is read into a local buffer first, so a failed read leaves the device mode's
    // present watermark as it was.
    BYTE abBlock[WMB_BLOCK_SIZE];
    LONG lName = p->pfnGetSubName(p->hTag, lSubId, szName, TAGCAT_WATERMARK);
    if (lName != TAG_OK ||
        p->pfnGetSubstance(p->hTag, lSubId, abBlock, WMB_BLOCK_SIZE, TAGCAT_WATERMARK) != TAG_OK)
        return -1;
    memcpy(p->pDevmode->ex.abWatermark, abBlock, WMB_BLOCK_SIZE);
    return lName;
}

WORD TrayIdToNamestringId(PCMODELINFO pmi, SHORT sSource)
{
    if (pmi == NULL)
        return 0;
    PCMODELINFO pHead = MITable(pmi, MI_SOURCE_OFF);
    // The offset in the table's head counts from the start of the model record, not from the
    // table.
    PCMODELINFO pRows = pmi + MIWord(pHead, 6);
    for (WORD i = 0; i < MIWord(pHead, 4); i++)
        if (MIShort(pRows + (size_t)i * MI_SOURCE_ROW, 0) == sSource)
            return MIWord(pRows + (size_t)i * MI_SOURCE_ROW, 2);
    PCMODELINFO pGroup = MITable(pmi, MI_OPTGROUP_OFF);
    for (WORD g = 0; g < MIWord(pmi, MI_OPTGROUP_COUNT); g++) {
        WORD n = MIWord(pGroup, 4);
        PCMODELINFO pNames = pmi + MIWord(pGroup, 6);
        for (WORD i = 0; i < n; i++)
            if (MIShort(pNames + (size_t)i * MI_SOURCE_ROW, 0) == sSource)
                return MIWord(pNames + (size_t)i * MI_SOURCE_ROW, 2);
        // Groups vary in length: 8 bytes of head and one word for each of the n units, so a group
        // with n = 3 is 14 bytes long.
        pGroup += 8 + 2 * (size_t)n;
    }
    return 0;
}

PCMODELINFO ZVGetInputSourceLimit(PUIDATA p)
{
    if (p == NULL || p->pModelInfo == NULL || p->pDevmode == NULL)
        return NULL;
    PCMODELINFO pRows = MITable(p->pModelInfo, MI_INSRC_OFF);
    // NULL also covers a source with no row of its own, so callers must test the result before
    // reading a limit.
    for (WORD i = 0; i < MIWord(p->pModelInfo, MI_INSRC_COUNT); i++)
        if (MIShort(pRows + (size_t)i * MI_INSRC_ROW, 0) == p->pDevmode->dm.dmDefaultSource)
            return pRows + (size_t)i * MI_INSRC_ROW;
    return NULL;
}

WORD GetEquipMultibinID(PCMODELINFO pmi, const DEVICEPROPERTY *pdp)
{
    if (pmi == NULL || pdp == NULL)
        return 0;
    PCMODELINFO pRows = MITable(pmi, MI_MAILBOX_OFF);
    // The stored count is capped at the array size, so a larger value in the record cannot lead
    // past its end.
    WORD cUnits = pdp->wUnitCount < DP_MAX_UNITS ? pdp->wUnitCount : DP_MAX_UNITS;
    for (WORD u = 0; u < cUnits; u++) {
        // The order of the installed units decides: the first one that is also in the mailbox
        // table is returned.
        WORD wUnit = pdp->awUnits[u];
        for (WORD i = 0; i < MIWord(pmi, MI_MAILBOX_COUNT); i++)
            if (MIWord(pRows + (size_t)i * MI_MAILBOX_ROW, 0) == wUnit)
                return wUnit;
    }
    return 0;
}

BOOL GetShiftTraySupport(PCMODELINFO pmi)
{
    return pmi != NULL && MIDestinationsHave(pmi, MI_DEST2_COUNT, MI_DEST2_OFF, TRAY_SHIFT);
}

BOOL ZVGetPaperSelectCommand(SHORT sPaper, const PAPERTABLE *ppt, LPSTR pszBuf, PDWORD pcch,
                             BOOL bFirst)
{
    if (ppt == NULL || pszBuf == NULL || pcch == NULL)
        return FALSE;
    for (DWORD i = 0; i < ppt->cRows; i++) {
        const PAPERINFO &row = ppt->aRows[i];
        if (row.sPaperId != sPaper)
            continue;
        const CHAR *pszCode = bFirst ? row.szCode1 : row.szCode2;
        // A code may fill its field without a closing zero, hence the limit. The buffer needs room
        // for 8 characters for the first code and 6 for the second. The length handed back leaves
        // out the zero.
        DWORD cchMax = bFirst ? 7 : 5, n = 0;
        while (n < cchMax && pszCode[n] != 0) {
            pszBuf[n] = pszCode[n];
            n++;
        }
        pszBuf[n] = 0;
        *pcch = n;
        return TRUE;
    }
    return FALSE;
}

void ZVShowDlgItem(HWND hDlg, int iId, BOOL bShow)
{
    // Changes visibility alone, unlike ZVDlgDispWindow, which also enables or disables the
    // control. A missing control is ignored.
    if (HWND h = GetDlgItem(hDlg, iId))
        ShowWindow(h, bShow ? SW_SHOW : SW_HIDE);
}

void ZVEnableDlgItem(HWND hDlg, int iId, BOOL bEnable)
{
    if (HWND h = GetDlgItem(hDlg, iId))
        EnableWindow(h, bEnable);
}
